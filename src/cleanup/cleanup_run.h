#pragma once
// Carrying out a cleanup plan on the results' files, one step at a time, without any window (the
// window's Start and the command line's `clean` run the same): the work folder is locked for the
// run; each step opens its file and its kept file, locks both and checks them under the locks
// (results/row_files.h, with the byte comparison for rows from a file), then acts from the held
// folders (common/file_acts.h, common/trash_can.h). A step that cannot be done is skipped with its
// reason; no group is ever left without an unchanged copy. A stop lands between two steps (or in
// a wait or a comparison): each file is either untouched or done.
//
// The log (Cleanup.txt in the work folder) gets one header line per run and one line per step,
// tab-separated, with fixed keywords that do not change with the interface language:
//   <time> run keep=<rule> act=<act> groups=<n> files=<n> bytes=<n>
//   <time> <act> <path> <size> <kept path> [trash=<file in the trash> info=<its .trashinfo>]
//                                          [mode=<octal> uid=<n> gid=<n> atime=<s.ns> mtime=<s.ns>]
//   <time> skip <path> <size> <kept path> reason=<reason>
// <time> is ISO 8601 local time with its offset; <act> is a disposal act's stored name (the one
// done: "delete" where the trash refused and the user said yes); paths have "\" "\t" "\n" "\r"
// written as "\\" "\t" "\n" "\r". The line of an act is written once it is done.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cleanup/cleanup_plan.h"
#include "common/journal.h"
#include "common/progress.h"
#include "common/safe_path.h"
#include "common/texts.h"
#include "common/trash_can.h"
#include "results/results.h"

namespace vr::cleanup {

// Why a step was skipped: its keyword in the log and its text in the summary.
enum class Reason {
  changed,            // the file changed since it was seen
  kept_changed,       // its kept file is gone or changed since it was seen
  gone,               // the file is no longer there
  not_equal,          // a row from a file whose bytes are not those of its kept file
  linked_folder,      // a symbolic link on the way
  other_file_system,  // a hard link across file systems
  no_block_sharing,   // a clone where the file system shares no blocks
  read_only,          // the file may not be changed or deleted
  protected_folder,   // the file lies in a protected folder (the plan left it)
  no_trash,           // no trash takes it (and it was not deleted instead)
  last_copy,          // no other unchanged copy of its set is left
  failed,             // the system refused
};

struct ReasonInfo {
  Reason value;
  std::string_view keyword;
  T text;
};

inline constexpr auto kReasons = std::to_array<ReasonInfo>({
    {Reason::changed, "changed", T::ReasonChanged},
    {Reason::kept_changed, "kept-changed", T::ReasonKeptChanged},
    {Reason::gone, "gone", T::ReasonGone},
    {Reason::not_equal, "not-equal", T::ReasonNotEqual},
    {Reason::linked_folder, "linked-folder", T::ReasonLinkedFolder},
    {Reason::other_file_system, "other-file-system", T::ReasonOtherFileSystem},
    {Reason::no_block_sharing, "no-block-sharing", T::ReasonNoBlockSharing},
    {Reason::read_only, "read-only", T::ReasonReadOnly},
    {Reason::protected_folder, "protected", T::ReasonProtected},
    {Reason::no_trash, "no-trash", T::ReasonNoTrash},
    {Reason::last_copy, "last-copy", T::ReasonLastCopy},
    {Reason::failed, "failed", T::ReasonFailed},
});

const ReasonInfo& reason_info(Reason reason);

// How one step ended.
struct StepEnd {
  bool done = false;
  Disposal act = Disposal::Trash;  // done: what was done
  Reason reason = Reason::failed;  // skipped: why
  std::int64_t bytes = 0;          // done: what it freed or moved (a file's inode counted once)
};

struct CleanupRequest {
  Disposal act = Disposal::Trash;
  KeepRule keep = KeepRule::FirstRow;  // for the log's header
  std::string log_path;                // empty: no log
  std::string work_folder;             // locked for the run; empty: no lock
  Journal* journal = nullptr;          // what the acts leave beside the user's files
  std::string home_trash;              // empty: the user's own ($XDG_DATA_HOME/Trash)
};

// What the run needs from its caller.
struct CleanupHooks {
  // No trash takes a file: whether to delete it and the others of the run that cannot go there
  // either, for good. Asked at most once per run; none: no.
  std::function<bool(const std::string& path)> delete_instead;
  // Called after a step's checks, just before its act (tests hold the run there).
  std::function<void(const CleanupStep& step)> before_act;
  // Called after each step with how it ended.
  std::function<void(std::size_t step, const StepEnd& end)> after_step;
  std::string action_text;   // the action line while the run goes, before the count of steps
  std::string waiting_text;  // the action line while another run holds the work folder
};

struct CleanupOutcome {
  std::size_t done = 0;
  std::array<std::size_t, kReasons.size()> skipped_by{};  // by kReasons' order
  std::array<std::size_t, kDisposals.size()> done_by{};   // by kDisposals' order
  std::array<std::int64_t, kDisposals.size()> bytes_by{};
  std::int64_t bytes = 0;              // freed or moved, each inode once
  std::vector<std::size_t> rows_done;  // ascending: the rows whose files were acted on
  // What the kept files' rows are now: a link or an exchange moves a kept file's change time.
  std::vector<std::pair<std::size_t, FileIdentity>> kept_seen_again;
  bool stopped = false;
  std::size_t skipped() const;
  std::size_t skipped_for(Reason reason) const;
};

// Runs the plan's steps with the request's act on state's rows.
CleanupOutcome run_cleanup(const vr::results::ResultsState& state, const CleanupPlan& plan,
                           const CleanupRequest& request, const CleanupHooks& hooks, Progress& progress);

// The log's lines of a Delete on a row whose file went to the trash: a run of one file (keep=row),
// and its trash line, which an undo takes back as a cleanup's.
std::string row_trash_log(const std::string& path, std::int64_t size, const std::string& kept,
                          const Trashed& trashed);

// A path or a name as the log writes it: "\" "\t" "\n" "\r" escaped.
std::string log_field(std::string_view text);

}  // namespace vr::cleanup
