#pragma once
// The list of copies written to a file of the user's choice: CSV (RFC 4180) or JSON, UTF-8.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/journal.h"

namespace vr::cleanup {

// One file of an exported group as it stands on disk at the export.
struct ListedFile {
  std::string path;
  std::optional<std::int64_t> size;      // none: no regular file there
  std::optional<std::int64_t> modified;  // seconds since the epoch; none when unreadable
};
using ListedGroup = std::vector<ListedFile>;

enum class ExportFormat { Csv, Json };

// A header row "group,path,size,modified" and one row per file, the group counted from 1; fields
// quoted where they hold a comma, a quote or a line break; lines end with CR LF. A path is its
// bytes as they are, also those that are not UTF-8.
std::string csv_text(const std::vector<ListedGroup>& groups);
// An array of groups, each an array of {"path", "size", "modified"}; null for what is unknown. A
// byte of a path that is not UTF-8 is written "\udcXX" (Python's surrogateescape: os.fsencode
// gives the byte back).
std::string json_text(const std::vector<ListedGroup>& groups);

// A CSV field: quoted where it holds a comma, a quote or a line break.
std::string csv_field(const std::string& value);
// A JSON string of the bytes: valid UTF-8 as it is, control characters, '"' and '\\' escaped, and
// each byte outside valid UTF-8 as "\udcXX".
std::string json_string(const std::string& value);

// An export format: its name (the command line's option), the suffix of its files, its file type
// in the save dialog, and its writer.
struct ExportFormatInfo {
  ExportFormat value;
  std::string_view name;
  std::string_view suffix;
  std::string_view filter;
  std::string (*text)(const std::vector<ListedGroup>& groups);
};

// Every format, in the order of the save dialog's file types; the first is the default.
inline constexpr auto kExportFormats = std::to_array<ExportFormatInfo>({
    {ExportFormat::Csv, "csv", ".csv", "CSV (*.csv)", csv_text},
    {ExportFormat::Json, "json", ".json", "JSON (*.json)", json_text},
});

const ExportFormatInfo& export_format_info(ExportFormat format);
// The save dialog's file types, ";;" between them.
std::string export_filters();
// The format of a file type the dialog gives back; none for another text.
std::optional<ExportFormat> format_of_filter(std::string_view filter);

// The format whose suffix the name ends with (any case), the default otherwise.
ExportFormat export_format(const std::string& path);

// The file's size and modification time now (links followed, as the view shows them).
ListedFile listed_file(const std::string& path);

// Local time in ISO 8601 with the zone's offset: 2026-12-20T18:04:26+01:00.
std::string iso_time(std::int64_t seconds);

// The path with the format's suffix added when its file name has none.
std::string with_suffix(const std::string& path, ExportFormat format);

// Reads back a list that csv_text or json_text wrote (or one of their form written by hand or by
// another tool): the groups in order, each file's path and size (null or empty: none); the times
// are not read. JSON is told by its first character "[" (after blanks and a byte-order mark), CSV
// by its header "group,path,size,modified"; a CSV row starts a new group where its number differs
// from the row above. None for a text of neither form, or with a row that cannot be read.
std::optional<std::vector<ListedGroup>> read_export(std::string_view text);

// Writes the groups in the format, whole, through the one writer (its temporary beside the target
// named in the journal); false when it cannot be written (an old file there stays as it was).
bool write_export(const std::string& path, const std::vector<ListedGroup>& groups, ExportFormat format,
                  Journal* journal);
// The same in the format of the path's extension, without a journal.
bool write_export(const std::string& path, const std::vector<ListedGroup>& groups);

}  // namespace vr::cleanup
