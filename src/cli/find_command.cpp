/*
 * Carries the find command from its words to its exit code. parse_find turns the words into a
 * request or a usage error; run_find resolves the folders, searches them, and writes either the
 * groups of copies or, with --unique, the files without a copy. Both writers share the formats:
 * JSON and CSV go through the cleanup list's own text functions, the others print bare paths.
 * Results go to the context's output and messages to its error descriptor, so the list stays clean
 * for a pipe.
 */
#include "cli/find_command.h"

#include <cerrno>
#include <cstring>

#include "cleanup/export_list.h"
#include "cli/command_help.h"
#include "cli/exit_codes.h"
#include "cli/terminal.h"

namespace vr::cli {
namespace {

constexpr OptionSpec kFindOptions[] = {
    {"--unique", 0, false},   {"--json", 0, false},      {"--csv", 0, false},
    {"--print0", '0', false}, {"--exit-code", 0, false}, {"--help", 'h', false},
};

constexpr HelpCommand kFindUsage[] = {{"find", T::CliFindSynopsis, T::CliFindSummary}};
constexpr HelpOption kFindHelp[] = {
    {"--unique", std::nullopt, T::CliOptUnique},
    {"--json", std::nullopt, T::CliOptJson},
    {"--csv", std::nullopt, T::CliOptCsv},
    {"-0, --print0", std::nullopt, T::CliOptPrint0},
    {"--exit-code", std::nullopt, T::CliOptExitCode},
    {"-h, --help", std::nullopt, T::CliOptHelp},
};

cleanup::ListedFile listed(const FoundFile& file) {
  constexpr std::int64_t kNanoseconds = 1'000'000'000;
  // Division cuts toward zero, so times before 1970 need the step down below: -1'500'000'000 ns
  // gives -1 with a negative remainder, then -2. An exact -2'000'000'000 stays -2.
  std::int64_t seconds = file.identity.modified_ns / kNanoseconds;
  if (file.identity.modified_ns % kNanoseconds < 0) --seconds;  // before 1970: rounded down
  return {file.path, file.identity.size, seconds};
}

std::string listed_output(const std::vector<cleanup::ListedGroup>& groups, FindFormat format) {
  return format == FindFormat::json ? cleanup::json_text(groups) : cleanup::csv_text(groups);
}

void say(int fd, const std::string& text) {
  Output out(fd);
  out.write(concat({"vantorel: ", text, "\n"}));
}

}  // namespace

Result<FindRequest, UsageError> parse_find(const std::vector<std::string>& words) {
  const ParsedArguments parsed = parse_arguments(words, with_search_options(kFindOptions));
  if (parsed.error) return *parsed.error;
  FindRequest request;
  // The option that set the format, empty while none has; it is kept so that a clash can name both
  // options.
  std::string_view format_option;
  const auto set_format = [&](FindFormat format, std::string_view option) -> std::optional<UsageError> {
    // Repeating one format option is accepted, but "--json --csv" is refused with both names, in
    // the order given.
    if (!format_option.empty() && format_option != option)
      return UsageError{T::CliOptionsClash, std::string(format_option), std::string(option)};
    format_option = option;
    request.format = format;
    return std::nullopt;
  };
  for (const ParsedOption& option : parsed.options) {
    std::optional<UsageError> error;
    // Options shared with other searches are tried first. A true result means the option was
    // taken, though its value may still be wrong, hence the check of `error` inside.
    if (take_search_option(option, request.search, error)) {
      if (error) return *error;
      continue;
    }
    if (option.name == "--unique") {
      request.unique = true;
    } else if (option.name == "--json") {
      error = set_format(FindFormat::json, option.name);
    } else if (option.name == "--csv") {
      error = set_format(FindFormat::csv, option.name);
    } else if (option.name == "--print0") {
      error = set_format(FindFormat::nul, option.name);
    } else if (option.name == "--exit-code") {
      request.exit_code = true;
    } else if (option.name == "--help") {
      request.help = true;
    }
    if (error) return *error;
  }
  // Help is answered before the folders are checked, so "find --help" needs none. A faulty option
  // has already returned its error by then.
  if (request.help) return request;
  request.folders = parsed.operands;
  if (request.folders.empty()) return UsageError{T::CliNoFolders, {}, {}};
  if (request.search.across && request.folders.size() < 2)
    return UsageError{T::CliAcrossNeedsTwo, "--across", {}};
  return request;
}

std::string find_help(const vr::Texts& texts, std::size_t width) {
  return help_text({kFindUsage, T::CliFindPurpose, {}, with_search_help(kFindHelp)}, texts, width);
}

void write_found(const std::vector<FoundGroup>& groups, FindFormat format, Output& out) {
  if (format == FindFormat::json || format == FindFormat::csv) {
    std::vector<cleanup::ListedGroup> listed_groups;
    listed_groups.reserve(groups.size());
    for (const FoundGroup& group : groups) {
      cleanup::ListedGroup& files = listed_groups.emplace_back();
      for (const FoundFile& file : group) files.push_back(listed(file));
    }
    out.write(listed_output(listed_groups, format));
    return;
  }
  // An empty line (an empty record) between two groups, as fdupes and jdupes print.
  const char end[] = {format == FindFormat::nul ? '\0' : '\n'};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // Two groups, a with b and c with d, come out as a, b, an empty line, c, d; nothing extra
    // precedes the first group or follows the last.
    if (g > 0) out.write({end, 1});
    for (const FoundFile& file : groups[g]) {
      out.write(file.path);
      out.write({end, 1});
    }
  }
}

void write_unique(const std::vector<std::string>& files, FindFormat format, Output& out) {
  if (format == FindFormat::json || format == FindFormat::csv) {
    std::vector<cleanup::ListedGroup> groups;
    groups.reserve(files.size());
    // A file without a copy becomes a group of one, so the list keeps the same shape as that of
    // the copies.
    for (const std::string& path : files) groups.push_back({cleanup::listed_file(path)});
    out.write(listed_output(groups, format));
    return;
  }
  const char end[] = {format == FindFormat::nul ? '\0' : '\n'};
  for (const std::string& path : files) {
    out.write(path);
    out.write({end, 1});
  }
}

int run_find(const FindRequest& request, const FindContext& context) {
  const vr::Texts& texts = context.texts;
  const auto folders = real_folders(request.folders);
  if (!folders) {
    say(context.error_fd, fill(texts.text(folders.error().what), {folders.error().first}));
    return kExitUsage;
  }
  const SearchRequest search = search_request(request.search, folders.value(), context.settings_excludes);

  // Lives until the function returns, because a stop signal is asked about again after the output.
  StopSignals signals;
  FolderSearch found;
  {
    // The inner block ends the progress line's life before messages or results are written.
    ProgressLine progress(texts, context.progress_fd);
    found = search_folders(search, progress, texts);
  }
  // A stopped search writes no partial list, just the message.
  if (found.stopped) {
    say(context.error_fd, texts.text(T::CliStopped));
    return StopSignals::exit_code();
  }
  // The groups are moved out of `found`, so from here on `groups` must be used; found.files and
  // found.skipped remain untouched.
  std::vector<FoundGroup> groups = request.search.across
                                       ? groups_across(std::move(found.groups), search.folders)
                                       : std::move(found.groups);
  Output out(context.out_fd);
  if (request.unique) {
    write_unique(files_without_copy(found.files, groups, search.folders, request.search.across),
                 request.format, out);
  } else {
    write_found(groups, request.format, out);
  }
  // Flushing here brings out a write failure while the exit code can still tell of it.
  if (!out.flush()) {
    say(context.error_fd, fill(texts.text(T::CliCannotWrite), {std::strerror(errno)}));
    return kExitSkipped;
  }
  // Skipped entries outrank --exit-code: with copies found and 2 entries skipped the code is 3,
  // not 1.
  if (found.skipped > 0) {
    say(context.error_fd, fill(texts.text(T::CliEntriesSkipped), {std::to_string(found.skipped)}));
    return kExitSkipped;
  }
  if (StopSignals::received() != 0) return StopSignals::exit_code();
  // The groups decide this even with --unique, where the list written holds the other files.
  return request.exit_code && !groups.empty() ? kExitCopiesFound : kExitDone;
}

}  // namespace vr::cli
