#pragma once
// The program's files under its work directory, and what start-up prepares there.

#include <functional>
#include <optional>
#include <string>

#include "common/window_states.h"
#include "common/work_files.h"

namespace vr::app {

using WorkFiles = vr::WorkFiles;

// Portable when the executable's folder is not a bin/ with share/vantorel/ beside it: the work
// files and the data lie in the executable's folder. Installed: the work files lie in
// user_data_folder/Vantorel and the data in share/vantorel/.
WorkFiles locate_work_files(const std::string& executable_folder, const std::string& user_data_folder);

// Installed: makes the work directory where missing, with its missing parents, readable by the
// user alone; true when it is there. Portable: the work directory is never made.
bool make_work_directory(const WorkFiles& files);

// Creates Saved, Restored, Help and Language where missing, in this order; stops at the first
// folder that cannot be created, or at Saved or Restored when it is a link, and returns its path.
// Installed, the work directory is made first and Help, a data folder, is not.
std::optional<std::string> create_work_folders(const WorkFiles& files);

// Deletes the addition backup and the temporary files that killed processes left in the work
// directory, Saved and Restored, and creates an empty junk report where missing.
void prepare_work_files(const WorkFiles& files);

// What the work files hold, as the window's states ask it (common/window_states.h): each fact is
// asked of the subsystem that writes its file, when a rule first needs it; rows_shown tells
// whether the results view shows rows. The files must outlive the state.
WorkState probe(const WorkFiles& files, std::function<bool()> rows_shown);

}  // namespace vr::app
