#pragma once
// Contents stage of the duplicate search: splits each group of equal-size files into classes of
// files with equal bytes. A group is read in lockstep, block by block, by the workers (a large
// group's round is read by several of them), and split wherever the blocks differ, so each byte
// of a candidate file is read about once. Paths that name one file (same device and inode) are
// read once and join the same class; whether they count as copies is decided later (they never
// do). A file that changes while it is read (size, modification or change time, or its last link
// removed, seen through fstat after its last block) equals nothing; so does a file of a class of
// copies that is gone or changed by the end (looked up by its name then). Files read whole in one
// block are read many at a time (whole_reads.h) and checked only that second way. While reading, the text
// signature of each class follows its bytes, so the signature stage seldom reads again.

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/file_table.h"
#include "search/search_context.h"
#include "search/text_signature.h"

namespace vr::search {

// Bytes the pair comparison reads at a time when its first file has entry size `size`:
// 10, 100, 1,000, 2,000, 5,000, 10,000, 50,000 or 100,000 bytes; 10,000 for a negative size.
std::int64_t block_length(std::int64_t size);

// How far the text signature of a class is known.
struct ClassSignature {
  std::unique_ptr<SignatureReader> reader;  // fed with the first `offset` bytes; none: read anew
  std::int64_t offset = 0;
};

// One group of equal-size files after the comparison.
struct SizeContents {
  std::int64_t size = 0;
  // Files of equal bytes, one class per content; classes of one file only while the signatures
  // can matter (else they are dropped, and singletons_dropped is set).
  std::vector<Group> classes;
  bool singletons_dropped = false;
  // Parallel to classes; empty when the signatures cannot matter (two pairs of copies are known).
  // A class whose file failed to read has no reader.
  std::vector<ClassSignature> signatures;
  Group unopenable;  // existing files that cannot be opened: not regular, or open fails
  // The most files of the group seen to share a text signature (their bytes agree as far as it
  // goes), when three or more: they make candidate pairs whatever else their bytes hold.
  std::uint64_t shared_signature = 0;
};

// Compares the files of each group. Shows the count of files left while files are looked at
// for the first time, then, while files that agree so far are compared on, T::CheckingCopies (in
// byte mode T::ByteChecking and T::CheckedFileSize, and the file bar); polls the stop request while
// the workers read (check context.stopped()).
std::vector<SizeContents> split_by_contents(const FileTable& table, const std::vector<Group>& groups,
                                            SearchContext& context);

// Opens a regular file for reading without ever blocking (a FIFO swapped in is refused); -1 when
// it cannot be opened or is not a regular file. Fills status (when given) from the open file.
int open_regular_file(const char* path, struct stat* status = nullptr);

}  // namespace vr::search
