#include "search/mirror_pairs.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <utility>

namespace vr::search {
namespace {

// One position of either path, in list order. Processing it means processing its run of entries:
// one per position of the other path, with B = this path.
struct Run {
  Position position;
  int side;  // 0: a position of s, 1: of t
};

std::vector<Run> merged_runs(std::span<const Position> ps, std::span<const Position> pt) {
  std::vector<Run> runs;
  runs.reserve(ps.size() + pt.size());
  std::size_t i = 0, j = 0;
  while (i < ps.size() || j < pt.size()) {
    if (j == pt.size() || (i < ps.size() && ps[i] < pt[j])) {
      runs.push_back({ps[i++], 0});
    } else {
      runs.push_back({pt[j++], 1});
    }
  }
  return runs;
}

// Entries of one run that were there when the walk reached them and are not erased yet.
struct Segment {
  std::size_t run;
  std::uint64_t start;
  std::uint64_t count;
};

// True when all members are listed equally often and the k-th position of each member comes after
// the k-th position of the member before it: then every pair of the class survives plainly.
bool listed_in_step(const FileTable& table, const Group& members) {
  const std::uint32_t listed = table.files[members[0]].listed;
  for (FileId id : members) {
    if (table.files[id].listed != listed) return false;
  }
  if (listed == 1) return true;
  for (std::size_t i = 1; i < members.size(); ++i) {
    const auto before = table.positions(members[i - 1]);
    const auto here = table.positions(members[i]);
    for (std::uint32_t k = 0; k < listed; ++k) {
      if (here[k] <= before[k]) return false;
    }
  }
  return true;
}

RowKey key_of(FileId file, Position file_first, Position partner_first) {
  if (partner_first < file_first) return {partner_first, file_first, 0, file};
  return {file_first, partner_first, 1, file};
}

// Sum over unordered pairs of u_x * u_y, where u is how often a path is listed; with within_files,
// only over pairs of paths that name one file.
std::uint64_t plain_entries(const FileTable& table, const Group& members, bool within_files) {
  std::uint64_t total = 0;
  if (!within_files) {
    std::uint64_t before = 0;
    for (FileId id : members) {
      total += before * table.files[id].listed;
      before += table.files[id].listed;
    }
    return total;
  }
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> before_of_file;
  for (FileId id : members) {
    std::uint64_t& before = before_of_file[{table.files[id].device, table.files[id].inode}];
    total += before * table.files[id].listed;
    before += table.files[id].listed;
  }
  return total;
}

class ClassCounter {
 public:
  ClassCounter(const FileTable& table, const Group& members, bool equal_bytes)
      : table_(table), members_(members), equal_bytes_(equal_bytes) {}

  ClassPairs count(std::vector<RowKey>* keys, Counting counting) {
    ClassPairs result;
    const bool plain = listed_in_step(table_, members_);
    if (plain || counting == Counting::exact) {
      result.candidates = plain_entries(table_, members_, false);
      if (equal_bytes_) result.confirmed = result.candidates - plain_entries(table_, members_, true);
      if (!plain) count_odd_pairs(result);
    } else {
      // Every pair leaves at least one entry.
      result.exact = false;
      result.candidates = distinct_pairs(false);
      if (equal_bytes_) result.confirmed = result.candidates - distinct_pairs(true);
    }
    if (equal_bytes_ && keys) {
      if (plain) {
        plain_keys(*keys);
      } else {
        odd_keys(*keys);
      }
    }
    return result;
  }

 private:
  Position first(std::size_t k) const { return table_.files[members_[k]].first; }

  // Pairs of members; with within_files, only pairs that name one file.
  std::uint64_t distinct_pairs(bool within_files) const {
    if (!within_files) return std::uint64_t{members_.size()} * (members_.size() - 1) / 2;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> before_of_file;
    std::uint64_t total = 0;
    for (FileId id : members_) total += before_of_file[{table_.files[id].device, table_.files[id].inode}]++;
    return total;
  }
  bool same_file(std::size_t x, std::size_t y) const { return table_.same_file(members_[x], members_[y]); }

  // Only a pair whose earlier path is listed more than once can leave other entries than the plain
  // ones; those pairs are replayed (time: repeated paths times the class size, no storage).
  void count_odd_pairs(ClassPairs& result) const {
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (table_.files[members_[i]].listed < 2) continue;
      for (std::size_t j = i + 1; j < members_.size(); ++j) {
        if (survives_plainly(table_, members_[i], members_[j])) continue;
        const std::uint64_t left = mirror_survivors(table_, members_[i], members_[j]).count;
        const std::uint64_t plain =
            std::uint64_t{table_.files[members_[i]].listed} * table_.files[members_[j]].listed;
        result.candidates -= plain - left;
        if (equal_bytes_ && !same_file(i, j)) result.confirmed -= plain - left;
      }
    }
  }

  // Every pair survives plainly: a member first appears with its earliest partner of another file.
  void plain_keys(std::vector<RowKey>& keys) const {
    std::size_t other = 1;
    while (other < members_.size() && same_file(other, 0)) ++other;
    if (other == members_.size()) return;
    for (std::size_t k = 0; k < members_.size(); ++k) {
      const std::size_t partner = same_file(k, 0) ? other : 0;
      keys.push_back(key_of(members_[k], first(k), first(partner)));
    }
  }

  // Some pairs do not survive plainly: a member's first appearance is the earliest over its
  // partners. The earliest-listed partners are looked at until one survives plainly (no later one can
  // beat it); the pairs passed on the way are replayed only where they could come before it.
  void odd_keys(std::vector<RowKey>& keys) const {
    const std::size_t n = members_.size();
    std::vector<std::size_t> next_other_file(n, n);
    for (std::size_t k = n - 1; k-- > 0;) {
      next_other_file[k] = same_file(k, k + 1) ? next_other_file[k + 1] : k + 1;
    }
    std::vector<std::pair<std::size_t, std::size_t>> odd;  // (earlier, later) pairs passed
    for (std::size_t x = 0; x < n; ++x) {
      std::optional<RowKey> best;
      odd.clear();
      for (std::size_t y = 0; y < x && !best;) {
        if (same_file(y, x)) {
          y = next_other_file[y];
          continue;
        }
        if (!take_plain(best, y, x, x)) odd.emplace_back(y, x);
        ++y;
      }
      for (std::size_t y = x + 1; y < n && !best;) {
        if (same_file(y, x)) {
          y = next_other_file[y];
          continue;
        }
        if (!take_plain(best, x, y, x)) odd.emplace_back(x, y);
        ++y;
      }
      for (const auto& [earlier, later] : odd) replay(best, earlier, later, x);
      if (best) keys.push_back(*best);
    }
  }

  // When the pair (earlier, later) survives plainly, sets best to member x's first appearance in it
  // and returns true.
  bool take_plain(std::optional<RowKey>& best, std::size_t earlier, std::size_t later, std::size_t x) const {
    const FileId e = members_[earlier], l = members_[later];
    if (table_.files[e].listed != 1 && !survives_plainly(table_, e, l)) return false;
    best = key_of(members_[x], first(x), x == earlier ? first(later) : first(earlier));
    return true;
  }

  // Replays the pair (earlier, later) unless its first entry left cannot come before best.
  void replay(std::optional<RowKey>& best, std::size_t earlier, std::size_t later, std::size_t x) const {
    const FileId e = members_[earlier], l = members_[later];
    if (best && after_plain_entry(e, l) > std::pair(best->outer, best->inner)) return;
    const PairEntry entry = mirror_survivors(table_, e, l).first;
    const RowKey key{entry.outer, entry.inner, entry.a == members_[x] ? 0 : 1, members_[x]};
    if (!best || key < *best) best = key;
  }

  // The entry that follows the pair's plain first entry: where the first entry left can begin at
  // the earliest when the first entry goes.
  std::pair<Position, Position> after_plain_entry(FileId earlier, FileId later) const {
    const auto pe = table_.positions(earlier);
    const auto pl = table_.positions(later);
    if (pl.size() >= 2) return {pe[0], pl[1]};
    return {std::min(pe[1], pl[0]), 0};
  }

  const FileTable& table_;
  const Group& members_;
  bool equal_bytes_;
};

}  // namespace

PairSurvivors mirror_survivors(const FileTable& table, FileId s, FileId t) {
  const std::span<const Position> pos[2] = {table.positions(s), table.positions(t)};
  const FileId ids[2] = {s, t};
  const std::vector<Run> runs = merged_runs(pos[0], pos[1]);
  const std::uint64_t per_side = std::uint64_t{pos[0].size()} * pos[1].size();

  // Per side (entries with B = s, entries with B = t): the entries still there after the walk
  // passed them, the next entries already erased ahead of the walk, and the entries not yet walked.
  std::deque<Segment> kept[2];
  std::uint64_t erased_ahead[2] = {0, 0};
  std::uint64_t ahead[2] = {per_side, per_side};
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const int side = runs[r].side;
    const int other = 1 - side;
    const std::uint64_t length = pos[other].size();
    const std::uint64_t skipped = std::min(erased_ahead[side], length);
    erased_ahead[side] -= skipped;
    ahead[side] -= length;
    // Each entry still there erases the first mirror still there: one the walk passed, else the
    // next one ahead.
    const std::uint64_t walking = length - skipped;
    std::uint64_t erasing = walking;
    while (erasing > 0 && !kept[other].empty()) {
      Segment& front = kept[other].front();
      const std::uint64_t take = std::min(erasing, front.count);
      erasing -= take;
      front.start += take;
      front.count -= take;
      if (front.count == 0) kept[other].pop_front();
    }
    erased_ahead[other] += std::min(erasing, ahead[other] - erased_ahead[other]);
    if (walking > 0) kept[side].push_back({r, skipped, walking});
  }

  PairSurvivors result;
  std::optional<PairEntry> first;
  for (int side = 0; side < 2; ++side) {
    for (const Segment& seg : kept[side]) result.count += seg.count;
    if (kept[side].empty()) continue;
    const Segment& seg = kept[side].front();
    const PairEntry entry{runs[seg.run].position, pos[1 - side][seg.start], ids[1 - side], ids[side]};
    if (!first || std::pair(entry.outer, entry.inner) < std::pair(first->outer, first->inner)) first = entry;
  }
  if (first) result.first = *first;
  return result;
}

bool survives_plainly(const FileTable& table, FileId earlier, FileId later) {
  const auto ps = table.positions(earlier);
  const auto pt = table.positions(later);
  const std::uint64_t u = ps.size(), v = pt.size();
  if (u == 1) return true;
  std::uint64_t cs = 0, ct = 0;
  for (const Run& run : merged_runs(ps, pt)) {
    if (run.side == 0) {
      ++cs;
    } else {
      ++ct;
      if (cs * v < ct * u) return false;
    }
  }
  return true;
}

ClassPairs count_class_pairs(const FileTable& table, const Group& members, bool equal_bytes,
                             std::vector<RowKey>* keys, Counting counting) {
  if (members.size() < 2) return {};
  return ClassCounter(table, members, equal_bytes).count(keys, counting);
}

}  // namespace vr::search
