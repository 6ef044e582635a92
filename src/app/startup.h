#pragma once

#include <functional>
#include <string>

class QApplication;

namespace vr::app {

class Program;
class SplashWindow;

// Runs the start-up steps that follow the main window's creation, then calls show_main (from the
// event loop) once they are done and the splash has finished, whichever comes last. A box held
// open during the steps runs its own event loop, in which the splash may finish long before.
void start_after_splash(SplashWindow& splash, Program& program, const std::function<void()>& show_main);

// Creates the windows in their order, shows the splash, then the main window, and runs the
// message loop; returns the process exit code. A folder given (the command line's) is shown in
// the search field; nothing is searched until the user asks.
int run_program(QApplication& app, const std::string& folder = {});

}  // namespace vr::app
