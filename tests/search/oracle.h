#pragma once
// A slow, literal rendering of the duplicate search for the tests: every record against every
// record, mirror removal by search, each pair compared block by block (or byte by byte), the rows
// by first occurrence with the names of one file together, and the marks by the boundary check.
// Quadratic on purpose; small lists only.

#include <cstdint>
#include <string>
#include <vector>

#include "search/engine.h"

namespace vr::search::test {

struct OracleOutcome {
  SearchEnd end = SearchEnd::no_candidates;
  std::string pair_earlier;  // single pair: B, then A
  std::string pair_later;
  std::vector<std::string> rows;
  std::vector<std::string> marks;
  bool limit_hit = false;
  bool any_confirmed = false;
  std::uint64_t candidate_pairs = 0;  // P
  std::uint64_t confirmed_pairs = 0;
};

OracleOutcome oracle_search(const std::vector<std::string>& lines, bool byte_mode);

// The oracle's pair comparison: equal bytes, both regular files that open, not one file twice.
bool oracle_files_equal(const std::string& a, const std::string& b, bool byte_mode);

}  // namespace vr::search::test
