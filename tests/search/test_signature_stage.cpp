// The text signature of a file, and when the search reads it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/engine.h"
#include "search/signature_stage.h"
#include "search_support.h"
#include "temp_dir.h"

namespace vr::search {
namespace {

using test::RecordingProgress;
using test::russian_texts;
using vr::test::TempDir;

// Each case is read three ways that must agree: straight from the file, through a SignatureReader
// fed in two pieces, and by resuming a half-fed reader on the file. Even an empty file counts as
// one line.
TEST(SignatureStage, ReadsLinesUpToTheFirstEmptyLine) {
  struct Case {
    const char* name;
    std::string bytes;
    std::int64_t lines;
    std::string last;
  };
  // In "a\r\nb\r\n\r\nc" the empty CR LF line ends the reading without being counted, so c is
  // never reached and the result is 2 lines with "b" last. Bare LF lines do count, so "a\n\nb"
  // gives 3. The last text keeps at most 255 characters: y and 254 of the 260 z. The 0x1A literal
  // is split in two because b would otherwise be taken as another hex digit.
  const std::vector<Case> cases = {
      {"empty file", "", 1, ""},
      {"one line without end", "abc", 1, "abc"},
      {"stops at an empty CR LF line", "a\r\nb\r\n\r\nc", 2, "b"},
      {"an LF line is not a stop", "a\n\nb", 3, "b"},
      {"stops at a CR after a line", "a\n\rb", 1, "a"},
      {"stops at 0x1A after a line",
       "a\r\n\x1a"
       "b",
       1, "a"},
      {"a lone CR is dropped", "a\rb\r\nc", 2, "c"},
      {"lone CR inside the last line", "x\r\na\rb", 2, "ab"},
      {"a first empty line does not stop", "\r\nabc", 2, "abc"},
      {"long lines are cut", std::string(300, 'x') + "\r\ny" + std::string(260, 'z'), 2,
       "y" + std::string(254, 'z')},
      {"CR at the end is dropped", "abc\r", 1, "abc"},
  };
  TempDir dir;
  RecordingProgress progress;
  SearchContext context(progress, russian_texts(), {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sig = read_signature(dir.write("f", c.bytes), context);
    ASSERT_TRUE(sig);
    EXPECT_EQ(sig->lines, c.lines);
    EXPECT_EQ(sig->last, c.last);
    EXPECT_FALSE(sig->unopened);
    // The same bytes fed in two pieces, split anywhere (as the comparison reads them in blocks),
    // and a reading taken up again from the middle of the file, give the same signature.
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    // Both ends are included, so either piece may be empty. A cut may also fall between CR and LF,
    // as at 2 in "a\r\nb", so the reader has to carry that state from one feed to the next.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      SignatureReader reader;
      reader.feed(bytes, cut);
      // Copied before the second feed, so it holds the state after exactly cut bytes.
      SignatureReader rest = reader;
      reader.feed(bytes + cut, c.bytes.size() - cut);
      reader.finish();
      EXPECT_EQ(reader.signature(), *sig) << "cut at " << cut;
      if (rest.done()) continue;
      // The offset must equal the number of bytes already fed to rest, or bytes would be skipped
      // or read twice.
      const auto resumed = read_signature(dir / "f", rest, static_cast<std::int64_t>(cut), context);
      ASSERT_TRUE(resumed);
      EXPECT_EQ(*resumed, *sig) << "taken up at " << cut;
    }
  }
}

TEST(SignatureStage, AFileThatCannotBeOpenedHasTheFixedSignature) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  RecordingProgress progress;
  SearchContext context(progress, russian_texts(), {});
  // A plain blocking open of a FIFO for reading waits for a writer, so a regression here could
  // hang the test instead of failing it.
  for (const std::string& path : {fifo, dir / "missing", dir.path()}) {
    const auto sig = read_signature(path, context);
    ASSERT_TRUE(sig);
    EXPECT_EQ(*sig, (TextSignature{1, "Нет", true}));
  }
  // A readable file whose only line is "Нет" differs by the tag.
  const auto text = read_signature(dir.write("net", "Нет"), context);
  EXPECT_NE(*text, (TextSignature{1, "Нет", true}));
}

// The a files have 4 bytes, the b files 6 and the c files 5, so only files sharing a letter can be
// candidates. The c files differ in their last line alone, giving signatures of 2 lines ending in
// "1" and "2".
TEST(SignatureStage, SignaturesAreReadOnlyWhenThePairCountIsStillOpen) {
  TempDir dir;
  const std::string a1 = dir.write("a1", "aaaa");
  const std::string a2 = dir.write("a2", "aaaa");
  const std::string b1 = dir.write("b1", "bbbbbb");
  const std::string b2 = dir.write("b2", "bbbbbb");
  const std::string c1 = dir.write("c1", "cc\r\n1");
  const std::string c2 = dir.write("c2", "cc\r\n2");
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool reads;
    SearchEnd end;
  };
  const std::vector<Case> cases = {
      {"two pairs of copies: P is at least 2", {a1, a2, b1, b2, c1, c2}, false, SearchEnd::rows},
      {"one pair of copies beside files of equal size", {a1, a2, c1, c2}, true, SearchEnd::single_pair},
      {"sizes that occur once: nothing to read", {a1, b1, c1}, false, SearchEnd::no_candidates},
      {"equal sizes, no copies", {c1, c2}, true, SearchEnd::no_candidates},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingProgress progress;
    const SearchOutcome out = run_search(PackedLines(c.lines), {}, progress, russian_texts());
    EXPECT_EQ(out.end, c.end);
    // Checks only whether signatures were read at all, not how many.
    EXPECT_EQ(out.signatures_read > 0, c.reads);
  }
}

TEST(SignatureStage, TheMemoryFigureShowsInTheDetailLineWhenAsked) {
  TempDir dir;
  const std::vector<std::string> lines = {dir.write("c1", "cc\r\n1"), dir.write("c2", "cc\r\n2")};
  RecordingProgress progress;
  SearchOptions options;
  options.show_memory_use = true;
  run_search(PackedLines(lines), options, progress, russian_texts());
  const std::string prefix = russian_texts().text(T::TakenForSearch) + "   ";
  const std::string loading = russian_texts().text(T::MemoryLoading) + " c2]";
  // The figure between prefix and ending varies from run to run, so only the two ends are matched,
  // in whichever detail line carries them.
  EXPECT_TRUE(std::any_of(progress.details.begin(), progress.details.end(), [&](const std::string& d) {
    return d.rfind(prefix, 0) == 0 && d.size() > loading.size() && d.ends_with(loading);
  }));
}

}  // namespace
}  // namespace vr::search
