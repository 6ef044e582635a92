#pragma once
// Signature stage of the duplicate search: the text signature of a file (its line count up to the
// first empty line and its last such line) and the number P of candidate pairs that mirror removal
// leaves. Equal bytes imply an equal signature, so signatures are read only where P could still
// be 0, 1 or more after the contents stage: never when two pairs of copies are already known.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/contents_stage.h"
#include "search/file_table.h"
#include "search/mirror_pairs.h"
#include "search/search_context.h"

namespace vr::search {

// Longest last line a signature keeps (bytes); the rest of a longer line is skipped.
inline constexpr std::size_t kSignatureLineLimit = 255;

struct TextSignature {
  std::int64_t lines = 0;  // lines read
  std::string last;        // the last line read, cut to kSignatureLineLimit bytes
  bool unopened = false;   // the file could not be opened: 1 line, "Нет", tag "тттт"
  friend auto operator<=>(const TextSignature&, const TextSignature&) = default;
};

// Reads the file as text: lines end at LF or CR LF, a lone CR is dropped, and reading stops after a
// line when the next byte is CR or 0x1A or the file ends. Polls the stop request while reading a long
// file; none when a stop was requested.
std::optional<TextSignature> read_signature(const std::string& path, SearchContext& context);

struct CandidatePairs {
  std::uint64_t count = 0;  // P; a lower bound (then at least 2) when exact is false
  bool exact = true;
  std::optional<PairEntry> single;  // P is exactly 1: the entry left
  bool single_equal = false;        // ... and its paths name two different files of equal bytes
};

// P from the contents stage's classes, reading signatures only where the classes leave P open
// (shows texts #201-#203 or the memory figure while reading, then #204). Check context.stopped().
CandidatePairs count_candidate_pairs(const FileTable& table, const std::vector<SizeContents>& contents,
                                     SearchContext& context);

}  // namespace vr::search
