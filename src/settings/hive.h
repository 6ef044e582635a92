#pragma once
// The current user's registry hive held in memory, and its text form in the registry file.
// Key paths are written like "\Software\Vantorel\Options" (the leading "\" may be left out);
// key names and value names are compared without regard to letter case. A key keeps the spelling
// it was created with, a value the spelling and place of its first write. Keys and values are
// indexed by their lower-cased names, so a look-up costs the same in a key of any size.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vr::settings {

inline constexpr std::string_view kRegistryHeader = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view kRootKeyName = "HKEY_CURRENT_USER";

struct RegistryValue {
  std::string name;
  std::string data;
  bool operator==(const RegistryValue&) const = default;
};

class Hive {
 public:
  // Reads the text form; lines that cannot be parsed, and sections of other roots, are skipped.
  static Hive parse(std::string_view text);
  // The text form: header, then per key (parents first, names in case-insensitive order) a blank
  // line, the bracketed key line and one "name"="data" line per value; lines end with CR LF.
  std::string render() const;

  // The root itself always exists.
  bool key_exists(std::string_view key) const;
  // Creates the key and its missing parents; true when it exists afterwards (false for a name
  // holding a line break).
  bool create_key(std::string_view key);
  // Deletes the key with its values and all keys below it; true when something was deleted.
  // The root cannot be deleted.
  bool delete_key(std::string_view key);

  bool value_exists(std::string_view key, std::string_view name) const;
  // The value's data; "" when the key or the value is missing.
  std::string read_string(std::string_view key, std::string_view name) const;
  // Creates the key where missing, then creates or replaces the value; an existing value keeps
  // its place and name spelling. False when the key cannot exist (the root, a line break).
  bool write_string(std::string_view key, std::string_view name, std::string_view data);
  // True when the value existed and was deleted.
  bool delete_value(std::string_view key, std::string_view name);
  // Value names in enumeration (creation) order; empty for a missing key.
  std::vector<std::string> value_names(std::string_view key) const;

 private:
  struct Key {
    std::vector<std::string> names;  // path below the root, one name per level
    std::vector<RegistryValue> values;
    std::unordered_map<std::string, std::size_t> by_name;  // lower-cased name -> place in values
    RegistryValue* find(std::string_view name);
    const RegistryValue* find(std::string_view name) const;
    void reindex();
  };

  Key* find_key(const std::vector<std::string>& names);
  const Key* find_key(const std::vector<std::string>& names) const;
  Key* make_key(const std::vector<std::string>& names);
  void reindex();

  std::vector<Key> keys_;
  std::unordered_map<std::string, std::size_t> by_path_;  // lower-cased path -> place in keys_
};

// "\Software\Vantorel" -> {"Software", "Vantorel"}; empty names (doubled or outer "\") dropped.
std::vector<std::string> split_key_path(std::string_view path);

}  // namespace vr::settings
