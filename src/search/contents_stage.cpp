#include "search/contents_stage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "common/size_text.h"
#include "search/folders.h"
#include "search/whole_reads.h"

namespace vr::search {
namespace {

// Longest block read at a time: about kPairBlocks over the files of a round, at least kMaxBlock;
// and bytes all files of one round may hold together, so large groups read shorter blocks.
constexpr std::int64_t kPairBlocks = 128 << 10;
constexpr std::int64_t kMaxBlock = 16 << 10;
constexpr std::int64_t kRoundBudget = 1 << 20;
constexpr std::int64_t kMinRoundBlock = 256;
// Members one job reads in a round; a larger round is shared out among the workers.
constexpr std::size_t kChunk = 128;
// Groups one job starts: at most so many, or groups of about so many files or bytes together.
constexpr std::size_t kGroupsPerJob = 64;
constexpr std::size_t kFilesPerJob = 256;
constexpr std::int64_t kBytesPerJob = 1 << 20;
// Large files whose bytes are equal so far are read side by side: a stretch of them is shared out
// among the workers in ranges, and each range is read piece by piece from every member and
// compared with the first member's piece while it is in the cache. A stretch that finds a
// difference is compared again in lockstep rounds, which split the files.
constexpr std::int64_t kStretchRange = 8 << 20;
constexpr std::int64_t kStretchPiece = 128 << 10;
// Files kept open between rounds over all workers; beyond this, a file is opened for each read.
constexpr int kMaxOpenFiles = 256;
// The file bar follows the comparison of files from this size on (byte mode).
constexpr std::int64_t kFileBarFrom = 4096;

// A hash of a block for telling blocks apart (equal hashes are compared byte for byte): four
// words at a time in four independent lanes, so the multiplications overlap.
std::uint64_t hash_bytes(const unsigned char* data, std::size_t length) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  const auto mix = [](std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * kMul;
    return h ^ (h >> 29);
  };
  const auto word_at = [&](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, data + at, 8);
    return word;
  };
  std::uint64_t lanes[4] = {length * kMul, kMul, ~kMul, kMul << 1};
  std::size_t i = 0;
  for (; i + 32 <= length; i += 32) {
    for (std::size_t l = 0; l < 4; ++l) lanes[l] = mix(lanes[l], word_at(i + 8 * l));
  }
  std::uint64_t h = lanes[0];
  for (std::size_t l = 1; l < 4; ++l) h = mix(h, lanes[l]);
  for (; i + 8 <= length; i += 8) h = mix(h, word_at(i));
  std::uint64_t tail = 0;
  std::memcpy(&tail, data + i, length - i);
  h = (h ^ tail) * kMul;
  return h ^ (h >> 32);
}

std::uint64_t pairs_of(std::uint64_t n) { return n < 2 ? 0 : n * (n - 1) / 2; }

// The distinct blocks of one round: slot k of the buffer holds the block of member k. Two blocks
// are compared directly; more go through their hash, so a round costs about one pass over them.
class BlockIndex {
 public:
  BlockIndex(const unsigned char* buffer, std::size_t block) : buffer_(buffer), block_(block) {}

  // Part of the block in slot k: the part of an equal earlier block, or a new part (the count so far).
  std::size_t part_of(std::size_t k) {
    if (firsts_.size() < 2) {
      for (std::size_t p = 0; p < firsts_.size(); ++p) {
        if (equal(firsts_[p], k)) return p;
      }
      if (firsts_.size() == 1) {
        by_hash_.emplace(hash_of(firsts_[0]), 0);
        by_hash_.emplace(hash_of(k), 1);
      }
    } else {
      const std::uint64_t h = hash_of(k);
      auto [from, to] = by_hash_.equal_range(h);
      for (auto it = from; it != to; ++it) {
        if (equal(firsts_[it->second], k)) return it->second;
      }
      by_hash_.emplace(h, firsts_.size());
    }
    firsts_.push_back(k);
    return firsts_.size() - 1;
  }

 private:
  const unsigned char* slot(std::size_t k) const { return buffer_ + k * block_; }
  bool equal(std::size_t a, std::size_t b) const { return std::memcmp(slot(a), slot(b), block_) == 0; }
  std::uint64_t hash_of(std::size_t k) const { return hash_bytes(slot(k), block_); }

  const unsigned char* buffer_;
  std::size_t block_;
  std::vector<std::size_t> firsts_;  // slot of each part's first block
  std::unordered_multimap<std::uint64_t, std::size_t> by_hash_;
};

// Round buffers kept for reuse while the stage runs (every byte used is read, none is cleared).
class BufferPool {
 public:
  struct Buffer {
    std::unique_ptr<unsigned char[]> data;
    std::size_t capacity = 0;
  };
  Buffer take(std::size_t bytes) {
    Buffer b;
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        b = std::move(free_.back());
        free_.pop_back();
      }
    }
    if (b.capacity < bytes) {
      b.data.reset();
      b.data = std::make_unique_for_overwrite<unsigned char[]>(bytes);
      b.capacity = bytes;
    }
    return b;
  }
  void give(Buffer b) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(b));
  }

 private:
  std::mutex mutex_;
  std::vector<Buffer> free_;
};

std::int64_t nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// One file of a group being compared.
struct Member {
  FileId id = 0;
  int fd = -1;  // kept open between rounds, or -1
  bool opened = false;
  bool reopened = false;  // opened again for a later block
};

// How reading a member's block went.
enum class Read : std::uint8_t { ok, unopenable, changed };

// Workers for the groups: one per so many files or so many bytes of them, whichever gives more,
// and at least one (the reads of a group may take long).
constexpr std::uint64_t kFilesPerWorker = 2500;
constexpr std::uint64_t kBytesPerWorker = std::uint64_t{32} << 20;
// Files whose path is looked up again, per worker.
constexpr std::size_t kChecksPerWorker = 1024;

// The bytes of all the group's files together.
std::int64_t group_bytes(const FileTable& table, const Group& group) {
  return static_cast<std::int64_t>(group.size()) * table.files[group[0]].size;
}

unsigned workers_for_groups(const FileTable& table, const std::vector<Group>& groups) {
  std::uint64_t files = 0, bytes = 0;
  for (const Group& g : groups) {
    files += g.size();
    bytes += static_cast<std::uint64_t>(group_bytes(table, g));
  }
  return std::max({1u, workers_for(files, kFilesPerWorker), workers_for(bytes, kBytesPerWorker)});
}

// One group as the workers share it.
struct GroupWork {
  std::size_t index = 0;
  std::int64_t size = 0;
  std::mutex mutex;
  SizeContents result;
  std::vector<std::pair<FileId, FileId>> aliases;  // (alias, the member it names)
  std::atomic<int> live{0};                        // subgroups not yet done
};

// Files of a group with equal bytes so far, `offset` bytes compared.
struct Subgroup {
  std::shared_ptr<GroupWork> group;
  std::vector<Member> members;
  std::int64_t offset = 0;
  SignatureReader reader;         // fed with the first `offset` bytes
  std::int64_t lockstep_end = 0;  // rounds in lockstep up to here (a stretch found a difference)
};

// A stretch of a subgroup read side by side: bytes [sub->offset, end) of every member.
struct Stretch {
  std::shared_ptr<Subgroup> sub;
  std::int64_t end = 0;
  std::atomic<std::size_t> ranges_left{0};
  std::atomic<bool> differs{false};  // or a read failed
  // A text signature still to follow: the stretch is one range, whose bytes it is fed in order.
  bool feeds = false;
  SignatureReader reader;
};

// One round of a subgroup: the next block of each member.
struct Round {
  std::shared_ptr<Subgroup> sub;
  std::size_t length = 0;
  unsigned char* buffer = nullptr;       // slot k: the block of member k
  BufferPool::Buffer data;               // for rounds one worker reads
  std::unique_ptr<unsigned char[]> own;  // for rounds shared out among workers
  std::vector<Read> status;
  std::atomic<std::size_t> chunks_left{0};
};

// What the workers tell the window thread in byte mode, in order.
struct ByteModeEvent {
  std::int64_t size = 0;  // >= 0: a group of this size begins; < 0: a file bar value or group end
  int bar = 0;            // file bar percent, or -1: the group ended
};

class Comparison {
 public:
  Comparison(const FileTable& table, const std::vector<Group>& groups, SearchContext& context)
      : table_(table),
        groups_(groups),
        context_(context),
        workers_(context.workers(workers_for_groups(table, groups))),
        byte_mode_(context.options().byte_mode),
        after_block_(context.options().after_block),
        side_by_side_from_(context.options().side_by_side_from),
        whole_reads_(context.options().whole_reads),
        folders_(table),
        results_(groups.size()) {}

  std::vector<SizeContents> run() {
    Progress& progress = context_.progress();
    const SizeUnits units = size_units(context_.texts());
    // Groups go to the workers a few files' worth at a time: one job a group took the calling
    // thread a long stretch to queue on large trees, before it could yield.
    for (std::size_t g = 0; g < groups_.size();) {
      const std::size_t from = g;
      std::size_t files = 0;
      std::int64_t bytes = 0;
      while (g < groups_.size() && g - from < kGroupsPerJob && files < kFilesPerJob && bytes < kBytesPerJob) {
        files += groups_[g].size();
        bytes += group_bytes(table_, groups_[g]);
        ++g;
      }
      workers_.submit([this, from, to = g] {
        for (std::size_t k = from; k < to; ++k) start_group(k);
      });
    }
    const auto report = [&] {
      if (byte_mode_) {
        std::vector<ByteModeEvent> events;
        {
          std::lock_guard lock(events_mutex_);
          events.swap(events_);
        }
        for (const ByteModeEvent& e : events) {
          if (e.size >= 0) {
            progress.set_action(context_.text(T::ByteChecking));
            progress.set_file_bar(0);
            progress.set_detail(context_.text(T::CheckedFileSize) + " " + size_text(e.size, units));
          } else if (e.bar >= 0) {
            progress.set_file_bar(e.bar);
          } else {
            progress.set_file_bar(0);
            progress.set_detail("");
          }
        }
      }
      progress.set_gauge(
          SearchContext::percent(groups_done_.load(std::memory_order_relaxed), groups_.size()));
    };
    context_.run_jobs(report);
    return std::move(results_);
  }

 private:
  void event(ByteModeEvent e) {
    std::lock_guard lock(events_mutex_);
    events_.push_back(e);
  }

  // Sets aside paths that name a file already in the group (aliases, not read) and starts the
  // lockstep reading of the others.
  void start_group(std::size_t g) {
    // After a stop the groups still queued end at once.
    if (workers_.cancelled()) return;
    const Group& files = groups_[g];
    auto group = std::make_shared<GroupWork>();
    group->index = g;
    group->size = table_.files[files[0]].size;
    group->result.size = group->size;
    if (byte_mode_) event({group->size, 0});
    auto sub = std::make_shared<Subgroup>();
    sub->group = group;
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    const auto file_key = [&](std::size_t k) {
      const FileEntry& f = table_.files[files[k]];
      return std::tuple(!f.regular, f.device, f.inode, k);
    };
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return file_key(a) < file_key(b); });
    std::vector<bool> alias(files.size(), false);
    for (std::size_t k = 1; k < order.size(); ++k) {
      const FileId here = files[order[k]];
      const FileId before = files[order[k - 1]];
      if (table_.files[here].regular && table_.same_file(here, before)) {
        alias[order[k]] = true;
        const FileId named = alias[order[k - 1]] ? group->aliases.back().second : before;
        group->aliases.emplace_back(here, named);
      }
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
      if (alias[k]) continue;
      if (!table_.files[files[k]].regular) {
        group->result.unopenable.push_back(files[k]);
      } else {
        sub->members.push_back({files[k]});
      }
    }
    group->live = 1;
    run_subgroup(std::move(sub));
  }

  void run_subgroup(std::shared_ptr<Subgroup> sub) {
    while (sub) {
      if (workers_.cancelled()) {
        close_all(sub->members);
        return;
      }
      if (const std::int64_t end = stretch_end(*sub); end > 0) {
        start_stretch(std::move(sub), end);
        return;
      }
      sub = round(std::move(sub));
    }
  }

  // Where a stretch read side by side would end, or 0 when the subgroup goes on in lockstep: a
  // large file, past its first round and any lockstep range, every member held open, and the
  // last block left to a round (which checks the files). While the text signature is still
  // followed, a stretch is one range.
  std::int64_t stretch_end(const Subgroup& sub) const {
    const std::int64_t size = sub.group->size;
    if (size < side_by_side_from_ || sub.offset == 0 || sub.offset < sub.lockstep_end ||
        sub.members.size() < 2) {
      return 0;
    }
    for (const Member& m : sub.members) {
      if (m.fd < 0) return 0;
    }
    const std::int64_t ranges = follows_signature(sub) ? 1 : workers_.size();
    const std::int64_t last = size - kMaxBlock;
    const std::int64_t end = std::min(last, sub.offset + kStretchRange * ranges);
    return end - sub.offset >= kStretchPiece ? end : 0;
  }

  bool follows_signature(const Subgroup& sub) const {
    return !sub.reader.done() && signatures_needed_.load(std::memory_order_relaxed);
  }

  void start_stretch(std::shared_ptr<Subgroup> sub, std::int64_t end) {
    auto stretch = std::make_shared<Stretch>();
    const std::int64_t from = sub->offset;
    if (follows_signature(*sub)) {
      stretch->feeds = true;
      stretch->reader = sub->reader;
    }
    stretch->sub = std::move(sub);
    stretch->end = end;
    const auto ranges = static_cast<std::size_t>((end - from + kStretchRange - 1) / kStretchRange);
    stretch->ranges_left = ranges;
    for (std::size_t k = 0; k < ranges; ++k) {
      const std::int64_t at = from + static_cast<std::int64_t>(k) * kStretchRange;
      workers_.submit(
          [this, stretch, at] {
            compare_range(*stretch, at, std::min(stretch->end, at + kStretchRange));
            if (stretch->ranges_left.fetch_sub(1) == 1) end_stretch(*stretch);
          },
          true);
    }
  }

  // Reads [from, to) of every member piece by piece, comparing each piece with the first member's.
  void compare_range(Stretch& stretch, std::int64_t from, std::int64_t to) {
    const Subgroup& sub = *stretch.sub;
    const std::size_t n = sub.members.size();
    BufferPool::Buffer data = buffers_.take(n * static_cast<std::size_t>(kStretchPiece));
    unsigned char* buffer = data.data.get();
    for (std::int64_t at = from; at < to; at += kStretchPiece) {
      if (stretch.differs.load(std::memory_order_relaxed) || workers_.cancelled()) break;
      const auto length = static_cast<std::size_t>(std::min(kStretchPiece, to - at));
      bool same = true;
      for (std::size_t k = 0; k < n && same; ++k) {
        unsigned char* into = buffer + k * length;
        same = read_fully(sub.members[k].fd, at, length, into) &&
               (k == 0 || std::memcmp(into, buffer, length) == 0);
        if (after_block_)
          after_block_(table_.path(sub.members[k].id), at + static_cast<std::int64_t>(length));
      }
      if (!same) {
        stretch.differs = true;
      } else if (stretch.feeds) {
        stretch.reader.feed(buffer, length);
      }
    }
    buffers_.give(std::move(data));
  }

  // All members equal over the stretch go on after it; a difference sends the stretch to rounds.
  void end_stretch(Stretch& stretch) {
    std::shared_ptr<Subgroup> sub = std::move(stretch.sub);
    if (stretch.differs) {
      sub->lockstep_end = stretch.end;
    } else {
      sub->offset = stretch.end;
      if (stretch.feeds) sub->reader = std::move(stretch.reader);
      if (byte_mode_) {
        event({-1, SearchContext::percent(static_cast<std::uint64_t>(sub->offset),
                                          static_cast<std::uint64_t>(sub->group->size))});
      }
    }
    run_subgroup(std::move(sub));
  }

  std::size_t round_length(const Subgroup& sub) const {
    const std::int64_t size = sub.group->size;
    const std::int64_t share =
        std::max(kMinRoundBlock,
                 kRoundBudget / static_cast<std::int64_t>(std::max<std::size_t>(1, sub.members.size())));
    const std::int64_t files = static_cast<std::int64_t>(std::max<std::size_t>(1, sub.members.size()));
    const std::int64_t longest = std::max(kMaxBlock, kPairBlocks / files);
    return static_cast<std::size_t>(std::min({block_length(size), longest, share, size - sub.offset}));
  }

  // Reads the round's blocks; returns the subgroup to go on with on this thread, if any.
  std::shared_ptr<Subgroup> round(std::shared_ptr<Subgroup> sub) {
    const std::size_t n = sub->members.size();
    const std::size_t per_job = kChunk;
    auto r = std::make_shared<Round>();
    r->length = round_length(*sub);
    r->status.assign(n, Read::ok);
    r->sub = std::move(sub);
    if (n <= per_job) {
      r->data = buffers_.take(std::max<std::size_t>(1, n * r->length));
      r->buffer = r->data.data.get();
      read_members(*r, 0, n);
      std::shared_ptr<Subgroup> next = after_round(*r);
      buffers_.give(std::move(r->data));
      return next;
    }
    // A round shared out among the workers has a buffer of its own, freed when it ends.
    r->own = std::make_unique_for_overwrite<unsigned char[]>(n * r->length);
    r->buffer = r->own.get();
    const std::size_t chunks = (n + per_job - 1) / per_job;
    r->chunks_left = chunks;
    for (std::size_t c = 0; c < chunks; ++c) {
      workers_.submit(
          [this, r, c, n] {
            if (!workers_.cancelled()) read_members(*r, c * per_job, std::min(n, (c + 1) * per_job));
            if (r->chunks_left.fetch_sub(1) == 1) end_round(*r);
          },
          true);
    }
    return nullptr;
  }

  void end_round(Round& r) {
    std::shared_ptr<Subgroup> next = after_round(r);
    r.own.reset();
    run_subgroup(std::move(next));
  }

  void read_members(Round& r, std::size_t from, std::size_t to) {
    Subgroup& sub = *r.sub;
    for (std::size_t k = from; k < to && !workers_.cancelled(); ++k) {
      if (whole_reads_ && read_whole_now(sub, r.length, k)) {
        k = read_batch(r, k, to) - 1;
        continue;
      }
      // The members lie all over the list: fetch the next paths while this file is read.
      if (k + 2 < to) prefetch_line(sub.members[k + 2].id);
      if (k + 1 < to) prefetch_path(sub.members[k + 1].id);
      r.status[k] = read(sub.members[k], sub.group->size, sub.offset, r.length, r.buffer + k * r.length);
    }
  }

  // The file's line of the list (where its path is kept), and then its path's bytes, fetched
  // into the cache ahead of their use.
  void prefetch_line(FileId id) const { table_.lines->prefetch_start(table_.files[id].first); }
  void prefetch_path(FileId id) const { __builtin_prefetch(table_.path(id).data()); }

  // Whether the member is read whole in this round, opened for the first time.
  static bool read_whole_now(const Subgroup& sub, std::size_t length, std::size_t k) {
    const Member& m = sub.members[k];
    return m.fd < 0 && !m.opened && sub.offset == 0 && length > 0 &&
           static_cast<std::int64_t>(length) >= sub.group->size;
  }

  // Reads the next members that are read whole, many at a time, and returns the member after
  // them. One that does not go through is read by itself, which tells a file that cannot be
  // opened from one that changed. Those read so are checked by name with every copy at the end
  // of the comparison (drop_vanished), not through their descriptor.
  std::size_t read_batch(Round& r, std::size_t from, std::size_t to) {
    Subgroup& sub = *r.sub;
    std::array<WholeRead, kWholeReadBatch> reads;
    std::size_t n = 0;
    while (n < reads.size() && from + n < to && read_whole_now(sub, r.length, from + n)) ++n;
    // The paths lie all over the list: their cache misses are taken together.
    for (std::size_t i = 0; i < n; ++i) prefetch_line(sub.members[from + i].id);
    for (std::size_t i = 0; i < n; ++i) prefetch_path(sub.members[from + i].id);
    for (std::size_t i = 0; i < n; ++i) {
      const auto [folder, name] = folders_.where(sub.members[from + i].id);
      reads[i] = {folder, name, r.buffer + (from + i) * r.length, r.length};
    }
    read_whole({reads.data(), n});
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t k = from + i;
      Member& m = sub.members[k];
      if (reads[i].done) {
        m.opened = true;
        if (after_block_) after_block_(table_.path(m.id), static_cast<std::int64_t>(r.length));
        r.status[k] = Read::ok;
      } else {
        r.status[k] = read(m, sub.group->size, sub.offset, r.length, r.buffer + k * r.length);
      }
    }
    return from + n;
  }

  // Whether the open file is still the file the size stage saw, unchanged.
  bool unchanged(const struct stat& st, FileId id, std::int64_t size) const {
    const FileEntry& f = table_.files[id];
    return st.st_size == size && st.st_nlink > 0 && nanoseconds(st.st_mtim) == f.modified &&
           nanoseconds(st.st_ctim) == f.changed && static_cast<std::uint64_t>(st.st_ino) == f.inode &&
           static_cast<std::uint64_t>(st.st_dev) == table_.device(id);
  }

  // Reads bytes [offset, offset + length) of the member. The file is opened without blocking, and
  // checked once, after its last block (or a failed read): still a regular file, and unchanged
  // since the size stage looked it up. A file that was not regular when first opened (and never
  // opened again) cannot be opened; any other difference makes it a changed file.
  Read read(Member& m, std::int64_t size, std::int64_t offset, std::size_t length, unsigned char* into) {
    int fd = m.fd;
    if (fd < 0) {
      fd = folders_.open(m.id, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) {
        close(m);
        return m.opened ? Read::changed : Read::unopenable;
      }
      if (m.opened) {
        m.reopened = true;
      } else {
        m.opened = true;
        if (size - offset > static_cast<std::int64_t>(length)) {
          ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
          if (open_kept_.fetch_add(1, std::memory_order_relaxed) < kMaxOpenFiles) {
            m.fd = fd;
          } else {
            open_kept_.fetch_sub(1, std::memory_order_relaxed);
          }
        }
      }
    }
    const bool ok = read_fully(fd, offset, length, into);
    if (after_block_) after_block_(table_.path(m.id), offset + static_cast<std::int64_t>(length));
    Read result = Read::ok;
    if (!ok || offset + static_cast<std::int64_t>(length) >= size) {
      struct stat st {};
      if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = m.reopened ? Read::changed : Read::unopenable;
      } else if (!ok || !unchanged(st, m.id, size)) {
        result = Read::changed;
      }
    }
    if (fd != m.fd) ::close(fd);
    if (result != Read::ok) close(m);
    return result;
  }

  static bool read_fully(int fd, std::int64_t offset, std::size_t length, unsigned char* into) {
    while (length > 0) {
      const ssize_t got = ::pread(fd, into, length, offset);
      if (got <= 0) return false;
      into += got;
      offset += got;
      length -= static_cast<std::size_t>(got);
    }
    return true;
  }

  void close(Member& m) {
    if (m.fd < 0) return;
    ::close(m.fd);
    m.fd = -1;
    open_kept_.fetch_sub(1, std::memory_order_relaxed);
  }
  void close_all(std::vector<Member>& members) {
    for (Member& m : members) close(m);
  }

  // Splits the subgroup by the round's blocks: finished classes go to the group, the first part
  // still to compare is returned, the other parts are queued.
  std::shared_ptr<Subgroup> after_round(Round& r) {
    Subgroup& sub = *r.sub;
    GroupWork& group = *sub.group;
    if (workers_.cancelled()) {
      close_all(sub.members);
      return nullptr;
    }
    const std::int64_t end = sub.offset + static_cast<std::int64_t>(r.length);
    const bool at_end = end >= group.size;
    // Members by part of equal blocks: part_of[k], and the members of part p at
    // order[first[p] .. first[p + 1]).
    constexpr std::uint32_t kNoPart = UINT32_MAX;
    const std::size_t n = sub.members.size();
    std::vector<std::uint32_t> part_of(n, kNoPart);
    std::vector<FileId> unopenable;
    std::vector<std::size_t> changed;
    std::size_t parts = 0;
    {
      BlockIndex index(r.buffer, r.length);
      for (std::size_t k = 0; k < n; ++k) {
        if (r.status[k] == Read::unopenable) {
          unopenable.push_back(sub.members[k].id);
        } else if (r.status[k] == Read::changed) {
          changed.push_back(k);
        } else {
          part_of[k] = static_cast<std::uint32_t>(index.part_of(k));
          parts = std::max<std::size_t>(parts, part_of[k] + 1);
        }
      }
    }
    std::vector<std::uint32_t> first(parts + 1, 0);
    for (std::size_t k = 0; k < n; ++k) {
      if (part_of[k] != kNoPart) ++first[part_of[k] + 1];
    }
    for (std::size_t p = 0; p < parts; ++p) first[p + 1] += first[p];
    std::vector<std::uint32_t> order(first[parts]);
    {
      std::vector<std::uint32_t> at(first.begin(), first.end() - 1);
      for (std::size_t k = 0; k < n; ++k) {
        if (part_of[k] != kNoPart) order[at[part_of[k]]++] = static_cast<std::uint32_t>(k);
      }
    }
    std::vector<std::uint32_t>().swap(part_of);
    if (byte_mode_ && group.size >= kFileBarFrom) {
      event({-1, SearchContext::percent(static_cast<std::uint64_t>(end),
                                        static_cast<std::uint64_t>(group.size))});
    }
    // Pairs of copies found in this round count first: they may make the signatures moot.
    std::uint64_t pairs = 0;
    if (at_end) {
      for (std::size_t p = 0; p < parts; ++p) pairs += pairs_of(first[p + 1] - first[p]);
      count_pairs(pairs);
    }
    const bool signatures = signatures_needed_.load(std::memory_order_relaxed);
    bool dropped = false;  // a class of one file left out
    std::vector<Group> classes;
    std::vector<ClassSignature> class_signatures;
    for (std::size_t k : changed) {
      if (signatures) {
        classes.push_back({sub.members[k].id});
        class_signatures.push_back({nullptr, 0});
      } else {
        dropped = true;
      }
    }
    std::vector<std::shared_ptr<Subgroup>> going_on;
    for (std::size_t p = 0; p < parts; ++p) {
      const std::span<const std::uint32_t> part(order.data() + first[p], first[p + 1] - first[p]);
      if (part.size() == 1 && !signatures) {
        close(sub.members[part[0]]);
        dropped = true;
        continue;
      }
      SignatureReader reader;
      if (signatures) {
        reader = sub.reader;
        if (!reader.done()) {
          reader.feed(r.buffer + part[0] * r.length, r.length);
          if (at_end) reader.finish();
        }
      }
      if (part.size() == 1 || at_end) {
        Group ids;
        ids.reserve(part.size());
        for (std::size_t k : part) {
          close(sub.members[k]);
          ids.push_back(sub.members[k].id);
        }
        classes.push_back(std::move(ids));
        if (signatures)
          class_signatures.push_back({std::make_unique<SignatureReader>(std::move(reader)), end});
        continue;
      }
      auto next = std::make_shared<Subgroup>();
      next->group = sub.group;
      next->offset = end;
      next->reader = std::move(reader);
      next->lockstep_end = sub.lockstep_end;
      next->members.reserve(part.size());
      for (std::size_t k : part) next->members.push_back(sub.members[k]);
      going_on.push_back(std::move(next));
    }
    if (signatures && !signatures_needed_.load()) {
      // Other workers made them moot meanwhile.
      class_signatures.clear();
    }
    {
      std::lock_guard lock(group.mutex);
      SizeContents& result = group.result;
      result.unopenable.insert(result.unopenable.end(), unopenable.begin(), unopenable.end());
      result.singletons_dropped = result.singletons_dropped || dropped;
      for (Group& c : classes) result.classes.push_back(std::move(c));
      for (ClassSignature& c : class_signatures) result.signatures.push_back(std::move(c));
    }
    std::shared_ptr<GroupWork> keep = sub.group;
    const int live =
        group.live.fetch_add(static_cast<int>(going_on.size()) - 1) + static_cast<int>(going_on.size()) - 1;
    if (live == 0) finish_group(group);
    for (std::size_t p = 1; p < going_on.size(); ++p) {
      workers_.submit([this, next = std::move(going_on[p])]() mutable { run_subgroup(std::move(next)); },
                      true);
    }
    return going_on.empty() ? nullptr : std::move(going_on[0]);
  }

  // Pairs of copies known so far: from two on, the signatures cannot matter.
  void count_pairs(std::uint64_t pairs) {
    if (pairs > 0 && known_pairs_.fetch_add(pairs) + pairs >= 2) signatures_needed_ = false;
  }
  // Pairs count_pairs was told of for the group: those of its classes before aliases joined.
  std::uint64_t counted_pairs(const SizeContents& result) const {
    std::uint64_t pairs = 0;
    for (const Group& c : result.classes) pairs += pairs_of(c.size());
    return pairs;
  }

  // Aliases join the class of the file they name when they open; classes come out sorted.
  void finish_group(GroupWork& group) {
    SizeContents& result = group.result;
    const std::uint64_t counted = counted_pairs(result);
    if (!group.aliases.empty()) {
      std::unordered_map<FileId, std::size_t> class_of;
      for (std::size_t c = 0; c < result.classes.size(); ++c) {
        for (FileId id : result.classes[c]) class_of[id] = c;
      }
      for (auto [alias, named] : group.aliases) {
        const int fd = open_regular_file(table_.c_path(alias));
        if (fd < 0) {
          result.unopenable.push_back(alias);
          continue;
        }
        ::close(fd);
        auto it = class_of.find(named);
        if (it != class_of.end()) result.classes[it->second].push_back(alias);
      }
      for (Group& c : result.classes) std::sort(c.begin(), c.end());
    }
    std::sort(result.unopenable.begin(), result.unopenable.end());
    std::vector<std::size_t> order(result.classes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return result.classes[a][0] < result.classes[b][0]; });
    // Pairs of the aliases and of the files that cannot be opened.
    std::uint64_t pairs = pairs_of(result.unopenable.size());
    for (const Group& c : result.classes) pairs += pairs_of(c.size());
    count_pairs(pairs - counted);
    const bool signatures = signatures_needed_.load() && result.classes.size() >= 2 &&
                            result.signatures.size() == result.classes.size();
    const bool drop = !signatures_needed_.load();
    std::vector<Group> classes;
    std::vector<ClassSignature> kept;
    for (std::size_t c : order) {
      if (drop && result.classes[c].size() < 2) {
        result.singletons_dropped = true;
        continue;
      }
      classes.push_back(std::move(result.classes[c]));
      if (signatures) kept.push_back(std::move(result.signatures[c]));
    }
    result.classes = std::move(classes);
    result.signatures = std::move(kept);
    results_[group.index] = std::move(result);
    if (byte_mode_) event({-1, -1});
    groups_done_.fetch_add(1, std::memory_order_relaxed);
  }

  const FileTable& table_;
  const std::vector<Group>& groups_;
  SearchContext& context_;
  Workers& workers_;
  const bool byte_mode_;
  const std::function<void(std::string_view, std::int64_t)>& after_block_;
  const std::int64_t side_by_side_from_;
  const bool whole_reads_;
  FolderFds folders_;
  std::vector<SizeContents> results_;
  std::atomic<std::size_t> groups_done_{0};
  std::atomic<std::uint64_t> known_pairs_{0};
  std::atomic<bool> signatures_needed_{true};
  std::atomic<int> open_kept_{0};
  std::mutex events_mutex_;
  std::vector<ByteModeEvent> events_;
  BufferPool buffers_;
};

// Whether the path still names a regular file with the device, inode, size, modification and
// change times the size stage saw.
bool still_there(const FileTable& table, FileId id, LastFolder& folders) {
  struct stat st {};
  const FileEntry& f = table.files[id];
  return folders.stat(table, id, st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<std::int64_t>(st.st_size) == f.size &&
         static_cast<std::uint64_t>(st.st_ino) == f.inode &&
         static_cast<std::uint64_t>(st.st_dev) == table.device(id) && nanoseconds(st.st_mtim) == f.modified &&
         nanoseconds(st.st_ctim) == f.changed;
}

// The members of the group's classes that are gone leave them, each as a class of its own; the
// classes stay in order of their first file.
void leave_classes(SizeContents& sc, const std::vector<FileId>& gone) {
  const auto is_gone = [&](FileId id) { return std::binary_search(gone.begin(), gone.end(), id); };
  const bool signatures = sc.signatures.size() == sc.classes.size();
  std::vector<std::pair<Group, ClassSignature>> all;
  for (std::size_t c = 0; c < sc.classes.size(); ++c) {
    Group& members = sc.classes[c];
    if (members.size() >= 2) {
      for (FileId id : members) {
        if (is_gone(id)) all.emplace_back(Group{id}, ClassSignature{});
      }
      std::erase_if(members, is_gone);
    }
    if (members.empty()) continue;
    all.emplace_back(std::move(members), signatures ? std::move(sc.signatures[c]) : ClassSignature{});
  }
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first[0] < b.first[0]; });
  sc.classes.clear();
  sc.signatures.clear();
  for (auto& [members, signature] : all) {
    sc.classes.push_back(std::move(members));
    if (signatures) sc.signatures.push_back(std::move(signature));
  }
}

// Files of classes of copies that are gone (or are another file now, or changed) by the end of the
// comparison leave their class: they equal nothing, so they get no row. They are looked up in the order of
// the list, so mostly by their name in the folder looked up just before.
void drop_vanished(const FileTable& table, std::vector<SizeContents>& contents, SearchContext& context) {
  std::vector<FileId> members;
  for (const SizeContents& sc : contents) {
    for (const Group& c : sc.classes) {
      if (c.size() >= 2) members.insert(members.end(), c.begin(), c.end());
    }
  }
  std::sort(members.begin(), members.end());
  std::vector<std::uint8_t> gone(members.size(), 0);
  constexpr std::size_t kCheckChunk = 256;
  Workers& workers = context.workers(workers_for(members.size(), kChecksPerWorker));
  for (std::size_t from = 0; from < members.size(); from += kCheckChunk) {
    workers.submit([&, from] {
      LastFolder folders;
      const std::size_t to = std::min(members.size(), from + kCheckChunk);
      for (std::size_t k = from; k < to && !workers.cancelled(); ++k) {
        gone[k] = still_there(table, members[k], folders) ? 0 : 1;
      }
    });
  }
  if (!context.run_jobs({})) return;
  std::vector<FileId> gone_ids;
  for (std::size_t k = 0; k < members.size(); ++k) {
    if (gone[k]) gone_ids.push_back(members[k]);
  }
  if (gone_ids.empty()) return;
  for (SizeContents& sc : contents) {
    const bool touched = std::any_of(sc.classes.begin(), sc.classes.end(), [&](const Group& c) {
      return c.size() >= 2 && std::any_of(c.begin(), c.end(), [&](FileId id) {
               return std::binary_search(gone_ids.begin(), gone_ids.end(), id);
             });
    });
    if (touched) leave_classes(sc, gone_ids);
  }
}

}  // namespace

std::int64_t block_length(std::int64_t size) {
  if (size < 0) return 10000;
  if (size <= 10) return 10;
  if (size <= 100) return 100;
  if (size <= 1000) return 1000;
  if (size <= 2000) return 2000;
  if (size <= 5000) return 5000;
  if (size <= 10000) return 10000;
  if (size <= 50000) return 50000;
  return 100000;
}

int open_regular_file(const char* path, struct stat* status) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat own {};
  struct stat& st = status ? *status : own;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::vector<SizeContents> split_by_contents(const FileTable& table, const std::vector<Group>& groups,
                                            SearchContext& context) {
  Progress& progress = context.progress();
  progress.set_action(context.text(T::CheckingCopies));
  progress.set_detail("");
  progress.set_gauge(0);
  std::vector<SizeContents> contents = Comparison(table, groups, context).run();
  if (!context.stopped()) drop_vanished(table, contents, context);
  return contents;
}

}  // namespace vr::search
