#pragma once

class QApplication;

namespace vr::app {

// Creates the windows in their order, shows the splash, then the main window, and runs the
// message loop; returns the process exit code.
int run_program(QApplication& app);

}  // namespace vr::app
