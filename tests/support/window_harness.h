#pragma once
// A main window on a temporary work folder and registry, with scripted dialogs.

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/program.h"
#include "scripted_dialogs.h"
#include "scripted_windows.h"
#include "settings/registry.h"
#include "temp_dir.h"

class QAction;
class QWidget;

#include <QPoint>

namespace vr::test {

class WindowHarness {
 public:
  // The work folder is made (with whatever the test lays into it before start()).
  WindowHarness();
  ~WindowHarness();

  const std::string& work_dir() const { return work_dir_; }
  std::string work(const std::string& relative) const { return work_dir_ + "/" + relative; }
  TempDir& dir() { return dir_; }
  settings::Registry& registry() { return *registry_; }
  ScriptedDialogs& dialogs() { return dialogs_; }
  ScriptedWindows& windows() { return windows_; }

  // Creates the program with its main window and runs the rest of start-up.
  app::MainWindow& start();
  // Creates the program with its main window only; the test runs the rest of start-up.
  app::Program& create();
  app::MainWindow& window() const { return program_->window(); }
  app::Program& program() { return *program_; }
  // Exit code passed to terminate, or -1.
  int exit_code() const { return exit_code_; }

  // The command object of that name; fails the test when it is missing.
  QAction* action(const char* object_name) const;
  // Triggers the command object after checking that it is enabled; false when it is not.
  bool trigger(const char* object_name);

 private:
  TempDir dir_;
  std::string work_dir_;
  std::unique_ptr<settings::Registry> registry_;
  ScriptedDialogs dialogs_;
  ScriptedWindows windows_;
  std::unique_ptr<app::Program> program_;
  int exit_code_ = -1;
};

// A movement of the pointer to a point of the widget (its centre by default), delivered to the
// widget under it as the window system's would be.
void hover(QWidget* widget, QPoint at = QPoint(-1, -1));
// The pointer lands on the widget from outside its window, as Qt tells it: an enter for every
// widget from the window down to the one under the pointer, then a movement.
void land_on(QWidget* widget, QPoint at = QPoint(-1, -1));
// The pointer moves onto the menu entry, its menu popped up first when it is closed; the menu
// stays open.
void hover_entry(QAction* entry);

// Whether a command can be used: its menu entry when it has one, else its tool or image button.
bool command_on(const app::MainWindow& window, Command command);
// The names of the commands that can be used now, in the order of the Command enum.
QStringList commands_on(const app::MainWindow& window);

// A UTF-8 text as the windows show it.
inline QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace vr::test
