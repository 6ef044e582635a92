/*
 * Works out names, question texts and target rows from its arguments, asking the file system only
 * whether a name is taken. free_name repeats the rule of clash_name against name_taken until the
 * folder has no such entry. The row functions return a row and change no view, so acting on it is
 * left to the caller.
 */
#include "actions/row_actions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/paths.h"
#include "common/text.h"

namespace vr::actions {

std::string clash_name(std::string_view name) {
  // Searched from the second-to-last character towards the start.
  const std::size_t dot = name.size() < 2 ? std::string_view::npos : name.rfind('.', name.size() - 2);
  if (dot == std::string_view::npos) return std::string(name) + "_";
  return std::string(name.substr(0, dot)) + "_." + std::string(name.substr(dot + 1));
}

bool name_taken(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string free_name(const std::string& folder, const std::string& name) {
  // The rule runs before the first check, so name itself is never returned: with a_.txt taken,
  // a.txt leads to a__.txt.
  std::string candidate = clash_name(name);
  while (name_taken(paths::join(folder, candidate))) candidate = clash_name(candidate);
  return candidate;
}

std::string copy_question(const std::string& path, const std::string& copy_folder, const vr::Texts& texts) {
  const std::string name = paths::file_name(path);
  return texts.text(T::CopyWord) + " " + name + "  " + texts.text(T::ToWord) + "  " +
         paths::join(copy_folder, name) + "?";
}

std::string rename_question(const std::string& new_name, const vr::Texts& texts) {
  return texts.text(T::FileExistsCopyAs) + " " + new_name + "?";
}

std::string delete_question(const std::string& path, const vr::Texts& texts) {
  return texts.text(T::DeleteFileQuestion) + " " + paths::file_name(path) + " " + texts.text(T::FromFolder) +
         " " + paths::folder_name(path) + "?";
}

std::string folder_of(const std::string& path) {
  const std::string folder = paths::parent(path);
  return folder.empty() ? "/" : folder;
}

std::optional<std::size_t> row_for_up(std::optional<std::size_t> current, std::size_t rows) {
  if (rows == 0) return std::nullopt;
  if (!current || *current == 0) return 0;
  // A current row past the end counts as one below the last: 9 with 5 rows gives 4.
  return std::min(*current, rows) - 1;
}

std::optional<std::size_t> row_for_down(std::optional<std::size_t> current, std::size_t rows) {
  if (rows == 0) return std::nullopt;
  if (!current) return 0;
  return std::min(*current + 1, rows - 1);
}

}  // namespace vr::actions
