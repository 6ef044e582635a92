#pragma once
// The --help texts of the commands, wrapped to a terminal's width.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/texts.h"

namespace vr::cli {

// One option as the help lists it: its words ("-0, --print0"), the entry naming its value (or
// none) and the entry describing it.
struct HelpOption {
  std::string_view words;
  std::optional<T> value;
  T description;
};

// A command as the program's own page lists it.
struct HelpCommand {
  std::string_view name;  // "find"; empty for the window
  T synopsis;             // what follows the name on the usage line
  T summary;
};

struct HelpPage {
  std::span<const HelpCommand> usage;  // one usage line each; the first is the page's own
  T purpose;
  std::span<const HelpCommand> commands;  // listed with their summaries (the program's page)
  std::span<const HelpOption> options;
};

// The help page: usage line, purpose, options and exit codes, lines at most `width` characters
// wide where words allow.
std::string help_text(const HelpPage& page, const vr::Texts& texts, std::size_t width = 80);

// The words wrapped to lines of at most width characters, each line begun with `indent` blanks
// but the first; every line ends with '\n'.
std::string wrapped(std::string_view text, std::size_t width, std::size_t indent);

}  // namespace vr::cli
