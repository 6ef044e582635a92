/*
 * Starts the program and runs its event loop. The splash window is shown first, the Program is
 * built and completed behind it, and the splash's finished signal then brings up the main window.
 * With a report path in the environment, the same signal also writes a short report of what was
 * found and ends the run with code 0.
 */
#include "app/startup.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>

#include "app/artwork.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/splash_window.h"
#include "app/work_directory.h"
#include "common/dialogs.h"
#include "common/paths.h"
#include "common/window_host.h"
#include "lang/language_files.h"
#include "settings/registry.h"
#include "settings/settings_store.h"

namespace vr::app {
namespace {

QString found(const std::string& path, bool present) {
  return QString::fromStdString(path) + (present ? " found" : " missing");
}

// What the start found, for the install checks: the main window, the work and data folders,
// the help text the Help command opens first and the about picture.
void write_start_report(const QString& report_path, const MainWindow& window, const WorkFiles& files,
                        const settings::Registry& registry) {
  const std::string language = registry.read_string(settings::kMainKey, settings::kLanguageValue);
  const std::string help =
      lang::help_topic_path(files.help, lang::help_folder_for(language).value_or(""), "About.txt");
  const auto help_lines = lang::read_help_text(help);
  const std::string picture = paths::join(files.pictures, "About.jpg");
  QStringList lines;
  lines << "window: " + QString(window.isVisible() ? "shown " : "hidden ") + window.windowTitle();
  lines << "work: " + QString::fromStdString(files.work_dir);
  lines << "data: " + QString::fromStdString(files.data_dir);
  lines << "language: " + QString::fromStdString(language);
  // An unreadable help text and an empty one both count as missing.
  lines << "help: " + found(help, help_lines && !help_lines->empty());
  // The picture is actually decoded, so a file that exists but is no readable image is reported
  // missing.
  lines << "picture: " + found(picture, !QImageReader(QString::fromStdString(picture)).read().isNull());
  QFile report(report_path);
  if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
    report.write((lines.join('\n') + '\n').toUtf8());
}

}  // namespace

int run_program(QApplication& app) {
  QApplication::setApplicationName("Vantorel");
  QGuiApplication::setDesktopFileName("org.vantorel.Vantorel");
  QApplication::setWindowIcon(program_icon());
  SplashWindow splash;
  splash.show();

  // The registry, dialogs and window host are declared before the Program, which keeps pointers to
  // them, so they are destroyed after it.
  settings::Registry registry(settings::default_registry_path());
  QtDialogs dialogs;
  QtWindowHost windows;
  const WorkFiles files = locate_work_files(paths::executable_folder(), paths::user_data_folder());
  Program::Context context;
  context.work_dir = files.work_dir;
  context.data_dir = files.data_dir;
  context.registry = &registry;
  context.dialogs = &dialogs;
  context.windows = &windows;
  context.terminate = [&app](int code) { app.exit(code); };

  Program program(std::move(context));
  MainWindow& main_window = program.window();
  // The owner exists only once the Program has built its window, and is set before finish_startup,
  // which may already show an error.
  dialogs.set_owner(&main_window);
  program.finish_startup();
  const QString report_path = qEnvironmentVariable("VANTOREL_START_REPORT");
  // Capturing locals by reference works because app.exec() runs inside this function, so they are
  // alive whenever the signal arrives.
  QObject::connect(&splash, &SplashWindow::finished, &main_window, [&] {
    main_window.show();
    main_window.activateWindow();
    if (report_path.isEmpty()) return;
    write_start_report(report_path, main_window, program.files(), registry);
    app.exit(0);
  });
  return app.exec();
}

}  // namespace vr::app
