#include "app/startup.h"

#include <QApplication>
#include <QMessageBox>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/splash_window.h"
#include "common/paths.h"
#include "settings/registry.h"

namespace vr::app {

int run_program(QApplication& app) {
  QApplication::setApplicationName("Vantorel");
  SplashWindow splash;
  splash.show();

  settings::Registry registry(settings::default_registry_path());
  QtDialogs dialogs;
  MainWindow::Context context;
  context.work_dir = paths::executable_folder();
  context.registry = &registry;
  context.dialogs = &dialogs;
  context.terminate = [&app](int code) { app.exit(code); };

  MainWindow main_window(std::move(context));
  dialogs.set_owner(&main_window);
  main_window.finish_startup();
  QObject::connect(&splash, &SplashWindow::finished, &main_window, [&main_window] {
    main_window.show();
    main_window.activateWindow();
  });
  return app.exec();
}

}  // namespace vr::app
