#pragma once
// The progress display of long commands on the main window's statistics area.

#include <QElapsedTimer>
#include <functional>
#include <optional>
#include <string>

#include "common/progress.h"

class QProgressBar;

namespace vr::app {

class MainWindow;

// Sets a progress bar's value to be painted with the window's next events, as its texts are: a
// bar whose value changes otherwise repaints itself, and what lies under it, at once.
void set_bar_value(QProgressBar& bar, int value);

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
  // ticks and a press of the stop button lands, while the loop spends its time working; the
  // pending texts and bars are shown at a slower pace.
  bool yield() override;
  bool yield_now() override;
  // Runs at every yield, before the stop request is read, with the action text set last: tests
  // press stop or close the window at a chosen point of a long command.
  void on_yield(std::function<void(const std::string& action)> hook) { on_yield_ = std::move(hook); }

  // Texts set by a long loop reach the window's fields when it next runs its events (a loop may
  // set one per file), or here.
  void flush();
  // A text the window was given directly replaces a pending one.
  void drop_action() { action_.reset(); }
  void drop_detail() { detail_.reset(); }
  void drop_folder_count() { folder_count_.reset(); }
  void drop_file_count() { file_count_.reset(); }
  void drop_gauge() { gauge_.reset(); }
  void drop_file_bar() { file_bar_.reset(); }

 private:
  void run_events(bool show_texts);
  void observe();

  MainWindow& window_;
  std::optional<std::string> action_, detail_, folder_count_, file_count_;
  // A progress bar repaints at once when its value changes, so values wait for the events too.
  std::optional<int> gauge_, file_bar_;
  QElapsedTimer since_events_, since_shown_;
  std::function<void(const std::string&)> on_yield_;
};

}  // namespace vr::app
