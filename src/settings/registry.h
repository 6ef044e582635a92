#pragma once
// The current user's registry, emulated in one file. The file is parsed once and parsed again
// only when it changed (another process or a hand edit: its device, inode, size or modification
// time differ from what was read); a change writes it back whole through a temporary file in the same folder,
// fsync and rename, under an flock() on "<file>.lock", so neither a crash nor a second instance leaves it
// half-written and every instance sees the others' writes. No handle stays open between operations.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "settings/hive.h"

namespace vr::settings {

// $XDG_CONFIG_HOME/Vantorel/registry.reg, or ~/.config/Vantorel/registry.reg when that variable
// is unset, empty or not an absolute path.
std::string default_registry_path();

// What identifies one state of a file: a rename or any write changes it.
struct FileStamp {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long seconds = 0, nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

class Registry final : public RegistryKeys {
 public:
  explicit Registry(std::string file_path);

  const std::string& file_path() const { return file_path_; }

  // RegistryKeys: each call reads the file (parsed again only when it changed), a change writes
  // it back.
  bool key_exists(std::string_view key) const override;
  bool create_key(std::string_view key) override;
  bool delete_key(std::string_view key) override;
  bool value_exists(std::string_view key, std::string_view name) const override;
  std::string read_string(std::string_view key, std::string_view name) const override;
  bool write_string(std::string_view key, std::string_view name, std::string_view data) override;
  bool delete_value(std::string_view key, std::string_view name) override;
  std::vector<std::string> value_names(std::string_view key) const override;

  // The hive as the file holds it now (empty when the file is missing or unreadable).
  Hive snapshot() const;
  // Applies several changes under one lock and one write; the file is rewritten only when the
  // hive changed. False when the file could not be read or written (see last_error()).
  bool update(const std::function<void(Hive&)>& edit);

  // The path and reason of the latest failed update; none after a successful one.
  const std::optional<Error>& last_error() const { return last_error_; }

 private:
  // The hive as the file last read or written holds it.
  const Hive& current() const;

  std::string file_path_;
  std::optional<Error> last_error_;
  mutable std::optional<Hive> cache_;
  mutable std::string cache_text_;  // the bytes cache_ was parsed from
  mutable FileStamp cache_stamp_;
  mutable Hive unreadable_;
};

}  // namespace vr::settings
