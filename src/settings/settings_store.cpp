/*
 * Keeps the settings in memory and in the registry in step. Each change is written as an edit on a
 * hive and handed to store(), which runs it on the registry file and, once a write has failed, on
 * a kept hive too. Loading first completes missing defaults through such an edit, then fills the
 * settings from the hive it produced. Lookups outside loading go through kept_hive(), so they see
 * changes the file has missed.
 */
#include "settings/settings_store.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/paths.h"
#include "common/text.h"
#include "settings/folders.h"

namespace vr::settings {

namespace {

// Both spellings name one value, as value names are compared without regard to case.
constexpr std::string_view kDirforcopy = "Dirforcopy";
constexpr std::string_view kDirForCopy = "DirForCopy";

std::vector<MaskEntry> entries(std::initializer_list<std::pair<const char*, bool>> rows) {
  std::vector<MaskEntry> out;
  for (const auto& [text, checked] : rows) out.push_back({text, checked});
  return out;
}

// "*.mp3" -> "mp3".
std::string bare_extension(const std::string& mask) { return mask.substr(2); }

// Both views point at string literals, so they stay valid after the call.
std::string_view flag_text(bool on) { return on ? "1" : "0"; }

// Junk defaults in the order reset masks stores them: "*.diz" before "*.pif".
std::vector<MaskEntry> storing_order(MaskList list) {
  // A copy, so that the swap leaves the shared default table as it is.
  std::vector<MaskEntry> order = default_masks(list);
  if (list == MaskList::Junk) {
    const auto find = [&](std::string_view text) {
      return std::find_if(order.begin(), order.end(), [&](const MaskEntry& e) { return e.text == text; });
    };
    // Both masks must stay in the junk table: a search that finds nothing gives end(), which must
    // not be swapped.
    std::iter_swap(find("*.diz"), find("*.pif"));
  }
  return order;
}

// Assigns the Options base alone; the copy folder, the lists and the other settings keep their
// values.
void set_options(Settings& settings, const Options& options) { static_cast<Options&>(settings) = options; }

// The list's defaults written over its key; other values of the key stay.
void store_default_masks(Hive& h, MaskList list) {
  h.create_key(kOptionsKey);
  h.create_key(mask_key(list));
  // A mask already stored keeps its place and gets new data, so the storing order shows only in
  // values created here.
  for (const MaskEntry& entry : storing_order(list))
    h.write_string(mask_key(list), entry.text, flag_text(entry.checked));
}

}  // namespace

// The default options give "111110" for the flags and so "11111001" in all.
std::string option_string(const Options& o) {
  std::string out;
  for (const bool flag : {o.show_memory_use, o.auto_start_search, o.show_scanned_paths, o.create_junk_report,
                          o.show_file_content, o.byte_compare}) {
    out += flag_text(flag);
  }
  return out + "01";
}

Options parse_option_string(std::string_view text) {
  // Positions count from 1, and the length is tested first so that a short text is not read past
  // its end. "101" turns on the first and third options and leaves the rest off; an empty text
  // turns all six off, which is not the same as the defaults.
  const auto on = [&](std::size_t position) { return text.size() >= position && text[position - 1] == '1'; };
  Options o;
  o.show_memory_use = on(1);
  o.auto_start_search = on(2);
  o.show_scanned_paths = on(3);
  o.create_junk_report = on(4);
  o.show_file_content = on(5);
  o.byte_compare = on(6);
  return o;
}

// The values go to the fields by position; a field added to Options without a value here would
// take its own default.
Options all_options_on() { return {true, true, true, true, true, true}; }

std::string default_copy_folder() { return paths::join(paths::home_folder(), "VR_Files"); }

// Built at the first call and then shared by reference; code that changes a list works on a copy.
const std::vector<MaskEntry>& default_excluded_masks() {
  static const std::vector<MaskEntry> masks = entries({
      {"*.dll", true},   {"*.vxd", true},  {"*.sys", true},   {"*.cpl", true},  {"*.class", true},
      {"*.ax", true},    {"*.inf", true},  {"*.chm", false},  {"*.avi", false}, {"*.mpg", false},
      {"*.doc", false},  {"*.txt", false}, {"*.wri", false},  {"*.xls", false}, {"*.pdf", false},
      {"*.jpg", false},  {"*.bmp", false}, {"*.gif", false},  {"*.pcx", false}, {"*.ico", false},
      {"*.com", false},  {"*.exe", false}, {"*.bat", false},  {"*.rar", false}, {"*.arj", false},
      {"*.java", false}, {"*.htm", false}, {"*.html", false}, {"*.hlp", false}, {"*.pif", false},
      {"*.dat", false},  {"*.log", false}, {"*.diz", false},  {"*.cur", false}, {"*.mp3", false},
      {"*.wav", false},  {"*.ini", false},
  });
  return masks;
}

const std::vector<MaskEntry>& default_junk_masks() {
  // "*.pif" stays unchecked: nothing is deleted by default that the user did not ask for.
  static const std::vector<MaskEntry> masks = entries({
      {"*.tmp", false},
      {"*.bak", false},
      {"*.url", false},
      {"*.gid", false},
      {"*.pif", false},
      {"*.diz", false},
      {"*.ms", true},
      {"*.old", true},
      {"*._dd", true},
      {"*.nu3", true},
      {"*.nu4", true},
      {"*.~*", true},
      {"~*.*", false},
      {"*.___", true},
      {"*.---", true},
  });
  return masks;
}

const std::vector<MaskEntry>& default_masks(MaskList list) {
  return list == MaskList::Excluded ? default_excluded_masks() : default_junk_masks();
}

// load_search_masks relies on the shape of this table: the first entry is handled apart, and each
// later one must start with "*." because bare_extension cuts off two characters.
const std::vector<std::string>& default_search_masks() {
  static const std::vector<std::string> masks = {"*.*",   "*.mp3", "*.txt", "*.bmp", "*.jpg",
                                                 "*.exe", "*.wav", "*.doc", "*.rtf", "*.gif",
                                                 "*.avi", "*.mpg", "*.rar"};
  return masks;
}

std::string_view mask_key(MaskList list) { return list == MaskList::Excluded ? kExcludedKey : kJunkKey; }

// Only a reference is kept, so the registry must outlive the store. The lists stay empty until the
// load functions have run.
SettingsStore::SettingsStore(Registry& registry) : registry_(registry) {}

const std::vector<MaskEntry>& SettingsStore::masks(MaskList list) const {
  return list == MaskList::Excluded ? settings_.excluded_masks : settings_.junk_masks;
}

std::vector<MaskEntry>& SettingsStore::list_of(MaskList list) {
  return list == MaskList::Excluded ? settings_.excluded_masks : settings_.junk_masks;
}

// Applies the edit to the stored hive and returns the hive as edited.
Hive SettingsStore::apply(const std::function<void(Hive&)>& edit) {
  std::optional<Hive> edited;
  // The edit can run twice, on the file's hive and then on the kept one, and each run replaces the
  // copy, so the last run counts. After a failed update the kept hive is sure to exist, so the
  // edit has run at least once and the result holds a value.
  store([&](Hive& hive) {
    edit(hive);
    edited = hive;
  });
  return *edited;
}

// From the first write that fails on, the store keeps a hive of its own: every edit goes to it
// as well as to the file, and the settings are read back from it, so they stay as the program
// changed them whatever the file missed. An edit runs on the kept hive last, so what it finds
// there (a key, a value) is what the settings in memory hold; it sets what it finds on every run.
void SettingsStore::store(const std::function<void(Hive&)>& edit) {
  const bool written = registry_.update(edit);
  // Taken at the first failure and not dropped later, even when writes succeed again: from then on
  // reads come from this hive. The snapshot comes before the edit below, which brings the failed
  // change into it.
  if (!written && !unwritten_) unwritten_ = registry_.snapshot();
  if (unwritten_) edit(*unwritten_);
  if (written) {
    // A success arms the report again, so the next failure is told to the user.
    failure_reported_ = false;
  } else {
    report_failure();
  }
}

void SettingsStore::report_failure() {
  // Without a callback the flag stays false, which lets on_write_failure report the failure later.
  if (failure_reported_ || !report_) return;
  // Set before the call, so that a callback whose own change also fails to be stored does not
  // report again.
  failure_reported_ = true;
  report_(registry_.file_path());
}

void SettingsStore::on_write_failure(std::function<void(const std::string& registry_file)> report) {
  report_ = std::move(report);
  // A kept hive exists only after a failed write, so it shows that one happened before the
  // callback was set.
  if (unwritten_) report_failure();
}

// The result is a copy; edits stored later do not show in it.
Hive SettingsStore::kept_hive() const { return unwritten_ ? *unwritten_ : registry_.snapshot(); }

std::optional<std::string> SettingsStore::language() const {
  const Hive hive = kept_hive();
  // read_string gives "" for a missing value as well as for an empty one, so the existence test is
  // what tells them apart.
  if (!hive.value_exists(kMainKey, kLanguageValue)) return std::nullopt;
  return hive.read_string(kMainKey, kLanguageValue);
}

bool SettingsStore::ensure_main_key() {
  // With the key present, nothing is written.
  if (kept_hive().key_exists(kMainKey)) return true;
  store([](Hive& h) {
    h.create_key(kSoftwareKey);
    h.create_key(kMainKey);
  });
  return false;
}

void SettingsStore::store_language(const std::string& path) {
  store([&](Hive& h) { h.write_string(kMainKey, kLanguageValue, path); });
}

void SettingsStore::load_search_masks() {
  const Hive hive = apply([](Hive& h) {
    h.create_key(kSoftwareKey);
    const auto& defaults = default_search_masks();
    // On a new key every default is stored with its full text as name and data, so the two checks
    // below find nothing to add.
    if (!h.key_exists(kSearchMasksKey)) {
      h.create_key(kSearchMasksKey);
      for (const std::string& mask : defaults) h.write_string(kSearchMasksKey, mask, mask);
    }
    // Apart from the loop because "*.*" keeps its full name; bare_extension would shorten it to
    // "*".
    if (!h.value_exists(kSearchMasksKey, defaults.front())) {
      h.write_string(kSearchMasksKey, defaults.front(), defaults.front());
    }
    for (std::size_t i = 1; i < defaults.size(); ++i) {
      if (!h.value_exists(kSearchMasksKey, defaults[i])) {
        // In a key that already existed, a default missing under its full name is stored under the
        // bare one: "*.mp3" becomes the value "mp3" with the data "*.mp3". Repeating this at a
        // later start replaces that value and adds no second one.
        h.write_string(kSearchMasksKey, bare_extension(defaults[i]), defaults[i]);
      }
    }
  });
  // The items are the value names, not the data, in the order the values were created.
  settings_.search_masks = hive.value_names(kSearchMasksKey);
  settings_.mask_box_text = "*.*";
}

// The options and both mask lists are completed in one write: a first start stores them all at once.
void SettingsStore::load_settings() {
  constexpr MaskList kLists[] = {MaskList::Excluded, MaskList::Junk};
  // Filled inside the edit and used after it. Each run of the edit sets both entries again, so
  // they match the hive that apply returns.
  bool reset[2] = {false, false};
  const Hive hive = apply([&](Hive& h) {
    h.create_key(kOptionsKey);
    // One missing value resets both: if only the option string is gone, the stored copy folder is
    // replaced by the default as well.
    if (!h.value_exists(kOptionsKey, kOptionsValue) || !h.value_exists(kOptionsKey, kDirForCopy)) {
      h.delete_value(kOptionsKey, kOptionsValue);
      h.delete_value(kOptionsKey, kDirforcopy);
      h.write_string(kOptionsKey, kOptionsValue, option_string(Options{}));
      h.write_string(kOptionsKey, kDirforcopy, default_copy_folder());
    }
    for (int i = 0; i < 2; ++i) {
      // A missing key and a key without values both give no names, so either one brings the
      // defaults back.
      reset[i] = h.value_names(mask_key(kLists[i])).empty();
      if (reset[i]) store_default_masks(h, kLists[i]);
    }
  });
  for (int i = 0; i < 2; ++i) {
    if (reset[i]) {
      // The list takes the table's order, with "*.pif" before "*.diz", while the key gets the
      // storing order; a later load from a newly filled key shows "*.diz" first.
      list_of(kLists[i]) = default_masks(kLists[i]);
    } else {
      load_masks(hive, kLists[i]);
    }
  }
  // Both reads use the hive as edited above, so the defaults just stored are seen even when the
  // file could not be written.
  load_protected_folders(hive);
  read_options_from(hive);
}

void SettingsStore::load_protected_folders(const Hive& hive) {
  settings_.protected_folders.clear();
  for (const std::string& name : hive.value_names(kProtectedKey)) {
    // A value with data other than "1" is passed over and does not protect its folder.
    if (hive.read_string(kProtectedKey, name) == "1") settings_.protected_folders.push_back(name);
  }
}

bool SettingsStore::add_protected_folder(const std::string& folder) {
  auto& folders = settings_.protected_folders;
  // Value names ignore case, so two spellings of one path would share a single stored value; the
  // list is held to the same rule.
  const bool listed = std::any_of(folders.begin(), folders.end(),
                                  [&](const std::string& f) { return text::equal_ci(f, folder); });
  if (listed || folder.empty()) return false;
  store([&](Hive& h) {
    h.create_key(kOptionsKey);
    h.create_key(kProtectedKey);
    h.write_string(kProtectedKey, folder, "1");
  });
  folders.push_back(folder);
  // True even when the file could not be written, as the kept hive then holds the folder.
  return true;
}

bool SettingsStore::remove_protected_folder(std::size_t index) {
  auto& folders = settings_.protected_folders;
  if (index >= folders.size()) return false;
  const std::string folder = folders[index];
  // Deleted by name, so the position in the list need not match the order in the key.
  store([&](Hive& h) { h.delete_value(kProtectedKey, folder); });
  folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

void SettingsStore::load_masks(const Hive& hive, MaskList list) {
  auto& masks = list_of(list);
  masks.clear();
  const std::string_view key = mask_key(list);
  // Unlike a protected folder, a mask with data other than "1" stays in the list, unchecked.
  for (const std::string& name : hive.value_names(key))
    masks.push_back({name, hive.read_string(key, name) == "1"});
}

void SettingsStore::read_options() { read_options_from(kept_hive()); }

void SettingsStore::read_options_from(const Hive& hive) {
  set_options(settings_, parse_option_string(hive.read_string(kOptionsKey, kOptionsValue)));
  settings_.copy_folder = hive.read_string(kOptionsKey, kDirforcopy);
  // The two tests differ so that a missing value, read as "", gives the default: on for the trash,
  // off for the view across folders.
  settings_.delete_to_trash = hive.read_string(kOptionsKey, kTrashValue) != "0";
  settings_.across = hive.read_string(kOptionsKey, kAcrossValue) == "1";
}

void SettingsStore::set_delete_to_trash(bool on) {
  settings_.delete_to_trash = on;
  store([on](Hive& h) { h.write_string(kOptionsKey, kTrashValue, flag_text(on)); });
}

void SettingsStore::set_across(bool on) {
  settings_.across = on;
  store([on](Hive& h) { h.write_string(kOptionsKey, kAcrossValue, flag_text(on)); });
}

std::string SettingsStore::cleanup_choice(std::string_view name) const {
  return kept_hive().read_string(kCleanupKey, name);
}

void SettingsStore::store_cleanup_choice(std::string_view name, std::string_view data) {
  store([name, data](Hive& h) { h.write_string(kCleanupKey, name, data); });
}

void SettingsStore::save_options() {
  const std::string options = option_string(settings_);
  const std::string folder = settings_.copy_folder;
  store([&](Hive& h) {
    // Deleting first creates both values anew, at the end of the key and with the spelling used
    // here; writing over them would keep the old place and spelling.
    h.delete_value(kOptionsKey, kOptionsValue);
    h.delete_value(kOptionsKey, kDirforcopy);
    h.write_string(kOptionsKey, kOptionsValue, options);
    h.write_string(kOptionsKey, kDirforcopy, folder);
  });
}

// Leaves the stored copy folder alone, which is why reset_options can change the folder in memory
// without storing it.
void SettingsStore::store_option_string() {
  const std::string options = option_string(settings_);
  store([&](Hive& h) {
    h.delete_value(kOptionsKey, kOptionsValue);
    h.write_string(kOptionsKey, kOptionsValue, options);
  });
}

void SettingsStore::reset_options() {
  set_options(settings_, Options{});
  store_option_string();
  settings_.copy_folder = default_copy_folder();
}

void SettingsStore::mark_all_options() {
  set_options(settings_, all_options_on());
  store_option_string();
}

bool SettingsStore::choose_copy_folder(const std::string& folder) {
  // The old folder comes from the store, since the one in memory may be typed text not yet saved.
  // This must run before the new folder is made: if the user picks the same empty folder again, it
  // is removed and then created, whereas the other order would end with it gone.
  remove_empty_folder(kept_hive().read_string(kOptionsKey, kDirForCopy));
  settings_.copy_folder = folder;
  // An empty path makes no folder and returns false, yet it is stored below like a path that could
  // not be created.
  const bool made = !folder.empty() && make_folders(folder);
  store([&](Hive& h) {
    h.delete_value(kOptionsKey, kDirForCopy);
    h.write_string(kOptionsKey, kDirForCopy, folder);
  });
  return made;
}

bool SettingsStore::set_mask_checked(MaskList list, std::size_t index, bool checked) {
  auto& masks = list_of(list);
  if (index >= masks.size()) return false;
  masks[index].checked = checked;
  const MaskEntry entry = masks[index];
  store([&](Hive& h) {
    h.create_key(kOptionsKey);
    h.create_key(mask_key(list));
    // Deleting and writing again moves the value to the end of the key. The list in memory keeps
    // its order, so a mask checked in second place appears last after the next load.
    h.delete_value(mask_key(list), entry.text);
    h.write_string(mask_key(list), entry.text, flag_text(entry.checked));
  });
  return true;
}

void SettingsStore::add_mask(MaskList list, const std::string& mask) {
  store([&](Hive& h) {
    h.create_key(kOptionsKey);
    h.create_key(mask_key(list));
    h.write_string(mask_key(list), mask, "1");
  });
  list_of(list).push_back({mask, true});
}

bool SettingsStore::remove_mask(MaskList list, std::size_t index) {
  auto& masks = list_of(list);
  if (index >= masks.size()) return false;
  const std::string text = masks[index].text;
  bool key_found = false;
  store([&](Hive& h) {
    // Set on each run of the edit; once a write has failed, the answer of the kept hive, which
    // runs last, decides whether the list changes.
    key_found = h.key_exists(mask_key(list));
    if (key_found) h.delete_value(mask_key(list), text);
  });
  if (!key_found) return false;
  masks.erase(masks.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

void SettingsStore::check_all_masks(MaskList list) {
  for (MaskEntry& entry : list_of(list)) entry.checked = true;
  rewrite_mask_key(list);
}

void SettingsStore::invert_masks(MaskList list) {
  for (MaskEntry& entry : list_of(list)) entry.checked = !entry.checked;
  rewrite_mask_key(list);
}

void SettingsStore::rewrite_mask_key(MaskList list) {
  const std::vector<MaskEntry> masks = list_of(list);
  store([&](Hive& h) {
    // Deleting the whole key also drops stored values that are not in the list, and the new values
    // follow the list's order.
    h.delete_key(mask_key(list));
    h.create_key(mask_key(list));
    for (const MaskEntry& entry : masks) h.write_string(mask_key(list), entry.text, flag_text(entry.checked));
  });
}

void SettingsStore::reset_masks(MaskList list) {
  list_of(list) = default_masks(list);
  // Writes over the key without clearing it: a mask the user added leaves the list now but stays
  // stored, and the next load_settings lists it again.
  store([&](Hive& h) { store_default_masks(h, list); });
}

bool SettingsStore::remember_search_mask(const std::string& mask_text) {
  settings_.mask_box_text = mask_text;
  bool added = false;
  store([&](Hive& h) {
    // The name test ignores case, so typing "*.MP3" adds nothing when "*.mp3" is stored, though
    // the box text keeps what was typed.
    added = h.key_exists(kSearchMasksKey) && !h.value_exists(kSearchMasksKey, mask_text);
    if (added) h.write_string(kSearchMasksKey, mask_text, mask_text);
  });
  // Added at the end, where the new value also stands in the key, so the next load gives the same
  // order.
  if (added) settings_.search_masks.push_back(mask_text);
  return added;
}

}  // namespace vr::settings
