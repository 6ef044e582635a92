/*
 * Works out which positions of each group stay and turns the others into steps. make_plan asks
 * kept_files for those positions, which calls the chosen rule through its entry in kKeepRules;
 * protected files are then merged into the answer, and each position still left over becomes a
 * step naming one kept file. Positions travel as ascending lists, because make_plan looks them up
 * by binary search. The calls share no state beyond the two constant tables, which the lookups by
 * value and by name scan.
 */
#include "cleanup/cleanup_plan.h"

#include <algorithm>
#include <functional>

#include "common/paths.h"
#include "common/protection.h"
#include "common/text.h"

namespace vr::cleanup {
namespace {

// The position whose key is best by `better`, the earliest on a tie; files without a key are
// passed over, and none has one: the first.
template <typename Key, typename Better>
std::size_t best_position(const FileGroup& group, Key key, Better better) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < group.size(); ++i) {
    const auto k = key(group[i]);
    if (!k) continue;
    // Only a strictly better key replaces the best: with times 5, 3, 3 and std::less, position 0
    // gives way to 1, and 2 does not replace 1.
    if (!best || better(*k, *key(group[*best]))) best = i;
  }
  // An empty group gives 0 as well, a position it lacks; kept_files returns before any rule sees
  // one.
  return best.value_or(0);
}

std::optional<std::int64_t> modified(const GroupFile& f) { return f.modified_ns; }

}  // namespace

std::vector<std::size_t> keep_first_row(const FileGroup&, const CleanupChoice&) { return {0}; }

std::vector<std::size_t> keep_oldest(const FileGroup& group, const CleanupChoice&) {
  return {best_position(group, modified, std::less<>())};
}

std::vector<std::size_t> keep_newest(const FileGroup& group, const CleanupChoice&) {
  return {best_position(group, modified, std::greater<>())};
}

std::vector<std::size_t> keep_shortest_path(const FileGroup& group, const CleanupChoice&) {
  return {best_position(
      group, [](const GroupFile& f) { return std::optional(vr::text::length(f.path)); }, std::less<>())};
}

std::vector<std::size_t> keep_under_folder(const FileGroup& group, const CleanupChoice& choice) {
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < group.size(); ++i) {
    // With no folder chosen nothing is kept, so make_plan leaves the group out instead of acting
    // on all its files.
    if (!choice.folder.empty() && vr::paths::lies_under(group[i].path, choice.folder)) kept.push_back(i);
  }
  return kept;
}

const KeepRuleInfo& keep_rule_info(KeepRule rule) {
  for (const auto& info : kKeepRules) {
    if (info.value == rule) return info;
  }
  return kKeepRules.front();
}

const DisposalInfo& disposal_info(Disposal act) {
  for (const auto& info : kDisposals) {
    if (info.value == act) return info;
  }
  return kDisposals.front();
}

std::string_view keep_rule_name(KeepRule rule) { return keep_rule_info(rule).name; }
std::string_view disposal_name(Disposal act) { return disposal_info(act).name; }

std::optional<KeepRule> keep_rule_named(std::string_view name) {
  for (const auto& info : kKeepRules) {
    if (info.name == name) return info.value;
  }
  return std::nullopt;
}

std::optional<Disposal> disposal_named(std::string_view name) {
  for (const auto& info : kDisposals) {
    if (info.name == name) return info.value;
  }
  return std::nullopt;
}

std::vector<std::size_t> kept_files(const FileGroup& group, const CleanupChoice& choice) {
  if (group.empty()) return {};
  return keep_rule_info(choice.keep).keeps(group, choice);
}

CleanupPlan make_plan(const std::vector<FileGroup>& groups, const CleanupChoice& choice) {
  CleanupPlan plan;
  const Protection protection(choice.protected_folders);
  const auto is_protected = [&](const GroupFile& file) { return protection.covers(file.path); };
  for (const FileGroup& group : groups) {
    if (group.size() < 2) continue;
    std::vector<std::size_t> kept = kept_files(group, choice);
    if (kept.empty()) {
      ++plan.groups_left_out;
      continue;
    }
    std::size_t reference = kept.front();  // the kept file the steps name
    std::vector<std::size_t> guarded;      // positions of protected files, ascending
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (!is_protected(group[i])) continue;
      guarded.push_back(i);
      if (std::binary_search(kept.begin(), kept.end(), i)) continue;
      ++plan.files_protected;
      // Names the rule's own choice, not `reference`, which may move to a protected file below.
      plan.protected_steps.push_back({group[i], group[kept.front()]});
    }
    // The files the rule would have acted on are already counted: three protected files under the
    // first-row rule add 2 to files_protected and 1 to groups_protected.
    if (guarded.size() == group.size()) {
      ++plan.groups_protected;
      continue;
    }
    if (!guarded.empty()) {
      FileGroup among;
      for (std::size_t i : guarded) among.push_back(group[i]);
      const std::vector<std::size_t> chosen = kept_files(among, choice);
      // Positions in `among` are mapped back through `guarded`: with guarded {2, 4} and chosen
      // {1}, the reference is 4.
      reference = guarded[chosen.empty() ? 0 : chosen.front()];
      // A keep folder's files stay as the rule says; the other rules' one file gives way.
      if (!keep_rule_info(choice.keep).needs_folder) kept.clear();
      kept.insert(kept.end(), guarded.begin(), guarded.end());
      std::sort(kept.begin(), kept.end());
      // A file can be both kept and protected: {0, 2} and {2, 3} become {0, 2, 3}, sorted again
      // for the binary search.
      kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    }
    bool touched = false;
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (std::binary_search(kept.begin(), kept.end(), i)) continue;
      plan.steps.push_back({group[i], group[reference]});
      // A negative size counts as zero, so it cannot lower the total.
      plan.bytes += std::max<std::int64_t>(group[i].size, 0);
      touched = true;
    }
    // A group whose files all stay, such as one wholly under the keep folder, makes no step and is
    // not counted.
    if (touched) ++plan.groups;
  }
  return plan;
}

}  // namespace vr::cleanup
