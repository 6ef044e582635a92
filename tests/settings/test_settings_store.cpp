/*
 * Exercises the settings store against a registry file in a temporary folder, checking after each
 * operation both what the store holds in memory and what the registry holds. The fixture points
 * HOME at a temporary home folder and builds one Registry; start() makes a new store on it, so
 * calling it again plays the next program start, which sees just what earlier stores left behind.
 * Expected lists are compared in order, since the order of stored values decides the order shown
 * after a restart. The last part of the store tests breaks writing on purpose, through a read-only
 * mount or a full disk, and both cases run the same helper, which needs a way to break the folder
 * and a way to mend it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "real_faults.h"
#include "settings/settings_store.h"
#include "temp_dir.h"

namespace vr::settings {
namespace {

using vr::test::TempDir;
using Names = std::vector<std::string>;

const std::string kOptions(kOptionsKey);
const std::string kExcluded(kExcludedKey);
const std::string kJunk(kJunkKey);
const std::string kTypeRas(kSearchMasksKey);

// The order carries meaning: excluded_defaults() checks entries by position, and tests address
// "*.dll" as entry 0 and "*.vxd" as entry 1. A name put among the first seven shifts which masks
// count as checked.
const Names kExcludedNames = {"*.dll", "*.vxd",  "*.sys", "*.cpl",  "*.class", "*.ax",  "*.inf", "*.chm",
                              "*.avi", "*.mpg",  "*.doc", "*.txt",  "*.wri",   "*.xls", "*.pdf", "*.jpg",
                              "*.bmp", "*.gif",  "*.pcx", "*.ico",  "*.com",   "*.exe", "*.bat", "*.rar",
                              "*.arj", "*.java", "*.htm", "*.html", "*.hlp",   "*.pif", "*.dat", "*.log",
                              "*.diz", "*.cur",  "*.mp3", "*.wav",  "*.ini"};

// Tests rely on positions and count here: entries 4 and 5 are the pair stored in swapped order,
// and with 15 defaults a mask added after start-up lands at index 15.
const std::vector<MaskEntry> kJunkDefaults = {
    {"*.tmp", false}, {"*.bak", false}, {"*.url", false}, {"*.gid", false}, {"*.pif", false},
    {"*.diz", false}, {"*.ms", true},   {"*.old", true},  {"*._dd", true},  {"*.nu3", true},
    {"*.nu4", true},  {"*.~*", true},   {"~*.*", false},  {"*.___", true},  {"*.---", true}};

const Names kSearchNames = {"*.*",   "*.mp3", "*.txt", "*.bmp", "*.jpg", "*.exe", "*.wav",
                            "*.doc", "*.rtf", "*.gif", "*.avi", "*.mpg", "*.rar"};

std::vector<MaskEntry> excluded_defaults() {
  std::vector<MaskEntry> out;
  // The first seven names, "*.dll" (0) to "*.inf" (6), start checked; "*.chm" at index 7 is the
  // first unchecked one.
  for (std::size_t i = 0; i < kExcludedNames.size(); ++i) out.push_back({kExcludedNames[i], i < 7});
  return out;
}

// The stored list of a mask key as entries (checked when the data is "1").
std::vector<MaskEntry> stored_masks(const Registry& registry, const std::string& key) {
  std::vector<MaskEntry> out;
  // value_names gives the names in stored order, so comparing the result with a list checks the
  // order as well as the marks.
  for (const auto& name : registry.value_names(key))
    out.push_back({name, registry.read_string(key, name) == "1"});
  return out;
}

// Settings derives from Options, so the cast picks out the option flags alone; comparing them
// ignores the copy folder and the mask lists.
Options flags_of(const Settings& s) { return static_cast<const Options&>(s); }

// A temporary registry file and home folder (the default copy folder lies in the home folder).
class SettingsStoreTest : public ::testing::Test {
 protected:
  // The old HOME is read in the initialiser list, before the body replaces it. HOME belongs to the
  // whole process, and the default copy folder is derived from it, so this must happen before a
  // store loads its settings.
  SettingsStoreTest() : home_(dir_.mkdir("home")), old_home_(std::getenv("HOME")) {
    ::setenv("HOME", home_.c_str(), 1);
  }
  ~SettingsStoreTest() override {
    if (old_home_) {
      ::setenv("HOME", old_home_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

  // What start-up does: search masks, then the settings.
  SettingsStore start() {
    // The store works on the fixture's own registry_, so a test can read the store's writes
    // through it, or plant values there before calling start().
    SettingsStore store(registry_);
    store.load_search_masks();
    store.load_settings();
    return store;
  }

  // Members are built in declaration order and destroyed in reverse: dir_ must stay first, because
  // home_ and registry_ take their paths from it and it has to outlive them.
  TempDir dir_;
  std::string home_;
  std::optional<std::string> old_home_;
  Registry registry_{dir_ / "config/Vantorel/registry.reg"};
};

TEST(OptionString, BuildsSixFlagsAndAppendsZeroOne) {
  // Options{} has the first five flags on and the sixth off, giving "111110"; the fixed "01"
  // follows whatever the flags are, hence "11111001".
  EXPECT_EQ(option_string(Options{}), "11111001");
  EXPECT_EQ(option_string(all_options_on()), "11111101");
  EXPECT_EQ(option_string({false, false, false, false, false, false}), "00000001");
  EXPECT_EQ(option_string({false, true, false, false, false, true}), "01000101");
  // Every combination reads back as written.
  for (int bits = 0; bits < 64; ++bits) {
    // Bit 0 drives the first flag and bit 5 the sixth. For bits = 33 the first and sixth are on,
    // the string is "10000101", and parsing it must give the same two flags.
    const Options o{bool(bits & 1), bool(bits & 2),  bool(bits & 4),
                    bool(bits & 8), bool(bits & 16), bool(bits & 32)};
    EXPECT_EQ(parse_option_string(option_string(o)), o) << bits;
  }
}

TEST(OptionString, ReadsOnlyPositionsOneToSixAndOnlyOneMeansOn) {
  const Options off{false, false, false, false, false, false};
  // A short string leaves the positions it lacks off, and a character other than '1' turns off its
  // own position without ending the parse: "1x1" sets flags one and three. In " 11111" the space
  // uses up position one, and in "000000111" the ones start at position seven, where they are
  // ignored.
  const std::pair<const char*, Options> cases[] = {
      {"11111001", Options{}},
      {"0", off},
      {"", off},
      {"1", {true, false, false, false, false, false}},
      {"1x1", {true, false, true, false, false, false}},
      {"000001", {false, false, false, false, false, true}},
      {"11111100", all_options_on()},
      {"222222", off},
      {"000000111", off},
      {" 11111", {false, true, true, true, true, true}},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(parse_option_string(text), expected) << '"' << text << '"';
}

TEST_F(SettingsStoreTest, FirstStartLoadsAndStoresEveryDefault) {
  SettingsStore store = start();
  const Settings& s = store.settings();
  const std::string copy_folder = home_ + "/VR_Files";

  EXPECT_EQ(flags_of(s), (Options{true, true, true, true, true, false}));
  EXPECT_EQ(s.copy_folder, copy_folder);
  EXPECT_EQ(s.excluded_masks, excluded_defaults());
  EXPECT_EQ(s.junk_masks, kJunkDefaults);
  EXPECT_EQ(store.search_masks(), kSearchNames);
  EXPECT_EQ(s.mask_box_text, "*.*");

  // All of it is stored; the junk defaults with "*.diz" written before "*.pif".
  Registry again(registry_.file_path());
  // These checks go through a second Registry opened on the same path, so they look at what
  // reached the file rather than at what registry_ or the store remembers.
  EXPECT_EQ(again.read_string(kOptions, "MainOptions"), "11111001");
  EXPECT_EQ(again.read_string(kOptions, "Dirforcopy"), copy_folder);
  EXPECT_EQ(again.value_names(kOptions), (Names{"MainOptions", "Dirforcopy"}));
  EXPECT_EQ(stored_masks(again, kExcluded), excluded_defaults());
  std::vector<MaskEntry> junk_stored = kJunkDefaults;
  // Entries 4 and 5 are "*.pif" and "*.diz". The first start lists them in the order of
  // kJunkDefaults while the key holds them the other way round, so the second start shows the pair
  // swapped.
  std::swap(junk_stored[4], junk_stored[5]);
  EXPECT_EQ(stored_masks(again, kJunk), junk_stored);
  EXPECT_EQ(again.value_names(kTypeRas), kSearchNames);
  for (const auto& mask : kSearchNames) EXPECT_EQ(again.read_string(kTypeRas, mask), mask);

  // The next start reads what is stored and the lists follow the stored order.
  SettingsStore next(again);
  next.load_search_masks();
  next.load_settings();
  EXPECT_EQ(next.settings().excluded_masks, excluded_defaults());
  EXPECT_EQ(next.settings().junk_masks, junk_stored);
  EXPECT_EQ(next.search_masks(), kSearchNames);
  EXPECT_EQ(next.settings().copy_folder, copy_folder);
}

TEST_F(SettingsStoreTest, AnOptionStringOfZeroTurnsEveryOptionOff) {
  // Both option values are present, so no defaults are brought in. The short "0" is a legal string
  // with every flag off, and loading leaves it as it is instead of rewriting it to eight
  // characters.
  registry_.write_string(kOptions, "MainOptions", "0");
  registry_.write_string(kOptions, "Dirforcopy", "/data/copies");
  const SettingsStore store = start();
  EXPECT_EQ(flags_of(store.settings()), (Options{false, false, false, false, false, false}));
  EXPECT_EQ(store.settings().copy_folder, "/data/copies");
  EXPECT_EQ(registry_.read_string(kOptions, "MainOptions"), "0");
}

TEST_F(SettingsStoreTest, EitherOptionValueMissingResetsBoth) {
  const struct {
    const char* what;
    const char* main_options;  // null: missing
    const char* copy_folder;
  } cases[] = {
      {"copy folder missing", "00000001", nullptr},
      {"option string missing", nullptr, "/custom"},
      {"both missing", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Dropping the whole tree keeps one case's values from satisfying the next, and makes each
    // case start without mask keys too.
    registry_.delete_key("\\Software");
    if (c.main_options) registry_.write_string(kOptions, "MainOptions", c.main_options);
    if (c.copy_folder) registry_.write_string(kOptions, "DIRFORCOPY", c.copy_folder);

    const SettingsStore store = start();
    EXPECT_EQ(flags_of(store.settings()), Options{}) << c.what;
    // The value that was present is thrown away as well: "/custom" gives way to the default
    // folder, and "00000001", which would turn everything off, gives way to the default flags.
    EXPECT_EQ(store.settings().copy_folder, home_ + "/VR_Files") << c.what;
    EXPECT_EQ(registry_.read_string(kOptions, "MainOptions"), "11111001") << c.what;
    // The names and their order are those of a first start. The second case planted the folder as
    // "DIRFORCOPY", yet the key ends up with the usual spelling and with no second value beside
    // it.
    EXPECT_EQ(registry_.value_names(kOptions), (Names{"MainOptions", "Dirforcopy"})) << c.what;
  }
}

TEST_F(SettingsStoreTest, MissingFullMaskValuesAreStoredUnderTheBareExtension) {
  const struct {
    const char* what;
    Names stored;  // value names of TypeRas before start-up, data = name
    Names listed;
  } cases[] = {
      {"lacks *.mp3",
       {"*.*", "*.txt", "*.bmp", "*.jpg", "*.exe", "*.wav", "*.doc", "*.rtf", "*.gif", "*.avi", "*.mpg",
        "*.rar", "*.pas"},
       {"*.*", "*.txt", "*.bmp", "*.jpg", "*.exe", "*.wav", "*.doc", "*.rtf", "*.gif", "*.avi", "*.mpg",
        "*.rar", "*.pas", "mp3"}},
      {"other letter case counts as present",
       {"*.*", "*.MP3", "*.Txt", "*.bmp", "*.jpg", "*.exe", "*.wav", "*.doc", "*.rtf", "*.gif", "*.avi",
        "*.mpg", "*.rar"},
       {"*.*", "*.MP3", "*.Txt", "*.bmp", "*.jpg", "*.exe", "*.wav", "*.doc", "*.rtf", "*.gif", "*.avi",
        "*.mpg", "*.rar"}},
      {"empty key",
       {},
       {"*.*", "mp3", "txt", "bmp", "jpg", "exe", "wav", "doc", "rtf", "gif", "avi", "mpg", "rar"}},
  };
  for (const auto& c : cases) {
    registry_.delete_key(kTypeRas);
    // The key must exist and be empty here. A missing key is a different case: a first start fills
    // it with the full masks such as "*.mp3", while an existing key gets its gaps filled with bare
    // names such as "mp3". Only "*.*" is added in full.
    registry_.create_key(kTypeRas);
    for (const auto& name : c.stored) registry_.write_string(kTypeRas, name, name);

    SettingsStore store(registry_);
    store.load_search_masks();
    EXPECT_EQ(store.search_masks(), c.listed) << c.what;
    EXPECT_EQ(store.settings().mask_box_text, "*.*");
    // A second start finds the same: the bare values are rewritten, not added again.
    store.load_search_masks();
    EXPECT_EQ(store.search_masks(), c.listed) << c.what;
  }
  // The last case left this value. Its name is the bare extension and its data the full mask, so
  // the list, which shows "mp3", is built from value names and not from their data.
  EXPECT_EQ(registry_.read_string(kTypeRas, "mp3"), "*.mp3");
}

TEST_F(SettingsStoreTest, MasksDifferingOnlyInLetterCaseShareOneStoredValue) {
  SettingsStore store = start();
  // Adding checks the new entry and writes "1". The registry matches names without regard to case,
  // so that write lands on the value of "*.tmp", stored as "0" until now. The list then has 16
  // entries over 15 values, and its first entry still shows unchecked although the stored data is
  // "1".
  store.add_mask(MaskList::Junk, "*.TMP");
  ASSERT_EQ(store.masks(MaskList::Junk).size(), 16u);
  EXPECT_EQ(store.masks(MaskList::Junk).front(), (MaskEntry{"*.tmp", false}));
  EXPECT_EQ(store.masks(MaskList::Junk).back(), (MaskEntry{"*.TMP", true}));
  EXPECT_EQ(registry_.value_names(kJunk).size(), 15u);
  EXPECT_EQ(registry_.read_string(kJunk, "*.tmp"), "1");

  // Removing one spelling deletes the one stored value; the other entry stays listed.
  ASSERT_TRUE(store.remove_mask(MaskList::Junk, 15));
  EXPECT_EQ(store.masks(MaskList::Junk).front().text, "*.tmp");
  EXPECT_FALSE(registry_.value_exists(kJunk, "*.tmp"));
}

TEST_F(SettingsStoreTest, ResetMasksShowsOnlyDefaultsAndKeepsTheUserMaskStored) {
  SettingsStore store = start();
  // The new mask is stored as value 37, after the 37 defaults numbered 0 to 36, and "*.dll" is
  // then stored as "0" so that the reset has something to restore.
  store.add_mask(MaskList::Excluded, "*.xyz");
  store.set_mask_checked(MaskList::Excluded, 0, false);
  store.reset_masks(MaskList::Excluded);
  EXPECT_EQ(store.masks(MaskList::Excluded), excluded_defaults());
  EXPECT_EQ(registry_.read_string(kExcluded, "*.xyz"), "1");
  EXPECT_EQ(registry_.read_string(kExcluded, "*.dll"), "1");

  // The next start lists the stored values, the user's mask among them.
  const SettingsStore next = start();
  const auto& listed = next.masks(MaskList::Excluded);
  // The 37 defaults plus "*.xyz" make 38. Taking "*.dll" out of the front moves "*.xyz" from 37 to
  // 36, and writing it again puts it at 37.
  ASSERT_EQ(listed.size(), 38u);
  EXPECT_EQ(listed[36], (MaskEntry{"*.xyz", true}));
  EXPECT_EQ(listed[37], (MaskEntry{"*.dll", true}));  // deleted and written again: now last
}

TEST_F(SettingsStoreTest, AnEmptyMaskKeyYieldsTheDefaultsAndOnlyOneMeansChecked) {
  // With both option values present the option reset stays out of the way, and only the mask keys
  // are in question.
  registry_.write_string(kOptions, "MainOptions", "11111001");
  registry_.write_string(kOptions, "Dirforcopy", "/c");
  registry_.create_key(kExcluded);                 // empty key
  registry_.write_string(kJunk, "*.only", "yes");  // data other than "1" reads unchecked
  const SettingsStore store = start();
  EXPECT_EQ(store.masks(MaskList::Excluded), excluded_defaults());
  // One stored value is enough for the key to be taken as it stands: no junk default is merged in,
  // unlike the empty excluded key, which counts as never filled.
  EXPECT_EQ(store.masks(MaskList::Junk), (std::vector<MaskEntry>{{"*.only", false}}));
}

TEST_F(SettingsStoreTest, CheckAllAndInvertRewriteTheKeyFromTheList) {
  SettingsStore store = start();
  registry_.write_string(kJunk, "*.stale", "1");  // stored but not listed

  store.invert_masks(MaskList::Junk);
  std::vector<MaskEntry> inverted = kJunkDefaults;
  for (auto& e : inverted) e.checked = !e.checked;
  EXPECT_EQ(store.masks(MaskList::Junk), inverted);
  // Equality shows that the key was emptied and written from the list: "*.stale" is gone, and
  // "*.pif" now comes before "*.diz", the opposite of what the first start stored.
  EXPECT_EQ(stored_masks(registry_, kJunk), inverted);

  store.check_all_masks(MaskList::Junk);
  for (const auto& e : store.masks(MaskList::Junk)) EXPECT_TRUE(e.checked) << e.text;
  EXPECT_EQ(stored_masks(registry_, kJunk), store.masks(MaskList::Junk));
  // The other list's key must not be touched by operations on the junk masks.
  EXPECT_EQ(stored_masks(registry_, kExcluded), excluded_defaults());
}

TEST_F(SettingsStoreTest, CheckAllOnAnEmptyListLeavesAnEmptyKeyAndNothingElseChanged) {
  // The returned store is not needed; the call fills the registry, so that there are other keys
  // whose survival can be checked.
  start();
  registry_.write_string(kExcluded, "*.left", "0");
  const std::string before = Registry(registry_.file_path()).snapshot().render();

  SettingsStore blank(registry_);  // lists not loaded: both empty
  blank.check_all_masks(MaskList::Excluded);
  EXPECT_TRUE(blank.masks(MaskList::Excluded).empty());
  EXPECT_TRUE(registry_.key_exists(kExcluded));
  EXPECT_TRUE(registry_.value_names(kExcluded).empty());

  // The expected state is made from the earlier one by the same delete and create, then compared
  // as whole text, so a change in any other key would show up as well.
  Hive expected = Hive::parse(before);
  expected.delete_key(kExcluded);
  expected.create_key(kExcluded);
  EXPECT_EQ(registry_.snapshot().render(), expected.render());
}

TEST_F(SettingsStoreTest, SetCheckedAddAndRemoveWriteThrough) {
  // Neither load function is called, so both lists begin empty and the positions below count only
  // the masks added here.
  SettingsStore store(registry_);  // nothing stored yet: the keys are created on the way
  store.add_mask(MaskList::Junk, "*.x");
  store.add_mask(MaskList::Junk, "*.y");
  EXPECT_EQ(store.masks(MaskList::Junk), (std::vector<MaskEntry>{{"*.x", true}, {"*.y", true}}));
  EXPECT_EQ(stored_masks(registry_, kJunk), store.masks(MaskList::Junk));

  ASSERT_TRUE(store.set_mask_checked(MaskList::Junk, 0, false));
  EXPECT_EQ(store.masks(MaskList::Junk)[0], (MaskEntry{"*.x", false}));
  EXPECT_EQ(registry_.read_string(kJunk, "*.x"), "0");
  // With two entries the valid positions are 0 and 1; position 2 is refused by both calls, and the
  // checks that follow find the list as it was.
  EXPECT_FALSE(store.set_mask_checked(MaskList::Junk, 2, false));
  EXPECT_FALSE(store.remove_mask(MaskList::Junk, 2));

  ASSERT_TRUE(store.remove_mask(MaskList::Junk, 0));
  EXPECT_EQ(store.masks(MaskList::Junk), (std::vector<MaskEntry>{{"*.y", true}}));
  EXPECT_EQ(registry_.value_names(kJunk), (Names{"*.y"}));

  // With the list's key gone, remove does nothing at all.
  registry_.delete_key(kJunk);
  // Removal depends on the stored key: without it the call fails, the entry stays listed, and the
  // key is not created again on the way.
  EXPECT_FALSE(store.remove_mask(MaskList::Junk, 0));
  EXPECT_EQ(store.masks(MaskList::Junk).size(), 1u);
  EXPECT_FALSE(registry_.key_exists(kJunk));
  EXPECT_TRUE(store.masks(MaskList::Excluded).empty());
}

TEST_F(SettingsStoreTest, RememberSearchMaskOnlyWithTheKeyAndANewName) {
  SettingsStore store = start();
  // A new mask goes to the end of the list, becomes the text of the mask box, and is stored with
  // its own text as data.
  EXPECT_TRUE(store.remember_search_mask("*.Pas"));
  EXPECT_EQ(store.search_masks().back(), "*.Pas");
  EXPECT_EQ(registry_.read_string(kTypeRas, "*.Pas"), "*.Pas");
  EXPECT_EQ(store.settings().mask_box_text, "*.Pas");

  EXPECT_FALSE(store.remember_search_mask("*.PAS"));  // the value exists in another letter case
  EXPECT_FALSE(store.remember_search_mask("*.txt"));
  EXPECT_EQ(store.search_masks().size(), kSearchNames.size() + 1);

  registry_.delete_key(kTypeRas);
  // A missing key blocks remembering altogether: the mask is new, yet it enters neither the list
  // nor the registry.
  EXPECT_FALSE(store.remember_search_mask("*.cpp"));
  EXPECT_FALSE(registry_.key_exists(kTypeRas));
  EXPECT_EQ(store.search_masks().size(), kSearchNames.size() + 1);
}

TEST_F(SettingsStoreTest, OptionOperationsStoreTheOptionString) {
  SettingsStore store = start();
  // This is a reference into the store, so the values that read_options, mark_all_options and
  // reset_options set later are visible through it.
  Settings& s = store.settings();
  s.show_memory_use = false;
  s.byte_compare = true;
  s.copy_folder = "";
  store.save_options();
  // The first flag is off and the sixth on, giving "011111" before the fixed "01".
  EXPECT_EQ(registry_.read_string(kOptions, "MainOptions"), "01111101");
  EXPECT_TRUE(registry_.value_exists(kOptions, "Dirforcopy"));
  // An empty folder is stored as an existing value with empty data. That differs from a missing
  // one, which would make a start reset both options, and reading it back below gives the empty
  // text and not the default.
  EXPECT_EQ(registry_.read_string(kOptions, "Dirforcopy"), "");

  // Edits that are not saved are replaced by the stored values.
  s.show_file_content = false;
  s.copy_folder = "/unsaved";
  store.read_options();
  EXPECT_EQ(flags_of(s), parse_option_string("01111101"));
  EXPECT_EQ(s.copy_folder, "");

  store.mark_all_options();
  EXPECT_EQ(flags_of(s), all_options_on());
  EXPECT_EQ(registry_.read_string(kOptions, "MainOptions"), "11111101");

  store.reset_options();
  EXPECT_EQ(flags_of(s), Options{});
  EXPECT_EQ(registry_.read_string(kOptions, "MainOptions"), "11111001");
  // The reset writes the option string at once but changes the folder in memory only; the registry
  // keeps the empty text until the options are saved.
  EXPECT_EQ(s.copy_folder, home_ + "/VR_Files");
  EXPECT_EQ(registry_.read_string(kOptions, "Dirforcopy"), "");  // the copy folder is not stored
}

TEST_F(SettingsStoreTest, ChooseCopyFolderRemovesOnlyAnEmptyOldFolder) {
  SettingsStore store = start();
  const struct {
    const char* what;
    std::string name;  // the old folder, made in the temporary folder
    bool holds_file;
    bool stored_relative;
    bool removed;
  } cases[] = {
      {"empty old folder", "old-empty", false, false, true},
      {"old folder with a file", "old-full", true, false, false},
      {"relative old folder", "old-relative", false, true, false},
  };
  const std::string cwd = std::filesystem::current_path().string();
  // The relative name must lead to a real, empty folder from the current directory. Otherwise that
  // case would pass merely because nothing was found to remove.
  std::filesystem::current_path(dir_.path());
  for (const auto& c : cases) {
    const std::string old_folder = dir_.mkdir(c.name);
    if (c.holds_file) dir_.write(c.name + "/keep.txt", "data");
    // The old folder is planted in the registry and not in the settings, which from the second
    // case on still hold the previous pick; the removal goes by the stored value.
    registry_.write_string(kOptions, "Dirforcopy", c.stored_relative ? c.name : old_folder);
    const std::string picked = dir_ / ("picked/" + c.name + "/sub");

    EXPECT_TRUE(store.choose_copy_folder(picked)) << c.what;
    EXPECT_TRUE(paths::is_directory(picked)) << c.what;
    EXPECT_EQ(store.settings().copy_folder, picked) << c.what;
    EXPECT_EQ(registry_.read_string(kOptions, "Dirforcopy"), picked) << c.what;
    EXPECT_EQ(paths::is_directory(old_folder), !c.removed) << c.what;
  }
  // The current directory is shared by the whole process, so it is put back before the temporary
  // folder goes away.
  std::filesystem::current_path(cwd);

  // Picking the folder already stored keeps it, even when it is empty.
  const std::string same = store.settings().copy_folder;
  EXPECT_TRUE(store.choose_copy_folder(same));
  EXPECT_TRUE(paths::is_directory(same));
  // The folder is now stored under the spelling "DirForCopy". Names match without regard to case,
  // so it is still the same single value that start-up reads.
  EXPECT_EQ(registry_.value_names(kOptions), (Names{"MainOptions", "DirForCopy"}));
}

TEST_F(SettingsStoreTest, AnUnwritableRegistryStillRunsOnTheDefaults) {
  // A folder where the registry file should be: nothing can be read or stored.
  dir_.mkdir("config/Vantorel/registry.reg");
  const SettingsStore store = start();
  EXPECT_EQ(flags_of(store.settings()), Options{});
  EXPECT_EQ(store.settings().copy_folder, home_ + "/VR_Files");
  EXPECT_EQ(store.masks(MaskList::Excluded), excluded_defaults());
  EXPECT_EQ(store.masks(MaskList::Junk), kJunkDefaults);
  EXPECT_EQ(store.search_masks(), kSearchNames);
  EXPECT_TRUE(registry_.last_error());
}

// With the registry's folder made unwritable after start-up (break_it), every change holds in
// memory and reads back from there, the file stays as it was and the failure is reported once;
// after mend_it a change is stored again, and the next failure is reported again.
void expect_changes_held_in_memory(SettingsStore& store, Registry& registry,
                                   const std::function<void()>& break_it,
                                   const std::function<void()>& mend_it) {
  std::vector<std::string> reports;
  store.on_write_failure([&reports](const std::string& file) { reports.push_back(file); });
  const std::string before = vr::test::read_file(registry.file_path());
  // Comparing the file with its earlier contents proves something only if start-up managed to
  // write it, so an empty file stops the helper here.
  ASSERT_FALSE(before.empty());

  break_it();
  ASSERT_TRUE(store.set_mask_checked(MaskList::Excluded, 0, false));
  store.add_mask(MaskList::Junk, "*.zzz");
  ASSERT_TRUE(store.remove_mask(MaskList::Excluded, 1));  // "*.vxd"
  store.settings().byte_compare = true;
  store.settings().copy_folder = "/elsewhere";
  store.save_options();
  EXPECT_TRUE(store.remember_search_mask("*.q"));
  store.store_language("/lang/VR51_Eng.lvr");
  // Six storing calls have failed by now, from set_mask_checked to store_language, and they yield
  // one report between them, carrying the path of the registry file.
  EXPECT_EQ(reports, (Names{registry.file_path()}));
  EXPECT_EQ(vr::test::read_file(registry.file_path()), before);

  // The settings window reads the options again on opening: it finds what was saved.
  store.settings().byte_compare = false;
  // The flag was just set to false in memory, so finding it true again shows that the options are
  // read from the values saved during the failure, not from the file, which still has the old
  // ones.
  store.read_options();
  EXPECT_TRUE(store.settings().byte_compare);
  EXPECT_EQ(store.settings().copy_folder, "/elsewhere");
  EXPECT_EQ(store.masks(MaskList::Excluded)[0], (MaskEntry{"*.dll", false}));
  EXPECT_EQ(store.masks(MaskList::Excluded)[1].text, "*.sys");
  EXPECT_EQ(store.masks(MaskList::Junk).back(), (MaskEntry{"*.zzz", true}));
  EXPECT_EQ(store.search_masks().back(), "*.q");
  EXPECT_FALSE(store.remember_search_mask("*.q"));  // known in memory
  EXPECT_EQ(store.language(), "/lang/VR51_Eng.lvr");
  EXPECT_TRUE(store.ensure_main_key());

  mend_it();
  // This is the first store to succeed since the break. It adds no report, and it also makes the
  // store ready to report again, which the second break checks.
  ASSERT_TRUE(store.set_mask_checked(MaskList::Excluded, 0, true));
  EXPECT_EQ(registry.read_string(kExcluded, "*.dll"), "1");
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(store.language(), "/lang/VR51_Eng.lvr");

  // Both callers' actions run a second time here, so break_it has to work again after mend_it. The
  // helper ends with the folder still broken, and clearing that up is left to the caller.
  break_it();
  store.mark_all_options();
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(SettingsStoreTest, AReadOnlyRegistryFolderKeepsTheChangesInMemoryAndReportsOnce) {
  if (!vr::test::is_root()) GTEST_SKIP() << "a read-only bind mount needs root";
  SettingsStore store = start();
  const std::string folder = dir_ / "config/Vantorel";
  // The optional lets the mount come and go: emplace makes it, reset undoes it. As a local
  // declared after the store, it is destroyed at the end of the test, before the fixture removes
  // the temporary folder.
  std::optional<vr::test::ReadOnlyBind> read_only;
  expect_changes_held_in_memory(
      store, registry_,
      [&] {
        // Binding the folder onto itself keeps the registry's path and contents, while writes
        // through that path fail.
        read_only.emplace(folder, folder);
        ASSERT_TRUE(read_only->mounted());
      },
      [&] { read_only.reset(); });
}

TEST_F(SettingsStoreTest, AFullRegistryDiskKeepsTheChangesInMemoryAndReportsOnce) {
  const std::string folder = dir_.mkdir("config/Vantorel");
  // The small disk has to be in place before start(), so that the registry file is created on it
  // and later competes with the filler for space.
  vr::test::SmallDisk disk(folder, "64k");
  if (!disk.reason().empty()) GTEST_SKIP() << disk.reason();
  SettingsStore store = start();
  const std::string filler = folder + "/filler";
  expect_changes_held_in_memory(
      store, registry_,
      [&] {
        // 128 KiB is twice what the disk holds, so the write is meant to run out of space, and its
        // outcome is not checked. The filler only has to exist: it takes up the free space until
        // mend_it removes it.
        std::ofstream(filler, std::ios::binary) << std::string(128 * 1024, 'x');
        ASSERT_TRUE(std::filesystem::exists(filler));
      },
      [&] { std::filesystem::remove(filler); });
}

TEST_F(SettingsStoreTest, DeleteToTrashIsAValueOfItsOwnAndOnByDefault) {
  SettingsStore store = start();
  EXPECT_TRUE(store.settings().delete_to_trash);
  EXPECT_FALSE(registry_.value_exists(kOptions, "DeleteToTrash")) << "nothing is stored until it is set";
  store.set_delete_to_trash(false);
  EXPECT_EQ(registry_.read_string(kOptions, "DeleteToTrash"), "0");
  // The reset restores the flags of the option string and the default folder, and reading follows
  // it. The value set to false comes through both, as it is stored apart from that string.
  store.reset_options();
  store.read_options();
  EXPECT_FALSE(store.settings().delete_to_trash) << "the settings window's reset leaves it";
  SettingsStore next = start();
  EXPECT_FALSE(next.settings().delete_to_trash) << "the next start reads it back";
  next.set_delete_to_trash(true);
  EXPECT_EQ(registry_.read_string(kOptions, "DeleteToTrash"), "1");
}

TEST_F(SettingsStoreTest, AcrossIsAValueOfItsOwnAndOffByDefault) {
  SettingsStore store = start();
  EXPECT_FALSE(store.settings().across);
  store.set_across(true);
  EXPECT_EQ(registry_.read_string(kOptions, "Across"), "1");
  store.reset_options();
  store.read_options();
  EXPECT_TRUE(store.settings().across) << "the settings window's reset leaves it";
  SettingsStore next = start();
  EXPECT_TRUE(next.settings().across) << "the next start reads it back";
  next.set_across(false);
  EXPECT_EQ(registry_.read_string(kOptions, "Across"), "0");
  // A stored "0" reads the same as no value at all: off.
  EXPECT_FALSE(start().settings().across);
}

TEST_F(SettingsStoreTest, CleanupChoicesAreStoredUnderTheirOwnKey) {
  SettingsStore store = start();
  // A choice that was never stored reads as empty text.
  EXPECT_EQ(store.cleanup_choice("Keep"), "");
  store.store_cleanup_choice("Keep", "newest");
  store.store_cleanup_choice("Folder", "/data/Фото");
  EXPECT_EQ(registry_.read_string("\\Software\\Vantorel\\Options\\Cleanup", "Keep"), "newest");
  EXPECT_EQ(start().cleanup_choice("Folder"), "/data/Фото");
}

TEST_F(SettingsStoreTest, ProtectedFoldersAreOneValueEachAndComeBackInTheirOrder) {
  const std::string key = "\\Software\\Vantorel\\Options\\Protected";
  SettingsStore store = start();
  EXPECT_TRUE(store.settings().protected_folders.empty());
  EXPECT_TRUE(store.add_protected_folder("/data/Фото"));
  EXPECT_TRUE(store.add_protected_folder("/media/card"));
  EXPECT_TRUE(store.add_protected_folder("/backup"));
  // The store compares names without regard to case: another spelling is the same value.
  EXPECT_FALSE(store.add_protected_folder("/MEDIA/Card"));
  EXPECT_FALSE(store.add_protected_folder(""));
  EXPECT_EQ(registry_.value_names(key), (Names{"/data/Фото", "/media/card", "/backup"}));
  EXPECT_EQ(registry_.read_string(key, "/media/card"), "1");
  EXPECT_TRUE(store.remove_protected_folder(1));
  // Removing position 1, "/media/card", leaves two folders at 0 and 1, so position 2, valid a
  // moment ago, is now refused.
  EXPECT_FALSE(store.remove_protected_folder(2));
  EXPECT_EQ(store.settings().protected_folders, (Names{"/data/Фото", "/backup"}));
  // A value other than "1" protects nothing.
  registry_.write_string(key, "/off", "0");
  EXPECT_EQ(start().settings().protected_folders, (Names{"/data/Фото", "/backup"}));
}

}  // namespace
}  // namespace vr::settings
