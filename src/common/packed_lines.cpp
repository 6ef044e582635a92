#include "common/packed_lines.h"

namespace vr {

PackedLines::PackedLines(const std::vector<std::string>& lines) {
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 1;
  bytes_.reserve(bytes);
  starts_.reserve(lines.size());
  for (const std::string& line : lines) push_back(line);
}

void PackedLines::push_back(std::string_view line) {
  starts_.push_back(bytes_.size());
  bytes_.append(line);
  bytes_.push_back('\0');
}

}  // namespace vr
