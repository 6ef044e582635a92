#pragma once
// The current settings (options, copy folder, mask lists, search masks) and the operations that
// load them from the registry and write them back. Other code reads the in-memory copy only.
// When the registry file cannot be written, the program runs on with the settings in memory:
// from then on the store keeps a hive of its own that holds every change and is read back
// instead of the file; the failure is reported once, and again only after a write succeeded.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/mask_entry.h"
#include "settings/registry.h"

namespace vr::settings {

inline constexpr std::string_view kSoftwareKey = "\\Software\\Vantorel";
inline constexpr std::string_view kMainKey = "\\Software\\Vantorel\\Main";
inline constexpr std::string_view kOptionsKey = "\\Software\\Vantorel\\Options";
inline constexpr std::string_view kExcludedKey = "\\Software\\Vantorel\\Options\\UnIncoming";
inline constexpr std::string_view kJunkKey = "\\Software\\Vantorel\\Options\\MopRas";
inline constexpr std::string_view kSearchMasksKey = "\\Software\\Vantorel\\TypeRas";
inline constexpr std::string_view kLanguageValue = "Language";
inline constexpr std::string_view kOptionsValue = "MainOptions";
// "1" or "0" under the options key: delete moves files to the trash; missing means on.
inline constexpr std::string_view kTrashValue = "DeleteToTrash";
// "1" or "0" under the options key: the view shows only the copies across the searched folders;
// missing means off.
inline constexpr std::string_view kAcrossValue = "Across";
// The cleanup window's choices, one value each.
inline constexpr std::string_view kCleanupKey = "\\Software\\Vantorel\\Options\\Cleanup";
// The protected folders, one value each: "<path>"="1".
inline constexpr std::string_view kProtectedKey = "\\Software\\Vantorel\\Options\\Protected";

// The six on/off options, in the positions of the option string.
struct Options {
  bool show_memory_use = true;
  bool auto_start_search = true;
  bool show_scanned_paths = true;
  bool create_junk_report = true;
  bool show_file_content = true;
  bool byte_compare = false;
  bool operator==(const Options&) const = default;
};

struct Settings : Options {
  std::string copy_folder;
  std::vector<MaskEntry> excluded_masks;
  std::vector<MaskEntry> junk_masks;
  // The mask box's items and its current text.
  std::vector<std::string> search_masks;
  std::string mask_box_text = "*.*";
  bool delete_to_trash = true;
  bool across = false;  // only the groups with files under two of the searched folders are shown
  // Folders whose files no rule or act takes away or replaces, in the order they were added.
  std::vector<std::string> protected_folders;
};

enum class MaskList { Excluded, Junk };

// Eight characters: the six flags in position order as "1"/"0", then "01".
std::string option_string(const Options& options);
// Positions 1 to 6; a position holding anything but "1", or beyond the end, is off.
Options parse_option_string(std::string_view text);
Options all_options_on();

// The home folder followed by "/VR_Files".
std::string default_copy_folder();
const std::vector<MaskEntry>& default_excluded_masks();
const std::vector<MaskEntry>& default_junk_masks();
const std::vector<MaskEntry>& default_masks(MaskList list);
const std::vector<std::string>& default_search_masks();
// The registry key that holds the list.
std::string_view mask_key(MaskList list);

class SettingsStore {
 public:
  explicit SettingsStore(Registry& registry);

  // Called with the registry file's path at the first write that fails (at once when one failed
  // before it was set), and again only after a write has succeeded since.
  void on_write_failure(std::function<void(const std::string& registry_file)> report);

  const Settings& settings() const { return settings_; }
  // The window edits the flags and the copy folder here; the lists change through the operations.
  Settings& settings() { return settings_; }
  const std::vector<std::string>& search_masks() const { return settings_.search_masks; }
  const std::vector<MaskEntry>& masks(MaskList list) const;

  // Start-up: makes sure TypeRas holds the default search masks and lists its value names as the
  // mask box's items; the mask box text becomes "*.*".
  void load_search_masks();
  // Start-up: stores default options when either option value is missing, loads both mask lists
  // (defaults for an empty or missing key) and reads the options.
  void load_settings();
  // The six flags from `MainOptions`, the copy folder from `Dirforcopy`.
  void read_options();
  // Stores the option string of the current flags and the current copy folder as it stands.
  void save_options();
  // Default flags, stored; the copy folder becomes the default but is not stored.
  void reset_options();
  // All six flags on, stored.
  void mark_all_options();
  // Removes the stored copy folder when it is empty, creates the picked one and stores it;
  // true when the picked folder exists afterwards.
  bool choose_copy_folder(const std::string& folder);

  // Sets whether delete moves files to the trash, and stores it.
  void set_delete_to_trash(bool on);
  // Sets whether the view shows only the copies across the searched folders, and stores it.
  void set_across(bool on);
  // A choice of the cleanup window as stored; empty when none is.
  std::string cleanup_choice(std::string_view name) const;
  void store_cleanup_choice(std::string_view name, std::string_view data);

  // Appends the folder to the protected folders and stores it; false (nothing changes) when it is
  // listed already, in any case (the store compares value names so).
  bool add_protected_folder(const std::string& folder);
  // Removes the folder from the list and the store; false for an index outside the list.
  bool remove_protected_folder(std::size_t index);

  // Sets the entry's flag and stores it; false for an index outside the list.
  bool set_mask_checked(MaskList list, std::size_t index, bool checked);
  // Stores the mask as checked and appends it; the caller has normalised it and ruled out duplicates.
  void add_mask(MaskList list, const std::string& mask);
  // Removes the entry from the registry and the list; nothing happens (false) when the list's key
  // is missing or the index is outside the list.
  bool remove_mask(MaskList list, std::size_t index);
  // Checks every entry and rewrites the key with them all.
  void check_all_masks(MaskList list);
  // Flips every entry and rewrites the key with them all.
  void invert_masks(MaskList list);
  // The list becomes its default table, and the defaults are stored; other stored values stay.
  void reset_masks(MaskList list);
  // When TypeRas exists and has no value of that name, stores name = data = the text and appends
  // it to the items; true when it was appended. The text becomes the mask box text either way.
  bool remember_search_mask(const std::string& mask_text);

  // The stored language file (`Language` under Main); none when missing.
  std::optional<std::string> language() const;
  // Creates `\Software\Vantorel` and its `Main` key where missing; false when Main was missing.
  bool ensure_main_key();
  void store_language(const std::string& path);

 private:
  std::vector<MaskEntry>& list_of(MaskList list);
  Hive apply(const std::function<void(Hive&)>& edit);
  void store(const std::function<void(Hive&)>& edit);
  void report_failure();
  // The registry's hive, or the one kept in memory while writes fail.
  Hive kept_hive() const;
  void load_masks(const Hive& hive, MaskList list);
  void load_protected_folders(const Hive& hive);
  void read_options_from(const Hive& hive);
  void store_option_string();
  void rewrite_mask_key(MaskList list);

  Registry& registry_;
  Settings settings_;
  std::optional<Hive> unwritten_;  // the settings as stored, kept since a write failed
  bool failure_reported_ = false;
  std::function<void(const std::string&)> report_;
};

}  // namespace vr::settings
