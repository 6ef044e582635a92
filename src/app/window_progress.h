#pragma once
// The progress display of long commands on the main window's statistics area.

#include <QElapsedTimer>

#include "common/progress.h"

namespace vr::app {

class MainWindow;

class WindowProgress : public Progress {
 public:
  explicit WindowProgress(MainWindow& window);
  void set_action(const std::string& text) override;
  void set_detail(const std::string& text) override;
  void set_folder_count(const std::string& text) override;
  void set_file_count(const std::string& text) override;
  void set_gauge(int percent) override;
  int gauge() const override;
  void set_file_bar(int percent) override;
  // Runs the event loop at most every few milliseconds, so the window repaints, the clock
  // ticks and a press of the stop button lands, while the loop spends its time working.
  bool yield() override;

 private:
  MainWindow& window_;
  QElapsedTimer since_events_;
};

}  // namespace vr::app
