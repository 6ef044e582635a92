/*
 * Decides whether the arguments call for a command or the window, and runs the command.
 * wants_command looks at the first argument alone; run_command then takes one snapshot of the
 * registry, picks the message language from it and the locale, and hands the remaining words to
 * the parser and runner of find or clean. The program's own help, version and refusals are
 * answered here. Parse errors go to standard error through usage_error and end with the usage exit
 * code.
 */
#include "cli/command_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "cli/clean_command.h"
#include "cli/command_help.h"
#include "cli/command_texts.h"
#include "cli/exit_codes.h"
#include "cli/find_command.h"
#include "cli/terminal.h"
#include "common/paths.h"
#include "settings/registry.h"
#include "settings/settings_store.h"

#ifndef VANTOREL_VERSION
#define VANTOREL_VERSION "?"
#endif

namespace vr::cli {
namespace {

constexpr std::string_view kFind = "find";
constexpr std::string_view kClean = "clean";

constexpr HelpCommand kProgramUsage[] = {
    {"", T::CliWindowSynopsis, T::CliProgramPurpose},  // no summary: it is the page's purpose
    {kFind, T::CliFindSynopsis, T::CliFindSummary},
    {kClean, T::CliCleanSynopsis, T::CliCleanSummary},
};
constexpr HelpCommand kProgramCommands[] = {
    {kFind, T::CliFindSynopsis, T::CliFindSummary},
    {kClean, T::CliCleanSynopsis, T::CliCleanSummary},
};
constexpr HelpOption kProgramOptions[] = {
    {"-h, --help", std::nullopt, T::CliOptHelp},
    {"--version", std::nullopt, T::CliOptVersion},
};

bool is_program_option(std::string_view word) {
  return word == "--help" || word == "-h" || word == "--version";
}

// The help's width: the terminal's, at most 100 columns; 80 off a terminal.
std::size_t help_width() {
  // A terminal that reports fewer than 40 columns is treated like no terminal: 30 gives 80, 90
  // stays 90 and 132 becomes 100.
  struct winsize size {};
  if (::isatty(1) && ::ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_col >= 40)
    return std::min<std::size_t>(size.ws_col, 100);
  return 80;
}

void print(int fd, const std::string& text) {
  Output out(fd);
  out.write(text);
}

// The checked excluded masks as the window keeps them (its defaults when none are stored).
std::vector<MaskEntry> settings_excludes(const settings::Hive& hive) {
  const std::string_view key = settings::mask_key(settings::MaskList::Excluded);
  std::vector<MaskEntry> masks;
  // The value's name is the mask itself and its data tells whether it is checked; a mask stored
  // with anything but "1" stays in the list as unchecked.
  for (const std::string& name : hive.value_names(key))
    masks.push_back({name, hive.read_string(key, name) == "1"});
  // The defaults stand in just for an empty list. A list whose masks are all unchecked is kept as
  // it is, so the user's choice holds.
  if (masks.empty()) masks = settings::default_masks(settings::MaskList::Excluded);
  return masks;
}

// With command "find" the message begins "vantorel find: " and the second line points to "vantorel
// find --help"; an empty command leaves the program's name alone.
int usage_error(const vr::Texts& texts, std::string_view command, const UsageError& error) {
  std::string name = "vantorel";
  if (!command.empty()) name.append(" ").append(command);
  print(2, name + ": " + fill(texts.text(error.what), {error.first, error.second}) + "\n" +
               fill(texts.text(T::CliMoreHelp), {name + " --help"}) + "\n");
  return kExitUsage;
}

}  // namespace

bool wants_command(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  if (first == kFind || first == kClean || is_program_option(first)) return true;
  // Other options are the window system's (-platform, -style ...).
  if (first.empty() || first[0] == '-') return false;
  // An existing folder opens the window. Another word, such as a mistyped command, counts as a
  // command so that run_command can refuse it with a message.
  return !paths::is_directory(std::string(first));
}

int run_command(const std::vector<std::string>& arguments, const CommandEnvironment& environment) {
  const settings::Registry registry(environment.registry_path);
  const settings::Hive hive = registry.snapshot();
  // Stays without a value when none is stored, which command_line_texts can tell apart from a
  // stored empty string.
  std::optional<std::string> language;
  if (hive.value_exists(settings::kMainKey, settings::kLanguageValue))
    language = hive.read_string(settings::kMainKey, settings::kLanguageValue);
  const bool english =
      locale_asks_for_english(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  const lang::LanguageTable texts = command_line_texts(environment.files, language, english);

  // Must come before front(), which may not be called on an empty vector. The first argument here
  // is the command, without the program's path.
  if (arguments.empty()) return kExitUsage;
  const std::string& first = arguments.front();
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (first == kFind) {
    const auto request = parse_find(rest);
    if (!request) return usage_error(texts, kFind, request.error());
    if (request.value().help) {
      print(1, find_help(texts, help_width()));
      return kExitDone;
    }
    FindContext context{texts, settings_excludes(hive), ProgressLine::terminal_fd(), 1, 2};
    return run_find(request.value(), context);
  }
  if (first == kClean) {
    const auto request = parse_clean(rest);
    if (!request) return usage_error(texts, kClean, request.error());
    if (request.value().help) {
      print(1, clean_help(texts, help_width()));
      return kExitDone;
    }
    // The context refers to `texts` and does not copy it, so the table has to outlive run_clean.
    // The descriptors for input, output and errors keep their defaults 0, 1 and 2. Questions need
    // standard input and error on a terminal; standard output may be redirected.
    CleanContext context{texts,
                         settings_excludes(hive),
                         environment.files,
                         environment.make_work_folder,
                         ProgressLine::terminal_fd(),
                         ::isatty(0) == 1 && ::isatty(2) == 1};
    return run_clean(request.value(), context);
  }
  if (first == "--version") {
    print(1, std::string("vantorel ") + VANTOREL_VERSION + "\n");
    return kExitDone;
  }
  if (first == "--help" || first == "-h") {
    print(1, help_text({kProgramUsage, T::CliProgramPurpose, kProgramCommands, kProgramOptions}, texts,
                       help_width()));
    return kExitDone;
  }
  if (!first.empty() && first[0] != '-') {
    print(2, concat({"vantorel: ", fill(texts.text(T::CliNotAFolder), {first}), "\n"}));
    return kExitUsage;
  }
  // Reached by an empty word or an option not handled above, both of which wants_command leaves to
  // the window.
  return usage_error(texts, {}, {T::CliUnknownOption, first, {}});
}

}  // namespace vr::cli
