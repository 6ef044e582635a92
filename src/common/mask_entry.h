#pragma once

#include <string>

namespace vr {

// One entry of the excluded or junk mask list; only checked entries take part in a scan.
struct MaskEntry {
  std::string text;
  bool checked = false;
  bool operator==(const MaskEntry&) const = default;
};

}  // namespace vr
