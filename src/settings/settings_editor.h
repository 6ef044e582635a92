#pragma once
// What the settings window does with the current settings: the six option boxes and the state of
// the four bottom buttons, the copy folder, and the mask-list commands with their checks. The
// window shows this state and asks the user's questions; the state outlives one opening.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_store.h"

namespace vr::settings {

enum class Option {
  ShowMemoryUse,
  AutoStartSearch,
  ShowScannedPaths,
  CreateJunkReport,
  ShowFileContent,
  ByteCompare
};
inline constexpr Option kEveryOption[] = {Option::ShowMemoryUse,    Option::AutoStartSearch,
                                          Option::ShowScannedPaths, Option::CreateJunkReport,
                                          Option::ShowFileContent,  Option::ByteCompare};

bool& option_flag(Options& options, Option option);
bool option_flag(const Options& options, Option option);

// A text without a dot is a bare extension: "BAK" becomes "*.bak". A text with a dot stays as typed.
std::string normalise_mask(std::string_view typed);

// Enabled state of the bottom buttons "По умолчанию", "Отметить все" and "Сохранить". "Сохранить"
// on means that the options shown may differ from the stored ones.
struct BottomButtons {
  bool reset = true;
  bool mark_all = true;
  bool save = true;
  bool operator==(const BottomButtons&) const = default;
};

class SettingsEditor {
 public:
  enum class AddOutcome { EmptyText, AlreadyListed, Added };

  explicit SettingsEditor(SettingsStore& store);

  const Settings& settings() const { return store_.settings(); }
  const std::vector<MaskEntry>& masks(MaskList list) const { return store_.masks(list); }
  const BottomButtons& buttons() const { return buttons_; }

  // Opening the window: the options and the copy folder are read from the registry again, each
  // option that changes reacting as a box does, and "Сохранить" is on.
  void open();

  bool option(Option option) const;
  // A box changing state: "Сохранить" on; a box of an option that defaults to on, now off, turns
  // "Отметить все" and "По умолчанию" on; byte compare turns "Отметить все" on when off and
  // "По умолчанию" on when on. Nothing happens when the box already is in that state.
  void set_option(Option option, bool on);
  // The copy folder typed in the edit; a change turns "Сохранить" on, so closing stores it.
  void edit_copy_folder(const std::string& text);
  // The folder picked in the folder browser: stored at once, the old one removed when empty.
  void choose_copy_folder(const std::string& folder);

  // "По умолчанию": default copy folder (not stored) and default options (stored).
  void reset_options();
  // "Отметить все": every option on, stored.
  void mark_all_options();
  // "Сохранить": the options and the copy folder stored.
  void save_options();
  // "Закрыть": stores what "Сохранить" would, when it is on.
  void close();

  // "Добавить": the edit's text is normalised in place, then added unless it is empty or an entry
  // of the list already equals it exactly.
  AddOutcome add_mask(MaskList list, std::string& edit_text);
  // Removes the entry; returns the entry to select afterwards (the one now at its position, or the
  // last), none when the list is empty. When nothing could be removed, the index stays selected.
  std::optional<std::size_t> remove_mask(MaskList list, std::size_t index);
  void set_mask_checked(MaskList list, std::size_t index, bool checked);
  void reset_masks(MaskList list) { store_.reset_masks(list); }
  void check_all_masks(MaskList list) { store_.check_all_masks(list); }
  void invert_masks(MaskList list) { store_.invert_masks(list); }

  // The protected folders: a folder added (false when it is listed already), a folder removed
  // (the entry to select afterwards, none when the list is empty).
  const std::vector<std::string>& protected_folders() const { return store_.settings().protected_folders; }
  bool add_protected_folder(const std::string& folder) { return store_.add_protected_folder(folder); }
  std::optional<std::size_t> remove_protected_folder(std::size_t index);

 private:
  void react(Option option, bool on);
  // Sets the flags one by one, each change reacting.
  void change_options(const Options& options);

  SettingsStore& store_;
  BottomButtons buttons_;
};

}  // namespace vr::settings
