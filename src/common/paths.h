#pragma once
// Paths are '/'-separated UTF-8 (bytes as the file system gives them).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vr::paths {

// folder + "/" + name; the root "/" is written as the empty text, so a file under it reads "/name".
std::string join(std::string_view folder, std::string_view name);
// Part after the last '/' (the whole path when it has none).
std::string file_name(std::string_view path);
// Part before the last '/' ("" for "/name", the path itself when it has none).
std::string parent(std::string_view path);
// Name of the folder holding the file: between the last two '/'; "/" for a file in the root.
std::string folder_name(std::string_view path);
// Text after the last '.' of the name; the whole name when it has no '.'. Case kept.
std::string extension(std::string_view name);
// The path lies under the folder (the folder itself excluded); "/" holds every absolute path.
bool lies_under(std::string_view path, std::string_view folder);

// stat(): a regular file's size, 0 for any other entry (a folder), -1 when there is none.
std::int64_t entry_size(const std::string& path);
// Entry exists (any kind, links followed).
bool exists(const std::string& path);
// Regular file (links followed).
bool is_regular_file(const std::string& path);
bool is_directory(const std::string& path);
// A folder itself, not a link to one.
bool is_real_folder(const std::string& path);
// The path with every link, "." and ".." resolved (realpath); none when it cannot be resolved.
std::optional<std::string> real_path(const std::string& path);
// Exists with a size above 0.
inline bool usable(const std::string& path) { return entry_size(path) > 0; }
// Removes a file (not a folder) where it exists; true when nothing is left at the path.
bool remove_file(const std::string& path);
// Creates the folder where missing (not its parents); true when it exists afterwards.
bool make_directory(const std::string& path);
// Number of entries of a folder that are files (not folders); 0 when it cannot be read.
std::size_t count_files(const std::string& folder);
// True when the folder holds at least one file whose name ends with the suffix (e.g. ".vrl").
bool has_file_with_suffix(const std::string& folder, std::string_view suffix);

// Modification time, local-time seconds rounded down to an even number; none when unreadable.
std::optional<std::int64_t> modification_time(const std::string& path);

// The entry size and the exact modification time of a path from one stat().
struct EntryStat {
  std::int64_t size = -1;                // as entry_size()
  std::optional<std::int64_t> modified;  // local-time seconds as the system reports them
};
EntryStat entry_stat(const std::string& path);

// Folder of the running executable (/proc/self/exe), without a trailing '/'.
std::string executable_folder();
// The user's home folder.
std::string home_folder();
// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::string user_data_folder();

}  // namespace vr::paths
