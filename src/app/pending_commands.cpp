// Commands whose windows are not built yet: their controls and availability exist, and
// choosing them does nothing for now.
#include "app/main_window.h"

namespace vr::app {

void MainWindow::save_list() {}
void MainWindow::open_saved_list() {}
void MainWindow::reload_copy_list() {}
void MainWindow::open_file() {}
void MainWindow::open_folder() {}
void MainWindow::copy_file() {}
void MainWindow::delete_file() {}
void MainWindow::file_information() {}
void MainWindow::recovery() {}
void MainWindow::junk_report() {}
void MainWindow::open_settings() {}
void MainWindow::choose_language() {}
void MainWindow::help() {}
void MainWindow::about() {}

// The offer to save an edited result list before it is replaced; it comes with the saved lists.
void MainWindow::keep_edits_prompt() {}

}  // namespace vr::app
