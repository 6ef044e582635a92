#include "search/contents_stage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/size_text.h"
#include "search/results.h"

namespace vr::search {
namespace {

// Bytes all files of one round may hold together; large groups read shorter blocks.
constexpr std::int64_t kRoundBudget = 16 << 20;
constexpr std::int64_t kMinRoundBlock = 4096;
// Files kept open between rounds; beyond this, a file is opened for each read.
constexpr int kMaxOpenFiles = 128;
// The file bar follows the comparison of files from this size on (byte mode).
constexpr std::int64_t kFileBarFrom = 4096;

std::uint64_t hash_bytes(const unsigned char* data, std::size_t length) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = length * kMul;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    h = (h ^ word) * kMul;
    h ^= h >> 29;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, data + i, length - i);
  h = (h ^ tail) * kMul;
  return h ^ (h >> 32);
}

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

// The bytes of one round, kept from group to group and never cleared (every byte used is read).
class RoundBuffer {
 public:
  unsigned char* get(std::size_t bytes) {
    if (bytes > capacity_) {
      data_ = std::make_unique_for_overwrite<unsigned char[]>(bytes);
      capacity_ = bytes;
    }
    return data_.get();
  }

 private:
  std::unique_ptr<unsigned char[]> data_;
  std::size_t capacity_ = 0;
};

// One file of a group being compared.
struct Member {
  FileId id = 0;
  int fd = -1;           // kept open between rounds, or -1
  bool changed = false;  // its size is no longer the group's: it equals nothing
};

class GroupReader {
 public:
  GroupReader(const FileTable& table, std::int64_t size) : table_(table), size_(size) {}
  ~GroupReader() {
    for (int fd : kept_) ::close(fd);
  }

  // Opens the member's file and keeps it open while few files are; false when it cannot be opened.
  bool open(Member& member) {
    struct stat st {};
    const int fd = open_regular_file(table_.path(member.id), &st);
    if (fd < 0) return false;
    member.changed = st.st_size != size_;
    if (static_cast<int>(kept_.size()) < kMaxOpenFiles) {
      member.fd = fd;
      kept_.push_back(fd);
    } else {
      ::close(fd);
    }
    return true;
  }

  // Reads bytes [offset, offset + length) of the member; false when the file changed, cannot be
  // opened again or read, or holds fewer bytes.
  bool read(Member& member, std::int64_t offset, std::int64_t length, unsigned char* into) {
    if (member.changed) return false;
    if (member.fd >= 0) return read_fully(member.fd, offset, length, into);
    const int fd = open_regular_file(table_.path(member.id));
    if (fd < 0) return false;
    const bool ok = read_fully(fd, offset, length, into);
    ::close(fd);
    return ok;
  }

  void close(Member& member) {
    if (member.fd < 0) return;
    kept_.erase(std::find(kept_.begin(), kept_.end(), member.fd));
    ::close(member.fd);
    member.fd = -1;
  }

 private:
  static bool read_fully(int fd, std::int64_t offset, std::int64_t length, unsigned char* into) {
    while (length > 0) {
      const ssize_t got = ::pread(fd, into, static_cast<std::size_t>(length), offset);
      if (got <= 0) return false;
      into += got;
      offset += got;
      length -= got;
    }
    return true;
  }

  const FileTable& table_;
  std::int64_t size_;
  std::vector<int> kept_;
};

// Splits one group of equal-size files into classes of equal bytes.
class GroupComparer {
 public:
  GroupComparer(const FileTable& table, const Group& group, SearchContext& context, RoundBuffer& buffer)
      : table_(table),
        group_(group),
        context_(context),
        reader_(table, table.files[group[0]].size),
        buffer_(buffer) {
    result_.size = table.files[group[0]].size;
  }

  SizeContents run() {
    std::vector<Member> readers = sort_out_openable();
    if (result_.size == 0) {
      if (!readers.empty()) finish_class(readers);
    } else {
      refine(std::move(readers));
    }
    join_aliases();
    return std::move(result_);
  }

 private:
  // Puts files that cannot be opened aside; a path that names a file already in the group becomes
  // its alias and is not read. Returns the files to read, opened.
  std::vector<Member> sort_out_openable() {
    std::vector<Member> readers;
    std::map<std::pair<std::uint64_t, std::uint64_t>, FileId> first_of_file;
    for (FileId id : group_) {
      const FileEntry& f = table_.files[id];
      const auto named = f.regular ? first_of_file.find({f.device, f.inode}) : first_of_file.end();
      Member member{id};
      if (!f.regular || (named == first_of_file.end() ? !reader_.open(member) : !can_open(id))) {
        result_.unopenable.push_back(id);
      } else if (named == first_of_file.end()) {
        first_of_file.emplace(std::pair{f.device, f.inode}, id);
        readers.push_back(member);
      } else {
        aliases_.emplace_back(id, named->second);
      }
    }
    return readers;
  }

  bool can_open(FileId id) const {
    const int fd = open_regular_file(table_.path(id));
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }

  // Lockstep refinement: each round reads the next block of every file of a subgroup and splits it
  // by block contents; subgroups of one file are done.
  void refine(std::vector<Member> first) {
    std::vector<std::pair<std::vector<Member>, std::int64_t>> work;
    work.emplace_back(std::move(first), 0);
    while (!work.empty() && !context_.stopped()) {
      auto [members, offset] = std::move(work.back());
      work.pop_back();
      if (members.size() < 2) {
        finish_class(members);
        continue;
      }
      if (offset >= result_.size) {
        finish_class(members);
        continue;
      }
      const std::int64_t length = round_length(members.size(), result_.size - offset);
      auto parts = split_round(members, offset, length);
      report_round(offset + length);
      if (context_.stop_requested()) {
        for (auto& part : parts) close_all(part);
        break;
      }
      for (auto& part : parts) work.emplace_back(std::move(part), offset + length);
    }
    for (auto& [members, offset] : work) close_all(members);
  }

  std::int64_t round_length(std::size_t files, std::int64_t left) const {
    const std::int64_t share = std::max(kMinRoundBlock, kRoundBudget / static_cast<std::int64_t>(files));
    return std::min({block_length(result_.size), share, left});
  }

  // Reads one block of every member and returns the members grouped by equal blocks; a file that
  // fails to read becomes a class of its own (it equals nothing).
  std::vector<std::vector<Member>> split_round(std::vector<Member>& members, std::int64_t offset,
                                               std::int64_t length) {
    const std::size_t block = static_cast<std::size_t>(length);
    unsigned char* const buffer = buffer_.get(members.size() * block);
    std::vector<std::vector<Member>> parts;
    BlockIndex index(buffer, block);
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (!reader_.read(members[k], offset, length, buffer + k * block)) {
        reader_.close(members[k]);
        result_.classes.push_back({members[k].id});
        continue;
      }
      const std::size_t part = index.part_of(k);
      if (part == parts.size()) parts.emplace_back();
      parts[part].push_back(members[k]);
    }
    return parts;
  }

  void report_round(std::int64_t compared) {
    if (context_.options().byte_mode && result_.size >= kFileBarFrom) {
      context_.progress().set_file_bar(SearchContext::percent(static_cast<std::uint64_t>(compared),
                                                              static_cast<std::uint64_t>(result_.size)));
    }
  }

  void finish_class(std::vector<Member>& members) {
    Group ids;
    for (Member& m : members) {
      reader_.close(m);
      ids.push_back(m.id);
    }
    result_.classes.push_back(std::move(ids));
  }

  void close_all(std::vector<Member>& members) {
    for (Member& m : members) reader_.close(m);
  }

  // Aliases join the class of the file they name; classes come out sorted.
  void join_aliases() {
    if (!aliases_.empty()) {
      std::unordered_map<FileId, std::size_t> class_of;
      for (std::size_t c = 0; c < result_.classes.size(); ++c) {
        for (FileId id : result_.classes[c]) class_of[id] = c;
      }
      for (auto [alias, named] : aliases_) {
        auto it = class_of.find(named);
        if (it != class_of.end()) result_.classes[it->second].push_back(alias);
      }
      for (Group& c : result_.classes) std::sort(c.begin(), c.end());
    }
    std::sort(result_.classes.begin(), result_.classes.end(),
              [](const Group& a, const Group& b) { return a[0] < b[0]; });
  }

  const FileTable& table_;
  const Group& group_;
  SearchContext& context_;
  GroupReader reader_;
  SizeContents result_;
  std::vector<std::pair<FileId, FileId>> aliases_;  // (alias, the group member it names)
  RoundBuffer& buffer_;
};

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

int open_regular_file(const std::string& path, struct stat* status) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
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
  const bool byte_mode = context.options().byte_mode;
  const SizeUnits units = size_units(context.texts());
  progress.set_action(context.text(208));
  progress.set_detail("");
  progress.set_gauge(0);
  std::vector<SizeContents> result;
  result.reserve(groups.size());
  RoundBuffer buffer;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::int64_t size = table.files[groups[g][0]].size;
    if (byte_mode) {
      progress.set_action(context.text(205));
      progress.set_file_bar(0);
      progress.set_detail(context.text(206) + " " + size_text(size, units));
    }
    result.push_back(GroupComparer(table, groups[g], context, buffer).run());
    if (byte_mode) {
      progress.set_file_bar(0);
      progress.set_detail("");
    }
    progress.set_gauge(SearchContext::percent(g + 1, groups.size()));
    if (context.stop_requested()) break;
  }
  return result;
}

}  // namespace vr::search
