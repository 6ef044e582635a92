#pragma once
// The installed program's own check of its windows on the platform it runs on (a Wayland
// compositor, an X server): with VANTOREL_WINDOW_CHECK naming a report file, start-up opens
// every tool window in turn through its command; each must be shown, get the keyboard focus,
// move the focus on Tab and close on Esc. The report has one line per window; then Exit ends
// the program as the user's Exit does.

#include <QString>
#include <QStringList>

#include "common/window_host.h"

namespace vr::app {

class MainWindow;

// The window host of the check: runs each window as the program does and checks it meanwhile.
class CheckedWindows : public WindowHost {
 public:
  // Each window's line is added to the report as it closes, so a window that hangs is seen.
  explicit CheckedWindows(QString report_path) : report_path_(std::move(report_path)) {}
  int run(QDialog& window) override;
  void add_line(const QString& line) const;

 private:
  QString report_path_;
};

// Opens every window through its command and writes the report; then runs Exit.
void check_every_window(MainWindow& window, CheckedWindows& windows);

}  // namespace vr::app
