/*
 * Moves an opened file into the desktop trash by renaming it on its own mount, after a .trashinfo
 * record has claimed a free name. trash() runs the three steps in order: reserve() picks the trash
 * folder and creates the record, sync() flushes and closes it, and move() renames the file and
 * checks what arrived. The steps are separate, so many reservations can share one sync() before
 * their moves. A Reservation carries the state between them; it points into a Place owned by the
 * TrashCan, so it must not outlive that object. A null journal is accepted throughout.
 */
#include "common/trash_can.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "common/fd_io.h"
#include "common/paths.h"

namespace vr {
namespace {

constexpr int kNameAttempts = 100000;  // a name taken so often means the trash does not work
constexpr std::string_view kInfoSuffix = ".trashinfo";
constexpr std::size_t kNameMax = 255;

// Mount ids are compared rather than device numbers because rename fails with EXDEV even between
// two bind mounts of one filesystem, which share a device number. The kernel may succeed without
// filling the field, so the mask is checked too.
std::optional<std::uint64_t> mount_id(int fd) {
  struct statx stx {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &stx) != 0 ||
      !(stx.stx_mask & STATX_MNT_ID)) {
    return std::nullopt;
  }
  return stx.stx_mnt_id;
}

// The mount point of the mount with this id, from /proc/self/mountinfo (octal escapes decoded).
std::optional<std::string> mount_point_of(std::uint64_t id) {
  const auto text = read_file("/proc/self/mountinfo", 16 << 20);
  if (!text) return std::nullopt;
  std::size_t from = 0;
  while (from < text->size()) {
    std::size_t end = text->find('\n', from);
    if (end == std::string::npos) end = text->size();
    const std::string_view line = std::string_view(*text).substr(from, end - from);
    // Advanced before the checks below, so that each `continue` moves on to the next line.
    from = end + 1;
    // "36 35 98:0 /root /mnt/point options ..."
    std::string_view fields[5];
    std::string_view rest = line;
    bool whole = true;
    for (auto& field : fields) {
      const std::size_t blank = rest.find(' ');
      // Each of the five fields must be followed by a blank; a shorter line is skipped rather than
      // half read. Field 0 is the mount id and field 4 the mount point.
      if (blank == std::string_view::npos) {
        whole = false;
        break;
      }
      field = rest.substr(0, blank);
      rest.remove_prefix(blank + 1);
    }
    if (!whole) continue;
    if (std::to_string(id) != fields[0]) continue;
    std::string point;
    const std::string_view escaped = fields[4];
    const auto octal = [&](std::size_t k) {
      return k < escaped.size() && escaped[k] >= '0' && escaped[k] <= '7';
    };
    for (std::size_t i = 0; i < escaped.size(); ++i) {
      if (escaped[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
        // For example `/mnt/my\040disk`: 0*64 + 4*8 + 0 = 32, a space, giving "/mnt/my disk". A
        // backslash without three octal digits after it is kept as it stands.
        point += static_cast<char>((escaped[i + 1] - '0') * 64 + (escaped[i + 2] - '0') * 8 +
                                   (escaped[i + 3] - '0'));
        i += 3;
      } else {
        point += escaped[i];
      }
    }
    return point;
  }
  return std::nullopt;
}

// A folder under a held folder, made (mode 0700) where missing; never a link.
Fd sub_folder(int parent, const char* name, bool make) {
  Fd folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder || !make || errno != ENOENT) return folder;
  // EEXIST is accepted because another process may make the folder between the two calls. The open
  // below then decides whether what stands there is a real folder.
  if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return Fd();
  return Fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The name a file has in the trash: its own, or with ".N" before its extension when taken; cut
// so that "<name>.trashinfo" fits a file name.
std::string trash_name(const std::string& name, unsigned n) {
  std::string stem = name, extension;
  const std::size_t dot = name.rfind('.');
  // For n = 2, "a.txt" becomes "a.2.txt" and "notes" becomes "notes.2". A leading dot does not
  // start an extension, so ".profile" becomes ".profile.2".
  if (n > 1 && dot != std::string::npos && dot > 0) {
    stem = name.substr(0, dot);
    extension = name.substr(dot);
  }
  const std::string number = n > 1 ? "." + std::to_string(n) : std::string();
  // 255 - 10 = 245 bytes are left for the name. A 250-byte name without a dot is cut to 245 for n
  // = 1, and to 243 plus ".2" for n = 2.
  const std::size_t room = kNameMax - kInfoSuffix.size();
  if (stem.size() + number.size() + extension.size() > room) {
    if (extension.size() > room / 2) extension.clear();
    stem.resize(room - number.size() - extension.size());
  }
  return stem + number + extension;
}

// True when the name in the folder is still the opened file, with its content stamp unchanged. It
// runs after the rename, which can itself update the inode's change time, so it does not ask for
// the full equality that untouched() wants before the move.
bool holds_opened(int folder, const std::string& name, const OpenedFile& file) {
  struct stat at {
  }, now{};
  return ::fstatat(folder, name.c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(at.st_mode) &&
         ::fstat(file.file.get(), &now) == 0 && identity_of(at).same_file(file.identity()) &&
         same_content_stamp(identity_of(now), file.identity());
}

bool untouched(const OpenedFile& file) {
  struct stat now {};
  return ::fstat(file.file.get(), &now) == 0 && identity_of(now) == file.identity();
}

}  // namespace

// A trash folder held open: its files/ and info/ folders.
struct TrashCan::Place {
  std::string path;    // the trash folder
  std::string topdir;  // the top folder of a top-folder trash; empty for the home trash
  // Held open so that records and files are created, renamed and removed relative to these
  // folders, not by looking up the path again.
  Fd files, info;
  std::uint64_t mount = 0;
  std::map<std::string, unsigned> next;  // the next number to try for a name
};

// Percent-encodes byte by byte, so a space becomes "%20" and a two-byte UTF-8 letter becomes two
// escapes. Slashes stay, as the result is still a path.
std::string trash_path_text(std::string_view path) {
  static const char* const digits = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    // Bytes above 127 may be negative as plain char; unsigned keeps both digit indexes within 0 to
    // 15.
    const auto u = static_cast<unsigned char>(c);
    const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                            u == '-' || u == '.' || u == '_' || u == '~' || u == '/';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += digits[u >> 4];
      out += digits[u & 15];
    }
  }
  return out;
}

// Local time without a zone suffix, 19 characters for a four-digit year.
std::string trash_date_text(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char stamp[32];
  const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
  return std::string(stamp, n);
}

TrashCan::TrashCan() : TrashCan(paths::join(paths::user_data_folder(), "Trash")) {}

TrashCan::TrashCan(std::string home_trash) : home_path_(std::move(home_trash)) {}

// Defaulted here, where Place is complete, because destroying the owned Places needs the full
// type.
TrashCan::~TrashCan() = default;

TrashCan::Place* TrashCan::make_home() {
  // Tried once per TrashCan: a failure is remembered as a null home_, which place_for() relies on
  // to tell that the home trash could not be made.
  if (home_tried_) return home_.get();
  home_tried_ = true;
  // The user's own data folder: made where missing, links on its way followed as the desktop does.
  std::string made;
  for (std::size_t slash = 1; slash != std::string::npos;) {
    // Makes each leading part in turn: for "/home/u/Trash" that is "/home", "/home/u", then the
    // whole path, when find() returns npos and ends the loop.
    slash = home_path_.find('/', slash + 1);
    made = home_path_.substr(0, slash);
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return nullptr;
  }
  Fd trash = open_folder(home_path_);
  if (!trash) return nullptr;
  auto place = std::make_unique<Place>();
  place->path = home_path_;
  place->files = sub_folder(trash.get(), "files", true);
  place->info = sub_folder(trash.get(), "info", true);
  const auto mount = mount_id(place->files.get());
  if (!place->files || !place->info || !mount) return nullptr;
  place->mount = *mount;
  home_ = std::move(place);
  return home_.get();
}

// Builds the trash at the top of the given mount, preferring the shared .Trash folder and falling
// back to .Trash-$uid. Null means that neither can be used.
std::unique_ptr<TrashCan::Place> TrashCan::make_top(std::uint64_t mount) {
  const auto topdir = mount_point_of(mount);
  if (!topdir) return nullptr;
  auto top = reach_folder(*topdir);
  if (!top) return nullptr;
  // The top folder must be the very mount the file lies on (not a folder over it).
  Fd top_readable(::openat(top.value().get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // mount_id() may return nothing; an empty optional differs from every id, so an unknown mount is
  // refused as well.
  if (!top_readable || mount_id(top_readable.get()) != mount) return nullptr;
  const std::string uid = std::to_string(::getuid());
  auto place = std::make_unique<Place>();
  // The root is kept as an empty string so that reserve() can test for the top folder plus a slash
  // in the same way for every mount.
  place->topdir = *topdir == "/" ? std::string() : *topdir;
  place->mount = mount;
  // $topdir/.Trash/$uid where .Trash is a real folder with the sticky bit.
  struct stat shared {};
  if (::fstatat(top_readable.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
      (shared.st_mode & S_ISVTX)) {
    Fd dot_trash = sub_folder(top_readable.get(), ".Trash", false);
    Fd own = dot_trash ? sub_folder(dot_trash.get(), uid.c_str(), true) : Fd();
    if (own) {
      place->files = sub_folder(own.get(), "files", true);
      place->info = sub_folder(own.get(), "info", true);
      place->path = paths::join(place->topdir, ".Trash/" + uid);
    }
  }
  // Also reached when the shared folder exists but this user's part of it could not be opened or
  // made; whatever was set above is then replaced.
  if (!place->files || !place->info) {
    const std::string name = ".Trash-" + uid;
    Fd own = sub_folder(top_readable.get(), name.c_str(), true);
    struct stat st {};
    // The folder may have existed before, so its owner is checked before anything is put in it.
    if (!own || ::fstat(own.get(), &st) != 0 || st.st_uid != ::getuid()) return nullptr;
    place->files = sub_folder(own.get(), "files", true);
    place->info = sub_folder(own.get(), "info", true);
    place->path = paths::join(place->topdir, name);
  }
  if (!place->files || !place->info || mount_id(place->files.get()) != mount) return nullptr;
  return place;
}

// Picks the trash on the file's own mount, since move() only renames. The returned pointer stays
// owned by home_ or tops_.
TrashCan::Place* TrashCan::place_for(const OpenedFile& file) {
  const auto mount = mount_id(file.file.get());
  if (!mount) return nullptr;
  if (Place* home = make_home(); home && home->mount == *mount) return home;
  // A file of the home trash's mount goes there or nowhere: where it cannot be made, the mount
  // of the nearest folder of its path that exists tells.
  if (!home_) {
    // Climbs from the home trash path to the first folder that opens, stopping at "/" at the
    // latest. If that folder is on the file's mount, null is returned instead of starting a
    // top-folder trash there.
    std::string folder = home_path_;
    Fd nearest;
    while (!(nearest = open_folder(folder)) && folder.size() > 1)
      folder = paths::parent(folder).empty() ? "/" : paths::parent(folder);
    if (nearest && mount_id(nearest.get()) == mount) return nullptr;
  }
  // A null result is stored too, so a mount without a usable trash is not probed again for each
  // file.
  auto [it, fresh] = tops_.try_emplace(*mount);
  if (fresh) it->second = make_top(*mount);
  return it->second.get();
}

// Claims a name by creating its .trashinfo; the file itself is not touched yet. The result must
// pass through sync() before move() accepts it, or be given to cancel().
Result<TrashCan::Reservation, TrashError> TrashCan::reserve(
    const OpenedFile& file, Journal* journal, const std::function<ActLog(const Trashed&)>& log) {
  const auto fault = [](TrashFault f, int error = 0) { return TrashError{f, error}; };
  Place* place = place_for(file);
  if (!place) return fault(TrashFault::no_trash, errno);
  // The path the file is restored to: absolute in the home trash, relative to the top folder.
  std::string original = file.place.path;
  if (place != home_.get()) {
    const std::string& top = place->topdir;
    // With top "/mnt/usb", "/mnt/usb/d/a.txt" gives "d/a.txt", while "/mnt/usb2/a.txt" is refused
    // because the byte after the prefix is not a slash.
    if (original.size() <= top.size() + 1 || original.compare(0, top.size(), top) != 0 ||
        original[top.size()] != '/') {
      return fault(TrashFault::no_trash, EXDEV);
    }
    original = original.substr(top.size() + 1);
  }
  const std::string info_text = "[Trash Info]\nPath=" + trash_path_text(original) +
                                "\nDeletionDate=" + trash_date_text(std::time(nullptr)) + "\n";
  const std::string& name = file.place.name;
  unsigned& next = place->next[name];
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // The plain name is tried first each time, as it may be free again. After that the remembered
    // counter continues: if 2 was tried last for this name, the next number is 3, without walking
    // through the taken ones.
    const unsigned n = attempt == 0 ? 1 : std::max(next, 2u);
    if (attempt > 0) next = n + 1;
    Reservation r;
    r.place = place;
    r.log = log;
    r.unique = trash_name(name, n);
    const std::string info_name = r.unique + std::string(kInfoSuffix);
    r.where = {paths::join(place->path, "files/" + r.unique), paths::join(place->path, "info/" + info_name)};
    if (journal) {
      const ActLog line = log ? log(r.where) : ActLog{};
      // The entry is written before the record exists, so an interruption from here on leaves a
      // journal line naming both paths. If the journal cannot be written, nothing is created.
      r.entry = journal->trash(r.where.info, r.where.file, line.path, line.line);
      if (!journal->writable()) return fault(TrashFault::failed, EIO);
    }
    // O_EXCL makes creation the claim: of two processes wanting one name, one gets EEXIST and goes
    // on to the next number. Any other error ends the search.
    r.info.reset(::openat(place->info.get(), info_name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!r.info) {
      const int error = errno;
      if (journal) journal->done(r.entry);
      if (error == EEXIST) continue;
      return fault(TrashFault::no_trash, error);
    }
    if (!write_all(r.info.get(), info_text)) {
      // Saved first, because the system calls in cancel() can overwrite errno.
      const int error = errno;
      cancel(r, journal);
      return fault(TrashFault::no_trash, error);
    }
    // Its writing starts now, so that one sync after many finds it done.
    ::sync_file_range(r.info.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    return r;
  }
  return fault(TrashFault::no_trash, EEXIST);
}

// Flushes each record before its file may be moved. A failure cancels that reservation alone; the
// others go on.
void TrashCan::sync(std::vector<Reservation*>& reservations, Journal* journal) {
  for (Reservation* r : reservations) {
    if (!r->info) continue;
    const bool synced = ::fdatasync(r->info.get()) == 0;
    // close() stands first so that it runs even when the flush failed; its own error counts as a
    // failure too.
    if (!r->info.close() || !synced) {
      cancel(*r, journal);
      continue;
    }
    r->synced = true;
  }
}

// Gives the claimed name back. A null place marks a reservation as spent, so calling this twice,
// or after a successful move, does nothing.
void TrashCan::cancel(Reservation& r, Journal* journal) {
  if (!r.place) return;
  r.info.reset();
  ::unlinkat(r.place->info.get(), (r.unique + std::string(kInfoSuffix)).c_str(), 0);
  // Closed only after the unlink, so an interruption between the two still leaves the entry open.
  if (journal) journal->done(r.entry);
  r.place = nullptr;
  r.synced = false;
}

// Consumes the reservation whether it succeeds or fails: on return r.place is null.
Result<Trashed, TrashError> TrashCan::move(const OpenedFile& file, Reservation& r, Journal* journal) {
  const auto fault = [](TrashFault f, int error = 0) { return TrashError{f, error}; };
  if (!r.place || !r.synced) {
    cancel(r, journal);
    return fault(TrashFault::no_trash, EIO);
  }
  if (!untouched(file)) {
    cancel(r, journal);
    return fault(TrashFault::changed);
  }
  const int folder = file.place.folder.get();
  const std::string& name = file.place.name;
  Place& place = *r.place;
  at_move_instant();
  // RENAME_NOREPLACE keeps a file already in files/ from being overwritten, even when it has no
  // record in info/.
  if (::renameat2(folder, name.c_str(), place.files.get(), r.unique.c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    const auto log = r.log;
    cancel(r, journal);
    if (error == EEXIST) return trash(file, journal, log);  // a file in files/ without its .trashinfo
    if (error == ENOENT) return fault(TrashFault::gone);
    if (error == EXDEV) return fault(TrashFault::no_trash, error);
    return fault(TrashFault::failed, error);
  }
  // The rename goes by name, not by the open descriptor, so the file could have been swapped or
  // written to after untouched() looked. Only a check on what arrived can tell.
  if (!holds_opened(place.files.get(), r.unique, file)) {
    // Another file stood at the name: it goes back.
    ::renameat2(place.files.get(), r.unique.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
    cancel(r, journal);
    return fault(TrashFault::changed);
  }
  if (journal) journal->done(r.entry);
  const Trashed where = r.where;
  // Marks the reservation spent, so that a later cancel() cannot delete the record of a file now
  // in the trash.
  r.place = nullptr;
  return where;
}

Result<Trashed, TrashError> TrashCan::trash(const OpenedFile& file, Journal* journal,
                                            const std::function<ActLog(const Trashed&)>& log) {
  auto reserved = reserve(file, journal, log);
  if (!reserved) return reserved.error();
  std::vector<Reservation*> one = {&reserved.value()};
  sync(one, journal);
  return move(file, reserved.value(), journal);
}

}  // namespace vr
