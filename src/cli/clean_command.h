#pragma once
// vantorel clean: the window's removal of extra copies (its plan and its run) on a list that find
// or the window's export wrote, or on a new search of folders.

#include <functional>
#include <string>
#include <vector>

#include "cleanup/cleanup_plan.h"
#include "cli/arguments.h"
#include "cli/folder_search.h"
#include "common/result.h"
#include "common/texts.h"
#include "common/work_files.h"

namespace vr::cli {

struct CleanRequest {
  std::optional<cleanup::KeepRule> keep;  // --keep; none: not given
  std::string keep_folder;                // --keep folder:DIR
  std::optional<cleanup::Disposal> act;   // --act; none: not given
  bool dry_run = false;
  bool yes = false;
  std::vector<std::string> protect;   // --protect, as given
  std::vector<std::string> operands;  // one list, or folders
  SearchWords search;                 // for folders
  bool help = false;
};

// The words after "clean".
Result<CleanRequest, UsageError> parse_clean(const std::vector<std::string>& words);

// The clean command's help page.
std::string clean_help(const vr::Texts& texts, std::size_t width);

// What a run needs besides its request.
struct CleanContext {
  const vr::Texts& texts;
  std::vector<MaskEntry> settings_excludes;  // the excluded masks of the window's settings
  WorkFiles files;                           // the cleanup log, the journal and the run's lock
  std::function<bool()> make_work_folder;    // makes the work folder where it is missing
  int progress_fd = -1;                      // the progress line's terminal, or -1
  bool interactive = false;                  // a question can be asked (standard input and error a terminal)
  int in_fd = 0;
  int out_fd = 1;
  int error_fd = 2;
};

// Runs the command; the process's exit code.
int run_clean(const CleanRequest& request, const CleanContext& context);

}  // namespace vr::cli
