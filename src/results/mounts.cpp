#include "results/mounts.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/lines.h"

namespace vr::results {
namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// The kernel writes space, tab, newline and backslash in mount paths as "\ooo".
std::string decode_octal_escapes(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) && is_octal(field[i + 2]) &&
        is_octal(field[i + 3])) {
      out +=
          static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Field n (0-based) of a line of blank-separated fields; empty when the line is shorter.
std::string_view field_of(std::string_view line, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t k = 0;; ++k) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) return {};
    const std::size_t end = std::min(line.find(' ', pos), line.size());
    if (k == n) return line.substr(pos, end - pos);
    pos = end;
  }
}

// True when the mount point holds the path: equal, or a prefix ending at a '/'.
bool holds(std::string_view mount, std::string_view path) {
  if (mount.empty() || path.substr(0, mount.size()) != mount) return false;
  return path.size() == mount.size() || mount.back() == '/' || path[mount.size()] == '/';
}

std::vector<std::string> read_own_mounts() {
  std::ifstream in("/proc/self/mountinfo", std::ios::binary);
  if (!in) return {};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parse_mountinfo(text);
}

}  // namespace

std::vector<std::string> parse_mountinfo(std::string_view text) {
  std::vector<std::string> mounts;
  for (const auto& line : vr::lines::split(std::string(text))) {
    const std::string_view point = field_of(line, 4);
    if (!point.empty()) mounts.push_back(decode_octal_escapes(point));
  }
  return mounts;
}

std::string mount_point_in(std::string_view path, const std::vector<std::string>& mounts) {
  std::string_view best = "/";
  for (const auto& mount : mounts) {
    if (mount.size() > best.size() && holds(mount, path)) best = mount;
  }
  return std::string(best);
}

std::string mount_point(std::string_view path) {
  static const std::vector<std::string> mounts = read_own_mounts();
  return mount_point_in(path, mounts);
}

}  // namespace vr::results
