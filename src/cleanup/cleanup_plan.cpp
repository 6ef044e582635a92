/*
 * Turns groups of files and the user's choice into an ordered list of steps, without touching the
 * disk. make_plan asks kept_files which positions of a group stay and makes one step for each
 * other position. The time and length rules share best_position, while the folder rule tests paths
 * with lies_under. Two name tables translate rules and acts to stored text and back.
 */
#include "cleanup/cleanup_plan.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/text.h"

namespace vr::cleanup {
namespace {

// The first entry is also the fallback of name_of and value_named, so it has to match the default
// in CleanupChoice. Renaming an entry makes a choice stored under the old name read as that
// fallback.
constexpr std::array<std::pair<KeepRule, std::string_view>, 5> kKeepNames = {{
    {KeepRule::FirstRow, "first"},
    {KeepRule::Oldest, "oldest"},
    {KeepRule::Newest, "newest"},
    {KeepRule::ShortestPath, "shortest"},
    {KeepRule::UnderFolder, "folder"},
}};
constexpr std::array<std::pair<Disposal, std::string_view>, 4> kDisposalNames = {{
    {Disposal::Trash, "trash"},
    {Disposal::Delete, "delete"},
    {Disposal::HardLink, "hardlink"},
    {Disposal::Clone, "clone"},
}};

template <typename Value, std::size_t N>
std::string_view name_of(const std::array<std::pair<Value, std::string_view>, N>& names, Value value) {
  for (const auto& [v, name] : names) {
    if (v == value) return name;
  }
  return names.front().second;
}

template <typename Value, std::size_t N>
Value value_named(const std::array<std::pair<Value, std::string_view>, N>& names, std::string_view name) {
  for (const auto& [v, n] : names) {
    if (n == name) return v;
  }
  return names.front().first;
}

// The position whose key is best by `better`, the earliest on a tie; files without a key are
// passed over, and none has one: the first.
template <typename Key, typename Better>
std::size_t best_position(const FileGroup& group, Key key, Better better) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < group.size(); ++i) {
    const auto k = key(group[i]);
    if (!k) continue;
    // The strict comparison keeps the earlier file on a tie: times none, 5, 3, 3 under less give
    // position 2. best only holds positions that have a key, so its key can be dereferenced.
    if (!best || better(*k, *key(group[*best]))) best = i;
  }
  return best.value_or(0);
}

}  // namespace

std::string_view keep_rule_name(KeepRule rule) { return name_of(kKeepNames, rule); }
std::string_view disposal_name(Disposal act) { return name_of(kDisposalNames, act); }
KeepRule keep_rule_named(std::string_view name) { return value_named(kKeepNames, name); }
Disposal disposal_named(std::string_view name) { return value_named(kDisposalNames, name); }

bool lies_under(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder == "/") return path.size() > 1 && path.front() == '/';
  // A slash and at least one more character must follow the folder: for /a/b, /a/b/c passes, but
  // /a/bcd and /a/b/ do not.
  return path.size() > folder.size() + 1 && path.substr(0, folder.size()) == folder &&
         path[folder.size()] == '/';
}

std::vector<std::size_t> kept_files(const FileGroup& group, const CleanupChoice& choice) {
  if (group.empty()) return {};
  const auto modified = [](const GroupFile& f) { return f.modified_ns; };
  switch (choice.keep) {
    case KeepRule::FirstRow:
      return {0};
    case KeepRule::Oldest:
      return {best_position(group, modified, std::less<>())};
    case KeepRule::Newest:
      return {best_position(group, modified, std::greater<>())};
    case KeepRule::ShortestPath:
      return {best_position(
          group, [](const GroupFile& f) { return std::optional(vr::text::length(f.path)); }, std::less<>())};
    case KeepRule::UnderFolder: {
      std::vector<std::size_t> kept;
      for (std::size_t i = 0; i < group.size(); ++i) {
        // An empty folder would match a path such as /x in lies_under, so it is ruled out here and
        // the first row is kept.
        if (!choice.folder.empty() && lies_under(group[i].path, choice.folder)) kept.push_back(i);
      }
      if (kept.empty()) kept.push_back(0);
      return kept;
    }
  }
  return {0};
}

CleanupPlan make_plan(const std::vector<FileGroup>& groups, const CleanupChoice& choice) {
  CleanupPlan plan;
  for (const FileGroup& group : groups) {
    if (group.size() < 2) continue;
    const std::vector<std::size_t> kept = kept_files(group, choice);
    bool touched = false;
    for (std::size_t i = 0; i < group.size(); ++i) {
      // The search needs kept in ascending order: it is a single position or was filled in index
      // order.
      if (std::binary_search(kept.begin(), kept.end(), i)) continue;
      // Where several files are kept, each step names the first of them as its kept file.
      plan.steps.push_back({group[i], group[kept.front()]});
      plan.bytes += std::max<std::int64_t>(group[i].size, 0);
      touched = true;
    }
    if (touched) ++plan.groups;
  }
  return plan;
}

}  // namespace vr::cleanup
