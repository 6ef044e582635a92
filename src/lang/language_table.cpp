/*
 * Splits the text of a language file into two lists, the numbered entries and the program's own
 * entries, and reads them back by number. parse() sends each kept line to the list of the section
 * it is in, and text() picks the list by comparing the number with kFirstOwnEntry. Skipped lines
 * take no number, so only the order of the kept lines decides which number a text has.
 */
#include "language_table.h"

#include "common/lines.h"
#include "common/text.h"
#include "lang/own_texts.h"

namespace vr::lang {
namespace {

const char* const kOwnSection = "@Own";

// Empty lines and section lines ("@Form1") only structure the file.
bool is_skipped(const std::string& line) { return line.empty() || line.front() == '@'; }

// The first character is the category mark; a one-character line is kept whole.
std::string entry_text(const std::string& line) {
  // "1Open" gives "Open", while "1" stays "1" rather than becoming an empty entry.
  if (vr::text::length(line) < 2) return line;
  return vr::text::mid(line, 1);
}

}  // namespace

LanguageTable LanguageTable::parse(const std::string& utf8_text) {
  LanguageTable table;
  const std::vector<std::string> lines = vr::lines::split(utf8_text);
  if (lines.empty()) return table;
  table.name_ = lines.front();
  std::vector<std::string>* section = &table.entries_;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // The switch comes before the skip, since "@Own" itself begins with '@'. Nothing switches
    // back: later section lines leave the rest of the file in own_entries_.
    if (lines[i] == kOwnSection) section = &table.own_entries_;
    if (is_skipped(lines[i])) continue;
    section->push_back(entry_text(lines[i]));
    // One line that fails the check keeps the flag false for the whole table, and complete() then
    // rejects it.
    table.all_text_ = table.all_text_ && vr::text::is_plain_text(lines[i]);
  }
  return table;
}

std::string LanguageTable::text(int n) const {
  // Own numbers are tested first, so surplus lines in the numbered part can never answer for them.
  if (n >= vr::kFirstOwnEntry) {
    const auto own = static_cast<std::size_t>(n - vr::kFirstOwnEntry);
    if (own < own_entries_.size() && !own_entries_[own].empty()) return own_entries_[own];
    return own_russian_text(n);
  }
  if (n < 0 || static_cast<std::size_t>(n) >= entries_.size()) return {};
  return entries_[static_cast<std::size_t>(n)];
}

}  // namespace vr::lang
