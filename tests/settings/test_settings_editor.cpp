#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/paths.h"
#include "settings/settings_editor.h"
#include "temp_dir.h"

namespace vr::settings {
namespace {

using vr::test::TempDir;

const std::string kOptions(kOptionsKey);
const std::string kJunk(kJunkKey);

std::string stored_options(const Registry& registry) { return registry.read_string(kOptions, "MainOptions"); }

// A started store on a temporary registry and home folder, and the editor the window works with.
class SettingsEditorTest : public ::testing::Test {
 protected:
  SettingsEditorTest() : home_(dir_.mkdir("home")), old_home_(std::getenv("HOME")) {
    ::setenv("HOME", home_.c_str(), 1);
    store_.load_search_masks();
    store_.load_settings();
  }
  ~SettingsEditorTest() override {
    if (old_home_) {
      ::setenv("HOME", old_home_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

  TempDir dir_;
  std::string home_;
  std::optional<std::string> old_home_;
  Registry registry_{dir_ / "config/registry.reg"};
  SettingsStore store_{registry_};
  SettingsEditor editor_{store_};
};

TEST(NormaliseMask, ABareExtensionBecomesALowerCaseMaskAndADottedTextStaysAsTyped) {
  const struct {
    const char* typed;
    const char* mask;
  } cases[] = {
      {"TMP", "*.tmp"}, {"bak", "*.bak"}, {"Фото", "*.фото"}, {"*.TMP", "*.TMP"},
      {"A.B", "A.B"},   {"~*.*", "~*.*"}, {".", "."},         {"*", "*.*"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalise_mask(c.typed), c.mask) << c.typed;
}

TEST_F(SettingsEditorTest, EachBoxChangeEnablesItsButtons) {
  // From the state a bottom button and "Сохранить" leave, one box set on or off.
  const struct {
    const char* pressed;
    Option option;
    bool on;
    BottomButtons after;
  } cases[] = {
      {"reset", Option::ShowMemoryUse, false, {true, true, true}},
      {"reset", Option::ShowScannedPaths, false, {true, true, true}},
      {"reset", Option::ByteCompare, true, {true, true, true}},
      {"mark all", Option::ByteCompare, false, {true, true, true}},
      {"mark all", Option::ShowFileContent, false, {true, true, true}},
      {"mark all", Option::CreateJunkReport, false, {true, true, true}},
      // A box already in that state does not change, so nothing reacts.
      {"reset", Option::ByteCompare, false, {false, true, false}},
      {"mark all", Option::AutoStartSearch, true, {true, false, false}},
  };
  for (const auto& c : cases) {
    const bool reset = c.pressed == std::string("reset");
    reset ? editor_.reset_options() : editor_.mark_all_options();
    editor_.save_options();
    ASSERT_EQ(editor_.buttons(), (BottomButtons{!reset, reset, false})) << c.pressed;
    editor_.set_option(c.option, c.on);
    EXPECT_EQ(editor_.buttons(), c.after)
        << c.pressed << ", then option " << int(c.option) << " set " << c.on;
    EXPECT_EQ(editor_.option(c.option), c.on);
  }
}

TEST_F(SettingsEditorTest, TheBottomButtonsSwapAndStoreTheOptionString) {
  editor_.mark_all_options();
  EXPECT_EQ(editor_.buttons(), (BottomButtons{true, false, true}));
  EXPECT_EQ(stored_options(registry_), "11111101");

  // With every box already on, the button still stores and swaps.
  editor_.reset_options();
  editor_.mark_all_options();
  EXPECT_EQ(editor_.buttons(), (BottomButtons{true, false, true}));
  registry_.write_string(kOptions, "MainOptions", "00000000");
  editor_.mark_all_options();
  EXPECT_EQ(stored_options(registry_), "11111101");

  editor_.reset_options();
  EXPECT_EQ(editor_.buttons(), (BottomButtons{false, true, true}));
  EXPECT_EQ(stored_options(registry_), "11111001");
  EXPECT_EQ(static_cast<const Options&>(editor_.settings()), Options{});
}

TEST_F(SettingsEditorTest, ResetShowsTheDefaultCopyFolderWithoutStoringItAndCloseStoresIt) {
  editor_.edit_copy_folder("/elsewhere");
  editor_.save_options();
  EXPECT_EQ(registry_.read_string(kOptions, "Dirforcopy"), "/elsewhere");

  editor_.reset_options();
  EXPECT_EQ(editor_.settings().copy_folder, home_ + "/VR_Files");
  EXPECT_EQ(registry_.read_string(kOptions, "Dirforcopy"), "/elsewhere");
  // The folder shown differs from the stored one, so "Сохранить" is on and closing stores it.
  EXPECT_TRUE(editor_.buttons().save);
  editor_.close();
  EXPECT_EQ(registry_.read_string(kOptions, "Dirforcopy"), home_ + "/VR_Files");
}

TEST_F(SettingsEditorTest, ACopyFolderTypedAfterSavingIsStoredOnClose) {
  editor_.save_options();
  EXPECT_FALSE(editor_.buttons().save);
  editor_.edit_copy_folder("/typed/by/hand");
  EXPECT_TRUE(editor_.buttons().save);
  editor_.close();
  EXPECT_FALSE(editor_.buttons().save);
  EXPECT_EQ(registry_.read_string(kOptions, "Dirforcopy"), "/typed/by/hand");
}

TEST_F(SettingsEditorTest, CloseAfterSaveStoresNothingMore) {
  editor_.set_option(Option::AutoStartSearch, false);
  editor_.save_options();
  EXPECT_EQ(stored_options(registry_), "10111001");
  // Changed behind the window's back: a second store would overwrite it.
  registry_.write_string(kOptions, "MainOptions", "00000001");
  editor_.close();
  EXPECT_EQ(stored_options(registry_), "00000001");

  // Without a save, close stores the boxes.
  editor_.open();
  editor_.close();
  EXPECT_EQ(stored_options(registry_), "00000001");
  editor_.open();
  editor_.set_option(Option::ByteCompare, true);
  editor_.close();
  EXPECT_EQ(stored_options(registry_), "00000101");
}

TEST_F(SettingsEditorTest, OpeningReadsTheStoreAndEachChangedOptionReacts) {
  editor_.reset_options();
  editor_.edit_copy_folder("/kept");
  editor_.save_options();
  EXPECT_EQ(editor_.buttons(), (BottomButtons{false, true, false}));

  // Unsaved edits are replaced by the stored values; no option changes, so "По умолчанию" stays off.
  editor_.set_option(Option::ByteCompare, true);
  editor_.reset_options();
  editor_.edit_copy_folder("/unsaved");
  editor_.open();
  EXPECT_EQ(editor_.buttons(), (BottomButtons{false, true, true}));
  EXPECT_EQ(editor_.settings().copy_folder, "/kept");

  // A stored option that differs from the box turns the buttons on as the box would.
  registry_.write_string(kOptions, "MainOptions", "01111001");
  editor_.open();
  EXPECT_FALSE(editor_.option(Option::ShowMemoryUse));
  EXPECT_EQ(editor_.buttons(), (BottomButtons{true, true, true}));
}

TEST_F(SettingsEditorTest, AddNormalisesThenRefusesAnEntryThatIsListedExactly) {
  std::string edit = "";
  EXPECT_EQ(editor_.add_mask(MaskList::Junk, edit), SettingsEditor::AddOutcome::EmptyText);

  edit = "TMP";
  EXPECT_EQ(editor_.add_mask(MaskList::Junk, edit), SettingsEditor::AddOutcome::AlreadyListed);
  EXPECT_EQ(edit, "*.tmp");
  EXPECT_EQ(editor_.masks(MaskList::Junk).size(), 15u);

  // Letter case counts for the list; the registry holds one value for both spellings.
  edit = "*.TMP";
  EXPECT_EQ(editor_.add_mask(MaskList::Junk, edit), SettingsEditor::AddOutcome::Added);
  EXPECT_EQ(edit, "*.TMP");
  EXPECT_EQ(editor_.masks(MaskList::Junk).size(), 16u);
  EXPECT_EQ(editor_.masks(MaskList::Junk).back(), (MaskEntry{"*.TMP", true}));
  EXPECT_EQ(registry_.value_names(kJunk).size(), 15u);
  EXPECT_EQ(registry_.read_string(kJunk, "*.tmp"), "1");
}

TEST_F(SettingsEditorTest, RemoveSelectsTheEntryNowAtThePositionOrTheLast) {
  for (const char* mask : {"*.a", "*.b", "*.c"}) {
    std::string edit = mask;
    editor_.add_mask(MaskList::Excluded, edit);
  }
  const std::size_t last = editor_.masks(MaskList::Excluded).size() - 1;  // "*.c"
  EXPECT_EQ(editor_.remove_mask(MaskList::Excluded, last), last - 1);
  EXPECT_EQ(editor_.masks(MaskList::Excluded).back().text, "*.b");
  EXPECT_EQ(editor_.remove_mask(MaskList::Excluded, 0), 0u);
  EXPECT_EQ(editor_.masks(MaskList::Excluded).front().text, "*.vxd");
  EXPECT_FALSE(registry_.value_exists(std::string(kExcludedKey), "*.dll"));

  // A missing key: nothing is removed and the entry stays selected.
  registry_.delete_key(kExcludedKey);
  const std::size_t count = editor_.masks(MaskList::Excluded).size();
  EXPECT_EQ(editor_.remove_mask(MaskList::Excluded, 3), 3u);
  EXPECT_EQ(editor_.masks(MaskList::Excluded).size(), count);

  // The only entry gone leaves nothing to select.
  registry_.create_key(kExcludedKey);
  while (editor_.masks(MaskList::Excluded).size() > 1) editor_.remove_mask(MaskList::Excluded, 0);
  EXPECT_EQ(editor_.remove_mask(MaskList::Excluded, 0), std::nullopt);
  EXPECT_TRUE(editor_.masks(MaskList::Excluded).empty());
}

}  // namespace
}  // namespace vr::settings
