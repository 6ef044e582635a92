/*
 * Runs the program against a temporary folder, its own registry file and scripted dialogs, and
 * drives it as a user would. The harness lends the program plain pointers to these parts, so they
 * must outlive it. The pointer helpers build Qt events by hand and send them straight to the
 * widget found under a point, so the real cursor plays no part.
 */
#include "window_harness.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QWidget>

namespace vr::test {

// HOME is changed for the whole test process, and before a program exists, so a lookup of it
// during start-up lands in the temporary folder.
WindowHarness::WindowHarness() : work_dir_(dir_.mkdir("work")) {
  registry_ = std::make_unique<settings::Registry>(dir_ / "config/registry.reg");
  ::setenv("HOME", (dir_ / "home").c_str(), 1);
  dir_.mkdir("home");
}

// The program goes first, while the registry and scripts it points to are still alive.
WindowHarness::~WindowHarness() {
  program_.reset();
  if (QTest::currentTestFailed()) dir_.keep();
}

app::MainWindow& WindowHarness::start() {
  create().finish_startup();
  return program_->window();
}

app::Program& WindowHarness::create() {
  app::Program::Context context;
  context.work_dir = work_dir_;
  context.registry = registry_.get();
  context.dialogs = &dialogs_;
  context.windows = &windows_;
  // Only records the code, so the test process carries on after the program asks to end.
  context.terminate = [this](int code) { exit_code_ = code; };
  program_ = std::make_unique<app::Program>(std::move(context));
  return *program_;
}

// qFail records the failure but does not leave the function, so callers still have to handle null.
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

namespace {

// Where a pointer at `at` of widget (its centre for (-1, -1)) lands: the window, the point in it and
// the widget under it there.
struct Landing {
  QWidget* top;
  QPoint in_top;
  QWidget* target;
};

// A widget of 100 by 20 gives the centre (49, 9). Where no child covers the point, the window
// itself is the target.
Landing landing(QWidget* widget, QPoint at) {
  if (at == QPoint(-1, -1)) at = widget->rect().center();
  QWidget* top = widget->window();
  const QPoint in_top = widget->mapTo(top, at);
  QWidget* target = top->childAt(in_top);
  return {top, in_top, target ? target : top};
}

}  // namespace

void hover(QWidget* widget, QPoint at) {
  QVERIFY(widget);
  const auto [top, in_top, target] = landing(widget, at);
  const QPoint local = target->mapFrom(top, in_top);
  QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(target, &move);
}

void land_on(QWidget* widget, QPoint at) {
  QVERIFY(widget);
  const auto [top, in_top, target] = landing(widget, at);
  std::vector<QWidget*> chain;
  // Stops at the window, since a dialog's parent chain would otherwise lead into its owner;
  // inserting in front puts the outermost widget first.
  for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget())
    chain.insert(chain.begin(), w);
  for (QWidget* w : chain) {
    const QPointF local = w->mapFrom(top, QPointF(in_top));
    QEnterEvent enter(local, QPointF(in_top), w->mapToGlobal(local));
    QApplication::sendEvent(w, &enter);
  }
  hover(widget, at);
}

void hover_entry(QAction* entry) {
  QVERIFY(entry);
  QMenu* menu = nullptr;
  for (QObject* holder : entry->associatedObjects()) {
    if (auto* found = qobject_cast<QMenu*>(holder)) menu = found;
  }
  QVERIFY2(menu, qPrintable(entry->text()));
  if (!menu->isVisible()) {
    // popup returns at once, where exec would block the test until the menu closed.
    menu->popup(QPoint(300, 300));
    QVERIFY(menu->isVisible());
  }
  hover(menu, menu->actionGeometry(entry).center());
}

bool command_on(const app::MainWindow& window, Command command) {
  const auto& c = window.controls(command);
  if (c.menu) return c.menu->isEnabled();
  if (c.tool) return c.tool->isEnabled();
  return c.image && c.image->isEnabled();
}

QStringList commands_on(const app::MainWindow& window) {
  QStringList on;
  // Relies on the Command values running from 0 without gaps.
  for (int c = 0; c < kCommandCount; ++c) {
    const auto command = static_cast<Command>(c);
    if (command_on(window, command)) on << app::MainWindow::command_name(command);
  }
  return on;
}

}  // namespace vr::test
