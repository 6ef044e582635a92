/*
 * Tidies the rows of a reloaded copy list and words the status line for it. Groups have no number
 * of their own: neighbouring rows with the same mark, '0' or '1', form a group, and a change of
 * mark starts the next. Removing rows can bring two groups with equal marks together, so the two
 * group passes invert the marks that follow such a removal. Both build a new list, moving the
 * paths out of the old rows.
 */
#include "results/reload.h"

#include <sys/stat.h>

#include <optional>
#include <unordered_set>
#include <utility>

#include "common/size_text.h"
#include "results/results.h"

namespace vr::results {
namespace {

char flipped(char mark) { return mark == '1' ? '0' : '1'; }

// Device and inode of the file at path (links followed); none when it cannot be read.
std::optional<std::pair<dev_t, ino_t>> file_of(const std::string& path) {
  // stat() follows links, so a symbolic link and its target count as one file, as do hard links.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::pair(st.st_dev, st.st_ino);
}

// True when every row of [from, to) names the file of the first one.
bool one_file(const std::vector<search::CopyLine>& rows, std::size_t from, std::size_t to) {
  const auto first = file_of(rows[from].path);
  // A group with an unreadable file is not taken for one file, so it stays in the list.
  if (!first) return false;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (file_of(rows[i].path) != first) return false;
  }
  return true;
}

}  // namespace

void drop_repeated_paths(std::vector<search::CopyLine>& rows) {
  std::unordered_set<std::string> seen;
  // insert() reports false for a path already seen, so the first row with a path stays and the
  // order is kept.
  std::erase_if(rows, [&seen](const search::CopyLine& row) { return !seen.insert(row.path).second; });
}

void drop_groups_of_one_file(std::vector<search::CopyLine>& rows) {
  std::vector<search::CopyLine> kept;
  kept.reserve(rows.size());
  bool flip = false;
  for (std::size_t from = 0; from < rows.size();) {
    std::size_t to = from + 1;
    while (to < rows.size() && rows[to].mark == rows[from].mark) ++to;
    // A single row is kept here; repair_lone_rows() deals with those.
    if (to - from >= 2 && one_file(rows, from, to)) {
      // With groups 00 11 00 and the middle one dropped, the last becomes 11 and does not merge
      // with the first. With nothing kept yet there is no group to merge with.
      if (!kept.empty()) flip = !flip;  // the groups either side of it keep apart
    } else {
      for (std::size_t i = from; i < to; ++i) {
        const char m = rows[i].mark.empty() ? '0' : rows[i].mark[0];
        kept.push_back({std::string(1, flip ? flipped(m) : m), std::move(rows[i].path)});
      }
    }
    from = to;
  }
  rows = std::move(kept);
}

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
    // Rows kept so far plus those from i on. A row that is the only one left is not removed.
    const std::size_t rows_now = kept.size() + (n - i);
    const char current = mark(i);
    bool lone = false;
    if (rows_now >= 2) {
      const bool first = kept.empty();
      const bool last = i + 1 == n;
      if (first) {
        // No row stands before it, so the marks after it need no inversion.
        lone = current != mark(i + 1);
      } else if (!last) {
        const char before = kept.back().mark[0];
        // In 0 0 1 0 0 the middle row goes and the last two become 1 1. Without the inversion the
        // two pairs would read as one group of four.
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
  // This test also keeps the subtraction below from wrapping, as both counts are unsigned. 10
  // lines and 7 rows report 3 not loaded.
  if (copy_lines <= rows) {
    return texts.text(T::LoadedReferences) + " " + std::to_string(rows) + ". " + texts.text(T::TotalSize) +
           " " + size;
  }
  return texts.text(T::LoadedWord) + " " + std::to_string(rows) + ", " + texts.text(T::NotLoadedWord) + " " +
         std::to_string(copy_lines - rows) + " " + texts.text(T::ReferencesTotalSize) + " " + size + ".";
}

}  // namespace vr::results
