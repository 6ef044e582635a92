#pragma once
// The language table: the ordered display texts of a language file, fetched by number.

#include <cstddef>
#include <string>
#include <vector>

#include "common/texts.h"

namespace vr::lang {

// Entries a complete table holds (T::FileMenu to T::JunkDeletedCount).
inline constexpr std::size_t kMinEntries = 324;

class LanguageTable : public vr::Texts {
 public:
  LanguageTable() = default;

  // Builds a table from the UTF-8 text of a language file: line 1 is the name; empty lines
  // and lines beginning with '@' are skipped; every other line is an entry, losing its first
  // character when it has two or more. Lines end at LF, a CR before it dropped. After a section
  // line "@Own" come the program's own entries (from T::CannotCreateFile on), whatever the
  // numbered part holds, each as "Key=text" (the key is the entry's name in vr::T, the text taken
  // as it stands). A line there without a key (a mark and a text, as such sections were written
  // before they had keys) stands for the own entry of its place in that older order.
  static LanguageTable parse(const std::string& utf8_text);

  // The language name (line 1 of the file).
  const std::string& name() const { return name_; }
  std::size_t size() const { return entries_.size(); }
  // True when every text up to T::JunkDeletedCount is present and every entry is text (plain UTF-8 after
  // decoding, no control character but the tab), so a file of other data is never applied.
  bool complete() const { return entries_.size() >= kMinEntries && all_text_; }
  // Text #n; empty when the table has no such entry. An own entry the file lacks (or leaves
  // empty) reads as its Russian wording.
  std::string text(int n) const override;
  using vr::Texts::text;
  const std::vector<std::string>& entries() const { return entries_; }
  // True when the file gives a text of its own for the own entry (not empty).
  bool gives_own(vr::T name) const;
  // Keys of the own section that name no own entry or repeat one, in file order; they are not used.
  const std::vector<std::string>& own_key_faults() const { return own_key_faults_; }

 private:
  std::string name_;
  std::vector<std::string> entries_;
  std::vector<std::string> own_entries_;  // in the order of vr::T, empty where the file has none
  std::vector<std::string> own_key_faults_;
  bool all_text_ = true;
};

}  // namespace vr::lang
