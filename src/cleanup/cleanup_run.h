#pragma once
// Carrying out a cleanup plan on the results' files, one file at a time. Each file is reached
// and checked just before its act (results/row_files.h): a file that changed, vanished or is
// reached through a link is skipped, and so is a file whose kept file is no longer the one the
// search saw, so no group is ever left without an unchanged copy. A stop lands between two
// files: each file is either untouched or done.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cleanup/cleanup_plan.h"
#include "common/progress.h"
#include "common/safe_path.h"
#include "results/results.h"

namespace vr::cleanup {

// What the run needs from outside the engine.
struct CleanupHooks {
  // Moves the opened, checked file to the trash; false when no trash takes it (the file stays).
  std::function<bool(const OpenedFile& file)> trash;
  // A file could not go to the trash: whether to delete it and the others of the run that cannot
  // go there either, for good. Asked at most once per run.
  std::function<bool(const std::string& path)> delete_instead;
  // The words of the log for each act, and the progress texts.
  std::function<std::string(Disposal act)> act_word;
  std::string action_text;  // the action line while the run goes, before the count of files
};

struct CleanupOutcome {
  std::size_t done = 0;
  std::size_t skipped = 0;
  std::int64_t freed = 0;
  std::vector<std::size_t> rows_done;  // ascending: the rows whose files were acted on
  bool stopped = false;
};

// Runs the plan's steps with the disposal act on the rows as they were seen; every act done is
// appended to the log file at log_path (path, size, date, time, act, file kept).
CleanupOutcome run_cleanup(const vr::results::ResultsState& seen, const CleanupPlan& plan, Disposal act,
                           const CleanupHooks& hooks, Progress& progress, const std::string& log_path);

// One line of the log: path, size, date, time, act and the kept file, separated by tabs.
std::string log_line(const std::string& path, std::int64_t size, std::int64_t when, const std::string& act,
                     const std::string& kept);

}  // namespace vr::cleanup
