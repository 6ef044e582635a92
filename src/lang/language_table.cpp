#include "language_table.h"

#include <optional>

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

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The key of an own entry's line "Key=text": a letter, then letters and digits; none for a line
// without one (a mark and a text, as the sections before keys had).
std::optional<std::string> key_of(const std::string& line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos || equals == 0 || !is_ascii_letter(line.front())) return std::nullopt;
  for (std::size_t i = 1; i < equals; ++i) {
    if (!is_ascii_letter(line[i]) && !is_ascii_digit(line[i])) return std::nullopt;
  }
  return line.substr(0, equals);
}

std::size_t own_index(vr::T name) {
  return static_cast<std::size_t>(static_cast<int>(name) - vr::kFirstOwnEntry);
}

}  // namespace

LanguageTable LanguageTable::parse(const std::string& utf8_text) {
  LanguageTable table;
  const std::vector<std::string> lines = vr::lines::split(utf8_text);
  if (lines.empty()) return table;
  table.name_ = lines.front();
  table.own_entries_.resize(static_cast<std::size_t>(vr::kOwnEntries));
  std::vector<bool> keyed(table.own_entries_.size(), false);
  std::vector<std::string> unkeyed;
  bool in_own = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == kOwnSection) in_own = true;
    if (is_skipped(line)) continue;
    table.all_text_ = table.all_text_ && vr::text::is_plain_text(line);
    if (!in_own) {
      table.entries_.push_back(entry_text(line));
      continue;
    }
    const std::optional<std::string> key = key_of(line);
    if (!key) {
      unkeyed.push_back(entry_text(line));
      continue;
    }
    const std::optional<vr::T> name = own_entry_named(*key);
    if (!name || keyed[own_index(*name)]) {
      table.own_key_faults_.push_back(*key);
      continue;
    }
    keyed[own_index(*name)] = true;
    table.own_entries_[own_index(*name)] = line.substr(key->size() + 1);
  }
  // Lines without a key stand for the entries in the order those files had; a key says it better.
  for (std::size_t k = 0; k < unkeyed.size(); ++k) {
    const std::optional<vr::T> name = unkeyed_own_entry(k);
    if (name && !keyed[own_index(*name)]) table.own_entries_[own_index(*name)] = std::move(unkeyed[k]);
  }
  return table;
}

bool LanguageTable::gives_own(vr::T name) const {
  if (static_cast<int>(name) < vr::kFirstOwnEntry) return false;
  const std::size_t own = own_index(name);
  return own < own_entries_.size() && !own_entries_[own].empty();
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
