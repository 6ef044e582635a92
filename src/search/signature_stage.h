#pragma once
// Signature stage of the duplicate search: the text signature of a file (its line count up to the
// first empty line and its last such line) and the number P of candidate pairs that mirror removal
// leaves. Equal bytes imply an equal signature, so signatures matter only where P could still be
// 0, 1 or more after the contents stage: never when two pairs of copies are already known. The
// contents stage followed each class's signature while it read; only what it left open is read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/contents_stage.h"
#include "search/file_table.h"
#include "search/mirror_pairs.h"
#include "search/search_context.h"
#include "search/text_signature.h"

namespace vr::search {

// Reads the file as text (text_signature.h) from its start, or goes on from where `reader` stopped
// at `offset`; a worker reads while this thread yields. None when a stop was requested.
std::optional<TextSignature> read_signature(const std::string& path, SearchContext& context);
std::optional<TextSignature> read_signature(const std::string& path, SignatureReader reader,
                                            std::int64_t offset, SearchContext& context);

struct CandidatePairs {
  std::uint64_t count = 0;  // P; a lower bound (then at least 2) when exact is false
  bool exact = true;
  std::optional<PairEntry> single;  // P is exactly 1: the entry left
  bool single_equal = false;        // ... and its paths name two different files of equal bytes
  std::uint64_t signatures_read =
      0;  // classes whose signature was taken (read on, or as the comparison left it)
};

// P from the contents stage's classes, reading signatures only where the classes leave P open
// (the count of files left goes on while reading, SearchContext::show_files_left). Check
// context.stopped().
CandidatePairs count_candidate_pairs(const FileTable& table, const std::vector<SizeContents>& contents,
                                     SearchContext& context);

}  // namespace vr::search
