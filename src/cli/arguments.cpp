/*
 * Splits a command's words into options and operands against a table of options, and reads the
 * numbers that option values hold. parse_arguments goes through the words once and stops at the
 * first wrong one, leaving in the result what it had read so far. parse_size and parse_count share
 * one digit reader that takes the largest value allowed.
 */
#include "cli/arguments.h"

#include <cctype>
#include <limits>

namespace vr::cli {
namespace {

const OptionSpec* find_long(std::span<const OptionSpec> specs, std::string_view name) {
  for (const OptionSpec& spec : specs) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

const OptionSpec* find_short(std::span<const OptionSpec> specs, char name) {
  for (const OptionSpec& spec : specs) {
    // 0 stands for no short name and must not match a character.
    if (spec.short_name != 0 && spec.short_name == name) return &spec;
  }
  return nullptr;
}

// Digits only, without overflow past at_most.
std::optional<std::uint64_t> whole_number(std::string_view digits, std::uint64_t at_most) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (at_most - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

ParsedArguments parse_arguments(const std::vector<std::string>& words, std::span<const OptionSpec> specs) {
  ParsedArguments out;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string& word = words[k];
    if (word == "--") {
      out.operands.insert(out.operands.end(), words.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                          words.end());
      break;
    }
    // An empty word and a lone "-" are operands.
    if (word.size() < 2 || word[0] != '-') {
      out.operands.push_back(word);
      continue;
    }
    const OptionSpec* spec = nullptr;
    std::optional<std::string> inline_value;
    if (word[1] == '-') {
      const auto equals = word.find('=');
      spec = find_long(specs, std::string_view(word).substr(0, equals));
      // Cut at the first "=": "--name=a=b" gives the value "a=b".
      if (equals != std::string::npos) inline_value = word.substr(equals + 1);
    } else if (word.size() == 2) {
      // Longer words with a single dash, such as "-ab", leave spec null and are reported as
      // unknown; short options are not bundled.
      spec = find_short(specs, word[1]);
    }
    if (!spec) {
      out.error = UsageError{T::CliUnknownOption, word, {}};
      return out;
    }
    if (!spec->takes_value) {
      if (inline_value) {
        out.error = UsageError{T::CliNoValueWanted, std::string(spec->name), {}};
        return out;
      }
      out.options.push_back({spec->name, {}});
    } else if (inline_value) {
      out.options.push_back({spec->name, *inline_value});
    } else if (k + 1 < words.size()) {
      // The next word is the value even if it starts with a dash; ++k keeps it from being read
      // again.
      out.options.push_back({spec->name, words[++k]});
    } else {
      out.error = UsageError{T::CliMissingValue, std::string(spec->name), {}};
      return out;
    }
  }
  return out;
}

std::optional<std::int64_t> parse_size(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  std::string_view unit = text.substr(digits);
  int shift = 0;
  constexpr std::string_view kUnits = "KMGT";  // 2^10, 2^20, 2^30, 2^40
  if (!unit.empty()) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(unit[0])));
    if (const auto at = kUnits.find(letter); at != std::string_view::npos) {
      shift = 10 * static_cast<int>(at + 1);
      unit.remove_prefix(1);
    }
  }
  // "iB" needs a unit letter before it: "5KiB" passes, "5iB" does not.
  const bool plain_unit =
      unit.empty() || unit == "B" || unit == "b" || (shift != 0 && (unit == "iB" || unit == "ib"));
  if (!plain_unit) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The limit is shifted down first, so shifting the value up again stays within 63 bits. "2K" is
  // 2 with shift 10, thus 2048; "K" alone fails for want of digits.
  const auto value = whole_number(text.substr(0, digits), kMax >> shift);
  if (!value) return std::nullopt;
  return static_cast<std::int64_t>(*value << shift);
}

std::optional<unsigned> parse_count(std::string_view text, unsigned at_most) {
  const auto value = whole_number(text, at_most);
  if (!value) return std::nullopt;
  return static_cast<unsigned>(*value);
}

}  // namespace vr::cli
