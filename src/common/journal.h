#pragma once
// The journal of what an act may leave beside a user's files while it runs: a file in the work
// folder with one line per entry, written before the act makes its temporary name or moves a
// file, and a "done" line when the act is over. The next start settles the entries of processes
// that are gone: a temporary file is removed, a file renamed aside goes back to its name, an
// exchange that was not checked is undone, a .trashinfo whose file never moved is removed; an
// act found complete gets the log line it was to have. Entries of processes that still run stay.
//
// A line: pid, entry number, the time in seconds, a kind letter and its fields, blank-separated,
// each field percent-encoded (any byte of a name goes through).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/fd_io.h"
#include "common/safe_path.h"

namespace vr {

class Journal {
 public:
  // The journal at path (made at the first entry).
  explicit Journal(std::string path);

  const std::string& path() const { return path_; }

  struct Entry {
    std::uint64_t number = 0;  // 0: nothing was written
  };

  // A temporary file about to be made at path: removed at settling.
  Entry temporary(const std::string& path);
  // The file (moving) at original about to be renamed to temp (one folder): it goes back to its
  // name; where it is at neither name the act was complete and log_line goes to log.
  Entry aside(const std::string& temp, const std::string& original, const FileIdentity& moving,
              const std::string& log = {}, const std::string& log_line = {});
  // temp, holding the file made (a link or a clone), about to be exchanged with name (one folder):
  // undone where name holds the made file and temp is still there, temp removed where it holds it.
  Entry exchange(const std::string& temp, const std::string& name, const FileIdentity& made,
                 const std::string& log = {}, const std::string& log_line = {});
  // A .trashinfo written at info before its file moves to trashed: removed when the file never got
  // there; when it did, the act was complete.
  Entry trash(const std::string& info, const std::string& trashed, const std::string& log = {},
              const std::string& log_line = {});
  // The act of the entry is over; false when the journal could not be written.
  bool done(Entry entry);

  // false once an entry could not be written: an act then does not start.
  bool writable() const { return writable_; }

  // While held (a run of many acts), the journal stays open between its lines; each line is still
  // one write under the lock.
  void keep_open(bool on);

 private:
  Entry add(char kind, std::initializer_list<std::string> fields);
  bool write_line(const std::string& line);

  std::string path_;
  bool writable_ = true;
  bool keep_open_ = false;
  Fd open_;  // while kept open
};

// Settles the entries of processes that are gone and drops every entry that is done; returns how
// many entries were settled. Nothing named by an entry is followed through a link.
std::size_t settle_journal(const std::string& path);

// The field's bytes with every byte that is not a printable ASCII character other than '%' as
// %XX, and back (none for a malformed text).
std::string journal_field(const std::string& bytes);
std::optional<std::string> journal_field_bytes(std::string_view field);

}  // namespace vr
