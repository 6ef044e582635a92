// The files without a copy, on a card and its backup.
#include <gtest/gtest.h>

#include "cleanup/unique_files.h"
#include "temp_dir.h"

namespace {

using vr::cleanup::ListedFile;
using vr::cleanup::unique_files;

std::vector<std::string> paths_of(const std::vector<ListedFile>& files) {
  std::vector<std::string> out;
  for (const auto& file : files) out.push_back(file.path);
  return out;
}

// A card of four photos: one backed up, one twice on the card only, one nowhere else; a backup
// with a file of its own. The groups as a search of both folders finds them.
struct Fixture {
  vr::test::TempDir dir;
  std::string card = dir / "card", backup = dir / "backup";
  std::string backed = dir.write("card/a.jpg", "backed up");
  std::string twice_1 = dir.write("card/b.jpg", "twice on the card");
  std::string twice_2 = dir.write("card/old/b.jpg", "twice on the card");
  std::string alone = dir.write("card/c.jpg", "on the card only");
  std::string copy = dir.write("backup/2026/a.jpg", "backed up");
  std::string own = dir.write("backup/d.jpg", "the backup's own");
  vr::results::ResultsState state;
  vr::PackedLines listed{std::vector<std::string>{backed, twice_1, twice_2, alone, copy, own}};

  Fixture() {
    state.rows = vr::results::make_rows({backed, copy, twice_1, twice_2}, {"0", "0", "1", "1"});
    state.marked = state.rows.size();
  }
};

TEST(UniqueFiles, TheListedFilesInNoGroupInListOrder) {
  Fixture f;
  EXPECT_EQ(paths_of(unique_files(f.state, f.listed, {f.card, f.backup}, false)),
            (std::vector<std::string>{f.alone, f.own}));
  const auto files = unique_files(f.state, f.listed, {}, false);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].size, std::optional<std::int64_t>(16));
  EXPECT_TRUE(files[0].modified.has_value());
}

TEST(UniqueFiles, TheFirstFolderWithoutACopyInTheOthers) {
  Fixture f;
  // The card's files not in the backup: the one alone, and both of the pair that is only on the card.
  EXPECT_EQ(paths_of(unique_files(f.state, f.listed, {f.card, f.backup}, true)),
            (std::vector<std::string>{f.twice_1, f.twice_2, f.alone}));
  // With one folder there are no others: the files in no group.
  EXPECT_EQ(paths_of(unique_files(f.state, f.listed, {f.card}, true)),
            (std::vector<std::string>{f.alone, f.own}));
}

TEST(UniqueFiles, AFileListedTwiceOrGoneIsLeftOutOnce) {
  Fixture f;
  vr::PackedLines listed{std::vector<std::string>{f.alone, f.alone, f.dir / "card/gone.jpg", f.dir / "card"}};
  EXPECT_EQ(paths_of(unique_files(f.state, listed, {}, false)), std::vector<std::string>{f.alone});
}

}  // namespace
