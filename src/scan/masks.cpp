/*
 * Turns the mask lists into exact extensions and two flags, then judges a file name against them
 * in a fixed order where the first match decides. The file's extension is lower-cased but a mask's
 * is kept as written, so a mask extension with a capital letter equals no file's.
 */
#include "scan/masks.h"

#include <algorithm>

#include "common/paths.h"
#include "common/text.h"

namespace vr::scan {
namespace {

bool has_wildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// The exact extensions of the checked entries that can match at all.
std::vector<std::string> checked_extensions(const std::vector<MaskEntry>& masks) {
  std::vector<std::string> out;
  for (const auto& mask : masks) {
    if (!mask.checked) continue;
    const MaskExtension extension = list_mask_extension(mask.text);
    // Masks without a usable extension are dropped here, so a list of such masks ends up empty and
    // does not block the shortcut in judge().
    if (!extension.is_none()) out.push_back(extension.text());
  }
  return out;
}

bool holds_checked(const std::vector<MaskEntry>& masks, std::string_view text) {
  return std::any_of(masks.begin(), masks.end(),
                     [&](const MaskEntry& mask) { return mask.checked && mask.text == text; });
}

bool contains(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

std::string file_extension(std::string_view name) {
  std::string extension = paths::extension(name);
  // ASCII, the common case, is lowered in place; other text by the full case mapping.
  for (char& c : extension) {
    // Letters already lowered do no harm: the full mapping runs over the whole text again.
    if (static_cast<unsigned char>(c) >= 0x80) return text::to_lower(extension);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

MaskExtension mask_box_extension(std::string_view mask_box) {
  // "*.*" needs its own test: it has three characters, and its extension "*" would otherwise give
  // none. "gz" is too short and takes every file.
  if (mask_box == "*.*" || text::length(mask_box) < 3) return MaskExtension::all();
  std::string extension = paths::extension(mask_box);
  if (has_wildcard(extension)) return MaskExtension::none();
  return MaskExtension::exact(std::move(extension));
}

MaskExtension list_mask_extension(std::string_view mask) {
  std::string extension = paths::extension(mask);
  if (extension.empty() || has_wildcard(extension)) return MaskExtension::none();
  return MaskExtension::exact(std::move(extension));
}

// The tilde masks are recognised by their exact text, because their extensions "*" and "~*" hold
// wildcards and checked_extensions() leaves them out.
EntryRules::EntryRules(const std::vector<MaskEntry>& junk_masks, const std::vector<MaskEntry>& excluded_masks,
                       std::string_view mask_box)
    : junk_extensions_(checked_extensions(junk_masks)),
      tilde_name_(holds_checked(junk_masks, "~*.*")),
      tilde_extension_(holds_checked(junk_masks, "*.~*")),
      excluded_extensions_(checked_extensions(excluded_masks)),
      mask_box_(mask_box_extension(mask_box)) {}

Verdict EntryRules::judge(std::string_view name) const {
  // With no rule that could refuse a name, the extension is not even worked out.
  if (mask_box_.is_all() && junk_extensions_.empty() && !tilde_name_ && !tilde_extension_ &&
      excluded_extensions_.empty()) {
    return Verdict::taken;
  }
  const std::string extension = file_extension(name);
  if (contains(junk_extensions_, extension)) return Verdict::junk;
  if (tilde_name_ && !name.empty() && name.front() == '~') return Verdict::junk;
  // "a.~bak" is junk by its four-character extension "~bak"; "a.~bk" has only three and goes on to
  // the excluded masks.
  if (tilde_extension_ && !extension.empty() && extension.front() == '~' && text::length(extension) >= 4) {
    return Verdict::junk;
  }
  if (contains(excluded_extensions_, extension)) return Verdict::excluded;
  return mask_box_.matches(extension) ? Verdict::taken : Verdict::passed;
}

}  // namespace vr::scan
