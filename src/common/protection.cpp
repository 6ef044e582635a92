/*
 * Decides whether a path lies in a protected folder. The constructor prepares each folder's
 * lower-cased spellings once, and folder_of() compares the lower-cased path with them.
 */
#include "common/protection.h"

#include <algorithm>

#include "common/paths.h"
#include "common/text.h"

namespace vr {

Protection::Protection(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    // lies_under() would take an empty folder as holding every absolute path.
    if (folder.empty()) continue;
    Folder entry{folder, {text::to_lower(folder)}};
    // A folder that cannot be resolved stays protected under its given name.
    if (const auto real = paths::real_path(folder)) {
      const std::string lowered = text::to_lower(*real);
      if (lowered != entry.lowered.front()) entry.lowered.push_back(lowered);
    }
    folders_.push_back(std::move(entry));
  }
}

std::optional<std::string> Protection::folder_of(std::string_view path) const {
  if (folders_.empty()) return std::nullopt;
  const std::string lowered = text::to_lower(path);
  for (const Folder& folder : folders_) {
    const bool under = std::any_of(folder.lowered.begin(), folder.lowered.end(),
                                   [&](const std::string& f) { return paths::lies_under(lowered, f); });
    // The first match in the given order wins, in its original spelling.
    if (under) return folder.given;
  }
  return std::nullopt;
}

}  // namespace vr
