#include "search/contents_stage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "common/size_text.h"
#include "search/block_parts.h"
#include "search/folders.h"
#include "search/signature_book.h"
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
// Many files of equal bytes so far are compared in passes, file by file: each file's block is
// compared with the first block of its part, so only one block per part is held, not one per file,
// and the blocks are long. A first pass reads the head (at least kPassHead, and as far as the
// text signature needs while it matters) and the last kPassTail bytes, where files of one format
// that share their head mostly differ; the passes after it read the rest, kPassBlock at a time.
constexpr std::int64_t kPassHead = 4 << 10;
constexpr std::int64_t kPassTail = 4 << 10;
constexpr std::int64_t kPassBlock = 1 << 20;
constexpr std::int64_t kProbeBlock = 64 << 10;
// Files one job of a pass reads: at most so many, or about so many bytes.
constexpr std::size_t kPassJobFiles = 256;
constexpr std::int64_t kPassJobBytes = 8 << 20;
// First blocks of parts held to compare with: by one job, and by the pass for all its jobs. Beyond
// them a part keeps only its hash, and a block of equal hash has the part's block read again.
constexpr std::size_t kJobKeptBytes = 1 << 20;
constexpr std::size_t kPassKeptBytes = 1 << 20;
// Files read whole in a pass are read many at a time up to this size.
constexpr std::int64_t kBatchedFile = 64 << 10;
// The file bar follows the comparison of files from this size on (byte mode).
constexpr std::int64_t kFileBarFrom = 4096;

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

std::uint64_t pairs_of(std::uint64_t n) { return n < 2 ? 0 : n * (n - 1) / 2; }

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
  int fd = -1;  // kept open between reads, or -1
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
  std::atomic<std::uint64_t> shared{0};            // most files seen to share a signature
};

// Files of a group with equal bytes so far: the first `offset` bytes and the bytes from
// `tail_from` on compared.
struct Subgroup {
  std::shared_ptr<GroupWork> group;
  std::vector<Member> members;
  std::int64_t offset = 0;
  std::int64_t tail_from = 0;
  SignatureReader reader;         // fed with the first `offset` bytes
  std::int64_t lockstep_end = 0;  // rounds in lockstep up to here (a stretch found a difference)
};

// What one step (a round or a pass) found of a subgroup.
struct Split {
  Parts parts;
  // Per part, its reader fed through the step's bytes, while signatures matter (else empty).
  std::vector<SignatureReader> readers;
  std::vector<FileId> unopenable;
  std::vector<std::uint32_t> changed;  // members
  std::int64_t offset = 0;             // bytes compared from the start after the step
  std::int64_t tail_from = 0;
  bool at_end = false;  // every byte is compared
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

// One pass of a subgroup: bytes [from, to) and [tail, tail_end) of every member, file by file.
struct Pass {
  std::shared_ptr<Subgroup> sub;
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::int64_t tail = 0;
  std::int64_t tail_end = 0;  // no tail when equal to tail
  bool last = false;          // every byte is compared after it
  std::size_t head() const { return static_cast<std::size_t>(to - from); }
  std::size_t length() const { return head() + static_cast<std::size_t>(tail_end - tail); }
  bool whole() const { return from == 0 && tail_end == tail && to == sub->group->size; }

  // The first member's bytes [from, from + probe.size()) when its text signature ends within them:
  // every member whose bytes are the same there has that signature.
  std::vector<unsigned char> probe;
  std::atomic<std::uint64_t> sharing{0};  // members whose head begins with the probe

  std::vector<Read> status;
  std::vector<std::uint32_t> part_of;  // per member: its part in `parts`
  std::atomic<std::size_t> jobs_left{0};
  // The parts over all jobs, joined under the mutex as each job ends.
  std::mutex mutex;
  std::unique_ptr<PartIndex> parts;
  std::vector<std::uint32_t> firsts;  // per part: its first member
  std::vector<SignatureReader> readers;
  std::vector<std::unique_ptr<unsigned char[]>> kept;
  std::size_t kept_bytes = 0;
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
        bytes_read_(context.options().bytes_read),
        byte_mode_(context.options().byte_mode),
        after_block_(context.options().after_block),
        side_by_side_from_(context.options().side_by_side_from),
        whole_reads_(context.options().whole_reads),
        passes_from_(std::max<std::size_t>(2, context.options().passes_from)),
        max_open_(context.options().open_files > 0 ? context.options().open_files : descriptor_room()),
        pass_kept_bytes_(context.options().pass_kept_bytes > 0 ? context.options().pass_kept_bytes
                                                               : kPassKeptBytes),
        folders_(table),
        results_(groups.size()) {}

  std::vector<SizeContents> run() {
    Progress& progress = context_.progress();
    const SizeUnits units = size_units(context_.texts());
    // Lines whose file is in no group are checked at once; the others once their first bytes are.
    const std::uint64_t total = context_.list_lines();
    std::uint64_t in_groups = 0;
    for (const Group& g : groups_) {
      for (const FileId id : g) in_groups += table_.files[id].listed;
    }
    looked_ = total - std::min(total, in_groups);
    context_.show_files_left(total, table_.files.empty() ? std::string_view() : table_.path(0));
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
    // While files are looked at, the count of files left; then, while files that agree so far
    // are compared on, the copies being checked (in byte mode the byte check and its file's size).
    const auto show_byte_check = [&](std::int64_t size) {
      progress.set_action(context_.text(T::ByteChecking));
      progress.set_detail(context_.text(T::CheckedFileSize) + " " + size_text(size, units));
    };
    const auto report = [&] {
      const std::uint64_t looked = std::min(total, looked_.load(std::memory_order_relaxed));
      const std::size_t done = groups_done_.load(std::memory_order_relaxed);
      const FileId reading = reading_.load(std::memory_order_relaxed);
      if (!context_.checking_copies_shown()) context_.show_files_left(total - looked, table_.path(reading));
      if (looked >= total && done < groups_.size()) {
        context_.show_checking_copies();
        if (byte_mode_) show_byte_check(table_.files[reading].size);
        progress.set_gauge(SearchContext::percent(done, groups_.size()));
      }
      if (byte_mode_) {
        std::vector<ByteModeEvent> events;
        {
          std::lock_guard lock(events_mutex_);
          events.swap(events_);
        }
        for (const ByteModeEvent& e : events) progress.set_file_bar(e.size >= 0 || e.bar < 0 ? 0 : e.bar);
      }
    };
    if (!context_.run_jobs(report)) return std::move(results_);
    // Files compared on so quickly that no report saw it.
    if (went_on_size_ >= 0) {
      context_.show_checking_copies();
      if (byte_mode_) {
        show_byte_check(went_on_size_);
        progress.set_file_bar(0);
        progress.set_detail("");
      }
    }
    return std::move(results_);
  }

 private:
  void event(ByteModeEvent e) {
    std::lock_guard lock(events_mutex_);
    events_.push_back(e);
  }

  // What the window shows of a job's reads of members [from, ...) of a subgroup: the file being
  // read, and when the job is done, the files looked at for the first time (or that the
  // subgroup's files are compared on past their first bytes).
  class Looking {
   public:
    Looking(Comparison& c, const Subgroup& sub, bool first, std::size_t from)
        : c_(c), sub_(sub), first_(first), from_(from) {
      if (from < sub.members.size()) c.reading_.store(sub.members[from].id, std::memory_order_relaxed);
      if (!first) c.went_on(sub);
    }
    void done(std::size_t to) const {
      if (!first_) return;
      std::uint64_t lines = 0;
      for (std::size_t k = from_; k < to; ++k) lines += c_.table_.files[sub_.members[k].id].listed;
      c_.looked_.fetch_add(lines, std::memory_order_relaxed);
    }

   private:
    Comparison& c_;
    const Subgroup& sub_;
    const bool first_;
    const std::size_t from_;
  };

  void went_on(const Subgroup& sub) {
    if (went_on_size_.load(std::memory_order_relaxed) < 0)
      went_on_size_.store(sub.group->size, std::memory_order_relaxed);
  }

  void bar_event(const GroupWork& group, std::int64_t compared) {
    if (byte_mode_ && group.size >= kFileBarFrom) {
      event({-1, SearchContext::percent(static_cast<std::uint64_t>(compared),
                                        static_cast<std::uint64_t>(group.size))});
    }
  }

  // Sets aside paths that name a file already in the group (aliases, not read) and starts the
  // comparison of the others.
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
    sub->tail_from = group->size;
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
    std::uint64_t unread = 0;  // lines of aliases and of files that are not regular
    for (std::size_t k = 0; k < files.size(); ++k) {
      if (alias[k] || !table_.files[files[k]].regular) unread += table_.files[files[k]].listed;
      if (alias[k]) continue;
      if (!table_.files[files[k]].regular) {
        group->result.unopenable.push_back(files[k]);
      } else {
        sub->members.push_back({files[k]});
      }
    }
    looked_.fetch_add(unread, std::memory_order_relaxed);
    group->live = 1;
    run_subgroup(std::move(sub));
  }

  // Takes the subgroup step by step on this thread, until a step is shared out among the
  // workers (it goes on from the step's end) or the subgroup is done.
  void run_subgroup(std::shared_ptr<Subgroup> sub) {
    while (sub) {
      if (workers_.cancelled()) {
        close_all(sub->members);
        return;
      }
      // Members that share bytes up to where their signature ends share that signature.
      if (book_.needed() && sub->reader.done()) note_shared(*sub->group, sub->members.size());
      if (sub->members.size() >= passes_from_ && sub->group->size > 0) {
        sub = start_pass(std::move(sub));
        continue;
      }
      if (const std::int64_t end = stretch_end(*sub); end > 0) {
        start_stretch(std::move(sub), end);
        return;
      }
      sub = round(std::move(sub));
    }
  }

  // ---- Scheduling: what becomes of the parts a step found ---------------------------------

  // Files of a group seen to share one signature (their bytes agree as far as it goes).
  void note_shared(GroupWork& group, std::uint64_t files) {
    if (files < 3) return;
    book_.count_shared(files);
    std::uint64_t seen = group.shared.load(std::memory_order_relaxed);
    while (seen < files && !group.shared.compare_exchange_weak(seen, files)) {
    }
  }

  // Parts of one file, and parts whose bytes are all compared, are classes of the group; the
  // others go on as subgroups: the first is returned (to go on with on this thread), the rest
  // are queued. Parts of one file are dropped once signatures no longer matter.
  std::shared_ptr<Subgroup> settle(Subgroup& sub, Split split) {
    GroupWork& group = *sub.group;
    if (workers_.cancelled()) {
      close_all(sub.members);
      return nullptr;
    }
    // Pairs of copies found in this step count first: they may make the signatures moot.
    if (split.at_end) {
      std::uint64_t pairs = 0;
      for (std::size_t p = 0; p < split.parts.size(); ++p) pairs += pairs_of(split.parts[p].size());
      book_.count_copies(pairs);
    }
    const bool signatures = book_.needed();
    bool dropped = false;  // a class of one file left out
    std::vector<Group> classes;
    std::vector<ClassSignature> class_signatures;
    for (std::uint32_t k : split.changed) {
      if (signatures) {
        classes.push_back({sub.members[k].id});
        class_signatures.push_back({nullptr, 0});
      } else {
        dropped = true;
      }
    }
    std::vector<std::shared_ptr<Subgroup>> going_on;
    for (std::size_t p = 0; p < split.parts.size(); ++p) {
      const std::span<const std::uint32_t> part = split.parts[p];
      if (part.size() == 1 && !signatures) {
        close(sub.members[part[0]]);
        dropped = true;
        continue;
      }
      SignatureReader reader;
      if (signatures) reader = p < split.readers.size() ? std::move(split.readers[p]) : sub.reader;
      if (part.size() == 1 || split.at_end) {
        Group ids;
        ids.reserve(part.size());
        for (std::uint32_t k : part) {
          close(sub.members[k]);
          ids.push_back(sub.members[k].id);
        }
        classes.push_back(std::move(ids));
        if (signatures) {
          class_signatures.push_back({std::make_unique<SignatureReader>(std::move(reader)), split.offset});
        }
        continue;
      }
      auto next = std::make_shared<Subgroup>();
      next->group = sub.group;
      next->offset = split.offset;
      next->tail_from = split.tail_from;
      next->reader = std::move(reader);
      next->lockstep_end = sub.lockstep_end;
      next->members.reserve(part.size());
      for (std::uint32_t k : part) next->members.push_back(sub.members[k]);
      going_on.push_back(std::move(next));
    }
    // Other workers may have made the signatures moot meanwhile.
    if (signatures && !book_.needed()) class_signatures.clear();
    {
      std::lock_guard lock(group.mutex);
      SizeContents& result = group.result;
      result.unopenable.insert(result.unopenable.end(), split.unopenable.begin(), split.unopenable.end());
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

  // ---- Large files side by side -----------------------------------------------------------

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
    const std::int64_t last = sub.tail_from - kMaxBlock;
    const std::int64_t end = std::min(last, sub.offset + kStretchRange * ranges);
    return end - sub.offset >= kStretchPiece ? end : 0;
  }

  bool follows_signature(const Subgroup& sub) const { return !sub.reader.done() && book_.needed(); }

  void start_stretch(std::shared_ptr<Subgroup> sub, std::int64_t end) {
    went_on(*sub);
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
      bool cancelled = false;
      for (std::size_t k = 0; k < n && same; ++k) {
        // A stop lands between two members' reads: a piece of a large group on a slow disk
        // takes a read of each.
        if (k > 0 && workers_.cancelled()) {
          cancelled = true;
          break;
        }
        unsigned char* into = buffer + k * length;
        same = read_fully(sub.members[k].fd, at, length, into) &&
               (k == 0 || std::memcmp(into, buffer, length) == 0);
        count_read(length);
        if (after_block_)
          after_block_(table_.path(sub.members[k].id), at + static_cast<std::int64_t>(length));
      }
      if (cancelled) break;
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
      bar_event(*sub->group, sub->offset + sub->group->size - sub->tail_from);
    }
    run_subgroup(std::move(sub));
  }

  // ---- Rounds in lockstep -----------------------------------------------------------------

  std::size_t round_length(const Subgroup& sub) const {
    const std::int64_t size = sub.group->size;
    const std::int64_t share =
        std::max(kMinRoundBlock,
                 kRoundBudget / static_cast<std::int64_t>(std::max<std::size_t>(1, sub.members.size())));
    const std::int64_t files = static_cast<std::int64_t>(std::max<std::size_t>(1, sub.members.size()));
    const std::int64_t longest = std::max(kMaxBlock, kPairBlocks / files);
    return static_cast<std::size_t>(
        std::min({block_length(size), longest, share, sub.tail_from - sub.offset}));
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
    const bool last = sub.offset + static_cast<std::int64_t>(r.length) >= sub.tail_from;
    const Looking looking(*this, sub, sub.offset == 0, from);
    std::size_t k = from;
    for (; k < to && !workers_.cancelled(); ++k) {
      if (whole_reads_ && read_whole_now(sub, r.length, k)) {
        k = read_batch(r, k, to) - 1;
        continue;
      }
      // The members lie all over the list: fetch the next paths while this file is read.
      if (k + 2 < to) prefetch_line(sub.members[k + 2].id);
      if (k + 1 < to) prefetch_path(sub.members[k + 1].id);
      r.status[k] =
          read(sub.members[k], sub.group->size, sub.offset, r.length, r.buffer + k * r.length, last);
    }
    looking.done(std::min(k, to));
  }

  // The round's blocks split the subgroup.
  std::shared_ptr<Subgroup> after_round(Round& r) {
    Subgroup& sub = *r.sub;
    if (workers_.cancelled()) {
      close_all(sub.members);
      return nullptr;
    }
    Split split;
    split.offset = sub.offset + static_cast<std::int64_t>(r.length);
    split.tail_from = sub.tail_from;
    split.at_end = split.offset >= sub.tail_from;
    const std::size_t n = sub.members.size();
    const auto taken = std::make_unique<bool[]>(n);
    for (std::size_t k = 0; k < n; ++k) {
      taken[k] = r.status[k] == Read::ok;
      if (r.status[k] == Read::unopenable) split.unopenable.push_back(sub.members[k].id);
      if (r.status[k] == Read::changed) split.changed.push_back(static_cast<std::uint32_t>(k));
    }
    split.parts = split_blocks(r.buffer, r.length, {taken.get(), n});
    if (book_.needed()) {
      const bool ends_file = split.offset >= sub.group->size;
      for (std::size_t p = 0; p < split.parts.size(); ++p) {
        split.readers.push_back(
            SignatureBook::follow(sub.reader, r.buffer + split.parts[p][0] * r.length, r.length, ends_file));
      }
    }
    bar_event(*sub.group, split.offset + sub.group->size - sub.tail_from);
    return settle(sub, std::move(split));
  }

  // ---- Passes, file by file ---------------------------------------------------------------

  // Plans the subgroup's next pass and starts it; returns the subgroup to go on with on this
  // thread when the pass ended here.
  std::shared_ptr<Subgroup> start_pass(std::shared_ptr<Subgroup> sub) {
    auto pass = std::make_shared<Pass>();
    const std::int64_t size = sub->group->size;
    pass->from = pass->to = sub->offset;
    pass->tail = pass->tail_end = sub->tail_from;
    if (sub->tail_from == size && size - sub->offset > 2 * (kPassHead + kPassTail)) {
      std::int64_t head = kPassHead;
      if (follows_signature(*sub))
        head = std::max(head, probe(*sub, size - kPassTail - sub->offset, pass->probe));
      if (sub->offset + head + kPassTail >= size) {
        pass->to = size;
      } else {
        pass->to = sub->offset + head;
        pass->tail = size - kPassTail;
      }
    } else {
      pass->to = std::min(sub->tail_from, sub->offset + kPassBlock);
    }
    pass->last = pass->to >= pass->tail;
    pass->sub = std::move(sub);
    const std::size_t n = pass->sub->members.size();
    pass->status.assign(n, Read::ok);
    pass->part_of.assign(n, kNoPart);
    pass->parts = std::make_unique<PartIndex>(
        pass->length(), [this, p = pass.get()](std::uint32_t part, unsigned char* into) {
          return reread(*p, p->firsts[part], into);
        });
    const std::size_t per_job = std::clamp<std::size_t>(
        static_cast<std::size_t>(kPassJobBytes) / std::max<std::size_t>(1, pass->length()), 1, kPassJobFiles);
    const std::size_t jobs = (n + per_job - 1) / per_job;
    pass->jobs_left = jobs;
    for (std::size_t j = 1; j < jobs; ++j) {
      workers_.submit(
          [this, pass, j, per_job, n] {
            pass_job(*pass, j * per_job, std::min(n, (j + 1) * per_job));
            if (pass->jobs_left.fetch_sub(1) == 1) run_subgroup(end_pass(*pass));
          },
          true);
    }
    pass_job(*pass, 0, std::min(n, per_job));
    return pass->jobs_left.fetch_sub(1) == 1 ? end_pass(*pass) : nullptr;
  }

  // How far from its offset the subgroup's first member must be read for its signature to end
  // (whole 4 KiB, at least kPassHead), or `limit` when it does not end before. Fills `probe` with
  // those bytes when it ends.
  std::int64_t probe(const Subgroup& sub, std::int64_t limit, std::vector<unsigned char>& probe) {
    SignatureReader reader = sub.reader;
    std::vector<unsigned char> bytes;
    std::int64_t at = 0;
    while (at < limit && !reader.done()) {
      const auto length = static_cast<std::size_t>(std::min(kProbeBlock, limit - at));
      bytes.resize(static_cast<std::size_t>(at) + length);
      if (!read_quietly(sub.members[0], sub.offset + at, length, bytes.data() + at)) return kPassHead;
      const std::size_t took = reader.feed(bytes.data() + at, length);
      at += static_cast<std::int64_t>(took);
    }
    if (!reader.done()) return limit;
    bytes.resize(static_cast<std::size_t>(at));
    probe = std::move(bytes);
    constexpr std::int64_t kPage = 4096;
    return std::max(kPassHead, (at + kPage - 1) / kPage * kPage);
  }

  // Reads the pass's bytes of members [from, to) and places each in a part, then joins the parts
  // found with those of the pass's other jobs.
  void pass_job(Pass& pass, std::size_t from, std::size_t to) {
    if (workers_.cancelled()) return;
    Subgroup& sub = *pass.sub;
    const std::size_t length = pass.length();
    // Slots for the first blocks of the parts found, and one to read into.
    const std::size_t slots =
        std::clamp<std::size_t>(kJobKeptBytes / std::max<std::size_t>(1, length), 1, to - from);
    BufferPool::Buffer store = buffers_.take((slots + 1) * length);
    std::size_t used = 0;
    unsigned char* const scratch = store.data.get() + slots * length;
    std::vector<std::uint32_t> firsts;  // per part of this job: its first member
    std::vector<SignatureReader> readers;
    PartIndex parts(
        length, [&](std::uint32_t part, unsigned char* into) { return reread(pass, firsts[part], into); });
    std::vector<std::uint32_t> labels(to - from, kNoPart);
    std::uint64_t sharing = 0;
    const bool follows = follows_signature(sub);
    const bool ends_file = pass.to >= sub.group->size;
    const auto place = [&](std::size_t k, const unsigned char* bytes) {
      if (!pass.probe.empty() && std::memcmp(bytes, pass.probe.data(), pass.probe.size()) == 0 &&
          ++sharing == 3) {
        note_shared(*sub.group, 3);  // signatures stop mattering at once
      }
      const bool in_slot = used < slots;
      unsigned char* slot = store.data.get() + used * length;
      if (in_slot && bytes != slot) std::memcpy(slot, bytes, length);
      const PartIndex::Placed placed = parts.place(in_slot ? slot : bytes, in_slot);
      if (placed.is_new) {
        used += in_slot ? 1 : 0;
        firsts.push_back(static_cast<std::uint32_t>(k));
        // Readers are kept while signatures matter: once they do not, they never will again.
        if (follows && book_.needed() && readers.size() + 1 == parts.size()) {
          readers.push_back(SignatureBook::follow(sub.reader, bytes, pass.head(), ends_file));
        }
      }
      labels[k - from] = placed.part;
    };
    BufferPool::Buffer batch;
    const Looking looking(*this, sub, pass.from == 0, from);
    std::size_t k = from;
    for (; k < to && !workers_.cancelled(); ++k) {
      Member& m = sub.members[k];
      if (whole_reads_ && m.fd < 0 && !m.opened && static_cast<std::int64_t>(length) <= kBatchedFile) {
        if (!batch.data) batch = buffers_.take(kWholeReadBatch * length);
        const std::size_t end = read_pass_batch(pass, k, to, batch.data.get());
        for (std::size_t b = k; b < end; ++b) {
          if (pass.status[b] == Read::ok) place(b, batch.data.get() + (b - k) * length);
        }
        k = end - 1;
        continue;
      }
      if (k + 2 < to) prefetch_line(sub.members[k + 2].id);
      if (k + 1 < to) prefetch_path(sub.members[k + 1].id);
      unsigned char* into = used < slots ? store.data.get() + used * length : scratch;
      pass.status[k] = read_pass(pass, m, into);
      if (pass.status[k] == Read::ok) place(k, into);
    }
    if (batch.data) buffers_.give(std::move(batch));
    looking.done(std::min(k, to));
    join_parts(pass, from, labels, parts, firsts, readers, scratch);
    if (sharing > 0) note_shared(*sub.group, pass.sharing.fetch_add(sharing) + sharing);
    buffers_.give(std::move(store));
  }

  // Joins a job's parts with the pass's: a part of equal bytes takes the job's members, a new one
  // keeps a copy of its first block while the pass's budget lasts.
  void join_parts(Pass& pass, std::size_t from, const std::vector<std::uint32_t>& labels, PartIndex& parts,
                  const std::vector<std::uint32_t>& firsts, std::vector<SignatureReader>& readers,
                  unsigned char* scratch) {
    const std::size_t length = pass.length();
    std::vector<std::uint32_t> joined(parts.size(), kNoPart);
    std::lock_guard lock(pass.mutex);
    PartIndex& all = *pass.parts;
    for (std::uint32_t p = 0; p < parts.size(); ++p) {
      const std::uint64_t hash = parts.hash(p);
      const unsigned char* bytes = parts.bytes(p);
      PartIndex::Placed placed;
      if (!bytes && !all.has_hash(hash)) {
        placed = all.add_unkept(hash);
      } else if (!bytes && !reread(pass, firsts[p], scratch)) {
        // Its first file changed or went since it was read: the part is compared with no other.
        placed = all.add_apart();
      } else {
        if (!bytes) bytes = scratch;
        std::unique_ptr<unsigned char[]> copy;
        if (pass.kept_bytes + length <= pass_kept_bytes_) {
          copy = std::make_unique_for_overwrite<unsigned char[]>(length);
          std::memcpy(copy.get(), bytes, length);
        }
        placed = all.place(copy ? copy.get() : bytes, hash, copy != nullptr);
        if (placed.is_new && copy) {
          pass.kept.push_back(std::move(copy));
          pass.kept_bytes += length;
        }
      }
      if (placed.is_new) {
        pass.firsts.push_back(firsts[p]);
        if (p < readers.size() && pass.readers.size() == placed.part)
          pass.readers.push_back(std::move(readers[p]));
      }
      joined[p] = placed.part;
    }
    for (std::size_t k = 0; k < labels.size(); ++k) {
      if (labels[k] != kNoPart) pass.part_of[from + k] = joined[labels[k]];
    }
  }

  std::shared_ptr<Subgroup> end_pass(Pass& pass) {
    Subgroup& sub = *pass.sub;
    if (workers_.cancelled()) {
      close_all(sub.members);
      return nullptr;
    }
    Split split;
    split.offset = pass.to;
    split.tail_from = pass.tail;
    split.at_end = pass.last;
    for (std::size_t k = 0; k < pass.status.size(); ++k) {
      if (pass.status[k] == Read::unopenable) split.unopenable.push_back(sub.members[k].id);
      if (pass.status[k] == Read::changed) split.changed.push_back(static_cast<std::uint32_t>(k));
    }
    split.parts = Parts::from_labels(pass.part_of);
    // Signatures that still matter now mattered all along: every part has its reader.
    if (book_.needed() && follows_signature(sub) && pass.readers.size() == pass.parts->size()) {
      for (std::size_t p = 0; p < split.parts.size(); ++p) {
        split.readers.push_back(std::move(pass.readers[split.parts.label(p)]));
      }
    }
    bar_event(*sub.group, split.offset + sub.group->size - split.tail_from);
    return settle(sub, std::move(split));
  }

  // Reads a member's bytes of the pass; checks the file after its last bytes.
  Read read_pass(Pass& pass, Member& m, unsigned char* into) {
    const std::int64_t size = pass.sub->group->size;
    Read status = Read::ok;
    const int fd = acquire(m, size, pass.last, status);
    if (fd < 0) return status;
    bool ok = read_block(m, fd, pass.from, pass.head(), into);
    if (ok && pass.tail_end > pass.tail) {
      ok = read_block(m, fd, pass.tail, static_cast<std::size_t>(pass.tail_end - pass.tail),
                      into + pass.head());
    }
    return release(m, fd, size, ok, pass.last);
  }

  // Reads the pass's bytes of the members from `from` on that are read for the first time, many at
  // a time (slot b - from of `into` for member b); returns the member after them. They are not
  // held open: a pass after this one opens them again, and checks them after their last bytes.
  std::size_t read_pass_batch(Pass& pass, std::size_t from, std::size_t to, unsigned char* into) {
    Subgroup& sub = *pass.sub;
    const std::size_t length = pass.length();
    std::array<WholeRead, kWholeReadBatch> reads;
    std::size_t n = 0;
    while (n < reads.size() && from + n < to && sub.members[from + n].fd < 0 && !sub.members[from + n].opened)
      ++n;
    for (std::size_t i = 0; i < n; ++i) prefetch_line(sub.members[from + i].id);
    for (std::size_t i = 0; i < n; ++i) prefetch_path(sub.members[from + i].id);
    for (std::size_t i = 0; i < n; ++i) {
      const auto [folder, name] = folders_.where(sub.members[from + i].id);
      unsigned char* slot = into + i * length;
      const std::size_t tail = static_cast<std::size_t>(pass.tail_end - pass.tail);
      reads[i] = {folder,    name, slot, pass.head(), pass.from, tail > 0 ? slot + pass.head() : nullptr,
                  pass.tail, tail};
    }
    read_whole({reads.data(), n});
    std::size_t whole = 0;
    for (std::size_t i = 0; i < n; ++i) whole += reads[i].done ? length : 0;
    count_read(whole);
    for (std::size_t i = 0; i < n; ++i) {
      Member& m = sub.members[from + i];
      if (reads[i].done) {
        m.opened = true;
        if (after_block_) {
          after_block_(table_.path(m.id), pass.to);
          if (pass.tail_end > pass.tail) after_block_(table_.path(m.id), pass.tail_end);
        }
        pass.status[from + i] = Read::ok;
      } else {
        pass.status[from + i] = read_pass(pass, m, into + i * length);
      }
    }
    return from + n;
  }

  // A part's first block read again, for a comparison: its member's pass bytes, unchecked.
  bool reread(const Pass& pass, std::uint32_t k, unsigned char* into) {
    const Member& m = pass.sub->members[k];
    if (!read_quietly(m, pass.from, pass.head(), into)) return false;
    return pass.tail_end == pass.tail ||
           read_quietly(m, pass.tail, static_cast<std::size_t>(pass.tail_end - pass.tail),
                        into + pass.head());
  }

  // ---- Reading files ----------------------------------------------------------------------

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
    std::size_t whole = 0;
    for (std::size_t i = 0; i < n; ++i) whole += reads[i].done ? r.length : 0;
    count_read(whole);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t k = from + i;
      Member& m = sub.members[k];
      if (reads[i].done) {
        m.opened = true;
        if (after_block_) after_block_(table_.path(m.id), static_cast<std::int64_t>(r.length));
        r.status[k] = Read::ok;
      } else {
        r.status[k] = read(m, sub.group->size, sub.offset, r.length, r.buffer + k * r.length, true);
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
  // checked once, after its last bytes (`last`, or a failed read): still a regular file, and
  // unchanged since the size stage looked it up. A file that was not regular when first opened
  // (and never opened again) cannot be opened; any other difference makes it a changed file.
  Read read(Member& m, std::int64_t size, std::int64_t offset, std::size_t length, unsigned char* into,
            bool last) {
    Read status = Read::ok;
    const int fd = acquire(m, size, last, status);
    if (fd < 0) return status;
    const bool ok = read_block(m, fd, offset, length, into);
    return release(m, fd, size, ok, last);
  }

  // The member's descriptor: the one kept, or opened now, and kept for later reads (unless
  // `last`) while the budget lasts. -1, with the status, when it does not open.
  int acquire(Member& m, std::int64_t size, bool last, Read& status) {
    if (m.fd >= 0) return m.fd;
    const int fd = folders_.open(m.id, kReadFlags);
    if (fd < 0) {
      status = m.opened ? Read::changed : Read::unopenable;
      return -1;
    }
    if (m.opened) {
      m.reopened = true;
    } else {
      m.opened = true;
    }
    if (!last && size > 0) {
      if (open_kept_.fetch_add(1, std::memory_order_relaxed) < max_open_) {
        if (!m.reopened && size > kPassBlock) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        m.fd = fd;
      } else {
        open_kept_.fetch_sub(1, std::memory_order_relaxed);
      }
    }
    return fd;
  }

  bool read_block(const Member& m, int fd, std::int64_t offset, std::size_t length, unsigned char* into) {
    const bool ok = read_fully(fd, offset, length, into);
    if (ok) count_read(length);
    if (after_block_) after_block_(table_.path(m.id), offset + static_cast<std::int64_t>(length));
    return ok;
  }

  // Ends a read of the member: checks the file after its last bytes or a failed read, and closes
  // a descriptor not kept (all of them, when the file is not to be read on).
  Read release(Member& m, int fd, std::int64_t size, bool ok, bool last) {
    Read result = Read::ok;
    if (!ok || last) {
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

  // Reads bytes of a member already read once, to compare again: no check, nothing kept.
  bool read_quietly(const Member& m, std::int64_t offset, std::size_t length, unsigned char* into) {
    if (m.fd >= 0) return read_fully(m.fd, offset, length, into);
    const int fd = folders_.open(m.id, kReadFlags);
    if (fd < 0) return false;
    const bool ok = read_fully(fd, offset, length, into);
    ::close(fd);
    return ok;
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

  // ---- The group's end --------------------------------------------------------------------

  // Pairs count_copies was told of for the group: those of its classes before aliases joined.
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
    book_.count_copies(pairs - counted);
    const bool signatures =
        book_.needed() && result.classes.size() >= 2 && result.signatures.size() == result.classes.size();
    const bool drop = !book_.needed();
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
    result.shared_signature = group.shared.load();
    results_[group.index] = std::move(result);
    if (byte_mode_) event({-1, -1});
    groups_done_.fetch_add(1, std::memory_order_relaxed);
  }

  void count_read(std::size_t bytes) {
    if (bytes_read_ && bytes > 0) bytes_read_->fetch_add(bytes, std::memory_order_relaxed);
  }

  const FileTable& table_;
  const std::vector<Group>& groups_;
  SearchContext& context_;
  Workers& workers_;
  std::atomic<std::uint64_t>* const bytes_read_;
  const bool byte_mode_;
  const std::function<void(std::string_view, std::int64_t)>& after_block_;
  const std::int64_t side_by_side_from_;
  const bool whole_reads_;
  const std::size_t passes_from_;
  const int max_open_;
  const std::size_t pass_kept_bytes_;
  FolderFds folders_;
  std::vector<SizeContents> results_;
  std::atomic<std::size_t> groups_done_{0};
  std::atomic<std::uint64_t> looked_{0};        // lines whose files were looked at
  std::atomic<FileId> reading_{0};              // a file being read
  std::atomic<std::int64_t> went_on_size_{-1};  // size of the first group compared past a first look
  SignatureBook book_;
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
  std::vector<SizeContents> contents = Comparison(table, groups, context).run();
  if (!context.stopped()) drop_vanished(table, contents, context);
  return contents;
}

}  // namespace vr::search
