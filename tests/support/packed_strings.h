#pragma once
// The lines of packed lines as strings, to compare with what a test expects.

#include <string>
#include <vector>

#include "common/packed_lines.h"

namespace vr::test {

inline std::vector<std::string> strings(const PackedLines& lines) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) out.emplace_back(lines[k]);
  return out;
}

}  // namespace vr::test
