#include "window_harness.h"

#include <QAbstractButton>
#include <QAction>
#include <QTest>
#include <QToolButton>

namespace vr::test {

WindowHarness::WindowHarness() : work_dir_(dir_.mkdir("work")) {
  registry_ = std::make_unique<settings::Registry>(dir_ / "config/registry.reg");
  ::setenv("HOME", (dir_ / "home").c_str(), 1);
  dir_.mkdir("home");
}

WindowHarness::~WindowHarness() {
  program_.reset();
  if (QTest::currentTestFailed()) dir_.keep();
}

app::MainWindow& WindowHarness::start() {
  app::Program::Context context;
  context.work_dir = work_dir_;
  context.registry = registry_.get();
  context.dialogs = &dialogs_;
  context.windows = &windows_;
  context.terminate = [this](int code) { exit_code_ = code; };
  program_ = std::make_unique<app::Program>(std::move(context));
  program_->finish_startup();
  return program_->window();
}

QAction* WindowHarness::action(const char* object_name) const {
  auto* found = window().findChild<QAction*>(object_name);
  if (!found) QTest::qFail(qPrintable(QString("no command object %1").arg(object_name)), __FILE__, __LINE__);
  return found;
}

bool WindowHarness::trigger(const char* object_name) {
  QAction* command = action(object_name);
  if (!command || !command->isEnabled()) return false;
  command->trigger();
  return true;
}

bool command_on(const app::MainWindow& window, Command command) {
  const auto& c = window.controls(command);
  if (c.menu) return c.menu->isEnabled();
  if (c.tool) return c.tool->isEnabled();
  return c.image && c.image->isEnabled();
}

}  // namespace vr::test
