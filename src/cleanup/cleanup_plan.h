#pragma once
// What the removal of extra copies will do: which file of each group is kept by the user's rule,
// and what happens to each of the others. Pure: files are only described, never touched.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/texts.h"

namespace vr::cleanup {

enum class KeepRule { FirstRow, Oldest, Newest, ShortestPath, UnderFolder };
enum class Disposal { Trash, Delete, HardLink, Clone };

struct CleanupChoice {
  KeepRule keep = KeepRule::FirstRow;
  std::string folder;  // UnderFolder: the files under it are kept
  Disposal act = Disposal::Trash;
  // Files under these folders are never acted on; a group holding one keeps it (Protection: the
  // folders' real paths too, without regard to case).
  std::vector<std::string> protected_folders;
  bool operator==(const CleanupChoice&) const = default;
};

struct GroupFile;
using FileGroup = std::vector<GroupFile>;

// A keep rule: its stored name (the setting, the command line's --keep, the log), its button's
// caption and hint, whether it needs a folder, and the positions of the group it keeps.
struct KeepRuleInfo {
  KeepRule value;
  std::string_view name;
  T caption;
  T hint;
  bool needs_folder;
  std::vector<std::size_t> (*keeps)(const FileGroup& group, const CleanupChoice& choice);
};

// A disposal act: its stored name (setting, --act, the log's keyword), its button's caption and
// hint, the word of the preview, the caption of the plan's bytes, and whether it cannot be undone
// (asked first, never the default).
struct DisposalInfo {
  Disposal value;
  std::string_view name;
  T caption;
  T hint;
  T step;
  T plan_bytes;
  bool permanent;
};

std::vector<std::size_t> keep_first_row(const FileGroup& group, const CleanupChoice& choice);
std::vector<std::size_t> keep_oldest(const FileGroup& group, const CleanupChoice& choice);
std::vector<std::size_t> keep_newest(const FileGroup& group, const CleanupChoice& choice);
std::vector<std::size_t> keep_shortest_path(const FileGroup& group, const CleanupChoice& choice);
std::vector<std::size_t> keep_under_folder(const FileGroup& group, const CleanupChoice& choice);

// Every rule and act, in the order the window shows them; the first is the default.
inline constexpr auto kKeepRules = std::to_array<KeepRuleInfo>({
    {KeepRule::FirstRow, "first", T::KeepFirst, T::KeepRuleHint, false, keep_first_row},
    {KeepRule::Oldest, "oldest", T::KeepOldest, T::KeepRuleHint, false, keep_oldest},
    {KeepRule::Newest, "newest", T::KeepNewest, T::KeepRuleHint, false, keep_newest},
    {KeepRule::ShortestPath, "shortest", T::KeepShortest, T::KeepRuleHint, false, keep_shortest_path},
    {KeepRule::UnderFolder, "folder", T::KeepUnder, T::KeepRuleHint, true, keep_under_folder},
});
inline constexpr auto kDisposals = std::to_array<DisposalInfo>({
    {Disposal::Trash, "trash", T::ActTrash, T::ActTrashHint, T::StepTrash, T::PlanMoves, false},
    {Disposal::Delete, "delete", T::ActDelete, T::ActDeleteHint, T::StepDelete, T::PlanFrees, true},
    {Disposal::HardLink, "hardlink", T::ActLink, T::ActLinkHint, T::StepLink, T::PlanFrees, false},
    {Disposal::Clone, "clone", T::ActClone, T::ActCloneHint, T::StepClone, T::PlanFrees, false},
});

// The table's entry of a value (the first for a value it lacks).
const KeepRuleInfo& keep_rule_info(KeepRule rule);
const DisposalInfo& disposal_info(Disposal act);

// The names the choices are stored by, and back; an unknown name gives none.
std::string_view keep_rule_name(KeepRule rule);
std::string_view disposal_name(Disposal act);
std::optional<KeepRule> keep_rule_named(std::string_view name);
std::optional<Disposal> disposal_named(std::string_view name);

// One file of a group, as the search saw it.
struct GroupFile {
  std::size_t row = 0;
  std::string path;
  std::int64_t size = 0;
  std::optional<std::int64_t> modified_ns;  // none: not known
};

// Positions in the group of the files the rule keeps, ascending. First row: the first. Oldest,
// newest: the earliest or latest modification time, the earlier row on a tie, the first row
// when no time is known. Shortest path: fewest characters, the earlier row on a tie. Under
// folder: every file under it; none where no file is (the group is left as it is).
std::vector<std::size_t> kept_files(const FileGroup& group, const CleanupChoice& choice);

// One act: the file is disposed of, the kept file stays (and is the link's or clone's source).
struct CleanupStep {
  GroupFile file;
  GroupFile kept;
};

struct CleanupPlan {
  std::vector<CleanupStep> steps;    // in row order
  std::size_t groups = 0;            // groups with at least one step
  std::int64_t bytes = 0;            // what the steps free: the sizes of the files disposed of
  std::size_t groups_left_out = 0;   // groups of two or more that the rule leaves as they are
                                     // (no file under the keep folder, or no folder chosen)
  std::size_t groups_protected = 0;  // groups whose files all lie in protected folders
  std::size_t files_protected = 0;   // files the rule alone would have acted on, in protected folders
  // The steps the rule alone would have made on those files (the run logs them as left).
  std::vector<CleanupStep> protected_steps;
};

// The steps for the groups. In a group with files in protected folders no protected file is acted
// on, and the kept file the steps name is one of them, chosen by the rule among them (their first
// where it keeps none of them); a keep folder's files stay as well. A group the rule leaves as it
// is stays so.
CleanupPlan make_plan(const std::vector<FileGroup>& groups, const CleanupChoice& choice);

}  // namespace vr::cleanup
