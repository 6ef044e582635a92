#pragma once
// Mount points, for the drive column of the results view.

#include <string>
#include <string_view>
#include <vector>

namespace vr::results {

// Mount points (field 5) of a /proc/self/mountinfo text, octal escapes such as "\040" decoded.
std::vector<std::string> parse_mountinfo(std::string_view text);

// Longest mount point that holds the path (whole components only); "/" at least.
std::string mount_point_in(std::string_view path, const std::vector<std::string>& mounts);

// mount_point_in with the mount points of /proc/self/mountinfo, read once and kept.
std::string mount_point(std::string_view path);

}  // namespace vr::results
