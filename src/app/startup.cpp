#include "app/startup.h"

#include <QApplication>

#include "app/main_window.h"
#include "app/program.h"
#include "app/splash_window.h"
#include "common/dialogs.h"
#include "common/paths.h"
#include "common/window_host.h"
#include "settings/registry.h"

namespace vr::app {

int run_program(QApplication& app) {
  QApplication::setApplicationName("Vantorel");
  SplashWindow splash;
  splash.show();

  settings::Registry registry(settings::default_registry_path());
  QtDialogs dialogs;
  QtWindowHost windows;
  Program::Context context;
  context.work_dir = paths::executable_folder();
  context.registry = &registry;
  context.dialogs = &dialogs;
  context.windows = &windows;
  context.terminate = [&app](int code) { app.exit(code); };

  Program program(std::move(context));
  MainWindow& main_window = program.window();
  dialogs.set_owner(&main_window);
  program.finish_startup();
  QObject::connect(&splash, &SplashWindow::finished, &main_window, [&main_window] {
    main_window.show();
    main_window.activateWindow();
  });
  return app.exec();
}

}  // namespace vr::app
