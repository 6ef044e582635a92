#pragma once
// The duplicate search: the file list's lines in, the ending of the search and its rows out. It
// runs as named stages (size, contents, signature, row order); their results are those of pairing
// every two records of equal size and signature, removing mirrored pairs, comparing each pair and
// ordering the confirmed pairs into rows, without any quadratic step.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/packed_lines.h"
#include "common/progress.h"
#include "common/safe_path.h"
#include "common/texts.h"
#include "search/search_context.h"

namespace vr::search {

// How the search ended, which decides what the command shows.
enum class SearchEnd {
  stopped_before_rows,  // a stop while records, candidates or contents were handled
  stopped_in_rows,      // a stop while the rows were ordered and marked
  none_exist,           // no file of the file list exists
  no_candidates,        // no candidate pair (also: the file list's last line is empty)
  none_confirmed,       // candidate pairs, none of them copies
  single_pair,          // exactly one candidate pair, and it is a pair of copies
  rows,                 // copies in rows (possibly none shown when no path is absolute)
};

// Seconds each stage took.
struct StageTimes {
  double size = 0;
  double contents = 0;
  double signature = 0;
  double rows = 0;
};

struct SearchOutcome {
  SearchEnd end = SearchEnd::no_candidates;
  // single_pair: B, the path of the pair's outer (earlier-listed) record, then A.
  std::string pair_earlier;
  std::string pair_later;
  FileIdentity pair_earlier_identity;
  FileIdentity pair_later_identity;
  // rows: row paths, their group marks "0"/"1" and what the search saw of their files, parallel.
  std::vector<std::string> rows;
  std::vector<std::string> marks;
  std::vector<FileIdentity> identities;
  bool limit_hit = false;       // rows were dropped at 32,736 marks (T::RowsCut)
  std::size_t rows_found = 0;   // the rows before any was dropped
  std::size_t window_rows = 0;  // the first rows, which the window shows (all but those past its limit)
  bool any_confirmed = false;   // at least one pair was confirmed

  std::size_t lines = 0;           // lines of the file list
  std::size_t existing_lines = 0;  // lines whose file exists
  // P, the pairs left after mirror removal, and the confirmed pairs among them. They are lower
  // bounds where counting them exactly would cost more than the search needs: P once it is known
  // to be at least 2, and pairs of paths listed repeatedly out of step with each other.
  std::uint64_t candidate_pairs = 0;
  bool candidate_pairs_exact = true;
  std::uint64_t confirmed_pairs = 0;
  bool confirmed_pairs_exact = true;
  // Classes of equal bytes whose text signature the search took to count P.
  std::uint64_t signatures_read = 0;
  StageTimes times;
};

// Runs the search over the file list's lines, reporting through progress and stopping when its
// yield() asks to.
SearchOutcome run_search(const PackedLines& file_list_lines, const SearchOptions& options, Progress& progress,
                         const vr::Texts& texts);

}  // namespace vr::search
