#pragma once
// Protected folders: files under them are never taken away or replaced by any rule or act (the
// settings' list, the command line's --protect). A path is protected when it lies under one of the
// folders or under the folder's real path, without regard to case: the settings store compares
// folder names so, and protecting more is the safe side.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vr {

class Protection {
 public:
  Protection() = default;
  explicit Protection(const std::vector<std::string>& folders);

  bool empty() const { return folders_.empty(); }
  // The folder given that protects the path; none when no folder does.
  std::optional<std::string> folder_of(std::string_view path) const;
  bool covers(std::string_view path) const { return folder_of(path).has_value(); }

 private:
  struct Folder {
    std::string given;
    std::vector<std::string> lowered;  // the folder and its real path, lower-cased
  };
  std::vector<Folder> folders_;
};

}  // namespace vr
