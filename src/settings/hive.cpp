/*
 * Keeps registry keys and their string values in memory and converts them to and from the registry
 * text. Keys lie flat in one vector, each with its full path, and an index from folded path to
 * position finds them; each key indexes its values the same way. Parsing and writing both create
 * keys through make_key, while the read calls split the path and go through find_key. The indexes
 * hold positions, so an erase must be followed by a reindex. Rendering sorts pointers to the keys
 * and leaves the stored order alone.
 */
#include "settings/hive.h"

#include <algorithm>
#include <optional>

#include "common/lines.h"
#include "common/text.h"

namespace vr::settings {

namespace {

// A line break would split the bracketed key line, which has no escapes. Value names need no such
// check because quoted() escapes theirs.
bool valid_name(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

// The look-up form of a key path: its names lower-cased, each followed by "\\".
std::string folded_path(const std::vector<std::string>& names) {
  // The separator after each name keeps {"a", "bc"} ("a\bc\") apart from {"ab", "c"} ("ab\c\"). An
  // empty path folds to "", which no stored key has.
  std::string out;
  for (const std::string& name : names) {
    out += text::to_lower(name);
    out += '\\';
  }
  return out;
}

// True when the key path `inner` lies at or below `outer`.
bool starts_with_names(const std::vector<std::string>& inner, const std::vector<std::string>& outer) {
  // Whole names are compared, so "\Software\Van" does not contain "\Software\Vantorel".
  if (inner.size() < outer.size()) return false;
  for (std::size_t i = 0; i < outer.size(); ++i) {
    if (!text::equal_ci(inner[i], outer[i])) return false;
  }
  return true;
}

// Names that differ only in letter case are one key, so they tie here and a parent stays before
// every key below it, whatever spelling the lower key's path carries.
bool names_before(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (text::to_lower(a[i]) == text::to_lower(b[i])) continue;
    return text::compare_ci(a[i], b[i]) < 0;
  }
  // All shared levels tie, so the shorter path goes first: {"b"} comes before {"B", "a"}.
  return a.size() < b.size();
}

// "\" and '"' get a backslash; line breaks are written as \r and \n so a value stays on its line.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

// Reads a quoted text starting at line[pos]; moves pos past its closing quote. A backslash before
// any other character is kept as written (hand-edited Windows paths).
std::optional<std::string> read_quoted(std::string_view line, std::size_t& pos) {
  // An empty result means no opening quote, no closing quote, or a line that ends just after a
  // backslash. The caller then drops the whole line.
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++pos >= line.size()) return std::nullopt;
    switch (line[pos]) {
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      default:
        // C:\Users keeps its single backslash here, and the next rendering writes it doubled.
        out += '\\';
        out += line[pos];
    }
  }
  return std::nullopt;
}

// The key names of a "[HKEY_CURRENT_USER\...]" line; none for another root or a malformed line.
std::optional<std::vector<std::string>> section_names(std::string_view line) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  const std::string_view inner = line.substr(1, line.size() - 2);
  // Without a backslash the whole inner text is the root and the names come out empty, which
  // parse() treats as no usable section.
  const std::string_view root = inner.substr(0, inner.find('\\'));
  if (!text::equal_ci(root, kRootKeyName)) return std::nullopt;
  return split_key_path(inner.substr(root.size()));
}

std::string_view trim_right(std::string_view line) {
  const auto end = line.find_last_not_of(" \t");
  return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

}  // namespace

std::vector<std::string> split_key_path(std::string_view path) {
  std::vector<std::string> names;
  std::size_t from = 0;
  while (from <= path.size()) {
    // The end of the path acts as a last separator. For "\Software" the first pass finds an empty
    // name at 0, the second takes 1 to 9, and from = 10 then ends the loop.
    const auto slash = path.find('\\', from);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    if (end > from) names.emplace_back(path.substr(from, end - from));
    from = end + 1;
  }
  return names;
}

Hive Hive::parse(std::string_view text) {
  // Copied because strip_bom() changes the string it is given.
  std::string bytes(text);
  text::strip_bom(bytes);
  Hive hive;
  std::optional<std::vector<std::string>> current;
  for (const std::string& raw : lines::split(bytes)) {
    const std::string_view line = trim_right(raw);
    if (line.empty()) continue;
    if (line.front() == '[') {
      current = section_names(line);
      // A section that cannot be used clears the current key, so the value lines below it are
      // skipped and do not land in the key before. A key named twice is found again and its values
      // are merged.
      if (current && (current->empty() || !hive.make_key(*current))) current.reset();
      continue;
    }
    if (!current || line.front() != '"') continue;
    std::size_t pos = 0;
    const auto name = read_quoted(line, pos);
    if (!name || pos >= line.size() || line[pos] != '=') continue;
    ++pos;
    const auto data = read_quoted(line, pos);
    // Nothing may follow the closing quote, trailing blanks having been trimmed already. Data that
    // is not quoted, such as dword:1, fails in read_quoted().
    if (!data || pos != line.size()) continue;
    // Looked up anew for each value, as a pointer into keys_ would not survive the vector's
    // growth. It is never null here: current is set only after make_key() succeeded.
    Key* key = hive.find_key(*current);
    if (RegistryValue* same = key->find(*name)) {
      // For a repeated name the last data wins, in the place and spelling of the first.
      same->data = *data;
    } else {
      // The size before the push is the position the new value gets, so the index entry must be
      // made first.
      key->by_name.emplace(text::to_lower(*name), key->values.size());
      key->values.push_back({*name, *data});
    }
  }
  return hive;
}

std::string Hive::render() const {
  // Pointers are sorted, not the keys, because moving keys would make the positions in by_path_
  // wrong. The sorted order also makes the text independent of creation order among keys, which
  // matters as Registry::update() compares two renderings to decide whether to write.
  std::vector<const Key*> order;
  for (const Key& key : keys_) order.push_back(&key);
  std::sort(order.begin(), order.end(),
            [](const Key* a, const Key* b) { return names_before(a->names, b->names); });

  std::string out(kRegistryHeader);
  out += "\r\n";
  for (const Key* key : order) {
    out += "\r\n[";
    out += kRootKeyName;
    for (const std::string& name : key->names) out += "\\" + name;
    out += "]\r\n";
    for (const RegistryValue& value : key->values)
      out += quoted(value.name) + "=" + quoted(value.data) + "\r\n";
  }
  return out;
}

RegistryValue* Hive::Key::find(std::string_view name) {
  const auto it = by_name.find(text::to_lower(name));
  // The pointer leads into values and holds only until a value is added or erased.
  return it == by_name.end() ? nullptr : &values[it->second];
}

const RegistryValue* Hive::Key::find(std::string_view name) const {
  // The other overload only reads, so casting const away to share its body modifies nothing.
  return const_cast<Key*>(this)->find(name);
}

void Hive::Key::reindex() {
  // Needed after an erase, which shifts later values down: with the first of three gone, the old
  // positions 1 and 2 become 0 and 1.
  by_name.clear();
  for (std::size_t i = 0; i < values.size(); ++i) by_name.emplace(text::to_lower(values[i].name), i);
}

void Hive::reindex() {
  by_path_.clear();
  for (std::size_t i = 0; i < keys_.size(); ++i) by_path_.emplace(folded_path(keys_[i].names), i);
}

Hive::Key* Hive::find_key(const std::vector<std::string>& names) {
  const auto it = by_path_.find(folded_path(names));
  // Null for the root too, since it is not stored as a key. The pointer holds until keys_ grows or
  // shrinks.
  return it == by_path_.end() ? nullptr : &keys_[it->second];
}

const Hive::Key* Hive::find_key(const std::vector<std::string>& names) const {
  return const_cast<Hive*>(this)->find_key(names);
}

Hive::Key* Hive::make_key(const std::vector<std::string>& names) {
  // Every name is checked before anything is created, so a bad last name leaves no parents behind.
  if (names.empty() || !std::all_of(names.begin(), names.end(), valid_name)) return nullptr;
  // Walks from the top level down and adds what is missing. For {"Software", "Vantorel"} that is
  // {"Software"}, then the full path. Existing keys keep their spelling, while a new key stores
  // the path as spelled in this call.
  for (std::size_t depth = 1; depth <= names.size(); ++depth) {
    const std::vector<std::string> path(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(depth));
    if (!find_key(path)) {
      by_path_.emplace(folded_path(path), keys_.size());
      keys_.push_back({path, {}, {}});
    }
  }
  // Searched again because the pushes may have moved the keys.
  return find_key(names);
}

bool Hive::key_exists(std::string_view key) const {
  const auto names = split_key_path(key);
  return names.empty() || find_key(names) != nullptr;
}

bool Hive::create_key(std::string_view key) {
  const auto names = split_key_path(key);
  // The root counts as created without a call to make_key(), which refuses an empty path.
  return names.empty() || make_key(names) != nullptr;
}

bool Hive::delete_key(std::string_view key) {
  const auto names = split_key_path(key);
  if (names.empty()) return false;
  const auto removed = std::erase_if(keys_, [&](const Key& k) { return starts_with_names(k.names, names); });
  // The erase shifts the keys behind each removed one, so all positions are rebuilt. With nothing
  // removed the index still fits.
  if (removed > 0) reindex();
  return removed > 0;
}

bool Hive::value_exists(std::string_view key, std::string_view name) const {
  const Key* k = find_key(split_key_path(key));
  return k && k->find(name);
}

std::string Hive::read_string(std::string_view key, std::string_view name) const {
  const Key* k = find_key(split_key_path(key));
  const RegistryValue* v = k ? k->find(name) : nullptr;
  return v ? v->data : std::string();
}

bool Hive::write_string(std::string_view key, std::string_view name, std::string_view data) {
  // A write to the root stops here, as make_key() gives null for it. Otherwise the key exists from
  // now on, even if it was missing before.
  Key* k = make_key(split_key_path(key));
  if (!k) return false;
  if (RegistryValue* v = k->find(name)) {
    v->data = std::string(data);
    return true;
  }
  k->by_name.emplace(text::to_lower(name), k->values.size());
  k->values.push_back({std::string(name), std::string(data)});
  return true;
}

bool Hive::delete_value(std::string_view key, std::string_view name) {
  Key* k = find_key(split_key_path(key));
  // Checked first so that a missing value leaves the key and its index untouched.
  if (!k || !k->find(name)) return false;
  std::erase_if(k->values, [&](const RegistryValue& v) { return text::equal_ci(v.name, name); });
  k->reindex();
  return true;
}

std::vector<std::string> Hive::value_names(std::string_view key) const {
  std::vector<std::string> names;
  if (const Key* k = find_key(split_key_path(key))) {
    for (const RegistryValue& v : k->values) names.push_back(v.name);
  }
  return names;
}

}  // namespace vr::settings
