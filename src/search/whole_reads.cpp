#include "search/whole_reads.h"

#include <liburing.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vr::search {
namespace {

// Open, read (one range or two) and close of one file: three or four entries, linked so that the
// reads use what the open put in the file's slot, and the close runs whatever the reads gave.
constexpr unsigned kEntries = 4 * kWholeReadBatch;
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;

enum Step : std::uint64_t { kOpen = 0, kRead = 1, kClose = 2, kTail = 3 };

std::size_t entries_of(const WholeRead& r) { return r.tail_length > 0 ? 4 : 3; }

std::uint64_t tag(std::size_t file, Step step) { return (file << 2) | step; }

// Errors of a submission or a wait that pass (a signal, a full queue); any other is a fault of
// the ring's use.
bool passing(int error) { return error == -EINTR || error == -EAGAIN || error == -EBUSY; }

class Ring {
 public:
  // A ring of this thread, or nullptr when the kernel will not give one.
  static Ring* of_this_thread() {
    thread_local std::unique_ptr<Ring> ring;
    thread_local bool tried = false;
    if (!tried) {
      tried = true;
      auto made = std::make_unique<Ring>();
      if (made->start()) ring = std::move(made);
    }
    return ring.get();
  }

  Ring() = default;
  ~Ring() {
    if (started_) io_uring_queue_exit(&ring_);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  void read(std::span<WholeRead> reads) {
    std::size_t entries = 0;
    for (std::size_t k = 0; k < reads.size(); ++k) {
      queue(reads[k], k);
      entries += entries_of(reads[k]);
    }
    std::size_t got[kWholeReadBatch] = {};
    std::size_t got_tail[kWholeReadBatch] = {};
    bool opened[kWholeReadBatch] = {};
    // Every entry queued is submitted and every completion taken before the buffers are left:
    // the kernel writes into them until then. One call mostly does both.
    for (std::size_t unsent = entries; unsent > 0;) {
      const int sent = io_uring_submit_and_wait(&ring_, static_cast<unsigned>(entries));
      if (sent >= 0) {
        unsent -= std::min(unsent, static_cast<std::size_t>(sent));
      } else if (!passing(sent)) {
        std::abort();
      }
    }
    for (std::size_t left = entries; left > 0;) {
      io_uring_cqe* cqe = nullptr;
      const int waited = io_uring_wait_cqe(&ring_, &cqe);
      if (waited < 0) {
        if (!passing(waited)) std::abort();
        continue;
      }
      const std::size_t file = cqe->user_data >> 2;
      const auto step = static_cast<Step>(cqe->user_data & 3);
      if (step == kOpen) opened[file] = cqe->res >= 0;
      if (step == kRead && cqe->res > 0) got[file] = static_cast<std::size_t>(cqe->res);
      if (step == kTail && cqe->res > 0) got_tail[file] = static_cast<std::size_t>(cqe->res);
      io_uring_cqe_seen(&ring_, cqe);
      --left;
    }
    for (std::size_t k = 0; k < reads.size(); ++k) {
      reads[k].done = opened[k] && got[k] == reads[k].length && got_tail[k] == reads[k].tail_length;
    }
  }

 private:
  bool start() {
    io_uring_params params{};
    params.flags = IORING_SETUP_SUBMIT_ALL | IORING_SETUP_COOP_TASKRUN | IORING_SETUP_SINGLE_ISSUER |
                   IORING_SETUP_DEFER_TASKRUN;
    if (io_uring_queue_init_params(kEntries, &ring_, &params) != 0) {
      // Kernels before 6.1 lack the last two: a plain ring that still submits every entry.
      params = {};
      params.flags = IORING_SETUP_SUBMIT_ALL;
      if (io_uring_queue_init_params(kEntries, &ring_, &params) != 0) return false;
    }
    started_ = true;
    return io_uring_register_files_sparse(&ring_, kWholeReadBatch) == 0;
  }

  void queue(WholeRead& r, std::size_t k) {
    const auto slot = static_cast<unsigned>(k);
    io_uring_sqe* open = io_uring_get_sqe(&ring_);
    io_uring_prep_openat_direct(open, r.folder, r.name, kOpenFlags, 0, slot);
    open->flags |= IOSQE_IO_LINK;
    open->user_data = tag(k, kOpen);
    io_uring_sqe* read = io_uring_get_sqe(&ring_);
    io_uring_prep_read(read, static_cast<int>(slot), r.into, static_cast<unsigned>(r.length),
                       static_cast<std::uint64_t>(r.offset));
    read->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;  // a short read still closes
    read->user_data = tag(k, kRead);
    if (r.tail_length > 0) {
      io_uring_sqe* tail = io_uring_get_sqe(&ring_);
      io_uring_prep_read(tail, static_cast<int>(slot), r.tail_into, static_cast<unsigned>(r.tail_length),
                         static_cast<std::uint64_t>(r.tail_offset));
      tail->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
      tail->user_data = tag(k, kTail);
    }
    io_uring_sqe* close = io_uring_get_sqe(&ring_);
    io_uring_prep_close_direct(close, slot);
    close->user_data = tag(k, kClose);
  }

  io_uring ring_{};
  bool started_ = false;
};

}  // namespace

bool read_whole(std::span<WholeRead> reads) {
  Ring* ring = Ring::of_this_thread();
  if (!ring) return false;
  for (WholeRead& r : reads) r.done = false;
  if (!reads.empty()) ring->read(reads.first(std::min(reads.size(), kWholeReadBatch)));
  return true;
}

}  // namespace vr::search
