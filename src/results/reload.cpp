#include "results/reload.h"

#include "common/size_text.h"
#include "results/results.h"

namespace vr::results {
namespace {

char flipped(char mark) { return mark == '1' ? '0' : '1'; }

}  // namespace

void repair_lone_rows(std::vector<search::CopyLine>& rows) {
  const std::size_t n = rows.size();
  if (n < 2) return;
  std::vector<search::CopyLine> kept;
  kept.reserve(n);
  bool flip = false;
  // The mark row i has now, with the inversions of the removals before it.
  const auto mark = [&](std::size_t i) {
    const char m = rows[i].mark.empty() ? '0' : rows[i].mark[0];
    return flip ? flipped(m) : m;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t rows_now = kept.size() + (n - i);
    const char current = mark(i);
    bool lone = false;
    if (rows_now >= 2) {
      const bool first = kept.empty();
      const bool last = i + 1 == n;
      if (first) {
        lone = current != mark(i + 1);
      } else if (!last) {
        const char before = kept.back().mark[0];
        if (before == mark(i + 1) && current != before) {
          lone = true;
          flip = !flip;  // the rows after it swap marks
        }
      } else {
        lone = current != kept.back().mark[0];
      }
    }
    if (!lone) kept.push_back({std::string(1, current), std::move(rows[i].path)});
  }
  rows = std::move(kept);
}

std::string reload_status_text(std::size_t copy_lines, std::size_t rows, std::int64_t total,
                               const vr::Texts& texts) {
  const std::string size = vr::size_text(total, size_units(texts));
  if (copy_lines <= rows) {
    return texts.text(229) + " " + std::to_string(rows) + ". " + texts.text(322) + " " + size;
  }
  return texts.text(226) + " " + std::to_string(rows) + ", " + texts.text(227) + " " +
         std::to_string(copy_lines - rows) + " " + texts.text(228) + " " + size + ".";
}

}  // namespace vr::results
