#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cleanup/cleanup_plan.h"

using namespace vr::cleanup;

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

// Times are given in whole seconds and stored in nanoseconds, so 300 becomes 300,000,000,000. An
// absent time stays absent instead of becoming 0, which would count as the oldest of all.
GroupFile file(std::size_t row, std::string path, std::optional<std::int64_t> seconds,
               std::int64_t size = 10) {
  return {row, std::move(path), size, seconds ? std::optional(*seconds * kSecond) : std::nullopt};
}

// Three groups: times differ in the first, tie in the second, are unknown in part of the third.
const std::vector<FileGroup> kGroups = {
    {file(0, "/data/b/longer name.jpg", 300), file(1, "/data/a/x.jpg", 100), file(2, "/backup/x.jpg", 200)},
    {file(3, "/backup/n/report.txt", 50), file(4, "/data/report.txt", 50),
     file(5, "/data/old/report.txt", 60)},
    {file(6, "/mnt/photos/e.png", std::nullopt), file(7, "/m/Фото.png", std::nullopt),
     file(8, "/data/ab.png", 5)},
};

CleanupChoice keep(KeepRule rule, std::string folder = "", Disposal act = Disposal::Trash) {
  CleanupChoice choice;
  choice.keep = rule;
  choice.folder = std::move(folder);
  choice.act = act;
  return choice;
}

struct KeepCase {
  const char* name;
  CleanupChoice choice;
  // Positions within the group, not row numbers: {0} for the second group means row 3.
  std::vector<std::vector<std::size_t>> kept;  // per group
};

}  // namespace

TEST(KeepRules, TableOfGroups) {
  const std::vector<KeepCase> cases = {
      {"first row", keep(KeepRule::FirstRow), {{0}, {0}, {0}}},
      {"oldest, the earlier row on a tie, unknown times passed over",
       keep(KeepRule::Oldest),
       {{1}, {0}, {2}}},
      {"newest", keep(KeepRule::Newest), {{0}, {2}, {2}}},
      {"shortest path in characters, not bytes", keep(KeepRule::ShortestPath), {{1}, {1}, {1}}},
      {"every file under the folder", keep(KeepRule::UnderFolder, "/data"), {{0, 1}, {1, 2}, {2}}},
      {"a trailing slash is the same folder", keep(KeepRule::UnderFolder, "/data/"), {{0, 1}, {1, 2}, {2}}},
      {"groups without a file there keep nothing: they are left as they are",
       keep(KeepRule::UnderFolder, "/backup/n"),
       {{}, {0}, {}}},
      {"a name that only begins like the folder is not under it",
       keep(KeepRule::UnderFolder, "/dat"),
       {{}, {}, {}}},
      {"no folder picked", keep(KeepRule::UnderFolder, ""), {{}, {}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t g = 0; g < kGroups.size(); ++g) {
      EXPECT_EQ(kept_files(kGroups[g], c.choice), c.kept[g]) << "group " << g;
    }
  }
}

TEST(KeepRules, AllTimesUnknownKeepsTheFirstRow) {
  const FileGroup group = {file(0, "/a", std::nullopt), file(1, "/b", std::nullopt)};
  EXPECT_EQ(kept_files(group, keep(KeepRule::Oldest)), std::vector<std::size_t>{0});
  EXPECT_EQ(kept_files(group, keep(KeepRule::Newest)), std::vector<std::size_t>{0});
}

TEST(CleanupPlanTest, StepsGroupsAndBytes) {
  std::vector<FileGroup> groups = kGroups;
  groups[0][2].size = 10;
  groups[2][0].size = 7;
  groups[2][1].size = 7;
  groups.push_back({file(9, "/lone", 1)});  // a group of one is never acted on

  const CleanupPlan first = make_plan(groups, keep(KeepRule::FirstRow));
  ASSERT_EQ(first.steps.size(), 6u);
  std::vector<std::size_t> rows, kept_rows;
  for (const auto& step : first.steps) {
    rows.push_back(step.file.row);
    kept_rows.push_back(step.kept.row);
  }
  EXPECT_EQ(rows, (std::vector<std::size_t>{1, 2, 4, 5, 7, 8}));
  EXPECT_EQ(kept_rows, (std::vector<std::size_t>{0, 0, 3, 3, 6, 6}));
  EXPECT_EQ(first.groups, 3u);
  EXPECT_EQ(first.bytes, 10 + 10 + 10 + 10 + 7 + 10);

  // Everything of the first two groups lies under /data or /backup: they are left alone; the
  // third keeps its file under /data, the first kept file is the source of a link.
  const CleanupPlan folder = make_plan(groups, keep(KeepRule::UnderFolder, "/data", Disposal::HardLink));
  ASSERT_EQ(folder.steps.size(), 4u);
  EXPECT_EQ(folder.steps[0].file.row, 2u);
  EXPECT_EQ(folder.steps[0].kept.row, 0u);
  EXPECT_EQ(folder.steps[1].file.row, 3u);
  EXPECT_EQ(folder.steps[1].kept.row, 4u);
  EXPECT_EQ(folder.groups, 3u);

  const CleanupPlan none = make_plan(groups, keep(KeepRule::UnderFolder, "/"));
  EXPECT_TRUE(none.steps.empty());
  EXPECT_EQ(none.groups, 0u);
  EXPECT_EQ(none.bytes, 0);
  EXPECT_EQ(none.groups_left_out, 0u);

  // Groups without a file under the folder are left as they are and counted; the lone row is no
  // group of copies and is not counted.
  const CleanupPlan some = make_plan(groups, keep(KeepRule::UnderFolder, "/backup"));
  EXPECT_EQ(some.groups, 2u);
  EXPECT_EQ(some.groups_left_out, 1u);
  ASSERT_EQ(some.steps.size(), 4u);
  EXPECT_EQ(some.steps[0].kept.row, 2u);
  EXPECT_EQ(some.steps[2].kept.row, 3u);
  const CleanupPlan unchosen = make_plan(groups, keep(KeepRule::UnderFolder, ""));
  EXPECT_TRUE(unchosen.steps.empty());
  EXPECT_EQ(unchosen.groups_left_out, 3u);
}

// Files in protected folders are never acted on, and the kept file is one of them.
TEST(CleanupPlanTest, ProtectedFilesStayAndOneOfThemIsTheKeptFile) {
  const auto steps_of = [](const CleanupPlan& plan) {
    std::vector<std::pair<std::size_t, std::size_t>> steps;  // (row, kept row)
    for (const auto& step : plan.steps) steps.emplace_back(step.file.row, step.kept.row);
    return steps;
  };
  using Steps = std::vector<std::pair<std::size_t, std::size_t>>;

  CleanupChoice newest = keep(KeepRule::Newest);
  newest.protected_folders = {"/backup"};
  const CleanupPlan plan = make_plan(kGroups, newest);
  // The newest of group 0 (row 0) and of group 1 (row 5) give way to the protected rows 2 and 3.
  EXPECT_EQ(steps_of(plan), (Steps{{0, 2}, {1, 2}, {4, 3}, {5, 3}, {6, 8}, {7, 8}}));
  EXPECT_EQ(plan.files_protected, 2u);
  EXPECT_EQ(plan.groups, 3u);

  CleanupChoice first = keep(KeepRule::FirstRow);
  first.protected_folders = {"/data", "/backup/"};
  const CleanupPlan all = make_plan(kGroups, first);
  EXPECT_EQ(steps_of(all), (Steps{{6, 8}, {7, 8}}));
  EXPECT_EQ(all.groups_protected, 2u);  // every file of groups 0 and 1 is protected
  EXPECT_EQ(all.groups, 1u);
  EXPECT_EQ(all.bytes, 20);

  // A keep folder's files stay beside the protected ones; a protected file of its own folder is
  // the kept file where there is one.
  CleanupChoice folder = keep(KeepRule::UnderFolder, "/data", Disposal::HardLink);
  folder.protected_folders = {"/mnt", "/data/old"};
  EXPECT_EQ(steps_of(make_plan(kGroups, folder)), (Steps{{2, 0}, {3, 5}, {7, 6}}));
  // A group the rule leaves as it is stays so.
  CleanupChoice unchosen = keep(KeepRule::UnderFolder, "");
  unchosen.protected_folders = {"/backup"};
  EXPECT_TRUE(make_plan(kGroups, unchosen).steps.empty());
  EXPECT_EQ(make_plan(kGroups, unchosen).groups_left_out, 3u);
}

// The names come from the tables: each is unique and reads back to its value; nothing else does.
TEST(CleanupPlanTest, ChoiceNamesRoundTripAndUnknownNamesGiveNone) {
  std::set<std::string_view> names;
  for (const auto& rule : kKeepRules) {
    EXPECT_EQ(keep_rule_named(rule.name), rule.value) << rule.name;
    EXPECT_EQ(keep_rule_name(rule.value), rule.name);
    EXPECT_TRUE(names.insert(rule.name).second) << rule.name;
  }
  names.clear();
  for (const auto& act : kDisposals) {
    EXPECT_EQ(disposal_named(act.name), act.value) << act.name;
    EXPECT_EQ(disposal_name(act.value), act.name);
    EXPECT_TRUE(names.insert(act.name).second) << act.name;
  }
  EXPECT_EQ(keep_rule_named(""), std::nullopt);
  EXPECT_EQ(keep_rule_named("First"), std::nullopt);
  EXPECT_EQ(disposal_named("shred"), std::nullopt);
}
