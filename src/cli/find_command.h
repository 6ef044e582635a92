#pragma once
// vantorel find: the window's walk and exact search, the copies printed to standard output.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/folder_search.h"
#include "cli/terminal.h"
#include "common/result.h"
#include "common/texts.h"

namespace vr::cli {

enum class FindFormat { text, nul, json, csv };

struct FindRequest {
  std::vector<std::string> folders;  // as given
  SearchWords search;
  bool unique = false;
  bool exit_code = false;
  FindFormat format = FindFormat::text;
  bool help = false;
};

// The words after "find".
Result<FindRequest, UsageError> parse_find(const std::vector<std::string>& words);

// The find command's help page.
std::string find_help(const vr::Texts& texts, std::size_t width);

// What the command prints for the groups (in the text formats one path a line and an empty line
// between two groups), or for the files without a copy (each a group of one; in the text formats
// one path a line).
void write_found(const std::vector<FoundGroup>& groups, FindFormat format, Output& out);
void write_unique(const std::vector<std::string>& files, FindFormat format, Output& out);

// What a run needs besides its request.
struct FindContext {
  const vr::Texts& texts;
  std::vector<MaskEntry> settings_excludes;  // the excluded masks of the window's settings
  int progress_fd = -1;                      // the progress line's terminal, or -1
  int out_fd = 1;
  int error_fd = 2;
};

// Runs the command; the process's exit code.
int run_find(const FindRequest& request, const FindContext& context);

}  // namespace vr::cli
