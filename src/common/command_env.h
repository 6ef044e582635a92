#pragma once
// What every command class is made with: texts, dialogs, window host, work files, the main
// window's view and the session's run-time state.

#include <QString>

#include "common/dialogs.h"
#include "common/main_view.h"
#include "common/session.h"
#include "common/texts.h"
#include "common/window_host.h"
#include "common/work_files.h"

namespace vr {

struct CommandEnv {
  const Texts& texts;
  Dialogs& dialogs;
  WindowHost& windows;
  const WorkFiles& files;
  MainView& view;
  Session& session;

  // The entry of the language in use.
  QString text(T name) const { return QString::fromStdString(texts.text(name)); }
  // The standard error box.
  void show_error(const QString& message) const { dialogs.show_error(message); }
  // The standard error box with an own entry followed by a path ("Cannot create file <path>").
  void show_error(T what, const QString& path) const { dialogs.show_error(text(what) + " " + path); }
  void show_error(T what, const std::string& path) const { show_error(what, QString::fromStdString(path)); }
};

}  // namespace vr
