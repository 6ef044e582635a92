#include "cleanup/cleanup_undo.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "cleanup/cleanup_run.h"
#include "cleanup/export_list.h"
#include "common/lines.h"
#include "common/paths.h"
#include "common/safe_path.h"
#include "results/row_files.h"

namespace vr::cleanup {
namespace {

// A log field as it was before log_field escaped it.
std::string unescaped(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char next = field[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t from = 0;;) {
    const std::size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    if (tab == std::string_view::npos) return fields;
    from = tab + 1;
  }
}

// The value of "name=value" among the fields from the sixth on; none when missing.
std::optional<std::string> named(const std::vector<std::string_view>& fields, std::string_view name) {
  for (std::size_t k = 5; k < fields.size(); ++k) {
    const std::string_view field = fields[k];
    if (field.size() > name.size() && field.substr(0, name.size()) == name && field[name.size()] == '=')
      return unescaped(field.substr(name.size() + 1));
  }
  return std::nullopt;
}

std::optional<timespec> time_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::size_t dot = text->find('.');
  char* end = nullptr;
  timespec t{};
  t.tv_sec = static_cast<time_t>(std::strtoll(text->c_str(), &end, 10));
  if (dot == std::string::npos || end != text->c_str() + dot) return std::nullopt;
  t.tv_nsec = std::strtol(text->c_str() + dot + 1, &end, 10);
  if (*end != '\0' || t.tv_nsec < 0 || t.tv_nsec > 999999999) return std::nullopt;
  return t;
}

std::optional<FileLook> look_of(const std::vector<std::string_view>& fields) {
  const auto mode = named(fields, "mode"), uid = named(fields, "uid"), gid = named(fields, "gid");
  const auto atime = time_of(named(fields, "atime")), mtime = time_of(named(fields, "mtime"));
  if (!mode || !uid || !gid || !atime || !mtime) return std::nullopt;
  FileLook look;
  look.mode = static_cast<unsigned>(std::strtoul(mode->c_str(), nullptr, 8)) & 07777;
  look.uid = static_cast<unsigned>(std::strtoul(uid->c_str(), nullptr, 10));
  look.gid = static_cast<unsigned>(std::strtoul(gid->c_str(), nullptr, 10));
  look.atime = *atime;
  look.mtime = *mtime;
  return look;
}

// A step line of an act: time, act, path, size, kept path, details.
std::optional<UndoStep> step_of(const std::vector<std::string_view>& fields, Disposal act) {
  if (fields.size() < 5) return std::nullopt;
  UndoStep step;
  step.act = act;
  step.path = unescaped(fields[2]);
  step.size = std::strtoll(std::string(fields[3]).c_str(), nullptr, 10);
  step.kept = unescaped(fields[4]);
  if (act == Disposal::Trash) {
    const auto file = named(fields, "trash"), info = named(fields, "info");
    if (!file || !info) return std::nullopt;
    step.trash_file = *file;
    step.trash_info = *info;
  } else {
    step.look = look_of(fields);
    if (!step.look) return std::nullopt;
  }
  return step;
}

std::string now_text() { return iso_time(static_cast<std::int64_t>(std::time(nullptr))); }

UndoReason reason_of(const PathError& error) {
  switch (error.fault) {
    case PathFault::link:
      return UndoReason::linked;
    case PathFault::missing:
      return UndoReason::gone;
    case PathFault::not_a_file:
    case PathFault::changed:
      return UndoReason::changed;
    default:
      return UndoReason::failed;
  }
}

// The folders of the path that are gone (a folder cleanup removes the folders it emptied), made
// again as mkdir makes them, each in its parent reached without links; false where one cannot be.
bool remake_folders(const std::string& path) {
  const auto up = [](const std::string& p) {
    std::string above = vr::paths::parent(p);
    return above.empty() ? std::string("/") : above;
  };
  std::vector<std::string> missing;  // the deepest first
  std::string folder = up(path);
  PathResult<Fd> held = reach_folder(folder);
  while (!held && held.error().fault == PathFault::missing && folder != "/") {
    missing.push_back(vr::paths::file_name(folder));
    folder = up(folder);
    held = reach_folder(folder);
  }
  if (!held) return false;
  Fd at = std::move(held.value());
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
    if (::mkdirat(at.get(), name->c_str(), 0777) != 0 && errno != EEXIST) return false;
    Fd next(::openat(at.get(), name->c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return false;
    at = std::move(next);
  }
  return true;
}

// The file in the trash back at its place, if that is free; its .trashinfo then goes. A folder of
// the place that is gone is made again.
std::optional<UndoReason> untrash(const UndoStep& step) {
  auto trashed = open_reached(step.trash_file);
  if (!trashed) return reason_of(trashed.error());
  const OpenedFile& file = trashed.value();
  if (file.st.st_size != step.size) return UndoReason::changed;
  auto place = reach(step.path);
  if (!place && place.error().fault == PathFault::missing && remake_folders(step.path))
    place = reach(step.path);
  if (!place) return reason_of(place.error());
  const int folder = place.value().folder.get();
  const std::string& name = place.value().name;
  at_move_instant();
  if (::renameat2(file.place.folder.get(), file.place.name.c_str(), folder, name.c_str(), RENAME_NOREPLACE) !=
      0) {
    return errno == EEXIST ? UndoReason::taken : errno == ENOENT ? UndoReason::gone : UndoReason::failed;
  }
  // What moved must be the file opened in the trash; anything else goes back.
  struct stat now {};
  if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
      !identity_of(now).same_file(file.identity())) {
    ::renameat2(folder, name.c_str(), file.place.folder.get(), file.place.name.c_str(), RENAME_NOREPLACE);
    return UndoReason::changed;
  }
  if (auto info = open_reached(step.trash_info)) {
    ::unlinkat(info.value().place.folder.get(), info.value().place.name.c_str(), 0);
  }
  return std::nullopt;
}

// The hard link or clone at the place a file of its own again: for a link, only while it is still
// a name of the kept file; for a clone, while it has the size and the modification time the
// cleanup gave it (a file put there since is left as it is).
std::optional<UndoReason> unlink_copy(const UndoStep& step, Journal* journal, const ActLog& log) {
  auto linked = open_reached(step.path);
  if (!linked) return reason_of(linked.error());
  const OpenedFile& file = linked.value();
  if (file.st.st_size != step.size) return UndoReason::changed;
  if (step.act == Disposal::HardLink) {
    const auto kept = identify(step.kept);
    if (!kept || !kept.value().same_file(file.identity())) return UndoReason::changed;
  } else if (file.st.st_mtim.tv_sec != step.look->mtime.tv_sec ||
             file.st.st_mtim.tv_nsec != step.look->mtime.tv_nsec) {
    return UndoReason::changed;
  }
  const auto made = make_independent(file, *step.look, journal, log);
  if (made) return std::nullopt;
  switch (made.error().fault) {
    case ActFault::changed:
    case ActFault::unreadable:
      return UndoReason::changed;
    case ActFault::gone:
      return UndoReason::gone;
    default:
      return UndoReason::failed;
  }
}

}  // namespace

std::string_view undo_reason_keyword(UndoReason reason) {
  switch (reason) {
    case UndoReason::taken:
      return "taken";
    case UndoReason::gone:
      return "gone";
    case UndoReason::changed:
      return "changed";
    case UndoReason::linked:
      return "linked-folder";
    case UndoReason::failed:
      return "failed";
  }
  return "failed";
}

std::optional<LastCleanup> last_cleanup(const std::string& log_path) {
  const auto lines = vr::lines::read(log_path);
  if (!lines) return std::nullopt;
  LastCleanup last;
  bool open = false;  // a run's lines follow, and no undo yet
  for (const std::string& line : *lines) {
    const std::vector<std::string_view> fields = fields_of(line);
    if (fields.size() < 2) continue;
    const std::string_view keyword = fields[1];
    if (keyword == "run") {
      last = LastCleanup{};
      last.started = std::string(fields[0]);
      open = true;
    } else if (keyword == "undo") {
      open = false;
    } else if (!open) {
      continue;
    } else if (keyword == disposal_name(Disposal::Delete)) {
      ++last.deleted;
    } else if (const auto act = disposal_named(keyword); act && *act != Disposal::Delete) {
      if (auto step = step_of(fields, *act)) last.steps.push_back(std::move(*step));
    }
  }
  if (!open || last.steps.empty()) return std::nullopt;
  return last;
}

UndoOutcome undo_cleanup(const LastCleanup& run, const std::string& log_path, const std::string& work_folder,
                         Journal* journal, Progress& progress) {
  UndoOutcome outcome;
  std::optional<vr::results::WorkFolderLock> lock;
  if (!work_folder.empty()) {
    lock = vr::results::WorkFolderLock::take(work_folder, progress);
    if (!lock) {
      outcome.stopped = true;
      return outcome;
    }
  }
  Fd log = log_path.empty() ? Fd() : open_for_append(log_path);
  const auto write_log = [&log](const std::string& line) {
    if (log) write_all(log.get(), line + "\r\n");
  };
  // The undo's line comes first: a run killed half-way is not offered again.
  write_log(now_text() + "\tundo\trun=" + run.started + "\tsteps=" + std::to_string(run.steps.size()));
  for (std::size_t k = 0; k < run.steps.size(); ++k) {
    const UndoStep& step = run.steps[k];
    progress.set_gauge(static_cast<int>(100 * k / run.steps.size()));
    const std::string restored_line = now_text() + "\trestored\t" + log_field(step.path);
    const auto failed = step.act == Disposal::Trash
                            ? untrash(step)
                            : unlink_copy(step, journal, {log_path, restored_line + "\r\n"});
    if (failed) {
      outcome.unrestored.emplace_back(step.path, *failed);
      write_log(now_text() + "\tunrestored\t" + log_field(step.path) +
                "\treason=" + std::string(undo_reason_keyword(*failed)));
    } else {
      outcome.restored.push_back(step.path);
      write_log(restored_line);
    }
  }
  progress.set_gauge(100);
  return outcome;
}

}  // namespace vr::cleanup
