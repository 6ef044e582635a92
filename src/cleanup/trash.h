#pragma once
// The desktop's trash (freedesktop.org): the file goes under the trash's files/ folder with a
// .trashinfo under info/ that file managers list and restore it from.

#include <optional>
#include <string>

#include "common/safe_path.h"
#include "results/row_files.h"

namespace vr::cleanup {

// Moves the file to the trash of its file system (the home trash, or the top folder's .Trash-uid
// on another one); the path it has in the trash, or none when no trash takes it and the file
// stays where it was.
std::optional<std::string> move_to_trash(const std::string& path);

// The same for a file opened and checked: it goes only while its name still holds it unchanged,
// checked just before the move.
bool trash_opened(const OpenedFile& file);

// The row's file to the trash after the checks of a delete: reached without links and still the
// file seen, not write-protected, not the last copy of its group. True: in the trash (or already
// gone); false: no trash takes it and it stays.
vr::results::RowResult<bool> trash_row_file(const vr::results::ResultsState& state, std::size_t row);

}  // namespace vr::cleanup
