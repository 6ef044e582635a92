/*
 * Carries out what the settings window asks for: it changes the settings held by the store and
 * works out which bottom buttons are enabled. Option changes go one by one through set_option, so
 * each real change updates the buttons, and whole-set commands correct the buttons afterwards.
 * Mask and folder commands pass to the store, which keeps both the list and the registry.
 */
#include "settings/settings_editor.h"

#include <algorithm>

#include "common/text.h"

namespace vr::settings {

namespace {

bool Options::*member_of(Option option) {
  switch (option) {
    case Option::ShowMemoryUse:
      return &Options::show_memory_use;
    case Option::AutoStartSearch:
      return &Options::auto_start_search;
    case Option::ShowScannedPaths:
      return &Options::show_scanned_paths;
    case Option::CreateJunkReport:
      return &Options::create_junk_report;
    case Option::ShowFileContent:
      return &Options::show_file_content;
    case Option::ByteCompare:
      break;
  }
  // ByteCompare leaves the switch to end here, so that every path returns a member.
  return &Options::byte_compare;
}

}  // namespace

bool& option_flag(Options& options, Option option) { return options.*member_of(option); }

bool option_flag(const Options& options, Option option) { return options.*member_of(option); }

std::string normalise_mask(std::string_view typed) {
  if (typed.find('.') != std::string_view::npos) return std::string(typed);
  return "*." + text::to_lower(typed);
}

SettingsEditor::SettingsEditor(SettingsStore& store) : store_(store) {}

bool SettingsEditor::option(Option option) const { return option_flag(store_.settings(), option); }

// Turns buttons on but leaves turning them off to the commands.
void SettingsEditor::react(Option option, bool on) {
  buttons_.save = true;
  if (option == Option::ByteCompare) {
    (on ? buttons_.reset : buttons_.mark_all) = true;
  } else if (!on) {
    buttons_.mark_all = true;
    buttons_.reset = true;
  }
}

void SettingsEditor::set_option(Option option, bool on) {
  bool& flag = option_flag(store_.settings(), option);
  if (flag == on) return;
  flag = on;
  react(option, on);
}

void SettingsEditor::change_options(const Options& options) {
  for (const Option option : kEveryOption) set_option(option, option_flag(options, option));
}

void SettingsEditor::open() {
  buttons_.save = true;
  // read_options replaces the flags without touching the buttons. The old flags are therefore put
  // back and the stored ones applied through set_option: with byte compare off before and "1"
  // stored, the change turns the reset button on. The cast restores the six flags alone, so the
  // copy folder stays as just read.
  const Options shown = store_.settings();
  store_.read_options();
  const Options stored = store_.settings();
  static_cast<Options&>(store_.settings()) = shown;
  change_options(stored);
  buttons_.save = true;
}

void SettingsEditor::edit_copy_folder(const std::string& text) {
  if (store_.settings().copy_folder == text) return;
  store_.settings().copy_folder = text;
  buttons_.save = true;
}

void SettingsEditor::choose_copy_folder(const std::string& folder) { store_.choose_copy_folder(folder); }

void SettingsEditor::reset_options() {
  edit_copy_folder(default_copy_folder());
  // Must come before the store's own reset, which sets the same flags directly and would leave no
  // difference to react to.
  change_options(Options{});
  store_.reset_options();
  buttons_.reset = false;
  buttons_.mark_all = true;
}

void SettingsEditor::mark_all_options() {
  change_options(all_options_on());
  buttons_.mark_all = false;
  buttons_.reset = true;
  store_.mark_all_options();
}

void SettingsEditor::save_options() {
  store_.save_options();
  buttons_.save = false;
}

void SettingsEditor::close() {
  if (buttons_.save) store_.save_options();
  buttons_.save = false;
}

SettingsEditor::AddOutcome SettingsEditor::add_mask(MaskList list, std::string& edit_text) {
  if (edit_text.empty()) return AddOutcome::EmptyText;
  // The caller's text is changed even when the mask turns out to be listed: "BAK" becomes "*.bak"
  // and is then found among the junk defaults.
  edit_text = normalise_mask(edit_text);
  const auto& masks = store_.masks(list);
  if (std::any_of(masks.begin(), masks.end(), [&](const MaskEntry& e) { return e.text == edit_text; })) {
    return AddOutcome::AlreadyListed;
  }
  store_.add_mask(list, edit_text);
  return AddOutcome::Added;
}

std::optional<std::size_t> SettingsEditor::remove_mask(MaskList list, std::size_t index) {
  store_.remove_mask(list, index);
  const std::size_t remaining = store_.masks(list).size();
  if (remaining == 0) return std::nullopt;
  // Removing index 2 of three entries leaves two, so min(2, 1) selects index 1; removing index 0
  // keeps 0.
  return std::min(index, remaining - 1);
}

std::optional<std::size_t> SettingsEditor::remove_protected_folder(std::size_t index) {
  store_.remove_protected_folder(index);
  const std::size_t remaining = store_.settings().protected_folders.size();
  if (remaining == 0) return std::nullopt;
  return std::min(index, remaining - 1);
}

void SettingsEditor::set_mask_checked(MaskList list, std::size_t index, bool checked) {
  store_.set_mask_checked(list, index, checked);
}

}  // namespace vr::settings
