#pragma once
// What the removal of extra copies will do: which file of each group is kept by the user's rule,
// and what happens to each of the others. Pure: files are only described, never touched.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vr::cleanup {

enum class KeepRule { FirstRow, Oldest, Newest, ShortestPath, UnderFolder };
enum class Disposal { Trash, Delete, HardLink, Clone };

struct CleanupChoice {
  KeepRule keep = KeepRule::FirstRow;
  std::string folder;  // UnderFolder: the files under it are kept
  Disposal act = Disposal::Trash;
  bool operator==(const CleanupChoice&) const = default;
};

// The names the choices are stored by, and back; an unknown name gives the default.
std::string_view keep_rule_name(KeepRule rule);
std::string_view disposal_name(Disposal act);
KeepRule keep_rule_named(std::string_view name);
Disposal disposal_named(std::string_view name);

// One file of a group, as the search saw it.
struct GroupFile {
  std::size_t row = 0;
  std::string path;
  std::int64_t size = 0;
  std::optional<std::int64_t> modified_ns;  // none: not known
};
using FileGroup = std::vector<GroupFile>;

// Positions in the group of the files the rule keeps, ascending. First row: the first. Oldest,
// newest: the earliest or latest modification time, the earlier row on a tie, the first row
// when no time is known. Shortest path: fewest characters, the earlier row on a tie. Under
// folder: every file under it, or the first row where none is.
std::vector<std::size_t> kept_files(const FileGroup& group, const CleanupChoice& choice);

// The path lies under the folder (the folder itself excluded); "/" holds every absolute path.
bool lies_under(std::string_view path, std::string_view folder);

// One act: the file is disposed of, the kept file stays (and is the link's or clone's source).
struct CleanupStep {
  GroupFile file;
  GroupFile kept;
};

struct CleanupPlan {
  std::vector<CleanupStep> steps;  // in row order
  std::size_t groups = 0;          // groups with at least one step
  std::int64_t bytes = 0;          // what the steps free: the sizes of the files disposed of
};

CleanupPlan make_plan(const std::vector<FileGroup>& groups, const CleanupChoice& choice);

}  // namespace vr::cleanup
