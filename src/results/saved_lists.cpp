/*
 * Keeps named pairs of a file list and a copy list in one folder and copies them to and from the
 * working files. Saving and opening take the same path: each file is first written in full under a
 * temporary name beside its target, and only when all are ready do they take their real names. A
 * source that cannot be read gives an empty result, while a target that cannot be written throws
 * CopyError. The folder is read afresh on each call, so nothing here has to be kept in step with
 * the disk.
 */
#include "results/saved_lists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>

#include "common/fd_io.h"
#include "common/file_copy.h"
#include "common/file_writer.h"
#include "common/lines.h"
#include "common/paths.h"
#include "common/text.h"
#include "search/copy_list.h"

namespace vr::results {
namespace {

constexpr const char* kDefaultName = "Report";

// A file written completely under a temporary name in the folder of its target, put in place
// later, so two files can take their names together.
struct Staged {
  // Declared before temp so that it is destroyed after it: the descriptor handed to
  // TemporaryFile::create is still open while the temporary file is cleaned up.
  Fd folder;
  std::string target, name;
  std::optional<TemporaryFile> temp;
};

// Stages what fill writes for target; none when fill cannot read its source. Throws CopyError
// when it cannot be written.
std::optional<Staged> stage(const std::string& target, const std::function<Fill(int fd)>& fill) {
  Staged staged;
  staged.target = target;
  staged.name = paths::file_name(target);
  const std::string folder = paths::parent(target);
  staged.folder = open_folder(folder);
  if (!staged.folder) throw CopyError(target);
  auto temp = TemporaryFile::create(staged.folder.get(), folder, nullptr);
  if (!temp) throw CopyError(target);
  staged.temp.emplace(std::move(temp.value()));
  const Fill filled = fill(staged.temp->fd());
  // So far only the temporary file has been written, so leaving here, by return or by throw, keeps
  // whatever target held.
  if (filled == Fill::unreadable) return std::nullopt;
  if (filled == Fill::unwritable) throw CopyError(target);
  return staged;
}

std::optional<Staged> stage_copy(const std::string& source, const std::string& target) {
  // Opened before anything is staged, so a missing source costs no temporary file.
  const Fd in = open_regular(source);
  if (!in) return std::nullopt;
  return stage(target, [&in](int fd) { return copy_rest(in.get(), fd); });
}

Staged stage_lines(const std::vector<std::string>& lines, const std::string& target) {
  auto staged = stage(target, [&lines](int fd) {
    for (const std::string& line : lines) {
      if (!write_all(fd, line) || !write_all(fd, "\r\n")) return Fill::unwritable;
    }
    return Fill::done;
  });
  return std::move(*staged);  // writing lines reads nothing
}

// Gives the staged file its name, replacing what is there.
void put_in_place(Staged& staged) {
  WriteRules rules;
  rules.mode = default_file_mode();
  if (staged.temp->publish(staged.name, rules) != Written::done) throw CopyError(staged.target);
}

bool ends_with(std::string_view text, std::string_view end) {
  // An empty end counts as no match; otherwise an empty text for the folders word would turn every
  // suggestion into the default name.
  return !end.empty() && text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string suggested_list_name(std::string_view folder_field, const vr::Texts& texts) {
  // The field may hold a summary ending in the folders word instead of a single path, and no name
  // can be taken from that.
  if (folder_field.empty() || ends_with(folder_field, texts.text(T::FoldersWord))) return kDefaultName;
  // Dropping the last character keeps a closing slash from counting: "/" becomes "" and gets the
  // drive text, while "/data/Music" becomes "/data/Musi", still has a slash, and gives "Music".
  const std::string before_last = vr::text::left(folder_field, vr::text::length(folder_field) - 1);
  if (before_last.find('/') == std::string::npos) return texts.text(T::DriveColumn);
  return vr::paths::file_name(folder_field);
}

bool is_valid_list_name(std::string_view name) {
  // An empty name counts as blank too, since the search finds nothing in it. Blanks around or
  // inside other characters are accepted.
  const bool blank = name.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
  // A slash would lead into another folder, and a null byte would end the path early where it is
  // passed on as a C string. save() does not repeat this check, so callers make it first.
  return !blank && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string companion_of(std::string_view entry) {
  // Cuts three characters and keeps the dot: "Music.vrl" has 9, the first 6 are "Music.", and the
  // result is "Music.txt". Entries must therefore end in a suffix of three letters after the dot.
  const std::size_t length = vr::text::length(entry);
  return vr::text::left(entry, length < 3 ? 0 : length - 3) + "txt";
}

SavedLists::SavedLists(const vr::WorkFiles& files) : files_(files), folder_(files.saved) {}

bool SavedLists::make_folder() const {
  return paths::make_directory(folder_) && paths::is_real_folder(folder_);
}

bool SavedLists::has_lists() const { return paths::has_file_with_suffix(folder_, ".vrl"); }

bool SavedLists::holds_files() const { return paths::count_files(folder_) > 0; }

std::string SavedLists::in_folder(std::string_view file_name) const {
  return paths::join(folder_, file_name);
}

std::string SavedLists::list_path(std::string_view name) const {
  return in_folder(std::string(name) + std::string(kListSuffix));
}

std::string SavedLists::copies_path(std::string_view name) const {
  return in_folder(std::string(name) + std::string(kCopiesSuffix));
}

std::vector<std::string> SavedLists::list_files() const {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::error_code error;
  // A folder that cannot be opened sets error and gives an empty list; a failed step ends the loop
  // with the names found so far.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // symlink_status looks at the entry itself, so a link is left out even when it points to a
    // regular file.
    if (ends_with(name, kListSuffix) && it->symlink_status(error).type() == fs::file_type::regular) {
      found.push_back(name);
    }
  }
  std::sort(found.begin(), found.end(),
            [](const std::string& a, const std::string& b) { return vr::text::compare_ci(a, b) < 0; });
  return found;
}

std::vector<std::string> SavedLists::names() const {
  std::vector<std::string> names = list_files();
  // The size cannot wrap below zero, because list_files() returns only names that end in this
  // suffix.
  for (auto& name : names) name.resize(name.size() - kListSuffix.size());
  return names;
}

std::vector<std::string> SavedLists::openable_entries() const {
  std::vector<std::string> entries = list_files();
  std::erase_if(entries,
                [this](const std::string& entry) { return !paths::exists(in_folder(companion_of(entry))); });
  return entries;
}

SaveEnd SavedLists::save(std::string_view name, const SaveParts& parts) const {
  // Both files are staged before either is put in place, so a failure to write the second leaves
  // an existing pair as it was. The flags in end report what was staged; false means not asked for
  // or not readable.
  SaveEnd end;
  std::optional<Staged> list, copies;
  if (parts.file_list) {
    list = stage_copy(files_.file_list, list_path(name));
    end.file_list = list.has_value();
  }
  if (parts.copies == SaveParts::Copies::copy_list) {
    copies = stage_copy(files_.copy_list, copies_path(name));
    end.copies = copies.has_value();
  } else if (parts.copies == SaveParts::Copies::rows) {
    std::vector<std::string> lines =
        vr::lines::read_first(files_.copy_list, search::kHeaderLines).value_or(std::vector<std::string>{});
    // A short or unreadable header is filled up with empty lines, so the rows start right after
    // kHeaderLines lines, where a reload expects them.
    lines.resize(search::kHeaderLines);
    const std::vector<std::string> rows = search::copy_lines(parts.marks, parts.paths);
    lines.insert(lines.end(), rows.begin(), rows.end());
    copies = stage_lines(lines, copies_path(name));
    end.copies = true;
  }
  // A list is offered by its file list once its companion is there: the copy list goes first, and
  // where both are replaced the old file list goes before, so a save killed half-way never offers
  // an old file list with a new copy list.
  if (copies && list) ::unlinkat(list->folder.get(), list->name.c_str(), 0);
  if (copies) put_in_place(*copies);
  if (list) put_in_place(*list);
  return end;
}

bool SavedLists::save_file_list(std::string_view name) const {
  return save(name, {true, SaveParts::Copies::none, {}, {}}).file_list;
}

bool SavedLists::save_copy_list(std::string_view name) const {
  return save(name, {false, SaveParts::Copies::copy_list, {}, {}}).copies;
}

void SavedLists::save_edited_copy_list(std::string_view name, const std::vector<std::string>& marks,
                                       const std::vector<std::string>& paths) const {
  // There is no result to pass on: the rows come from memory, so the save either succeeds or
  // throws CopyError.
  save(name, {false, SaveParts::Copies::rows, marks, paths});
}

OpenOutcome SavedLists::open(std::string_view entry) const {
  const std::string list = in_folder(entry);
  const std::string companion = in_folder(companion_of(entry));
  const bool with_list = paths::exists(list);
  const bool with_companion = paths::exists(companion);
  std::optional<Staged> staged_list, staged_copies;
  // A missing file list is no error: the working one then stays, and the companion alone is
  // loaded.
  if (with_list) {
    staged_list = stage_copy(list, files_.file_list);
    if (!staged_list) return {OpenEnd::unreadable, list};
  }
  if (with_companion) {
    staged_copies = stage_copy(companion, files_.copy_list);
    if (!staged_copies) return {OpenEnd::unreadable, companion};
    // Comes after both copies are staged, so an unreadable entry leaves the working files alone.
    // With the old copy list gone first, a failure in the steps below cannot leave it beside the
    // new file list.
    if (!paths::remove_file(files_.copy_list)) return {OpenEnd::copy_list_kept, {}};
  }
  if (staged_list) put_in_place(*staged_list);
  if (staged_copies) put_in_place(*staged_copies);
  return {with_companion ? OpenEnd::opened : OpenEnd::file_list_only, {}};
}

void SavedLists::remove(std::string_view entry) const {
  // The file list goes first: if only this removal happens, the companion left behind is not
  // offered as an entry.
  paths::remove_file(in_folder(entry));
  paths::remove_file(in_folder(companion_of(entry)));
}

}  // namespace vr::results
