/*
 * Splits and joins path texts, asks the file system about single entries and finds the program's
 * and the user's folders. The text functions never touch the disk, so they neither resolve links
 * nor tidy "..". The queries report failure through their return value instead of throwing an
 * error of their own. Most follow links; where the entry itself matters, as in removing or in
 * walking a folder, lstat() is used.
 */
#include "paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace vr::paths {

// Only the exact text "/" is treated as the root: "/" and "a" give "/a", while "/x/" and "a" give
// "/x//a".
std::string join(std::string_view folder, std::string_view name) {
  if (folder == "/") folder = {};
  std::string out;
  out.reserve(folder.size() + 1 + name.size());
  out += folder;
  out += '/';
  out += name;
  return out;
}

std::string file_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string parent(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string folder_name(std::string_view path) {
  const auto last = path.rfind('/');
  if (last == std::string_view::npos) return std::string(path);
  // Must come before the next search: last - 1 would wrap around at 0 and search the whole path.
  if (last == 0) return "/";
  const auto before = path.rfind('/', last - 1);
  // For "/a/b/c.txt" the slashes found are at 4 and 2, so the name runs from 3 to 4: "b". For
  // "a/b" there is no earlier slash and the name starts at 0.
  const auto from = before == std::string_view::npos ? 0 : before + 1;
  return std::string(path.substr(from, last - from));
}

bool lies_under(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder == "/") return path.size() > 1 && path.front() == '/';
  // The slash right after the folder's text keeps "/ab" from counting as under "/a", and the size
  // test asks for at least one character beyond it, so "/a/" is not under "/a".
  return path.size() > folder.size() + 1 && path.substr(0, folder.size()) == folder &&
         path[folder.size()] == '/';
}

std::string extension(std::string_view name) {
  // A leading or final dot counts like any other: ".profile" gives "profile" and "name." gives the
  // empty text.
  const auto dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

std::int64_t entry_size(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_real_folder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> real_path(const std::string& path) {
  // Given a null buffer, realpath() allocates the result with malloc(), so it has to be released
  // with free().
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

bool remove_file(const std::string& path) {
  struct stat st {};
  // lstat() sees a link itself, even one whose target is gone, so the link is removed and its
  // target left alone. Errors other than ENOENT give false, because something may still be there.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return false;
  // ENOENT here means that another process removed the file after the look above, which is the
  // wanted outcome too.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool make_directory(const std::string& path) {
  // Creating first and looking afterwards leaves no gap in which a folder made by another process
  // would count as a failure. A link to a folder also passes.
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  return is_directory(path);
}

namespace {

// Calls visit with the name of each entry that is not a folder, until it returns false. A link
// counts as a file even when it leads to a folder, since lstat() does not follow it. Entries that
// vanish during the walk are skipped.
template <typename Visit>
void for_each_file(const std::string& folder, Visit visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::lstat(join(folder, name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (!visit(name)) break;
  }
  ::closedir(dir);
}

}  // namespace

std::size_t count_files(const std::string& folder) {
  std::size_t n = 0;
  for_each_file(folder, [&n](const std::string&) {
    ++n;
    return true;
  });
  return n;
}

bool has_file_with_suffix(const std::string& folder, std::string_view suffix) {
  bool found = false;
  for_each_file(folder, [&](const std::string& name) {
    // The size test comes first because the subtraction would wrap around for a name shorter than
    // the suffix. An empty suffix matches the first file.
    found =
        name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    return !found;
  });
  return found;
}

// Clearing the lowest bit rounds down for times before 1970 as well: 7 becomes 6 and -3 becomes
// -4.
std::optional<std::int64_t> modification_time(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // Local-time seconds are even exactly when UTC seconds are (zone offsets are whole minutes).
  return static_cast<std::int64_t>(st.st_mtime) & ~std::int64_t{1};
}

EntryStat entry_stat(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0,
          static_cast<std::int64_t>(st.st_mtime)};
}

std::string executable_folder() {
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0) return ".";
  // readlink() writes no closing NUL and returns the length, so the buffer is cut to it.
  buffer.resize(static_cast<std::size_t>(n));
  const std::string folder = parent(buffer);
  // parent() gives the empty text for a program that lies directly in the root.
  return folder.empty() ? "/" : folder;
}

std::string home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string user_data_folder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return data;
  return join(join(home_folder(), ".local"), "share");
}

}  // namespace vr::paths
