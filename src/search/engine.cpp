#include "search/engine.h"

#include <malloc.h>

#include <chrono>

#include "search/contents_stage.h"
#include "search/mirror_pairs.h"
#include "search/row_order.h"
#include "search/signature_stage.h"
#include "search/size_stage.h"

namespace vr::search {
namespace {

class StageClock {
 public:
  explicit StageClock(double& into) : into_(into), start_(std::chrono::steady_clock::now()) {}
  ~StageClock() { into_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

 private:
  double& into_;
  std::chrono::steady_clock::time_point start_;
};

// First appearances of every path that has a confirmed partner, over all classes of copies.
// Yields every few thousand classes; check context.stopped().
std::vector<RowKey> confirmed_keys(const FileTable& table, const std::vector<SizeContents>& contents,
                                   SearchOutcome& out, SearchContext& context) {
  constexpr std::uint32_t kClassesPerYield = 4096;
  std::vector<RowKey> keys;
  std::uint32_t set = 0;
  for (const SizeContents& sc : contents) {
    for (const Group& c : sc.classes) {
      if (c.size() < 2) continue;
      if ((set + 1) % kClassesPerYield == 0 && context.stop_requested()) return {};
      const std::size_t from = keys.size();
      const ClassPairs counted = count_class_pairs(table, c, true, &keys, Counting::at_least);
      for (std::size_t k = from; k < keys.size(); ++k) keys[k].set = set;
      ++set;
      out.confirmed_pairs += counted.confirmed;
      out.confirmed_pairs_exact = out.confirmed_pairs_exact && counted.exact;
    }
  }
  return keys;
}

}  // namespace

SearchOutcome run_search(const PackedLines& file_list_lines, const SearchOptions& options, Progress& progress,
                         const vr::Texts& texts) {
  SearchOutcome out;
  out.lines = file_list_lines.size();
  if (file_list_lines.empty() || file_list_lines.back().empty()) return out;  // no candidates
  SearchContext context(progress, texts, options);
  context.set_list_lines(file_list_lines.size());
  // A stop leaves the gauge where the stage reached.
  const auto stopped = [&](SearchEnd end) {
    out.end = end;
    return out;
  };

  // What the commands before freed (the walk's paths, say) is given back before the records are
  // made: the list's lines came in one block of their own, not in the chunks those left.
  ::malloc_trim(0);
  SizeGroups sized;
  {
    StageClock clock(out.times.size);
    sized = group_by_size(file_list_lines, context);
  }
  out.existing_lines = sized.table.existing_lines;
  if (context.stopped()) return stopped(SearchEnd::stopped_before_rows);
  if (out.existing_lines == 0) {
    out.end = SearchEnd::none_exist;
    return out;
  }

  std::vector<SizeContents> contents;
  {
    StageClock clock(out.times.contents);
    contents = split_by_contents(sized.table, sized.groups, context);
    std::vector<Group>().swap(sized.groups);
  }
  // The buffers and records the workers freed stay in their threads' allocation arenas; the
  // stages after this one run on this thread.
  ::malloc_trim(0);
  CandidatePairs candidates;
  if (!context.stopped()) {
    StageClock clock(out.times.signature);
    candidates = count_candidate_pairs(sized.table, contents, context);
  }
  if (context.stopped()) return stopped(SearchEnd::stopped_before_rows);
  out.candidate_pairs = candidates.count;
  out.candidate_pairs_exact = candidates.exact;
  out.signatures_read = candidates.signatures_read;
  if (candidates.count == 0) {
    out.end = SearchEnd::no_candidates;
    return out;
  }
  // The pairs are made and compared (the contents stage mostly did that already).
  context.show_checking_copies();
  if (candidates.single) {
    if (!candidates.single_equal) {
      out.end = SearchEnd::none_confirmed;
      return out;
    }
    out.end = SearchEnd::single_pair;
    out.any_confirmed = true;
    out.confirmed_pairs = 1;
    out.pair_earlier = std::string(sized.table.path(candidates.single->b));
    out.pair_later = std::string(sized.table.path(candidates.single->a));
    out.pair_earlier_identity = sized.table.identity(candidates.single->b);
    out.pair_later_identity = sized.table.identity(candidates.single->a);
    return out;
  }

  GroupMarks marked;
  {
    StageClock clock(out.times.rows);
    std::vector<RowKey> keys = confirmed_keys(sized.table, contents, out, context);
    if (!context.stopped() && out.confirmed_pairs > 0) {
      std::vector<Row> rows = row_paths(sized.table, std::move(keys), context);
      // The rows hold what they need of the file records: those go before the rows' texts come.
      sized = {};
      std::vector<SizeContents>().swap(contents);
      if (!context.stopped()) marked = mark_groups(std::move(rows), context);
    }
  }
  if (context.stopped()) return stopped(SearchEnd::stopped_in_rows);
  if (out.confirmed_pairs == 0) {
    out.end = SearchEnd::none_confirmed;
    return out;
  }
  out.any_confirmed = true;
  out.end = SearchEnd::rows;
  out.rows = std::move(marked.rows);
  out.marks = std::move(marked.marks);
  out.identities = std::move(marked.identities);
  out.limit_hit = marked.limit_hit;
  out.rows_found = marked.rows_found;
  out.window_rows = marked.window_rows;
  return out;
}

}  // namespace vr::search
