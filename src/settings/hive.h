#pragma once
// The current user's registry hive held in memory, and its text form in the registry file. A key
// keeps the spelling it was created with, a value the spelling and place of its first write. Keys
// and values are indexed by their lower-cased names, so a look-up costs the same in a key of any
// size.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/registry_keys.h"

namespace vr::settings {

inline constexpr std::string_view kRegistryHeader = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view kRootKeyName = "HKEY_CURRENT_USER";

struct RegistryValue {
  std::string name;
  std::string data;
  bool operator==(const RegistryValue&) const = default;
};

class Hive final : public RegistryKeys {
 public:
  // Reads the text form; lines that cannot be parsed, and sections of other roots, are skipped.
  static Hive parse(std::string_view text);
  // The text form: header, then per key (parents first, names in case-insensitive order) a blank
  // line, the bracketed key line and one "name"="data" line per value; lines end with CR LF.
  std::string render() const;

  // RegistryKeys.
  bool key_exists(std::string_view key) const override;
  bool create_key(std::string_view key) override;
  bool delete_key(std::string_view key) override;
  bool value_exists(std::string_view key, std::string_view name) const override;
  std::string read_string(std::string_view key, std::string_view name) const override;
  bool write_string(std::string_view key, std::string_view name, std::string_view data) override;
  bool delete_value(std::string_view key, std::string_view name) override;
  std::vector<std::string> value_names(std::string_view key) const override;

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
