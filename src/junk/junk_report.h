#pragma once
// The junk report Restored.txt: one line path|size|date|time| per junk file erased for good,
// appended in the order of erasure. The program only ever empties it, never deletes it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vr::junk {

// The four fields of a report line; the viewer shows them in its columns 2 to 5.
struct ReportLine {
  std::string path, size, date, time;
  bool operator==(const ReportLine&) const = default;
};

// path|size|date|time| (no line end).
std::string report_line(const ReportLine& line);

// Splits a line into its fields. A path may hold "|": when the line has more than four fields,
// the last three are size, date and time. A line with fewer separators fills only its first
// fields; the text after the last "|" counts as one more field.
ReportLine parse_report_line(std::string_view line);

// Appends the line (ended by CR LF) to an existing report. False, creating nothing, when the
// report is missing or no regular file, or the write failed.
bool append_report_line(const std::string& report, const ReportLine& line);

// The report's lines in file order (an empty report has none); none when it is missing or no
// regular file.
std::optional<std::vector<std::string>> read_report(const std::string& report);

// Empties an existing report, which stays as a file of length 0. False when it is missing.
bool erase_report(const std::string& report);

}  // namespace vr::junk
