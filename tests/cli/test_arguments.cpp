// The command line's words and texts: options and operands, byte counts, the locale's language,
// filled and wrapped texts, and the progress line's width.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/command_help.h"
#include "cli/command_texts.h"
#include "cli/terminal.h"
#include "common/text.h"
#include "lang/default_language.h"

namespace vr::cli {
namespace {

// Each entry holds the long name, the short letter or 0 for none, and whether the option takes a
// value.
constexpr std::array<OptionSpec, 3> kSpecs = {
    {{"--mask", 0, true}, {"--print0", '0', false}, {"--json", 0, false}}};

TEST(CliArguments, OptionsTakeTheirValuesInBothFormsAndOperandsStayInOrder) {
  // The value may be the next word or follow '='. A bare "--" ends the options, so the "--json"
  // after it is an operand, and a single "-" is an operand as well.
  const ParsedArguments parsed =
      parse_arguments({"a", "--mask", "*.jpg", "-0", "b", "--mask=*.t=x", "--", "--json", "-"}, kSpecs);
  ASSERT_FALSE(parsed.error);
  // A repeated option is kept as a separate entry in the order given, so "--mask" is here twice.
  ASSERT_EQ(parsed.options.size(), 3u);
  EXPECT_EQ(parsed.options[0].name, "--mask");
  EXPECT_EQ(parsed.options[0].value, "*.jpg");
  EXPECT_EQ(parsed.options[1].name, "--print0");  // the long name for the short one
  EXPECT_EQ(parsed.options[2].value, "*.t=x");    // only the first '=' parts name and value
  EXPECT_EQ(parsed.operands, (std::vector<std::string>{"a", "b", "--json", "-"}));
}

TEST(CliArguments, TheFirstWrongWordIsTheError) {
  struct Case {
    std::vector<std::string> words;
    T what;
    // The word the error names. For "--json=yes" it is the option without its value.
    std::string first;
  };
  const std::vector<Case> cases = {
      {{"--masks", "x"}, T::CliUnknownOption, "--masks"},  // no abbreviations
      {{"-x"}, T::CliUnknownOption, "-x"},
      {{"-0j"}, T::CliUnknownOption, "-0j"},
      {{"a", "--mask"}, T::CliMissingValue, "--mask"},
      {{"--json=yes"}, T::CliNoValueWanted, "--json"},
      {{"--bad", "--mask"}, T::CliUnknownOption, "--bad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front());
    const ParsedArguments parsed = parse_arguments(c.words, kSpecs);
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->what, c.what);
    EXPECT_EQ(parsed.error->first, c.first);
  }
}

TEST(CliArguments, ByteCountsWithBinarySuffixes) {
  // Suffixes are powers of 1024 in either case of letter, so "10k", "10KB" and "10KiB" are all 10
  // * 1024 = 10240. The limit is checked after scaling: 8388607T is 2^63 - 2^40 and fits, while
  // 8388608T is exactly 2^63 and does not. Signs, fractions, spaces and leftover letters give
  // nullopt.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"0", 0},
      {"1536", 1536},
      {"10k", 10240},
      {"10KB", 10240},
      {"10KiB", 10240},
      {"3M", 3 << 20},
      {"2G", std::int64_t{2} << 30},
      {"1T", std::int64_t{1} << 40},
      {"7B", 7},
      {"9223372036854775807", INT64_MAX},
      {"8388607T", std::int64_t{8388607} << 40},
      {"9223372036854775808", std::nullopt},  // past 2^63 - 1
      {"8388608T", std::nullopt},
      {"", std::nullopt},
      {"K", std::nullopt},
      {"-1", std::nullopt},
      {"1.5M", std::nullopt},
      {"12Q", std::nullopt},
      {"1iB", std::nullopt},
      {"1KBB", std::nullopt},
      {" 1", std::nullopt},
  };
  for (const auto& [text, wanted] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_size(text), wanted);
  }
  EXPECT_EQ(parse_count("16", 1024), 16u);
  EXPECT_EQ(parse_count("1025", 1024), std::nullopt);
  // Too large even for an unsigned 64-bit number, so the digits must not wrap round to a value
  // under the limit.
  EXPECT_EQ(parse_count("99999999999999999999", 1024), std::nullopt);
  EXPECT_EQ(parse_count("+1", 1024), std::nullopt);
}

// The order is LC_ALL, LC_MESSAGES, LANG, and the first one that is neither null nor empty decides
// alone. With LC_ALL "de_DE@euro" the answer is no, whatever "en_US" the others hold. With none
// set it is no as well. The language must be exactly "en", so "english" does not match.
TEST(CliTexts, TheLocaleAsksForEnglishByItsFirstSetVariable) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    bool english;
  };
  const std::vector<Case> cases = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C", true},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "POSIX", true},
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "en", true},
      {nullptr, nullptr, "ru_RU.UTF-8", false},
      {nullptr, nullptr, "english", false},
      {"", "", "en_GB", true},
      {"ru_RU.UTF-8", nullptr, "C", false},
      {nullptr, "en_AU.UTF-8", "de_DE", true},
      {"de_DE@euro", "en_US", "en_US", false},
      {"C", "ru_RU", nullptr, true},
  };
  for (const Case& c : cases) {
    // A null variable is shown as "-", since a std::string cannot be made from a null pointer.
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_messages ? c.lc_messages : "-") + " " +
                 (c.lang ? c.lang : "-"));
    EXPECT_EQ(locale_asks_for_english(c.lc_all, c.lc_messages, c.lang), c.english);
  }
}

TEST(CliTexts, FillReplacesEachMarkOnceAndLeavesOthers) {
  EXPECT_EQ(fill("%1 and %2", {"a%2", "b"}), "a%2 and b");  // an argument is not searched again
  // Marks go by number, not by position, and the same one may be used again.
  EXPECT_EQ(fill("%2, %1, %1", {"x", "y"}), "y, x, x");
  // A mark without an argument stays as written, and so does a percent sign with no number after
  // it.
  EXPECT_EQ(fill("100% of %3", {"a"}), "100% of %3");
}

TEST(CliTexts, WrappedLinesCountCharactersNotBytes) {
  const std::string text = "оставить в каждой группе один файл и убрать остальные";
  // Width 20, indent 4. The indent applies from the second line on and comes on top of the width,
  // so later lines may have 24 characters.
  const std::string out = wrapped(text, 20, 4);
  std::size_t start = 0;
  std::vector<std::string> lines;
  // Collects only lines that end in a line feed, which wrapped also puts after the last one.
  for (std::size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  // The text has over 40 characters, so it cannot fit on two lines of 20; the check also keeps the
  // loop below from passing on an empty result.
  ASSERT_GE(lines.size(), 3u);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    EXPECT_LE(text::length(lines[k]), k == 0 ? 20u : 24u) << lines[k];
    if (k > 0) {
      // Exactly four spaces: the blank at which the text was broken must not move to the next
      // line.
      EXPECT_TRUE(lines[k].rfind("    ", 0) == 0 && lines[k][4] != ' ') << lines[k];
    }
  }
  // A word longer than the width is left whole rather than split.
  EXPECT_EQ(wrapped("a-word-longer-than-the-width", 5, 2), "a-word-longer-than-the-width\n");
}

TEST(CliProgress, TheLineIsCutToTheTerminalsWidthInCharacters) {
  const lang::LanguageTable russian = lang::default_language_table();
  // With -1 nothing is shown, yet line() still builds its text, so the test needs no terminal.
  ProgressLine progress(russian, -1);
  EXPECT_FALSE(progress.shown());
  progress.begin(Stage::walk);
  progress.set_folder_count("12");
  progress.set_file_count("3456");
  const std::string walk = progress.line(200);
  EXPECT_NE(walk.find(russian.text(T::CliStageWalk)), std::string::npos);
  EXPECT_NE(walk.find("12 " + russian.text(T::CliFolders)), std::string::npos);
  EXPECT_NE(walk.find("3456 " + russian.text(T::CliFiles)), std::string::npos);
  // Compared in characters: the Russian text takes two bytes for each Cyrillic letter, so a cut by
  // bytes would come out shorter.
  EXPECT_EQ(text::length(progress.line(10)), 10u);
  EXPECT_TRUE(text::is_utf8(progress.line(10)));  // never cut inside a character

  progress.begin(Stage::sizes, 1000);
  progress.set_action(russian.text(T::LoadingFiles) + " 500");  // the engine's action line
  progress.set_gauge(50);
  // The gauge has 20 cells, so 50% fills 10. The 500 is taken from the end of the action text and
  // the 1000 from begin.
  EXPECT_NE(progress.line(200).find("[##########----------] 50%  500/1000"), std::string::npos);
  // The files left to check, the copy list being made and the copies checked on: one stage.
  progress.set_action(russian.text(T::SearchingCopies) + " 1000 " + russian.text(T::OfWord) + " 1000]");
  // bytes_read() gives access to the counter itself; 3 << 20 bytes are 3 binary megabytes, shown
  // below as "3,00" with a decimal comma.
  progress.bytes_read() += 3 << 20;
  progress.set_action(russian.text(T::WritingCopyList));
  progress.set_action(russian.text(T::CheckingCopies));
  const std::string contents = progress.line(200);
  // No begin was called for this stage: the action texts alone moved the line on from the sizes
  // stage. Searching from the end with position 0 matches only at the very start, so the line must
  // open with the stage's name.
  EXPECT_EQ(contents.rfind(russian.text(T::CliStageContents), 0), 0u) << contents;
  EXPECT_NE(contents.find("3,00 " + russian.text(T::Megabytes)), std::string::npos) << contents;
}

}  // namespace
}  // namespace vr::cli
