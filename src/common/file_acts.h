#pragma once
// The acts that take a file away or replace it, done from the held folder of a file opened and
// checked (common/safe_path.h), never through its path again. Each moves the file under a name of
// its own first, checks that what moved is the very file that was opened, still unchanged, and
// undoes the move otherwise, so a name swapped for another file at any instant costs nothing:
// - delete for good: renamed aside (RENAME_NOREPLACE), checked, unlinked;
// - hard link and clone: the new file made beside the copy under a temporary name, exchanged with
//   the copy (RENAME_EXCHANGE), the copy now under the temporary name checked and removed.
// Every temporary name is in the journal (common/journal.h) before it exists, so a run killed
// half-way is put right at the next start; the log line given goes to the log there when the act
// turns out complete.

#include <time.h>

#include <functional>
#include <string>

#include "common/journal.h"
#include "common/result.h"
#include "common/safe_path.h"

namespace vr {

enum class ActFault {
  changed,       // the name held another file, or the file changed: nothing was done
  gone,          // the file is no longer at its name
  other_device,  // a hard link across file systems (or mounts)
  no_sharing,    // the file system cannot share blocks (clone)
  unreadable,    // the kept file cannot be read (clone)
  failed,        // the system refused; error tells why
};

struct ActError {
  ActFault fault = ActFault::failed;
  int error = 0;
};

using ActResult = Result<Done, ActError>;

// The log line that settling the journal writes for an act found complete after a kill.
struct ActLog {
  std::string path;
  std::string line;
};

// Deletes the opened file for good.
ActResult remove_for_good(const OpenedFile& file, Journal* journal, const ActLog& log = {});

// Replaces the copy by a new name of the kept file (the opened file itself, not what its path
// names now; same file system only).
ActResult replace_by_link(const OpenedFile& copy, const OpenedFile& kept, Journal* journal,
                          const ActLog& log = {});

// Replaces the copy by a clone of the kept file's blocks (FICLONE), with the copy's mode, owner
// and times.
ActResult replace_by_clone(const OpenedFile& copy, const OpenedFile& kept, Journal* journal,
                           const ActLog& log = {});

// What a copy replaced by a link or a clone had of its own: mode (the permission bits), owner and
// times, as the cleanup log keeps them.
struct FileLook {
  unsigned mode = 0644;
  unsigned uid = 0, gid = 0;
  struct timespec atime {
  }, mtime{};
};

// Gives the opened name of a linked or cloned file an inode of its own again: its bytes copied
// into a new file beside it with the look given (owner where the user may set it), synced, then
// exchanged with it (RENAME_EXCHANGE); the name that came out is checked and removed, which leaves
// the kept file's other names as they were.
ActResult make_independent(const OpenedFile& linked, const FileLook& look, Journal* journal,
                           const ActLog& log = {});

// Whether the copy's folder can hold a clone of the kept file: one is made there under a
// temporary name and removed at once; nothing else is touched.
ActResult try_clone(const OpenedFile& copy, const OpenedFile& kept, Journal* journal);

// Called at the instant between an act's last check and its move (tests hold the act there to swap
// a name); none by default. One thread.
void set_before_move(std::function<void()> hook);
// Runs that hook: every act that moves a file calls it at that instant.
void at_move_instant();

// The opened file is still what it was when opened, apart from its change time (which a rename,
// a link or an exchange moves): device, inode, size and modification time.
bool same_content_stamp(const FileIdentity& now, const FileIdentity& opened);

}  // namespace vr
