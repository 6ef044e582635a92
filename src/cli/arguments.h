#pragma once
// The command line's words: options (long "--name", "--name=value", short "-x") and operands,
// read against a command's table of options, and the values some options take.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/texts.h"

namespace vr::cli {

struct OptionSpec {
  std::string_view name;  // "--mask"
  char short_name = 0;    // '0' for "-0"; 0 when there is none
  bool takes_value = false;
};

struct ParsedOption {
  std::string_view name;  // the long name, also when the short one was given
  std::string value;
};

// A wrong use: the text's entry and what it names (%1, %2).
struct UsageError {
  T what = T::CliUnknownOption;
  std::string first;
  std::string second;
};

struct ParsedArguments {
  std::vector<ParsedOption> options;  // in the order given
  std::vector<std::string> operands;  // everything else; all words after "--"
  std::optional<UsageError> error;    // the first wrong word
};

ParsedArguments parse_arguments(const std::vector<std::string>& words, std::span<const OptionSpec> specs);

// A byte count: digits, then at most one of K, M, G, T (powers of 1024, any case), optionally
// followed by "B" or "iB". None for anything else, or beyond 2^63 - 1.
std::optional<std::int64_t> parse_size(std::string_view text);

// A whole number from 0 to at most; none for anything else.
std::optional<unsigned> parse_count(std::string_view text, unsigned at_most);

}  // namespace vr::cli
