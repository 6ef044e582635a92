/*
 * Builds the text of a help page as one string, from entries that name texts in the language
 * table. help_text puts the parts in a fixed order: usage lines, purpose, commands, options, exit
 * codes; commands and options are left out when the page has none. Two-column parts go through
 * row, which sets the left cell and hands the description to wrapped. Nothing is printed here and
 * no state is kept between calls.
 */
#include "cli/command_help.h"

#include <algorithm>
#include <initializer_list>

#include "common/text.h"

namespace vr::cli {
namespace {

constexpr std::string_view kProgram = "vantorel";
constexpr std::size_t kColumn = 26;     // where descriptions begin
constexpr std::size_t kCodeColumn = 8;  // where the exit codes' meanings begin

struct ExitCode {
  int code;
  T meaning;
};
constexpr ExitCode kExitCodes[] = {{0, T::CliExitDone},
                                   {1, T::CliExitCopies},
                                   {2, T::CliExitUsage},
                                   {3, T::CliExitSkipped},
                                   {130, T::CliExitStopped}};

// The first cell padded to the column (or followed by a new line when it is longer), then the
// description wrapped beside it.
std::string row(const std::string& cell, const std::string& description, std::size_t width,
                std::size_t column = kColumn) {
  std::string out = "  " + cell;
  const std::size_t used = 2 + text::length(cell);
  // At least two blanks must part the cell from its description. With column 26, a cell of 22
  // characters still fits (2 + 22 + 2 = 26); one of 23 puts the description on the next line.
  if (used + 2 > column) {
    out += '\n';
    out.append(column, ' ');
  } else {
    out += std::string(column - used, ' ');
  }
  // The description gets no less than 20 characters: width 80 leaves 54 beside column 26, while
  // width 40 gives 20, so lines may then reach column 46.
  return out + wrapped(description, width > column + 20 ? width - column : 20, column);
}

}  // namespace

std::string wrapped(std::string_view text, std::size_t width, std::size_t indent) {
  std::string out;
  std::size_t line = 0;  // characters on the current line
  std::size_t at = 0;
  while (at < text.size()) {
    // For the last word find gives npos, which min cuts to the text's size; `at` then passes the
    // end and the loop stops.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    const std::size_t length = text::length(word);
    // The 1 is the blank before the word. A word longer than the width is not cut but stands alone
    // on its line.
    if (line > 0 && line + 1 + length > width) {
      out += '\n';
      out.append(indent, ' ');
      line = 0;
    } else if (line > 0) {
      out += ' ';
      ++line;
    }
    out += word;
    line += length;
  }
  return out + "\n";
}

std::string help_text(const HelpPage& page, const vr::Texts& texts, std::size_t width) {
  // Appended piece by piece: GCC 12 warns falsely of an overlap in "text" + std::string.
  std::string out;
  const auto line_of = [&](std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) out.append(piece);
    out += '\n';
  };
  const std::string usage = texts.text(T::CliUsage);
  for (std::size_t k = 0; k < page.usage.size(); ++k) {
    const HelpCommand& command = page.usage[k];
    // Later usage lines begin with as many blanks as the usage word has characters, so the program
    // names stand under each other.
    const std::string blanks(text::length(usage), ' ');
    const std::string synopsis = texts.text(command.synopsis);
    if (command.name.empty()) {
      line_of({k == 0 ? usage : blanks, " ", kProgram, " ", synopsis});
    } else {
      line_of({k == 0 ? usage : blanks, " ", kProgram, " ", command.name, " ", synopsis});
    }
  }
  out += '\n';
  out += wrapped(texts.text(page.purpose), width, 0);
  if (!page.commands.empty()) {
    out += '\n';
    line_of({texts.text(T::CliCommandsTitle)});
    for (const HelpCommand& command : page.commands)
      out += row(std::string(command.name), texts.text(command.summary), width);
  }
  if (!page.options.empty()) {
    out += '\n';
    line_of({texts.text(T::CliOptionsTitle)});
    for (const HelpOption& option : page.options) {
      std::string cell(option.words);
      if (option.value) cell.append(" ").append(texts.text(*option.value));
      out += row(cell, texts.text(option.description), width);
    }
  }
  out += '\n';
  line_of({texts.text(T::CliExitCodesTitle)});
  for (const ExitCode& code : kExitCodes)
    out += row(std::to_string(code.code), texts.text(code.meaning), width, kCodeColumn);
  return out;
}

}  // namespace vr::cli
