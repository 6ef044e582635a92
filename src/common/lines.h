#pragma once
// The program's own text files: lines end with CR LF when written; readers accept LF too.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/packed_lines.h"

namespace vr::lines {

// Only regular files are read (a FIFO or device is refused without blocking).
// All lines of the file (a last line without line end counts; an empty file gives one empty
// line); none when the file cannot be opened.
std::optional<std::vector<std::string>> read(const std::string& path);
// The same lines packed in one buffer, calling go_on() after each block read (64 KiB); none as
// soon as it returns false.
std::optional<PackedLines> read_packed(const std::string& path, const std::function<bool()>& go_on);
// At most max lines from the start; none when the file cannot be opened.
std::optional<std::vector<std::string>> read_first(const std::string& path, std::size_t max);
// Number of lines as read() counts them; 0 when the file cannot be opened.
std::size_t count(const std::string& path);
// Creates or replaces the file with the lines, each ended by CR LF, through a temporary file and
// a rename: a link at the path is replaced, not followed, and a failed write keeps the old file.
// False on any I/O failure.
[[nodiscard]] bool write(const std::string& path, const std::vector<std::string>& lines);
[[nodiscard]] bool write(const std::string& path, const PackedLines& lines);
// Appends the lines, each ended by CR LF, creating the file when missing; a link at the path is
// replaced by a new file. A failed write cuts the file back to its old length. False on failure.
[[nodiscard]] bool append(const std::string& path, const std::vector<std::string>& lines);
[[nodiscard]] bool append(const std::string& path, const PackedLines& lines);

// Splits bytes into lines at LF, dropping a CR before it (the reading rule of read()).
std::vector<std::string> split(const std::string& bytes);

}  // namespace vr::lines
