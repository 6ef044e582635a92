#pragma once
// Reloading the copy list: the repair of groups that vanished files left with one row, and the
// action line after a reload.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/texts.h"
#include "search/copy_list.h"

namespace vr::results {

// Removes the rows that are alone in their group, in the order the reload examines them: a lone
// first row; a lone middle row between two rows of one mark, after which the later marks are
// inverted so the groups keep alternating; a lone last row. Fewer than two rows are left as they
// are. Linear: the inversions are carried as one running flip.
void repair_lone_rows(std::vector<search::CopyLine>& rows);

// Removes every row whose path is that of an earlier row: one file is not two copies of itself.
// The row counts as skipped, like a line whose file is gone.
void drop_repeated_paths(std::vector<search::CopyLine>& rows);

// Removes every group of two or more rows that all name one file (hard links of it, or one file
// reached by two paths), inverting the marks of the later rows so the groups keep alternating.
// A group of one row is left to repair_lone_rows.
void drop_groups_of_one_file(std::vector<search::CopyLine>& rows);

// The action line after a reload that shows rows: T::LoadedReferences when every copy line was loaded,
// else T::LoadedWord to T::ReferencesTotalSize with the loaded and the skipped counts; with the size text of
// the total.
std::string reload_status_text(std::size_t copy_lines, std::size_t rows, std::int64_t total,
                               const vr::Texts& texts);

}  // namespace vr::results
