/*
 * Moves a pair of work files, the file list and the copy list, into and out of one folder, where
 * both share a name and differ in suffix. Saving stages the new content under a temporary name
 * beside its target and then renames it over the target. Opening works the same way in the other
 * direction, but stages both files before it replaces either. The listing methods read the folder
 * afresh on each call. Names are joined to the folder as given, so a typed name has to pass
 * is_valid_list_name before it is used.
 */
#include "results/saved_lists.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/file_copy.h"
#include "common/lines.h"
#include "common/paths.h"
#include "common/temporary_files.h"
#include "common/text.h"
#include "search/copy_list.h"

namespace vr::results {
namespace {

constexpr const char* kDefaultName = "Report";

// Copies source to a temporary name beside target; empty when the source cannot be read.
std::string stage_copy(const std::string& source, const std::string& target) {
  std::string staged = vr::unused_temporary_beside(target);
  try {
    if (!vr::copy_file(source, staged)) return {};
  } catch (const vr::CopyError&) {
    // Raised again with the target's name, so the error tells of the file the caller asked for and
    // not of the temporary one.
    throw vr::CopyError(target);
  }
  return staged;
}

// Writes the lines to a temporary name beside target.
std::string stage_lines(const std::vector<std::string>& lines, const std::string& target) {
  std::string staged = vr::unused_temporary_beside(target);
  if (!vr::lines::write(staged, lines)) {
    paths::remove_file(staged);
    throw vr::CopyError(target);
  }
  return staged;
}

// Replaces target by the complete staged file.
void put_in_place(const std::string& staged, const std::string& target) {
  // Both names lie in one folder, so the rename stays within one file system and replaces an
  // existing target in a single step. This call takes the staged file over either way: it is
  // renamed, or removed before the throw.
  if (std::rename(staged.c_str(), target.c_str()) != 0) {
    paths::remove_file(staged);
    throw vr::CopyError(target);
  }
}

bool replace_by_copy(const std::string& source, const std::string& target) {
  const std::string staged = stage_copy(source, target);
  if (staged.empty()) return false;
  put_in_place(staged, target);
  return true;
}

bool ends_with(std::string_view text, std::string_view end) {
  // An empty end counts as no match; otherwise it would match every text. The size test keeps the
  // unsigned subtraction from wrapping.
  return !end.empty() && text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string suggested_list_name(std::string_view folder_field, const vr::Texts& texts) {
  if (folder_field.empty() || ends_with(folder_field, texts.text(T::FoldersWord))) return kDefaultName;
  // Dropping the last character tells the root from a folder: "/" leaves no slash, while "/home"
  // leaves "/hom", which still has one.
  const std::string before_last = vr::text::left(folder_field, vr::text::length(folder_field) - 1);
  if (before_last.find('/') == std::string::npos) return texts.text(T::DriveColumn);
  return vr::paths::file_name(folder_field);
}

bool is_valid_list_name(std::string_view name) {
  const bool blank = name.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
  // A slash would lead the path out of the folder or into a subfolder, and a zero byte would end
  // it early once it is passed on as a C string, losing the suffix.
  return !blank && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string companion_of(std::string_view entry) {
  const std::size_t length = vr::text::length(entry);
  // "name.vrl" has 8 characters, so the first 5, "name.", are kept and "txt" follows. The test for
  // fewer than 3 keeps the subtraction from wrapping; such an entry becomes plain "txt".
  return vr::text::left(entry, length < 3 ? 0 : length - 3) + "txt";
}

// Holds a reference to files, which must outlive this object, but its own copy of the folder path.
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
  // A folder that cannot be read sets error, so the loop does not run and the result is empty. The
  // status call below shares error, but increment sets it anew before the next test.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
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
  // Cannot underflow, since list_files() admits only names that end with the suffix: "a.vrl"
  // becomes "a".
  for (auto& name : names) name.resize(name.size() - kListSuffix.size());
  return names;
}

std::vector<std::string> SavedLists::openable_entries() const {
  std::vector<std::string> entries = list_files();
  // Stricter than open(), which also takes an entry without a companion and then replaces the file
  // list alone.
  std::erase_if(entries,
                [this](const std::string& entry) { return !paths::exists(in_folder(companion_of(entry))); });
  return entries;
}

bool SavedLists::save_file_list(std::string_view name) const {
  return replace_by_copy(files_.file_list, list_path(name));
}

bool SavedLists::save_copy_list(std::string_view name) const {
  return replace_by_copy(files_.copy_list, copies_path(name));
}

void SavedLists::save_edited_copy_list(std::string_view name, const std::vector<std::string>& marks,
                                       const std::vector<std::string>& paths) const {
  std::vector<std::string> lines =
      vr::lines::read_first(files_.copy_list, search::kHeaderLines).value_or(std::vector<std::string>{});
  // Pads a short or unreadable header with empty lines, so that the rows start at the same line
  // whatever the copy list held.
  lines.resize(search::kHeaderLines);
  const std::vector<std::string> rows = search::copy_lines(marks, paths);
  lines.insert(lines.end(), rows.begin(), rows.end());
  const std::string target = copies_path(name);
  put_in_place(stage_lines(lines, target), target);
}

OpenOutcome SavedLists::open(std::string_view entry) const {
  const std::string list = in_folder(entry);
  const std::string companion = in_folder(companion_of(entry));
  const bool with_list = paths::exists(list);
  const bool with_companion = paths::exists(companion);
  std::string staged_list, staged_copies;
  // Removes what is staged but not yet handed on; an empty name means there is nothing to remove.
  const auto drop_staged = [&] {
    if (!staged_list.empty()) paths::remove_file(staged_list);
    if (!staged_copies.empty()) paths::remove_file(staged_copies);
  };

  if (with_list) {
    staged_list = stage_copy(list, files_.file_list);
    if (staged_list.empty()) return {OpenEnd::unreadable, list};
  }
  if (with_companion) {
    try {
      staged_copies = stage_copy(companion, files_.copy_list);
    } catch (const vr::CopyError&) {
      drop_staged();
      throw;
    }
    if (staged_copies.empty()) {
      drop_staged();
      return {OpenEnd::unreadable, companion};
    }
    // Comes after both stagings and before the first rename, so a copy list that cannot be deleted
    // leaves the file list untouched as well.
    if (!paths::remove_file(files_.copy_list)) {
      drop_staged();
      return {OpenEnd::copy_list_kept, {}};
    }
  }
  try {
    // The exchange empties the variable before put_in_place runs, as that function removes its own
    // file on failure. If the first rename fails, drop_staged() therefore has only the staged copy
    // list left to remove.
    if (with_list) put_in_place(std::exchange(staged_list, {}), files_.file_list);
    if (with_companion) put_in_place(std::exchange(staged_copies, {}), files_.copy_list);
  } catch (const vr::CopyError&) {
    drop_staged();
    throw;
  }
  return {with_companion ? OpenEnd::opened : OpenEnd::file_list_only, {}};
}

void SavedLists::remove(std::string_view entry) const {
  paths::remove_file(in_folder(entry));
  paths::remove_file(in_folder(companion_of(entry)));
}

}  // namespace vr::results
