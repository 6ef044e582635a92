#pragma once
// The keys and values of the current user's registry, as the hive in memory (hive.h) and the
// registry file (registry.h) both offer them. Key paths are written like
// "\Software\Vantorel\Options" (the leading "\" may be left out); key names and value names are
// compared without regard to letter case. A change reports whether it holds: for the hive, that it
// was made (a delete: that there was something to delete); for the registry file, that the file
// stores its outcome (a delete: that nothing of it is stored any more).

#include <string>
#include <string_view>
#include <vector>

namespace vr::settings {

class RegistryKeys {
 public:
  RegistryKeys() = default;
  virtual ~RegistryKeys() = default;

  // The root itself always exists.
  virtual bool key_exists(std::string_view key) const = 0;
  // Creates the key and its missing parents (a name holding a line break cannot exist).
  virtual bool create_key(std::string_view key) = 0;
  // Deletes the key with its values and all keys below it; the root cannot be deleted.
  virtual bool delete_key(std::string_view key) = 0;

  virtual bool value_exists(std::string_view key, std::string_view name) const = 0;
  // The value's data; "" when the key or the value is missing.
  virtual std::string read_string(std::string_view key, std::string_view name) const = 0;
  // Creates the key where missing, then creates or replaces the value; an existing value keeps
  // its place and name spelling. The root holds no values.
  virtual bool write_string(std::string_view key, std::string_view name, std::string_view data) = 0;
  virtual bool delete_value(std::string_view key, std::string_view name) = 0;
  // Value names in enumeration (creation) order; empty for a missing key.
  virtual std::vector<std::string> value_names(std::string_view key) const = 0;

 protected:
  RegistryKeys(const RegistryKeys&) = default;
  RegistryKeys& operator=(const RegistryKeys&) = default;
  RegistryKeys(RegistryKeys&&) = default;
  RegistryKeys& operator=(RegistryKeys&&) = default;
};

}  // namespace vr::settings
