#include "cleanup/cleanup_plan.h"

#include <algorithm>
#include <functional>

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
    if (!best || better(*k, *key(group[*best]))) best = i;
  }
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
    if (!choice.folder.empty() && lies_under(group[i].path, choice.folder)) kept.push_back(i);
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

bool lies_under(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder == "/") return path.size() > 1 && path.front() == '/';
  return path.size() > folder.size() + 1 && path.substr(0, folder.size()) == folder &&
         path[folder.size()] == '/';
}

std::vector<std::size_t> kept_files(const FileGroup& group, const CleanupChoice& choice) {
  if (group.empty()) return {};
  return keep_rule_info(choice.keep).keeps(group, choice);
}

CleanupPlan make_plan(const std::vector<FileGroup>& groups, const CleanupChoice& choice) {
  CleanupPlan plan;
  for (const FileGroup& group : groups) {
    if (group.size() < 2) continue;
    const std::vector<std::size_t> kept = kept_files(group, choice);
    if (kept.empty()) {
      ++plan.groups_left_out;
      continue;
    }
    bool touched = false;
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (std::binary_search(kept.begin(), kept.end(), i)) continue;
      plan.steps.push_back({group[i], group[kept.front()]});
      plan.bytes += std::max<std::int64_t>(group[i].size, 0);
      touched = true;
    }
    if (touched) ++plan.groups;
  }
  return plan;
}

}  // namespace vr::cleanup
