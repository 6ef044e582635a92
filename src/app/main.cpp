// Vantorel: finds copies of files in a folder tree.
#include <QApplication>
#include <QFile>

#include "app/startup.h"
#include "app/work_directory.h"
#include "cli/command_line.h"
#include "common/fd_io.h"
#include "common/paths.h"
#include "settings/registry.h"

int main(int argc, char* argv[]) {
  vr::reserve_descriptor_table();
  // The commands run before any application object exists, so no window system is loaded.
  if (vr::cli::wants_command(argc, argv)) {
    const vr::WorkFiles files =
        vr::app::locate_work_files(vr::paths::executable_folder(), vr::paths::user_data_folder());
    const vr::cli::CommandEnvironment environment{files, vr::settings::default_registry_path(),
                                                  [files] { return vr::app::make_work_directory(files); }};
    return vr::cli::run_command(std::vector<std::string>(argv + 1, argv + argc), environment);
  }
  QApplication app(argc, argv);
  // What Qt left of the arguments: a folder to show in the search field.
  const QStringList arguments = QApplication::arguments();
  const std::string folder =
      arguments.size() > 1 ? QFile::encodeName(arguments[1]).toStdString() : std::string();
  return vr::app::run_program(app, folder);
}
