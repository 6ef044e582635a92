/*
 * Writes one line before a risky file operation and another when it is over, and at a later start
 * repairs what operations without that second line left behind. Writers and the settling take the
 * same exclusive lock on the journal, so a rewrite cannot drop a line being added. Settling pairs
 * the lines by pid and entry number, then compares what now stands at the recorded names with the
 * recorded device and inode to tell how far the operation got. It changes a name only when that
 * comparison or the name's pattern fits, and then rewrites the journal with the entries of live
 * processes.
 */
#include "common/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "common/fd_io.h"
#include "common/temporary_files.h"

namespace vr {
namespace {

// Entry numbers of this process, shared by every journal object, so "done" names one entry.
std::atomic<std::uint64_t> next_number{1};

// Blank and line feed fall outside this range, so an encoded field can never be taken for two
// fields or two lines.
bool printable(unsigned char c) { return c > 0x20 && c < 0x7f && c != '%'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One line of the journal, read back.
struct Record {
  pid_t pid = 0;
  std::uint64_t number = 0;
  long long time = 0;
  char kind = 0;
  std::vector<std::string> fields;  // decoded
  std::string line;                 // as written, for a rewrite
};

// Splits at single blanks: "812 3 1700000000 T /a%20b" gives pid 812, number 3, kind T and the one
// field "/a b". A line with fewer than four parts, a kind longer than one letter or a malformed
// field gives none.
std::optional<Record> parse(const std::string& line) {
  std::vector<std::string_view> parts;
  std::string_view rest(line);
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    parts.push_back(rest.substr(0, blank));
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  if (parts.size() < 4 || parts[3].size() != 1) return std::nullopt;
  Record r;
  r.line = line;
  try {
    r.pid = static_cast<pid_t>(std::stol(std::string(parts[0])));
    r.number = std::stoull(std::string(parts[1]));
    r.time = std::stoll(std::string(parts[2]));
  } catch (...) {
    return std::nullopt;
  }
  // Entry numbers start at 1, and 0 means that nothing was written, so 0 cannot name an entry.
  if (r.pid <= 0 || r.number == 0) return std::nullopt;
  r.kind = parts[3][0];
  for (std::size_t i = 4; i < parts.size(); ++i) {
    auto bytes = journal_field_bytes(parts[i]);
    if (!bytes) return std::nullopt;
    r.fields.push_back(std::move(*bytes));
  }
  return r;
}

// What stands at a name of a held folder.
std::optional<struct stat> stat_at(int folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

// Device and inode together identify the file, so another file that has since taken the name does
// not match; a link fails the regular-file test because stat_at() does not follow it.
bool holds(const std::optional<struct stat>& st, std::uint64_t device, std::uint64_t inode) {
  return st && S_ISREG(st->st_mode) && static_cast<std::uint64_t>(st->st_dev) == device &&
         static_cast<std::uint64_t>(st->st_ino) == inode;
}

// Does nothing for an entry with too few fields or an empty log path, which is what an act without
// a log line records.
void log_completed(const Record& r, std::size_t log_field) {
  if (r.fields.size() > log_field + 1 && !r.fields[log_field].empty()) {
    append_file(r.fields[log_field], r.fields[log_field + 1]);
  }
}

// A temporary of the program's pattern at path: removed.
void settle_temporary(const Record& r) {
  if (r.fields.empty()) return;
  auto place = reach(r.fields[0]);
  // The name must fit the temporary pattern, so a journal line naming an ordinary file removes
  // nothing.
  if (!place || !temporary_owner(place.value().name)) return;
  const auto st = stat_at(place.value().folder.get(), place.value().name);
  if (st && S_ISREG(st->st_mode)) ::unlinkat(place.value().folder.get(), place.value().name.c_str(), 0);
}

// Device and inode from two fields.
std::optional<std::pair<std::uint64_t, std::uint64_t>> file_fields(const Record& r, std::size_t at) {
  if (r.fields.size() < at + 2) return std::nullopt;
  try {
    return std::pair(std::stoull(r.fields[at]), std::stoull(r.fields[at + 1]));
  } catch (...) {
    return std::nullopt;
  }
}

// temp, original, device, inode[, log, line]: the file renamed aside goes back; at neither name,
// the delete was complete.
void settle_aside(const Record& r) {
  // This succeeds only with at least four fields, which makes reading fields 0 and 1 below valid.
  const auto file = file_fields(r, 2);
  if (!file) return;
  auto temp = reach(r.fields[0]);
  auto original = reach(r.fields[1]);
  if (!temp || !original || !temporary_owner(temp.value().name)) return;
  const int folder = temp.value().folder.get();
  const int original_folder = original.value().folder.get();
  // RENAME_NOREPLACE keeps a file that has since been made at the original name; the one set aside
  // then stays at its temporary name. If the file is still at the original name, the move never
  // happened and neither branch acts.
  if (holds(stat_at(folder, temp.value().name), file->first, file->second)) {
    ::renameat2(folder, temp.value().name.c_str(), original_folder, original.value().name.c_str(),
                RENAME_NOREPLACE);
  } else if (!holds(stat_at(original_folder, original.value().name), file->first, file->second)) {
    log_completed(r, 4);
  }
}

// temp, name, device, inode[, log, line]: an exchange that may have happened is undone.
void settle_exchange(const Record& r) {
  if (r.fields.size() < 4) return;
  auto temp = reach(r.fields[0]);
  auto name = reach(r.fields[1]);
  const auto made = file_fields(r, 2);
  if (!temp || !name || !made || !temporary_owner(temp.value().name)) return;
  const auto [device, inode] = *made;
  const int folder = temp.value().folder.get();
  const int name_folder = name.value().folder.get();
  // Suppose the made file is inode 77 and the user's copy inode 50. Temp 77 means not exchanged;
  // name 77 with temp 50 means exchanged but unchecked; name 77 with no temp means complete. Any
  // other state is left alone.
  const auto at_temp = stat_at(folder, temp.value().name);
  const auto at_name = stat_at(name_folder, name.value().name);
  if (holds(at_temp, device, inode)) {
    // Not exchanged: the made file goes.
    ::unlinkat(folder, temp.value().name.c_str(), 0);
  } else if (holds(at_name, device, inode) && at_temp) {
    // Exchanged and not yet checked: the copy goes back to its name, the made file goes.
    if (::renameat2(folder, temp.value().name.c_str(), name_folder, name.value().name.c_str(),
                    RENAME_EXCHANGE) == 0) {
      ::unlinkat(folder, temp.value().name.c_str(), 0);
    }
  } else if (holds(at_name, device, inode)) {
    log_completed(r, 4);  // exchanged, checked and the copy removed
  }
}

// info, trashed[, log, line]: a .trashinfo without its file goes; with it, the act was complete.
void settle_trash(const Record& r) {
  if (r.fields.size() < 2) return;
  auto info = reach(r.fields[0]);
  auto trashed = reach(r.fields[1]);
  if (!info || !trashed) return;
  // Anything at the trashed name counts, a folder too, so this looks only for existence and not
  // for a regular file.
  if (stat_at(trashed.value().folder.get(), trashed.value().name)) {
    log_completed(r, 2);
    return;
  }
  const auto st = stat_at(info.value().folder.get(), info.value().name);
  if (st && S_ISREG(st->st_mode)) ::unlinkat(info.value().folder.get(), info.value().name.c_str(), 0);
}

// The letters are those the Journal methods pass to add(). An unknown letter changes no file, yet
// settle_journal() still counts the entry and drops it when its process is gone.
void settle(const Record& r) {
  switch (r.kind) {
    case 'T':
      settle_temporary(r);
      return;
    case 'A':
      settle_aside(r);
      return;
    case 'X':
      settle_exchange(r);
      return;
    case 'I':
      settle_trash(r);
      return;
    default:
      return;
  }
}

}  // namespace

std::string journal_field(const std::string& bytes) {
  static const char* const digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // Unsigned, so that the shift below gives 0 to 15 for bytes above 0x7f: 0xC3 becomes "%C3",
    // from digits 12 and 3.
    const auto u = static_cast<unsigned char>(c);
    if (printable(u)) {
      out += c;
    } else {
      out += '%';
      out += digits[u >> 4];
      out += digits[u & 15];
    }
  }
  // Without it an empty last field would vanish, since parse() makes no part after a trailing
  // blank.
  return out.empty() ? "%" : out;  // an empty field is written as a lone "%"
}

std::optional<std::string> journal_field_bytes(std::string_view field) {
  // Tested first, because the loop would reject a lone "%" as a cut escape.
  if (field == "%") return std::string();
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    // Both digits must be inside the field: "%41" passes with i = 0 and size 3, "%4" does not.
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = hex_value(field[i + 1]), low = hex_value(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

Journal::Journal(std::string path) : path_(std::move(path)) {}

Journal::Entry Journal::add(char kind, std::initializer_list<std::string> fields) {
  // Taken atomically, so threads never share a number; a failed write merely leaves a gap.
  const std::uint64_t number = next_number++;
  std::string line = std::to_string(::getpid()) + " " + std::to_string(number) + " " +
                     std::to_string(static_cast<long long>(std::time(nullptr))) + " " + kind;
  for (const std::string& field : fields) line += " " + journal_field(field);
  line += "\n";
  if (!write_line(line)) return {};
  return {number};
}

// Each line in one write under the lock, so lines of two processes never mix and a settling
// (which rewrites the journal under the lock) loses none.
bool Journal::write_line(const std::string& line) {
  bool written = false;
  if (keep_open_) {
    if (!open_) open_ = open_for_append(path_);
    written = open_ && lock_exclusive(open_.get()) && write_all(open_.get(), line);
    // The descriptor stays open here, so the lock must be released by hand; in the other branch
    // closing does it.
    if (open_) ::flock(open_.get(), LOCK_UN);
    // A failed descriptor is dropped, so the next line opens the journal afresh.
    if (!written) open_.reset();
  } else {
    Fd fd = open_for_append(path_);
    written = fd && lock_exclusive(fd.get()) && write_all(fd.get(), line) && fd.close();
  }
  // Nothing sets this back to true, even if a later line is written.
  if (!written) writable_ = false;
  return written;
}

void Journal::keep_open(bool on) {
  keep_open_ = on;
  if (!on) open_.reset();
}

Journal::Entry Journal::temporary(const std::string& path) { return add('T', {path}); }

Journal::Entry Journal::aside(const std::string& temp, const std::string& original,
                              const FileIdentity& moving, const std::string& log,
                              const std::string& log_line) {
  return add('A',
             {temp, original, std::to_string(moving.device), std::to_string(moving.inode), log, log_line});
}

Journal::Entry Journal::exchange(const std::string& temp, const std::string& name, const FileIdentity& made,
                                 const std::string& log, const std::string& log_line) {
  return add('X', {temp, name, std::to_string(made.device), std::to_string(made.inode), log, log_line});
}

Journal::Entry Journal::trash(const std::string& info, const std::string& trashed, const std::string& log,
                              const std::string& log_line) {
  return add('I', {info, trashed, log, log_line});
}

bool Journal::done(Entry entry) {
  // An entry that was never written has nothing to close, so this is no failure.
  if (entry.number == 0) return true;
  // The time is there because parse() needs four parts; the pid and number alone find the entry.
  const std::string line = std::to_string(::getpid()) + " " + std::to_string(entry.number) + " " +
                           std::to_string(static_cast<long long>(std::time(nullptr))) + " D\n";
  return write_line(line);
}

std::size_t settle_journal(const std::string& path) {
  // Without O_CREAT a missing journal simply settles nothing. O_NOFOLLOW refuses a link, and
  // O_NONBLOCK keeps the open from waiting on something that fstat() then rejects as not regular.
  Fd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !lock_exclusive(fd.get())) return 0;
  const auto text = read_all(fd.get());
  if (!text) return 0;

  // Entries in the order written; a "done" line closes its entry.
  std::vector<Record> open;
  // Maps pid and number to an index in open. A reused pid can repeat a key; the later entry then
  // takes it over, so a "done" line closes the most recent one.
  std::map<std::pair<pid_t, std::uint64_t>, std::size_t> where;
  std::size_t from = 0;
  while (from < text.value().size()) {
    std::size_t end = text.value().find('\n', from);
    if (end == std::string::npos) end = text.value().size();  // a line cut by a kill
    auto record = parse(text.value().substr(from, end - from));
    from = end + 1;
    // Unreadable lines are skipped here and so do not survive the rewrite.
    if (!record) continue;
    const auto key = std::pair(record->pid, record->number);
    if (record->kind == 'D') {
      // Marked rather than erased, so the indexes held in where stay valid.
      if (const auto it = where.find(key); it != where.end()) open[it->second].kind = 0;
      continue;
    }
    where[key] = open.size();
    open.push_back(std::move(*record));
  }

  std::size_t settled = 0;
  std::string kept;
  std::map<pid_t, bool> gone;
  for (const Record& r : open) {
    if (r.kind == 0) continue;  // done
    auto [it, fresh] = gone.try_emplace(r.pid, false);
    // Asked once per pid, with the time of its first open entry; its other entries share the
    // answer.
    if (fresh) it->second = process_gone(r.pid, r.time);
    if (it->second) {
      settle(r);
      ++settled;
    } else {
      kept += r.line + "\n";
    }
  }
  // Rewritten in place, still under the lock, so a journal kept open by another process remains
  // the same file. Entries of running processes stay, and their "done" lines will still find them.
  if (::ftruncate(fd.get(), 0) == 0 && ::lseek(fd.get(), 0, SEEK_SET) == 0) write_all(fd.get(), kept);
  return settled;
}

}  // namespace vr
