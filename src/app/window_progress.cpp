#include "app/window_progress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include "app/main_window.h"

namespace vr::app {
namespace {

constexpr qint64 kEventsEveryMs = 8;

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

WindowProgress::WindowProgress(MainWindow& window) : window_(window) { since_events_.start(); }

void WindowProgress::set_action(const std::string& text) { window_.set_action(qs(text)); }
void WindowProgress::set_detail(const std::string& text) { window_.set_detail(qs(text)); }
void WindowProgress::set_folder_count(const std::string& text) { window_.set_folder_count(qs(text)); }
void WindowProgress::set_file_count(const std::string& text) { window_.set_file_count(qs(text)); }
void WindowProgress::set_gauge(int percent) { window_.set_gauge(percent); }
int WindowProgress::gauge() const { return window_.gauge(); }
void WindowProgress::set_file_bar(int percent) { window_.set_file_bar(percent); }

bool WindowProgress::yield() {
  if (since_events_.elapsed() >= kEventsEveryMs || window_.stop_requested()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    since_events_.restart();
  }
  return window_.stop_requested();
}

}  // namespace vr::app
