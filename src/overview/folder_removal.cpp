#include "overview/folder_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/fd_io.h"
#include "common/safe_path.h"

namespace vr::overview {
namespace {

// Deeper than this a folder is left as it is (nothing of the walk's goes so deep).
constexpr int kDeepest = 512;

// The names of the subfolders, links not among them.
std::vector<std::string> subfolders(int folder) {
  std::vector<std::string> names;
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type == DT_DIR) {
      names.push_back(name);
    } else if (entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        names.push_back(name);
    }
  }
  ::closedir(dir);
  return names;
}

// Removes the empty folders in name (in parent) and name itself when it is empty then.
void prune(int parent, const std::string& name, const std::string& path, dev_t device, int depth,
           std::vector<std::string>& removed) {
  Fd folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) return;
  struct stat st {};
  if (::fstat(folder.get(), &st) != 0 || st.st_dev != device) return;
  if (depth < kDeepest) {
    for (const std::string& sub : subfolders(folder.get())) {
      std::string sub_path = path;
      sub_path += '/';
      sub_path += sub;
      prune(folder.get(), sub, sub_path, device, depth + 1, removed);
    }
  }
  folder.reset();
  // The system removes a folder only while it is empty.
  if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0) removed.push_back(path);
}

}  // namespace

std::vector<std::string> remove_emptied_folders(const std::string& folder) {
  std::vector<std::string> removed;
  auto place = reach(folder);
  if (!place || place.value().name.empty()) return removed;
  struct stat st {};
  if (::fstatat(place.value().folder.get(), place.value().name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(st.st_mode)) {
    return removed;
  }
  prune(place.value().folder.get(), place.value().name, folder, st.st_dev, 0, removed);
  return removed;
}

}  // namespace vr::overview
