#pragma once
// Taking back the last cleanup from its log (cleanup_run.h writes it): a file moved to the trash
// goes back to its place from the trash, only where that place is free (RENAME_NOREPLACE, both
// folders reached without links); a copy replaced by a hard link or a clone becomes a file of its
// own again with the mode, owner and times the log kept (its bytes are the kept file's, which were
// equal). What was deleted for good cannot come back. The undo writes its own lines to the log,
//   <time> undo run=<time of the run> steps=<n>
//   <time> restored <path>
//   <time> unrestored <path> reason=<reason>
// after which the run is no longer offered: an undo of an undo is not, and the next cleanup
// replaces what can be undone. Standard C++ only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/cleanup_plan.h"
#include "common/file_acts.h"
#include "common/journal.h"
#include "common/progress.h"

namespace vr::cleanup {

// One act of the run that can be taken back.
struct UndoStep {
  Disposal act = Disposal::Trash;  // trash, hard link or clone
  std::string path;                // the file's place
  std::int64_t size = 0;
  std::string kept;                    // the file kept in its group
  std::string trash_file, trash_info;  // trash: the file in the trash and its .trashinfo
  std::optional<FileLook> look;        // link and clone: what the copy had of its own
};

// The last run of the log, as an undo sees it.
struct LastCleanup {
  std::string started;          // the run's time, as its line gives it
  std::vector<UndoStep> steps;  // what can be taken back, in the run's order
  std::size_t deleted = 0;      // files deleted for good, which cannot
};

// The last run of the log that no undo followed, and that did something that can be taken back;
// none otherwise (no log, no run, an undo already, only deletes and skips).
std::optional<LastCleanup> last_cleanup(const std::string& log_path);

// Why a step could not be taken back: its keyword in the log.
enum class UndoReason {
  taken,    // another file stands at the place
  gone,     // the file in the trash, or the place's folder, is gone
  changed,  // the file is not what the cleanup left (another size, no longer the kept file's link)
  linked,   // a symbolic link on the way
  failed,   // the system refused
};
std::string_view undo_reason_keyword(UndoReason reason);

struct UndoOutcome {
  std::vector<std::string> restored;                           // in the run's order
  std::vector<std::pair<std::string, UndoReason>> unrestored;  // with why
  bool stopped = false;  // a stop came while the work folder was held by another run
};

// Takes the run back, the work folder locked meanwhile (empty: no lock), its temporaries beside the
// user's files named in the journal, and writes its lines to the log.
UndoOutcome undo_cleanup(const LastCleanup& run, const std::string& log_path, const std::string& work_folder,
                         Journal* journal, Progress& progress);

}  // namespace vr::cleanup
