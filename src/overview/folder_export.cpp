/*
 * Turns groups of copied folders into CSV or JSON text and writes it to a file. listed_folders
 * first copies paths and counts out of the tree, so the later steps need only that list. The whole
 * text is built in memory before the file writer gets it.
 */
#include "overview/folder_export.h"

#include <array>

#include "common/file_writer.h"

namespace vr::overview {

std::vector<ListedFolderGroup> listed_folders(const FolderTree& tree,
                                              const std::vector<FolderGroup>& groups) {
  std::vector<ListedFolderGroup> listed;
  for (const FolderGroup& group : groups) {
    ListedFolderGroup& folders = listed.emplace_back();
    for (std::uint32_t k : group.folders) folders.push_back({tree.path(k), group.files, group.bytes});
  }
  return listed;
}

std::string folders_csv(const std::vector<ListedFolderGroup>& groups) {
  std::string out = "group,folder,files,bytes\r\n";
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const ListedFolder& folder : groups[g]) {
      // The rows of a group share its number: a second group of two folders gives two rows that
      // begin with "2,".
      out += std::to_string(g + 1);
      out += ',';
      // Only the path can hold commas or quotes; the other fields are plain numbers.
      out += cleanup::csv_field(folder.path);
      out += ',';
      out += std::to_string(folder.files);
      out += ',';
      out += std::to_string(folder.bytes);
      out += "\r\n";
    }
  }
  return out;
}

std::string folders_json(const std::vector<ListedFolderGroup>& groups) {
  std::string out = "[";
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // The comma goes before each element but the first, as JSON allows none after the last.
    out += g == 0 ? "\n  [" : ",\n  [";
    for (std::size_t f = 0; f < groups[g].size(); ++f) {
      const ListedFolder& folder = groups[g][f];
      out += f == 0 ? "\n    " : ",\n    ";
      out += "{\"folder\": ";
      out += cleanup::json_string(folder.path);
      out += ", \"files\": ";
      out += std::to_string(folder.files);
      out += ", \"bytes\": ";
      out += std::to_string(folder.bytes);
      out += '}';
    }
    out += "\n  ]";
  }
  // An empty list gives "[]" on one line; otherwise the closing bracket gets its own line.
  out += groups.empty() ? "]\n" : "\n]\n";
  return out;
}

namespace {

// The writer of each format of the export (cleanup::kExportFormats).
struct FolderWriter {
  cleanup::ExportFormat format;
  std::string (*text)(const std::vector<ListedFolderGroup>& groups);
};
// A format can be written only if it has a row here.
constexpr auto kFolderWriters = std::to_array<FolderWriter>({
    {cleanup::ExportFormat::Csv, folders_csv},
    {cleanup::ExportFormat::Json, folders_json},
});

}  // namespace

bool write_folder_export(const std::string& path, const std::vector<ListedFolderGroup>& groups,
                         cleanup::ExportFormat format, Journal* journal) {
  WriteRules rules;
  rules.journal = journal;
  for (const FolderWriter& writer : kFolderWriters) {
    if (writer.format == format) return vr::replace_file(path, writer.text(groups), rules);
  }
  // Reached only for a format without a writer; no file has been touched then.
  return false;
}

}  // namespace vr::overview
