#pragma once
// The window's walk and exact search over the folders of a command line. Nothing is moved (there
// are no junk masks) and no work file is written: the file list stays in memory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/command_help.h"
#include "cli/terminal.h"
#include "common/mask_entry.h"
#include "common/packed_lines.h"
#include "common/result.h"
#include "common/safe_path.h"
#include "common/texts.h"

namespace vr::cli {

struct SearchRequest {
  std::vector<std::string> folders;  // real paths (real_folders)
  std::string mask = "*.*";
  std::vector<MaskEntry> excluded_masks;
  std::int64_t min_size = 0;
  unsigned threads = 0;
};

// The options of a search of folders, as find and clean take them.
struct SearchWords {
  std::string mask = "*.*";
  std::vector<std::string> excluded;  // --exclude
  bool settings_excludes = true;      // the excluded masks checked in the window's settings apply too
  std::int64_t min_size = 0;
  unsigned threads = 0;
  bool across = false;      // only groups with files under two or more of the folders
  std::string first_given;  // the first of these options given; empty when none was
};

inline constexpr OptionSpec kSearchOptions[] = {
    {"--mask", 0, true},     {"--exclude", 0, true}, {"--no-default-excludes", 0, false},
    {"--min-size", 0, true}, {"--threads", 0, true}, {"--across", 0, false},
};
inline constexpr HelpOption kSearchHelp[] = {
    {"--mask", T::CliMetaMask, T::CliOptMask},
    {"--exclude", T::CliMetaMask, T::CliOptExclude},
    {"--no-default-excludes", std::nullopt, T::CliOptNoDefaultExcludes},
    {"--min-size", T::CliMetaSize, T::CliOptMinSize},
    {"--threads", T::CliMetaNumber, T::CliOptThreads},
    {"--across", std::nullopt, T::CliOptAcross},
};

// The search options followed by a command's own.
std::vector<OptionSpec> with_search_options(std::span<const OptionSpec> own);
std::vector<HelpOption> with_search_help(std::span<const HelpOption> own);

// Takes the option into the words when it is a search option (true); a bad value is the error.
bool take_search_option(const ParsedOption& option, SearchWords& words, std::optional<UsageError>& error);

// A file of a group of copies and what the search saw of it.
struct FoundFile {
  std::string path;
  FileIdentity identity;
};
using FoundGroup = std::vector<FoundFile>;

struct FolderSearch {
  PackedLines files;               // every file the walk took, folder by folder
  std::vector<FoundGroup> groups;  // the copies, in the window's row order; every row, none cut
  std::size_t skipped = 0;         // entries the walk met but could not take
  bool stopped = false;            // a stop signal came: the rest is empty
};

// The given folders as real paths (links resolved), in their order, each once; the first that
// is not a folder is the error (CliNotAFolder).
Result<std::vector<std::string>, UsageError> real_folders(const std::vector<std::string>& given);

// The search of the folders (real paths) that the words ask for.
SearchRequest search_request(const SearchWords& words, std::vector<std::string> folders,
                             const std::vector<MaskEntry>& settings_excludes);

// Walks the folders (a folder inside another is walked once, with it) and searches the files.
FolderSearch search_folders(const SearchRequest& request, ProgressLine& progress, const vr::Texts& texts);

// The groups with files under two or more of the folders (each file counted under its deepest).
std::vector<FoundGroup> groups_across(std::vector<FoundGroup> groups,
                                      const std::vector<std::string>& folders);

// The files that are in no group. only_first: just those under the first folder (its deepest),
// for files of the first folder without a copy in the others.
std::vector<std::string> files_without_copy(const PackedLines& files, const std::vector<FoundGroup>& groups,
                                            const std::vector<std::string>& folders, bool only_first);

}  // namespace vr::cli
