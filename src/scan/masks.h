#pragma once
// How the walk judges one file name against the junk masks, the excluded masks and the mask box.

#include <string>
#include <string_view>
#include <vector>

#include "common/mask_entry.h"

namespace vr::scan {

// The extension a file is judged by: after its last "."; the whole name without a "."; lower-cased.
std::string file_extension(std::string_view name);

// What a mask compares a file's lower-cased extension with: every file, none, or one text.
class MaskExtension {
 public:
  static MaskExtension all() { return MaskExtension(Kind::all, {}); }
  static MaskExtension none() { return MaskExtension(Kind::none, {}); }
  static MaskExtension exact(std::string text) { return MaskExtension(Kind::exact, std::move(text)); }

  bool matches(std::string_view lowered_extension) const {
    return kind_ == Kind::all || (kind_ == Kind::exact && lowered_extension == text_);
  }
  bool is_all() const { return kind_ == Kind::all; }
  bool is_none() const { return kind_ == Kind::none; }
  const std::string& text() const { return text_; }

 private:
  enum class Kind { all, none, exact };
  MaskExtension(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

// The mask box: all for "*.*", for an empty text or one shorter than three characters; otherwise
// the text after its last "." as written (case kept), so "mp3" works as "*.mp3". An extension
// holding a wildcard ("*.mp*") matches no file.
MaskExtension mask_box_extension(std::string_view mask_box);

// One entry of the junk or excluded list: its extension as written; an empty extension or one
// holding a wildcard ("~*.*", "*.~*", "*.*") matches no file by extension.
MaskExtension list_mask_extension(std::string_view mask);

enum class Verdict {
  junk,      // goes to the junk store, whatever the other masks say
  excluded,  // skipped by an excluded mask
  taken,     // goes into the file list
  passed,    // not taken by the mask box; leaves no trace
};

// The three mask lists compiled once per walk, so judging a name costs a few comparisons.
class EntryRules {
 public:
  EntryRules(const std::vector<MaskEntry>& junk_masks, const std::vector<MaskEntry>& excluded_masks,
             std::string_view mask_box);

  // Checked junk masks first, with the tilde rules ("~*.*": the name begins with "~"; "*.~*": the
  // extension begins with "~" and has at least four characters); then the checked excluded masks
  // (no tilde rules); then the mask box.
  Verdict judge(std::string_view name) const;

 private:
  std::vector<std::string> junk_extensions_;
  bool tilde_name_ = false;
  bool tilde_extension_ = false;
  std::vector<std::string> excluded_extensions_;
  MaskExtension mask_box_;
};

}  // namespace vr::scan
