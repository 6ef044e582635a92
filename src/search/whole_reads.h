#pragma once
// Small files (or a few blocks of files) read many at a time: each one opened by its name in its
// folder, read and closed by one io_uring submission for the lot, on descriptors the ring holds
// for itself, so the process's descriptor table (which the workers share) is not touched.

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace vr::search {

struct WholeRead {
  int folder = AT_FDCWD;  // descriptor of the name's folder, or AT_FDCWD for an absolute name
  const char* name = nullptr;
  unsigned char* into = nullptr;
  std::size_t length = 0;  // bytes to read from `offset` (the start, unless set)
  std::int64_t offset = 0;
  // A second range read after the first, when tail_length is not 0.
  unsigned char* tail_into = nullptr;
  std::int64_t tail_offset = 0;
  std::size_t tail_length = 0;
  bool done = false;  // set: the file opened and gave all bytes of both ranges
};

// Files read_whole takes at a time.
inline constexpr std::size_t kWholeReadBatch = 32;

// Reads up to kWholeReadBatch files through the calling thread's ring, made on first use; a file
// is opened without blocking (a FIFO gives no bytes). False when io_uring cannot be used here
// (the kernel lacks or forbids it): nothing was read, and the caller reads the files itself.
bool read_whole(std::span<WholeRead> reads);

}  // namespace vr::search
