/*
 * Builds the program's long-lived objects on the stack, then enters the Qt event loop. The main
 * window appears only when both the start-up steps and the splash are done, two events that can
 * come in either order. What happens after it appears depends on two environment variables: one
 * starts the window check, the other writes a report and quits, and with neither the program
 * simply runs on.
 */
#include "app/startup.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QTimer>
#include <memory>

#include "app/artwork.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/splash_window.h"
#include "app/window_check.h"
#include "app/work_directory.h"
#include "common/dialogs.h"
#include "common/paths.h"
#include "common/qt_paths.h"
#include "common/window_host.h"
#include "lang/language_files.h"
#include "settings/registry.h"
#include "settings/settings_store.h"

namespace vr::app {
namespace {

QString found(const std::string& path, bool present) {
  return QString::fromStdString(path) + (present ? " found" : " missing");
}

// What the start found, for the install checks: the main window and its search folder, the work
// and data folders, the help text the Help command opens first and the about picture.
void write_start_report(const QString& report_path, const MainWindow& window, const WorkFiles& files,
                        const settings::Registry& registry) {
  const std::string language = registry.read_string(settings::kMainKey, settings::kLanguageValue);
  // A language without a help folder gives an empty folder name here.
  const std::string help =
      lang::help_topic_path(files.help, lang::help_folder_for(language).value_or(""), "About.txt");
  const auto help_lines = lang::read_help_text(help);
  const std::string picture = paths::join(files.pictures, "About.jpg");
  QStringList lines;
  lines << "window: " + QString(window.isVisible() ? "shown " : "hidden ") + window.windowTitle();
  lines << "search folder: " + window.search_folder();
  lines << "work: " + QString::fromStdString(files.work_dir);
  lines << "data: " + QString::fromStdString(files.data_dir);
  lines << "language: " + QString::fromStdString(language);
  lines << "help: " + found(help, help_lines && !help_lines->empty());
  // The picture is decoded, not just looked up, so an unreadable image also counts as missing.
  lines << "picture: " + found(picture, !QImageReader(QString::fromStdString(picture)).read().isNull());
  QFile report(report_path);
  if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
    report.write((lines.join('\n') + '\n').toUtf8());
}

}  // namespace

void start_after_splash(SplashWindow& splash, Program& program, const std::function<void()>& show_main) {
  struct Progress {
    bool steps_done = false;
    bool splash_done = false;
  };
  // Shared with the slot below, which can run after this function has returned.
  auto progress = std::make_shared<Progress>();
  QObject::connect(&splash, &SplashWindow::finished, &program.window(), [progress, show_main] {
    progress->splash_done = true;
    if (progress->steps_done) show_main();
  });
  // If the splash finishes inside a box opened here, the slot sees steps_done still false and only
  // records it; the last line then schedules show_main. Otherwise the slot calls it later, so it
  // runs once either way.
  program.finish_startup();
  progress->steps_done = true;
  // From the event loop, which may not run yet: the program's own loop is entered after this.
  if (progress->splash_done) QTimer::singleShot(0, &program.window(), show_main);
}

int run_program(QApplication& app, const std::string& folder) {
  QApplication::setApplicationName("Vantorel");
  QGuiApplication::setDesktopFileName("org.vantorel.Vantorel");
  QApplication::setWindowIcon(program_icon());
  SplashWindow splash;
  splash.show();

  settings::Registry registry(settings::default_registry_path());
  QtDialogs dialogs;
  QtWindowHost plain_windows;
  const QString check_path = qEnvironmentVariable("VANTOREL_WINDOW_CHECK");
  CheckedWindows checked_windows(check_path);
  // The two hosts are sibling types, so one operand needs the cast to give the conditional a
  // common type.
  WindowHost& windows = check_path.isEmpty() ? static_cast<WindowHost&>(plain_windows) : checked_windows;
  const WorkFiles files = locate_work_files(paths::executable_folder(), paths::user_data_folder());
  Program::Context context;
  context.work_dir = files.work_dir;
  context.data_dir = files.data_dir;
  context.registry = &registry;
  context.dialogs = &dialogs;
  context.windows = &windows;
  context.terminate = [&app](int code) { app.exit(code); };

  // Declared after the registry, dialogs and hosts it points to, so it is destroyed before them.
  Program program(std::move(context));
  MainWindow& main_window = program.window();
  dialogs.set_owner(&main_window);
  const QString report_path = qEnvironmentVariable("VANTOREL_START_REPORT");
  // The captured locals stay valid because this function does not return until the event loop
  // ends.
  start_after_splash(splash, program, [&] {
    if (!folder.empty()) {
      // A path that cannot be resolved is tried as given; one that is no folder leaves the search
      // field alone.
      const std::string real = paths::real_path(folder).value_or(folder);
      if (paths::is_directory(real)) main_window.set_search_folder(shown_path(real));
    }
    main_window.show();
    main_window.activateWindow();
    if (!check_path.isEmpty()) {
      // Queued so that this call returns before the check starts; the check takes precedence over
      // the start report.
      QTimer::singleShot(0, &main_window, [&] { check_every_window(main_window, checked_windows); });
      return;
    }
    if (report_path.isEmpty()) return;
    write_start_report(report_path, main_window, program.files(), registry);
    // exit acts only on a running loop, which holds here since show_main is never called before
    // app.exec.
    app.exit(0);
  });
  return app.exec();
}

}  // namespace vr::app
