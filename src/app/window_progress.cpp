#include "app/window_progress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "app/main_window.h"

namespace vr::app {
namespace {

constexpr qint64 kEventsEveryMs = 8;
// Texts and bars set by a loop are shown at most this often: each showing repaints the
// statistics area, and the eye sees no more than about 25 changes a second.
constexpr qint64 kShowEveryMs = 40;

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void set_bar_value(QProgressBar& bar, int value) {
  if (bar.value() == value) return;
  bar.setUpdatesEnabled(false);
  bar.setValue(value);
  bar.setUpdatesEnabled(true);
}

WindowProgress::WindowProgress(MainWindow& window) : window_(window) {
  since_events_.start();
  since_shown_.start();
}

void WindowProgress::set_action(const std::string& text) { action_ = text; }
void WindowProgress::set_detail(const std::string& text) { detail_ = text; }
void WindowProgress::set_folder_count(const std::string& text) { folder_count_ = text; }
void WindowProgress::set_file_count(const std::string& text) { file_count_ = text; }

void WindowProgress::flush() {
  const auto show = [](std::optional<std::string>& pending, QLabel* field) {
    if (!pending) return;
    field->setText(qs(*pending));
    pending.reset();
  };
  show(action_, window_.action_line_);
  show(detail_, window_.detail_line_);
  window_.fit_action_line();
  show(folder_count_, window_.folder_count_);
  show(file_count_, window_.file_count_);
  if (gauge_) set_bar_value(*window_.gauge_, *gauge_);
  if (file_bar_) set_bar_value(*window_.file_bar_, *file_bar_);
  gauge_.reset();
  file_bar_.reset();
  since_shown_.restart();
}
void WindowProgress::set_gauge(int percent) { gauge_ = std::clamp(percent, 0, 100); }
int WindowProgress::gauge() const { return gauge_ ? *gauge_ : window_.gauge_->value(); }
void WindowProgress::set_file_bar(int percent) { file_bar_ = std::clamp(percent, 0, 100); }

bool WindowProgress::yield() {
  observe();
  if (since_events_.elapsed() >= kEventsEveryMs || window_.stop_requested()) {
    run_events(since_shown_.elapsed() >= kShowEveryMs);
  }
  return window_.stop_requested();
}

bool WindowProgress::yield_now() {
  observe();
  run_events(true);
  return window_.stop_requested();
}

void WindowProgress::run_events(bool show_texts) {
  if (show_texts) flush();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  since_events_.restart();
}

// The action line as it will read, without showing the pending texts (which would repaint).
void WindowProgress::observe() {
  if (on_yield_) on_yield_(action_ ? *action_ : window_.action_line_->text().toStdString());
}

}  // namespace vr::app
