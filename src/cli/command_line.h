#pragma once
// The commands of the command line (find, clean, --help, --version), run before any window
// system is loaded; without one of them the program starts its window.

#include <functional>
#include <string>
#include <vector>

#include "common/work_files.h"

namespace vr::cli {

// True when the arguments name a command, or a first argument that is no option and no folder
// (which the command line refuses); false when the window starts.
bool wants_command(int argc, char** argv);

// What the commands read: the work files (the language files) and the registry file (the
// language chosen in the window and the excluded masks), never written; clean writes the cleanup
// log and the journal in the work folder, which make_work_folder makes where it is missing.
struct CommandEnvironment {
  WorkFiles files;
  std::string registry_path;
  std::function<bool()> make_work_folder;
};

// Runs the command; the process's exit code.
int run_command(const std::vector<std::string>& arguments, const CommandEnvironment& environment);

}  // namespace vr::cli
