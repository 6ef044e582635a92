#pragma once
// Logic of the commands on a result row: the copy folder's rename rule, the question texts and
// the rows the Up and Down keys point at (the acts on the row's file are in results/row_files.h).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/texts.h"

namespace vr::actions {

// The name offered when the copy folder holds the name already: "_" before the last "." that
// stands before the last character (report.txt -> report_.txt, a.b.c -> a.b_.c); a name with no
// such dot gets "_" at its end (README -> README_).
std::string clash_name(std::string_view name);

// Anything at the path, a dangling link included, takes the name.
bool name_taken(const std::string& path);

// The first name that is free in the folder, applying the clash rule to name until one is.
std::string free_name(const std::string& folder, const std::string& name);

// T::CopyWord, the file name, "  ", T::ToWord, "  ", the copy folder and the name, "?"; names as on disk.
std::string copy_question(const std::string& path, const std::string& copy_folder, const vr::Texts& texts);
// T::FileExistsCopyAs, one blank, the new name, "?".
std::string rename_question(const std::string& new_name, const vr::Texts& texts);
// T::DeleteFileQuestion, the file name, T::FromFolder, the folder name, "?", one blank between; names as on
// disk.
std::string delete_question(const std::string& path, const vr::Texts& texts);

// The folder that holds the file; "/" for a file in the root.
std::string folder_of(const std::string& path);

// The row whose path the Up key shows: the one above the current row, the first row at the top
// or with no current row; none in an empty view.
std::optional<std::size_t> row_for_up(std::optional<std::size_t> current, std::size_t rows);
// The row whose path the Down key shows: the one below, the last row at the bottom, the first
// row with no current row; none in an empty view.
std::optional<std::size_t> row_for_down(std::optional<std::size_t> current, std::size_t rows);

}  // namespace vr::actions
