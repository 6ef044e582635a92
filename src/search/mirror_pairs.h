#pragma once
// Candidate pairs and their mirrors, counted instead of listed.
//
// Two listed files of equal size and signature with different path texts form a candidate entry
// for every ordered pair of their list positions (i, j): entry (outer i, inner j) with A = the path
// at j and B = the path at i; entries are ordered by (outer, inner). Mirror removal then walks the
// entries and, for each entry still there, erases the first entry that is its mirror. Entries of
// different path pairs never meet, so what is left is decided pair by pair: for paths listed once
// it is the single entry (outer = earlier, inner = later); repeated paths can leave more entries,
// and fewer of the obvious ones. These functions give the count and the first entry left without
// building the quadratic list.

#include <compare>
#include <cstdint>
#include <vector>

#include "search/file_table.h"

namespace vr::search {

// One candidate entry: B is the path at list position `outer`, A the path at `inner`.
struct PairEntry {
  Position outer = 0;
  Position inner = 0;
  FileId a = 0;
  FileId b = 0;
  friend bool operator==(const PairEntry&, const PairEntry&) = default;
};

// What mirror removal leaves of the entries of one pair of paths.
struct PairSurvivors {
  std::uint64_t count = 0;  // entries left (at least 1)
  PairEntry first;          // the first entry left
};

// Entries left of the pair of distinct paths s and t (in either order), by replaying mirror
// removal on the pair's runs of entries: O(number of positions of s and t).
PairSurvivors mirror_survivors(const FileTable& table, FileId s, FileId t);

// True when every entry with B = the earlier-listed path of the pair survives and every mirror goes
// (the pair behaves like two paths listed once): whenever a prefix of the merged positions is taken,
// the earlier path's share of its positions is at least the later path's share.
bool survives_plainly(const FileTable& table, FileId earlier, FileId later);

// Where a path first appears in the sequence A[0], B[0], A[1], B[1], ... of confirmed pairs: the
// entry (outer, inner) and its place in it (0 for A, 1 for B).
struct RowKey {
  Position outer = 0;
  Position inner = 0;
  int slot = 0;
  FileId file = 0;
  std::uint32_t set = 0;  // the set of equal files it belongs to (not part of the order)
  friend auto operator<=>(const RowKey& x, const RowKey& y) {
    if (auto c = x.outer <=> y.outer; c != 0) return c;
    if (auto c = x.inner <=> y.inner; c != 0) return c;
    return x.slot <=> y.slot;
  }
  friend bool operator==(const RowKey& x, const RowKey& y) { return (x <=> y) == 0; }
};

// Entries left over all pairs of a class of paths whose files agree in size and signature.
struct ClassPairs {
  std::uint64_t candidates = 0;  // entries left over every pair of the class
  std::uint64_t confirmed = 0;   // of those, entries whose two paths name different files
  bool exact = true;             // false: lower bounds (one entry per pair)
};

// How pairs that do not survive plainly are counted: replayed one by one (time: repeated paths
// times the class size), or as one entry each, a lower bound.
enum class Counting { exact, at_least };

// Counts what mirror removal leaves of the class's pairs (members ascending). When equal_bytes is
// set the class holds copies: pairs of different files are confirmed, and when keys is given the
// first appearance of every member that has a confirmed partner is appended to it (always exact).
ClassPairs count_class_pairs(const FileTable& table, const Group& members, bool equal_bytes,
                             std::vector<RowKey>* keys = nullptr, Counting counting = Counting::exact);

}  // namespace vr::search
