#pragma once
// The whole program: the work files, the language table, the settings, the main window and
// every subsystem's commands, composed in their start-up order.

#include <functional>
#include <memory>
#include <string>

#include "common/dialogs.h"
#include "common/session.h"
#include "common/window_host.h"
#include "common/work_files.h"
#include "lang/language_table.h"

namespace vr::settings {
class Registry;
class SettingsStore;
class SettingsCommands;
}  // namespace vr::settings
namespace vr::scan {
class ScanCommands;
}
namespace vr::results {
class SearchCommands;
class SavedListCommands;
class ArrangeCommands;
}  // namespace vr::results
namespace vr::overview {
class OverviewCommands;
}
namespace vr::cleanup {
class CleanupCommands;
}
namespace vr::actions {
class RowCommands;
}
namespace vr::lang {
class LanguageCommands;
}
namespace vr::junk {
class JunkCommands;
}

namespace vr::app {

class MainWindow;
class AppCommands;

class Program {
 public:
  struct Context {
    std::string work_dir;
    // Help, Pictures and the shipped language files; empty when they lie in work_dir.
    std::string data_dir;
    settings::Registry* registry = nullptr;
    Dialogs* dialogs = nullptr;
    WindowHost* windows = nullptr;
    // Ends the process with the exit code (Exit and the close box).
    std::function<void(int)> terminate;
  };

  explicit Program(Context context);
  ~Program();

  // Start-up steps that follow the main window's creation: work folders, settings, leftover
  // backup, junk report, and the command state derived from the work directory.
  void finish_startup();

  MainWindow& window() { return *window_; }
  const lang::LanguageTable& texts() const { return texts_; }
  settings::SettingsStore& settings() { return *settings_; }
  const WorkFiles& files() const { return files_; }
  Session& session() { return session_; }
  // The sort, the filter and the copies across folders of the results view.
  vr::results::ArrangeCommands& arrange_commands() { return *arrange_; }

 private:
  void load_language();
  // The results view marks the rows of the protected folders of the settings.
  void show_protection();
  // Exit and the close box: the running command ends at its next yield, nothing new starts,
  // and the process ends with code 1.
  void end_program();

  Context context_;
  WorkFiles files_;
  lang::LanguageTable texts_;
  Session session_;
  std::unique_ptr<settings::SettingsStore> settings_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<AppCommands> app_commands_;
  std::unique_ptr<vr::results::SavedListCommands> saved_lists_;
  std::unique_ptr<vr::results::SearchCommands> search_;
  std::unique_ptr<vr::results::ArrangeCommands> arrange_;
  std::unique_ptr<scan::ScanCommands> scan_;
  std::unique_ptr<actions::RowCommands> rows_;
  std::unique_ptr<cleanup::CleanupCommands> cleanup_;
  std::unique_ptr<overview::OverviewCommands> overview_;
  std::unique_ptr<settings::SettingsCommands> settings_commands_;
  std::unique_ptr<lang::LanguageCommands> language_;
  std::unique_ptr<junk::JunkCommands> junk_;
};

}  // namespace vr::app
