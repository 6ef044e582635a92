#include "app/window_check.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "app/main_window.h"
#include "results/results_view.h"

namespace vr::app {
namespace {

constexpr int kWaitMs = 10000;
// A compositor without a keyboard (weston's headless backend) never gives the focus: the keys
// then go to the window as they would with it.
constexpr int kFocusWaitMs = 2000;

// Waits, running the window's events, until the test holds or the time is up.
bool wait_for(const std::function<bool()>& holds, int wait_ms = kWaitMs) {
  QDeadlineTimer deadline(wait_ms);
  while (!holds()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A key pressed and released in the window that has the keyboard focus, as the platform
// delivers it.
void press(QWindow* target, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &up);
}

// What the window did: shown, focused, Tab moved the focus, Esc closed it.
QString check_window(QDialog& window, const std::function<void()>& inside) {
  QStringList seen;
  QWindow* handle = nullptr;
  const bool shown = wait_for([&] {
    handle = window.windowHandle();
    return handle && handle->isExposed();
  });
  seen << (shown ? "shown" : "not-shown");
  const bool focused =
      shown && wait_for([&] { return QGuiApplication::focusWindow() == handle; }, kFocusWaitMs);
  seen << (focused ? "focused" : "unfocused");
  if (shown && !handle->transientParent()) seen << "not-transient";
  if (shown) {
    const QWidget* before = window.focusWidget();
    press(handle, Qt::Key_Tab);
    seen << (window.focusWidget() != before ? "tab" : "no-tab");
    if (inside) inside();
    // A few controls keep Esc to themselves (the settings window's first check boxes): Tab on.
    for (int tries = 0; tries < 12 && window.isVisible(); ++tries) {
      press(handle, Qt::Key_Escape);
      QCoreApplication::processEvents();
      if (window.isVisible()) press(handle, Qt::Key_Tab);
    }
  }
  const bool closed = wait_for([&] { return !window.isVisible(); });
  seen << (closed ? "closed" : "not-closed");
  if (!closed) window.reject();
  return window.objectName() + ": " + seen.join(' ');
}

}  // namespace

int CheckedWindows::run(QDialog& window) {
  // Checked from inside the window's own modal loop, once it runs.
  QTimer::singleShot(0, &window, [this, &window] {
    const auto open_properties = [&window] {
      if (auto* properties = window.findChild<QPushButton*>("PropertiesButton")) properties->click();
    };
    add_line(check_window(
        window, window.objectName() == "RecoveryWindow" ? open_properties : std::function<void()>()));
  });
  return window.exec();
}

void CheckedWindows::add_line(const QString& line) const {
  QFile report(report_path_);
  if (report.open(QIODevice::WriteOnly | QIODevice::Append)) report.write((line + '\n').toUtf8());
}

void check_every_window(MainWindow& window, CheckedWindows& windows) {
  const bool shown = wait_for([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
  const bool focused =
      wait_for([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }, kFocusWaitMs);
  windows.add_line(
      QString("MainWindow: %1 %2").arg(shown ? "shown" : "not-shown", focused ? "focused" : "unfocused"));
  // The copy list of the work folder fills the results view, for the windows of a row.
  window.run(Command::Reload);
  if (window.results_view().rowCount() > 0) window.results_view().select_row(0);
  const Command commands[] = {Command::Settings,    Command::FileInfo,     Command::SaveList,
                              Command::OpenSaved,   Command::JunkReport,   Command::RemoveExtras,
                              Command::WhereCopies, Command::FolderCopies, Command::Recovery,
                              Command::Help,        Command::About,        Command::Language};
  for (const Command command : commands) window.run(command);
  windows.add_line("end");
  window.run(Command::Exit);
}

}  // namespace vr::app
