#pragma once
// The desktop's trash (the freedesktop.org trash specification), written by the program itself
// from descriptors: the home trash ($XDG_DATA_HOME/Trash) for files of its mount, and on another
// mount its top folder's "$topdir/.Trash/$uid" (only where .Trash is a real, sticky folder) or
// "$topdir/.Trash-$uid"; each found once and held open. A file goes in three steps: its
// .trashinfo written first with O_EXCL (Path percent-encoded, absolute in the home trash and
// relative to the top folder elsewhere; the deletion date), complete and synced; then the file
// renamed from its held folder into files/ (RENAME_NOREPLACE); then what moved checked to be the
// file opened, and moved back otherwise. Names are bytes from the listing to the rename, so any
// name comes back as it was; a trash that cannot be written is reported at once.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_acts.h"
#include "common/journal.h"
#include "common/result.h"
#include "common/safe_path.h"

namespace vr {

enum class TrashFault {
  no_trash,  // no trash takes the file: none can be made or written there (error tells why)
  changed,   // the name held another file, or the file changed: nothing was done
  gone,      // the file is no longer at its name
  failed,    // the system refused the move; error tells why
};

struct TrashError {
  TrashFault fault = TrashFault::failed;
  int error = 0;
};

// Where a file went: its path in the trash's files/ folder and its .trashinfo.
struct Trashed {
  std::string file;
  std::string info;
};

// Path with every byte but the unreserved ones (letters, digits, "-._~") and "/" as %XX, as the
// trash specification asks of a .trashinfo's Path.
std::string trash_path_text(std::string_view path);

// The date of a .trashinfo: local time, YYYY-MM-DDThh:mm:ss.
std::string trash_date_text(std::int64_t seconds);

class TrashCan {
 public:
  // The user's home trash: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash.
  TrashCan();
  // The home trash at the given folder (made where missing).
  explicit TrashCan(std::string home_trash);
  ~TrashCan();
  TrashCan(const TrashCan&) = delete;
  TrashCan& operator=(const TrashCan&) = delete;

  // Moves the opened, checked file to the trash of its mount. The journal names the .trashinfo
  // before it is made, with the log line that log gives for where the file goes: settling the
  // journal writes it if a killed run moved the file.
  Result<Trashed, TrashError> trash(const OpenedFile& file, Journal* journal,
                                    const std::function<ActLog(const Trashed&)>& log = {});

  // The same in three steps, so that many files' .trashinfo are synced at once: reserve writes a
  // file's .trashinfo (named in the journal first) and the name it will have in the trash; sync
  // makes every reservation's .trashinfo durable, each with its own fdatasync after all were
  // started; move then moves the file, checked as trash() does, to its reserved name. A
  // reservation that is not moved is cancelled (its .trashinfo removed).
  struct Place;
  struct Reservation {
    Place* place = nullptr;
    Trashed where;
    std::string unique;  // the file's name in files/
    Journal::Entry entry;
    Fd info;  // open until synced
    bool synced = false;
    std::function<ActLog(const Trashed&)> log;
  };
  Result<Reservation, TrashError> reserve(const OpenedFile& file, Journal* journal,
                                          const std::function<ActLog(const Trashed&)>& log = {});
  // False where a .trashinfo could not be synced: its reservation is cancelled.
  void sync(std::vector<Reservation*>& reservations, Journal* journal);
  Result<Trashed, TrashError> move(const OpenedFile& file, Reservation& reservation, Journal* journal);
  void cancel(Reservation& reservation, Journal* journal);

 private:
  Place* place_for(const OpenedFile& file);
  Place* make_home();
  std::unique_ptr<Place> make_top(std::uint64_t mount);

  std::string home_path_;
  std::unique_ptr<Place> home_;
  bool home_tried_ = false;
  std::map<std::uint64_t, std::unique_ptr<Place>> tops_;  // by mount id; null: no trash there
};

}  // namespace vr
