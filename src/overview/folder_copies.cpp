#include "overview/folder_copies.h"

#include <algorithm>
#include <compare>
#include <unordered_map>
#include <utility>

namespace vr::overview {
namespace {

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

std::uint64_t name_hash(std::string_view name, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ull ^ seed;
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return mix(h);
}

constexpr std::uint64_t kSeedA = 0x5bd1e9955bd1e995ull, kSeedB = 0x27d4eb2f165667c5ull;

// Two independent hashes of a folder's signature; folders that share them are compared exactly.
struct Hashes {
  std::uint64_t a = 0, b = 0;
};

// Every folder's hashes, from its copies and its subfolders'. Contents: a sum over the groups of
// its files, so any order and place of them gives the same. NamesAndLayout: a sum over the
// entries of the folder, each its name with its group or with its subfolder's hashes.
std::vector<Hashes> folder_hashes(const FolderTree& tree, FolderMatch match) {
  std::vector<Hashes> sums(tree.size());
  // A folder's index is above its parent's: from the last, every subfolder is done first.
  for (std::size_t k = tree.size(); k-- > 0;) {
    const Folder& f = tree.folder(static_cast<std::uint32_t>(k));
    Hashes& h = sums[k];
    for (const TreeFile& c : tree.copies_in(static_cast<std::uint32_t>(k))) {
      if (match == FolderMatch::Contents) {
        h.a += mix(c.group ^ kSeedA);
        h.b += mix(c.group + kSeedB);
      } else {
        h.a += mix(name_hash(tree.name(c), kSeedA) ^ mix(c.group));
        h.b += mix(name_hash(tree.name(c), kSeedB) + mix(c.group ^ kSeedB));
      }
    }
    if (f.parent == kNone) continue;
    Hashes& up = sums[f.parent];
    if (match == FolderMatch::Contents) {
      up.a += h.a;
      up.b += h.b;
    } else {
      const std::string_view name = tree.name(f);
      up.a += mix(name_hash(name, kSeedB) ^ mix(h.a + f.files));
      up.b += mix(name_hash(name, kSeedA) + mix(h.b ^ f.files));
    }
  }
  return sums;
}

// Calls visit(file, place) for every copy in the folder and its subfolders, place being the path
// of the file below the folder.
template <typename Visit>
void each_copy(const FolderTree& tree, std::uint32_t top, Visit visit) {
  std::vector<std::pair<std::uint32_t, std::string>> open{{top, std::string()}};
  while (!open.empty()) {
    auto [k, place] = std::move(open.back());
    open.pop_back();
    for (const TreeFile& c : tree.copies_in(k)) {
      std::string file_place = place;
      file_place += tree.name(c);
      visit(c, file_place);
    }
    for (std::uint32_t s = tree.folder(k).first_child; s != kNone; s = tree.folder(s).next_sibling) {
      std::string sub = place;
      sub += tree.name(tree.folder(s));
      sub += '/';
      open.emplace_back(s, std::move(sub));
    }
  }
}

// The exact signature: the sorted groups of the files, with their places for NamesAndLayout.
using Exact = std::vector<std::pair<std::string, std::uint32_t>>;

Exact exact_signature(const FolderTree& tree, std::uint32_t k, FolderMatch match) {
  Exact exact;
  each_copy(tree, k, [&](const TreeFile& c, const std::string& place) {
    exact.emplace_back(match == FolderMatch::NamesAndLayout ? place : std::string(), c.group);
  });
  std::sort(exact.begin(), exact.end());
  return exact;
}

std::size_t subfolder_count(const FolderTree& tree, std::uint32_t k) {
  std::size_t n = 0;
  for (std::uint32_t s = tree.folder(k).first_child; s != kNone; s = tree.folder(s).next_sibling) ++n;
  return n;
}

// A folder that can be a copy of another: every file in it known and a copy, and more than the
// files of a single subfolder.
bool comparable(const FolderTree& tree, std::uint32_t k) {
  const Folder& f = tree.folder(k);
  if (f.copies == 0 || f.others > 0 || f.unknown) return false;
  return f.own_copies() > 0 || subfolder_count(tree, k) != 1;
}

struct Candidate {
  std::vector<std::uint32_t> folders;
  std::uint64_t files = 0;
  std::int64_t bytes = 0;
  std::uint32_t first_row = kNone;
};

}  // namespace

bool at_or_under(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder.empty()) return false;
  if (folder == "/") return !path.empty() && path.front() == '/';
  return path.substr(0, folder.size()) == folder &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

std::vector<FolderGroup> folder_copies(const FolderTree& tree, FolderMatch match) {
  std::vector<FolderGroup> groups;
  if (!tree.has_list()) return groups;
  const std::vector<Hashes> hashes = folder_hashes(tree, match);
  std::vector<std::uint32_t> comparable_folders;
  for (std::uint32_t k = 0; k < tree.size(); ++k) {
    if (comparable(tree, k)) comparable_folders.push_back(k);
  }
  const auto key = [&](std::uint32_t k) {
    const Folder& f = tree.folder(k);
    return std::tuple(hashes[k].a, hashes[k].b, f.files, f.copy_bytes);
  };
  std::sort(comparable_folders.begin(), comparable_folders.end(),
            [&](std::uint32_t x, std::uint32_t y) { return key(x) < key(y); });

  // Folders of equal hashes, the biggest first.
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < comparable_folders.size();) {
    std::size_t end = i + 1;
    while (end < comparable_folders.size() && key(comparable_folders[end]) == key(comparable_folders[i]))
      ++end;
    if (end - i >= 2) {
      Candidate& c = candidates.emplace_back();
      c.folders.assign(comparable_folders.begin() + static_cast<std::ptrdiff_t>(i),
                       comparable_folders.begin() + static_cast<std::ptrdiff_t>(end));
      const Folder& f = tree.folder(c.folders.front());
      c.files = f.files;
      c.bytes = f.copy_bytes;
      for (std::uint32_t k : c.folders) c.first_row = std::min(c.first_row, tree.folder(k).first_row);
    }
    i = end;
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    if (x.bytes != y.bytes) return x.bytes > y.bytes;
    if (x.files != y.files) return x.files > y.files;
    return x.first_row < y.first_row;
  });

  const auto earlier = [&](std::uint32_t x, std::uint32_t y) {
    const Folder &fx = tree.folder(x), &fy = tree.folder(y);
    if (fx.first_row != fy.first_row) return fx.first_row < fy.first_row;
    return tree.path(x) < tree.path(y);
  };
  std::vector<char> listed(tree.size(), 0);
  const auto inside_listed = [&](std::uint32_t k) {
    for (; k != kNone; k = tree.folder(k).parent) {
      if (listed[k]) return true;
    }
    return false;
  };
  for (Candidate& c : candidates) {
    std::sort(c.folders.begin(), c.folders.end(), earlier);
    std::vector<std::uint32_t> outside, inside;
    for (std::uint32_t k : c.folders) (inside_listed(k) ? inside : outside).push_back(k);
    if (outside.empty()) continue;
    // The folders of equal hashes in classes of equal signatures, in their order.
    std::vector<std::pair<Exact, std::vector<std::uint32_t>>> classes;
    for (std::uint32_t k : outside) {
      Exact exact = exact_signature(tree, k, match);
      auto it =
          std::find_if(classes.begin(), classes.end(), [&](const auto& cl) { return cl.first == exact; });
      if (it == classes.end()) {
        classes.emplace_back(std::move(exact), std::vector<std::uint32_t>{k});
      } else {
        it->second.push_back(k);
      }
    }
    for (auto& [exact, folders] : classes) {
      if (folders.size() == 1) {
        const auto named = std::find_if(inside.begin(), inside.end(), [&, &ex = exact](std::uint32_t k) {
          return exact_signature(tree, k, match) == ex;
        });
        if (named == inside.end()) continue;
        folders.push_back(*named);
        std::sort(folders.begin(), folders.end(), earlier);
      }
      groups.push_back(FolderGroup{folders, c.files, c.bytes});
    }
    for (const auto& cl : classes) {
      for (std::uint32_t k : cl.second) listed[k] = 1;
    }
  }
  return groups;
}

FolderPlan folder_plan(const FolderTree& tree, const std::vector<FolderGroup>& groups,
                       const cleanup::CleanupChoice& choice, FolderMatch match) {
  FolderPlan out;
  // Each copy of the tree: kept by a group, going, or neither yet.
  enum : char { kFree, kKept, kGoing };
  std::vector<char> fate(tree.copies().size(), kFree);
  const auto position = [&](const TreeFile& c) {
    return static_cast<std::size_t>(&c - tree.copies().data());
  };
  const auto group_file = [&](const TreeFile& c) {
    return cleanup::GroupFile{c.row, tree.path(c), c.bytes, c.modified_ns};
  };

  for (const FolderGroup& group : groups) {
    cleanup::FileGroup folders;
    for (std::uint32_t k : group.folders) {
      std::optional<std::int64_t> oldest;
      each_copy(tree, k, [&](const TreeFile& c, const std::string&) {
        if (c.modified_ns && (!oldest || *c.modified_ns < *oldest)) oldest = c.modified_ns;
      });
      folders.push_back(cleanup::GroupFile{tree.folder(k).first_row, tree.path(k), group.bytes, oldest});
    }
    std::vector<std::size_t> kept;
    if (choice.keep == cleanup::KeepRule::UnderFolder) {
      for (std::size_t i = 0; i < folders.size(); ++i) {
        if (at_or_under(folders[i].path, choice.folder)) kept.push_back(i);
      }
    } else {
      kept = cleanup::kept_files(folders, choice);
    }
    if (kept.empty()) {
      ++out.plan.groups_left_out;
      continue;
    }
    // A folder that is protected, lies in a protected folder or holds one stays; the rule chooses
    // among them the one the others' files are kept in.
    std::size_t reference = kept.front();
    std::vector<std::size_t> guarded;
    for (std::size_t i = 0; i < folders.size(); ++i) {
      const std::string& path = folders[i].path;
      if (std::none_of(choice.protected_folders.begin(), choice.protected_folders.end(),
                       [&](const std::string& p) { return at_or_under(path, p) || at_or_under(p, path); })) {
        continue;
      }
      guarded.push_back(i);
      if (!std::binary_search(kept.begin(), kept.end(), i)) out.plan.files_protected += group.files;
    }
    if (guarded.size() == folders.size()) {
      ++out.plan.groups_protected;
      continue;
    }
    if (!guarded.empty()) {
      cleanup::FileGroup among;
      for (std::size_t i : guarded) among.push_back(folders[i]);
      const std::vector<std::size_t> chosen = choice.keep == cleanup::KeepRule::UnderFolder
                                                  ? std::vector<std::size_t>{}
                                                  : cleanup::kept_files(among, choice);
      reference = guarded[chosen.empty() ? 0 : chosen.front()];
      if (choice.keep != cleanup::KeepRule::UnderFolder) kept.clear();
      kept.insert(kept.end(), guarded.begin(), guarded.end());
      std::sort(kept.begin(), kept.end());
      kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    }
    // The copies of the folder kept for reference, by group (or by place), each taken once.
    const std::uint32_t keeper = group.folders[reference];
    std::unordered_map<std::string, std::vector<const TreeFile*>> counterparts;
    const auto key = [match](const TreeFile& c, const std::string& place) {
      return match == FolderMatch::NamesAndLayout ? place : std::to_string(c.group);
    };
    each_copy(tree, keeper, [&](const TreeFile& c, const std::string& place) {
      counterparts[key(c, place)].push_back(&c);
    });
    for (auto& [k, files] : counterparts) std::reverse(files.begin(), files.end());
    for (std::size_t i : kept) {
      each_copy(tree, group.folders[i], [&](const TreeFile& c, const std::string&) {
        if (fate[position(c)] == kFree) fate[position(c)] = kKept;
      });
    }
    bool touched = false;
    for (std::size_t i = 0; i < group.folders.size(); ++i) {
      if (std::binary_search(kept.begin(), kept.end(), i)) continue;
      // Each folder that goes is matched file for file with the kept one.
      auto unmatched = counterparts;
      bool leaves = false;
      each_copy(tree, group.folders[i], [&](const TreeFile& c, const std::string& place) {
        auto it = unmatched.find(key(c, place));
        if (it == unmatched.end() || it->second.empty()) return;
        const TreeFile& other = *it->second.back();
        it->second.pop_back();
        if (other.group != c.group || fate[position(c)] != kFree || fate[position(other)] == kGoing) return;
        fate[position(c)] = kGoing;
        out.plan.steps.push_back({group_file(c), group_file(other)});
        out.plan.bytes += std::max<std::int64_t>(c.bytes, 0);
        leaves = true;
      });
      if (leaves) out.leaving.push_back(group.folders[i]);
      touched = touched || leaves;
    }
    if (touched) ++out.plan.groups;
  }
  return out;
}

}  // namespace vr::overview
