/*
 * Finds duplicate files among listed paths by the plainest means, as a reference answer for the
 * search engine tests. Each path becomes a Record holding its size and a short text signature, and
 * records that agree on all of these form candidate pairs. Mirrored pairs are dropped, the rest
 * are compared by content, and confirmed pairs are flattened into rows with alternating group
 * marks. Each stage needs the finished result of the one before, and an early return leaves the
 * end state that tells how far the search got.
 */
#include "oracle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace vr::search::test {
namespace {

struct Record {
  std::string path;
  bool exists = false;
  std::int64_t size = 0;
  std::int64_t line_count = 0;
  std::string last_line;
  // Stays empty for a file that was read, so an unreadable entry cannot match a real file whose
  // single line equals the placeholder text.
  std::string tag;
};

// Only an absolute path names a file.
bool file_exists(const std::string& path) {
  struct stat st {};
  // Links are followed, so a dangling link does not exist, while a FIFO or device does.
  return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Gives -1 when stat fails and 0 for anything but a regular file.
std::int64_t entry_size(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
  return S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
}

// Opens only regular files (a FIFO is never opened for reading).
int open_for_reading(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  // Should the path turn into a FIFO after the stat, O_NONBLOCK keeps the open from waiting for a
  // writer.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
}

bool read_whole(const std::string& path, std::string& bytes) {
  const int fd = open_for_reading(path);
  if (fd < 0) return false;
  bytes.clear();
  char buf[4096];
  ssize_t got;
  while ((got = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(got));
  ::close(fd);
  return true;
}

// Step B.3.3: read lines as text up to the first empty line.
void load_text(Record& r) {
  std::string bytes;
  if (!read_whole(r.path, bytes)) {
    r.line_count = 1;
    r.last_line = "Нет";
    r.tag = "тттт";
    return;
  }
  std::size_t at = 0;
  const auto next_is = [&](char c) { return at < bytes.size() && bytes[at] == c; };
  while (true) {
    std::string line;
    while (at < bytes.size()) {
      const char c = bytes[at++];
      if (c == '\n') break;
      if (c == '\r') {
        if (next_is('\n')) {
          ++at;
          break;
        }
        // A lone CR is dropped and the line goes on, so "a\rb" reads as "ab".
        continue;
      }
      // Bytes past the 255th are consumed but not kept, so longer lines that differ only there
      // count as equal.
      if (line.size() < 255) line.push_back(c);
    }
    ++r.line_count;
    r.last_line = line;
    // The CR of a finished line is already consumed, so a CR here begins an empty line.
    // "one\r\ntwo\r\n\r\nx" stops with 2 lines and "two". The check comes after a line is read, so
    // an empty file still counts 1 line.
    if (at >= bytes.size() || next_is('\r') || next_is('\x1A')) break;
  }
}

// Picks the smallest listed block that holds the size: 10 gives 10, 11 gives 100, 50001 gives
// 100000. The result is never 0, which the comparison loop relies on to end.
std::int64_t table_block(std::int64_t s) {
  if (s < 0) return 10000;
  const std::int64_t limits[] = {10, 100, 1000, 2000, 5000, 10000, 50000};
  for (std::int64_t l : limits) {
    if (s <= l) return l;
  }
  return 100000;
}

// Repeats short reads, so fewer than n bytes means the end of the file or a read error.
std::size_t read_some(int fd, char* into, std::size_t n) {
  std::size_t have = 0;
  while (have < n) {
    const ssize_t got = ::read(fd, into + have, n - have);
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  return have;
}

// A file read through a buffer of its own, so that reading it byte by byte costs no system call
// a byte.
class BufferedFile {
 public:
  explicit BufferedFile(int fd) : fd_(fd) {}
  std::size_t read(char* into, std::size_t n) {
    std::size_t have = 0;
    while (have < n) {
      if (at_ == end_) {
        at_ = 0;
        end_ = read_some(fd_, buffer_.data(), buffer_.size());
        if (end_ == 0) break;
      }
      const std::size_t take = std::min(n - have, end_ - at_);
      std::memcpy(into + have, buffer_.data() + at_, take);
      at_ += take;
      have += take;
    }
    return have;
  }

 private:
  int fd_;
  std::vector<char> buffer_ = std::vector<char>(65536);
  std::size_t at_ = 0, end_ = 0;
};

// Once mirrors are removed from a list without repeats, a is the path listed later and b the
// earlier one.
struct Pair {
  std::string a, b;
};

// Whether two paths name one file (links followed).
bool same_file(const std::string& x, const std::string& y) {
  struct stat sx {
  }, sy{};
  return ::stat(x.c_str(), &sx) == 0 && ::stat(y.c_str(), &sy) == 0 && sx.st_dev == sy.st_dev &&
         sx.st_ino == sy.st_ino;
}

// Whether two rows hold equal bytes (a file and another name of it do).
bool same_bytes(const std::string& x, const std::string& y) {
  std::string bx, by;
  return read_whole(x, bx) && read_whole(y, by) && bx == by;
}

}  // namespace

bool oracle_files_equal(const std::string& a, const std::string& b, bool byte_mode) {
  const int fa = open_for_reading(a);
  const int fb = open_for_reading(b);
  bool equal = fa >= 0 && fb >= 0;
  if (equal) {
    struct stat sa {
    }, sb{};
    ::fstat(fa, &sa);
    ::fstat(fb, &sb);
    // Two names of one file are not duplicates of each other, so they never confirm a pair.
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) equal = false;
  }
  if (equal) {
    const std::int64_t block = byte_mode ? 1 : table_block(entry_size(a));
    std::vector<char> ba(static_cast<std::size_t>(block)), bb(static_cast<std::size_t>(block));
    BufferedFile ra_file(fa), rb_file(fb);
    while (true) {
      const std::size_t ra = ra_file.read(ba.data(), ba.size());
      const std::size_t rb = rb_file.read(bb.data(), bb.size());
      if (ra != rb || std::memcmp(ba.data(), bb.data(), ra) != 0) {
        equal = false;
        break;
      }
      // A short block on both sides is the end. Two equal files of 10 bytes use blocks of 10, so a
      // second round reading 0 bytes ends the loop.
      if (ra < ba.size()) break;
    }
  }
  if (fa >= 0) ::close(fa);
  if (fb >= 0) ::close(fb);
  return equal;
}

OracleOutcome oracle_search(const std::vector<std::string>& lines, bool byte_mode) {
  OracleOutcome out;
  // Step B.
  if (lines.empty() || lines.back().empty()) return out;
  const std::size_t n = lines.size();
  std::vector<Record> records(n);
  std::size_t existing = 0;
  for (std::size_t k = 0; k < n; ++k) {
    Record& r = records[k];
    r.path = lines[k];
    r.exists = file_exists(r.path);
    if (r.exists) {
      r.size = entry_size(r.path);
      ++existing;
    }
    load_text(r);
  }
  if (existing == 0) {
    out.end = SearchEnd::none_exist;
    return out;
  }
  // Step C.
  std::vector<Pair> candidates;
  for (std::size_t i = 0; i < n; ++i) {
    // Running over all ordered pairs yields each match twice, as {later, earlier} and, further on,
    // as its mirror.
    for (std::size_t j = 0; j < n; ++j) {
      const Record& x = records[i];
      const Record& y = records[j];
      if (x.size == y.size && x.line_count == y.line_count && x.last_line == y.last_line && x.tag == y.tag &&
          x.path != y.path && x.exists && y.exists) {
        candidates.push_back({y.path, x.path});
      }
    }
  }
  // Step D.
  if (candidates.empty()) return out;
  for (std::size_t g = 0; g < candidates.size(); ++g) {
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      if (candidates[k].a == candidates[g].b && candidates[k].b == candidates[g].a) {
        // Blanking instead of erasing keeps the indexes of both loops valid. For three equal files
        // 0, 1, 2 the pairs {1,0}, {2,0}, {2,1} remain.
        candidates[k] = {"", ""};
        break;
      }
    }
  }
  std::erase_if(candidates, [](const Pair& p) { return p.a.empty() && p.b.empty(); });
  const std::size_t p = candidates.size();
  out.candidate_pairs = p;
  // Step E.
  std::vector<Pair> confirmed;
  for (const Pair& pair : candidates) {
    const bool equal = oracle_files_equal(pair.a, pair.b, byte_mode);
    // The single-pair result depends on the number of candidates, not of confirmed pairs: two
    // candidates with one confirmed still produce rows.
    if (p == 1 && equal) {
      out.end = SearchEnd::single_pair;
      out.pair_earlier = pair.b;
      out.pair_later = pair.a;
      out.any_confirmed = true;
      out.confirmed_pairs = 1;
      return out;
    }
    if (p > 1 && equal) confirmed.push_back(pair);
  }
  if (confirmed.empty()) {
    out.end = SearchEnd::none_confirmed;
    return out;
  }
  out.any_confirmed = true;
  out.confirmed_pairs = confirmed.size();
  // Row order.
  std::vector<std::string> sequence;
  for (const Pair& pair : confirmed) {
    sequence.push_back(pair.a);
    sequence.push_back(pair.b);
  }
  std::vector<std::string> order;
  for (const std::string& path : sequence) {
    // Keeps first occurrences: the pairs {1,0}, {2,0}, {2,1} give the order 1, 0, 2.
    if (std::find(order.begin(), order.end(), path) == order.end()) order.push_back(path);
  }
  // A path that names the file of a row already placed (a hard link of it) goes just after that
  // file's last row.
  std::vector<std::string> rows;
  for (const std::string& path : order) {
    if (path.size() <= 1 || path[0] != '/') continue;
    std::size_t at = rows.size();
    for (std::size_t k = 0; k < rows.size(); ++k) {
      // The last match wins, so with rows A, C a hard link of A is inserted between them.
      if (same_file(rows[k], path)) at = k + 1;
    }
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), path);
  }
  // Group marks.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out.rows.push_back(rows[r]);
    if (r == 0) {
      out.marks.push_back("0");
      continue;
    }
    // The limit bites only inside a run of equal sizes; a row of another size is still added.
    // Popping the row keeps rows and marks equally long.
    if (entry_size(rows[r]) == entry_size(rows[r - 1]) && out.marks.size() > 32735) {
      out.limit_hit = true;
      out.rows.pop_back();
      break;
    }
    // A row starts a new group exactly when its file is not a copy of the row above.
    const bool same = same_bytes(rows[r - 1], rows[r]);
    // The mark flips at each group boundary, so groups of 2, 3 and 1 rows read 0 0 1 1 1 0.
    out.marks.push_back(same ? out.marks.back() : (out.marks.back() == "0" ? "1" : "0"));
  }
  out.end = SearchEnd::rows;
  return out;
}

}  // namespace vr::search::test
