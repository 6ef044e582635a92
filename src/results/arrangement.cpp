/*
 * Turns the flat list of records into the order and visibility the view needs. arrange() cuts the
 * rows into runs of one group number, tests each run against the across folders and the filter,
 * gives it a sort key, sorts the runs and moves the rows into a new vector run by run. Groups that
 * fail are kept at the end and flagged, so the next call with another filter starts from the full
 * set again. Row::order is never written here, which is what lets ties and the search's own order
 * come back. The remaining functions read the typed filter, choose the next sort and word the
 * statistics line.
 */
#include "results/arrangement.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "common/paths.h"
#include "common/searched_folders.h"
#include "common/text.h"

namespace vr::results {
namespace {

// Works on code points and not on bytes, so that "?" in a mask stands for one whole character even
// where UTF-8 takes several bytes for it.
std::u32string lowered_codes(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const vr::text::Decoded c = vr::text::decode_at(utf8, i);
    out.push_back(vr::text::to_lower(c.code));
    i += c.size;
  }
  return out;
}

// Mask matching with one backtrack point: the last "*" seen.
bool mask_matches(std::u32string_view mask, std::u32string_view text) {
  // Mask "*ab" on "aab": the star first takes nothing and "a" matches, then "b" fails on the
  // second "a"; the star takes one character, matching resumes at t = 1, and both mask and text
  // run out together.
  std::size_t m = 0, t = 0;
  std::size_t star = std::u32string_view::npos, resume = 0;
  while (t < text.size()) {
    if (m < mask.size() && (mask[m] == U'?' || mask[m] == text[t])) {
      ++m, ++t;
    } else if (m < mask.size() && mask[m] == U'*') {
      star = m++;
      resume = t;
    } else if (star != std::u32string_view::npos) {
      // The last star swallows one more character and the mask restarts right after it. Going back
      // to an earlier star could not help, as the last one can take whatever that star would have.
      m = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == U'*') ++m;
  return m == mask.size();
}

// One group of the records: rows [begin, end).
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool passes = true;
  SortKey key;
  std::size_t order = 0;  // the given order of its first row
};

// A span starts wherever the group number differs from the row before, so the rows of one group
// must be adjacent. Groups 0, 0, 1 give [0, 2) and [2, 3).
std::vector<Span> spans_of(const std::vector<Row>& rows) {
  std::vector<Span> spans;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (k == 0 || rows[k].group != rows[k - 1].group) spans.push_back({k, k, true, {}, rows[k].order});
    spans.back().end = k + 1;
  }
  return spans;
}

std::int64_t file_size(const Row& row) { return row.entry.size; }

// The first row speaks for its whole group in a column or waste sort. An empty key, the same for
// all groups, leaves the decision to the tie-break in arrange().
SortKey group_key(const std::vector<Row>& rows, const Span& span, const GroupSort& sort) {
  const Row& first = rows[span.begin];
  const auto copies = static_cast<std::int64_t>(span.end - span.begin);
  switch (sort.by) {
    case GroupOrder::Search:
      return {};
    case GroupOrder::Column: {
      // A negative column becomes a huge unsigned number here, so the one bound check below
      // rejects it as well.
      const auto column = static_cast<std::size_t>(sort.column);
      if (column < kColumns.size() && kColumns[column].key) return kColumns[column].key(first);
      return {};
    }
    case GroupOrder::Copies:
      return {copies, {}};
    case GroupOrder::Waste:
      // One copy is needed and the others are waste: three copies with a row weight of 4096 give
      // 8192.
      return {row_weight(file_size(first)) * (copies - 1), {}};
  }
  return {};
}

char inverted(char mark) { return mark == '1' ? '0' : '1'; }

std::string with_count(std::string text, std::string_view mark, std::size_t number) {
  const std::string digits = std::to_string(number);
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + digits.size())) {
    text.replace(at, mark.size(), digits);
  }
  return text;
}

}  // namespace

GroupSort next_sort(const GroupSort& now, GroupOrder by, int column) {
  GroupSort next;
  next.by = by;
  // Zeroed for the orders without a column, so that the comparison with the present sort below
  // does not depend on a stray argument.
  next.column = by == GroupOrder::Column ? column : 0;
  if (by == GroupOrder::Search) return next;
  if (now.by == by && now.column == next.column) {
    next.descending = !now.descending;
  } else {
    // GroupOrder::Column is not in the table, so a newly chosen column keeps the default,
    // ascending.
    for (const GroupOrderInfo& info : kGroupOrders) {
      if (info.value == by) next.descending = info.descending_first;
    }
  }
  return next;
}

// Reads number, unit and blanks from left to right and accepts the text only if nothing is left
// over. "1,5 GB" is lowered, read as 1.5, multiplied by 2^30 and returned as 1610612736.
std::optional<std::int64_t> size_from_text(std::string_view text) {
  const std::u32string typed = lowered_codes(text);
  std::size_t i = 0;
  const auto skip_blanks = [&] {
    while (i < typed.size() && typed[i] == U' ') ++i;
  };
  skip_blanks();
  if (i == typed.size()) return 0;
  long double number = 0;
  bool digits = false;
  // `digits` records that at least one digit was seen on either side of the decimal mark: ".5" and
  // "5." are accepted, a lone "." is not.
  for (; i < typed.size() && typed[i] >= U'0' && typed[i] <= U'9'; ++i, digits = true) {
    number = number * 10 + static_cast<int>(typed[i] - U'0');
  }
  if (i < typed.size() && (typed[i] == U',' || typed[i] == U'.')) {
    long double scale = 1;
    for (++i; i < typed.size() && typed[i] >= U'0' && typed[i] <= U'9'; ++i, digits = true) {
      scale /= 10;
      number += scale * static_cast<int>(typed[i] - U'0');
    }
  }
  if (!digits) return std::nullopt;
  skip_blanks();
  // The index gives the power: entry 0 multiplies by 2^10, entry 3 by 2^40. Each entry holds the
  // Latin and the Cyrillic letter, already lowered like the typed text.
  static const std::u32string kUnits[] = {U"kк", U"mм", U"gг", U"tт"};
  long double factor = 1;
  if (i < typed.size()) {
    for (std::size_t u = 0; u < std::size(kUnits); ++u) {
      if (kUnits[u].find(typed[i]) != std::u32string::npos) {
        factor = static_cast<long double>(std::int64_t{1} << (10 * (u + 1)));
        ++i;
        break;
      }
    }
    if (i < typed.size() && (typed[i] == U'b' || typed[i] == U'б')) ++i;
  }
  skip_blanks();
  if (i != typed.size()) return std::nullopt;
  const long double bytes = number * factor;
  // The limit is checked before the cast, because converting a floating value that does not fit
  // the integer type is undefined.
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max() / 2;
  if (bytes > static_cast<long double>(kLargest)) return std::nullopt;
  // Adding a half rounds to the nearest byte: "0.3k" is 307.2 and becomes 307.
  return static_cast<std::int64_t>(bytes + 0.5L);
}

PathPattern::PathPattern(std::string_view text) : pattern_(lowered_codes(text)) {
  mask_ = pattern_.find_first_of(U"*?") != std::u32string::npos;
}

bool PathPattern::matches(std::string_view path) const {
  if (pattern_.empty()) return true;
  const std::u32string lowered = lowered_codes(path);
  return mask_ ? mask_matches(pattern_, lowered) : lowered.find(pattern_) != std::u32string::npos;
}

Arranged arrange(ResultsState& state, const Arrangement& arrangement) {
  std::vector<Row>& rows = state.rows;
  Arranged out;
  if (rows.empty()) return out;
  const GroupFilter& filter = arrangement.filter;
  const PathPattern pattern(filter.text);
  const bool across = arrangement.across.size() >= 2;
  // One and the same file has to meet all three conditions. A group with a large file elsewhere
  // and a small one in the folder does not pass.
  const auto file_passes = [&](const Row& row) {
    return file_size(row) >= filter.min_size &&
           (filter.folder.empty() || paths::lies_under(row.path, filter.folder)) && pattern.matches(row.path);
  };

  std::vector<Span> spans = spans_of(rows);
  std::vector<std::string_view> group_paths;
  for (Span& span : spans) {
    if (across) {
      // The buffer is reused from group to group. Its views point into the row paths, which stay
      // in place until the rows are moved further down.
      group_paths.clear();
      for (std::size_t k = span.begin; k < span.end; ++k) group_paths.emplace_back(rows[k].path);
      if (!spans_folders(group_paths, arrangement.across)) {
        span.passes = false;
        ++out.in_one_folder;
      }
    }
    // A group already hidden by the across option skips the filter, so it counts in in_one_folder
    // even if the filter would have hidden it too.
    if (span.passes && filter.active()) {
      span.passes = std::any_of(rows.begin() + static_cast<std::ptrdiff_t>(span.begin),
                                rows.begin() + static_cast<std::ptrdiff_t>(span.end), file_passes);
    }
    span.key = group_key(rows, span, arrangement.sort);
  }
  out.groups = spans.size();
  const bool descending = arrangement.sort.descending;
  // Only the key comparison is reversed for a descending sort; passing groups still come first.
  // Equal keys need the explicit fallback to the given order, since std::sort does not keep the
  // order of equal elements.
  std::sort(spans.begin(), spans.end(), [descending](const Span& a, const Span& b) {
    if (a.passes != b.passes) return a.passes;
    if (a.key != b.key) return descending ? b.key < a.key : a.key < b.key;
    return a.order < b.order;
  });

  const char first_mark = rows.front().mark;
  // Marks are rewritten only when every record has one; otherwise the rows keep theirs.
  const bool marked = state.mark_count() == rows.size();
  std::vector<Row> arranged;
  arranged.reserve(rows.size());
  char mark = first_mark;
  for (std::size_t g = 0; g < spans.size(); ++g) {
    const Span& span = spans[g];
    if (g > 0) mark = inverted(mark);
    if (span.passes) ++out.shown;
    for (std::size_t k = span.begin; k < span.end; ++k) {
      Row& row = arranged.emplace_back(std::move(rows[k]));
      row.group = g;
      // Set on every row at each call, so a flag from an earlier filter does not linger.
      row.hidden = !span.passes;
      if (marked) row.mark = mark;
    }
  }
  rows = std::move(arranged);
  return out;
}

// Looks back past `begin`, so a group that started before the range is not counted. Groups 0, 0,
// 1, 1 with begin = 1 give 1.
std::size_t groups_among(const std::vector<Row>& rows, std::size_t begin, std::size_t end) {
  std::size_t groups = 0;
  for (std::size_t k = begin; k < end && k < rows.size(); ++k) {
    if (k == 0 || rows[k].group != rows[k - 1].group) ++groups;
  }
  return groups;
}

std::string arranged_text(const Arranged& arranged, bool filtering, const vr::Texts& texts) {
  std::string out;
  if (filtering) {
    out = with_count(with_count(texts.text(T::ShownGroups), "%1", arranged.shown), "%2", arranged.groups);
  }
  if (arranged.in_one_folder > 0) {
    if (!out.empty()) out += "; ";
    out += with_count(texts.text(T::HiddenInOneFolder), "%1", arranged.in_one_folder);
  }
  return out;
}

}  // namespace vr::results
