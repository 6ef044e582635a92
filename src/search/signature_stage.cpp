#include "search/signature_stage.h"

#include <unistd.h>

#include <algorithm>
#include <map>

#include "common/paths.h"

namespace vr::search {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// The last line of a file that cannot be opened.
constexpr const char* kUnopenedLine = "Нет";

// Buffered byte reader with one byte of look-ahead; polls the stop request at every refill.
class ByteReader {
 public:
  ByteReader(int fd, SearchContext& context) : fd_(fd), context_(context), buffer_(kReadChunk) {}

  // Next byte, or -1 at the end (or on a read error or a stop).
  int peek() {
    if (at_ == size_ && !refill()) return -1;
    return buffer_[at_];
  }
  int get() {
    const int c = peek();
    if (c >= 0) ++at_;
    return c;
  }
  bool stopped() const { return stopped_; }

 private:
  bool refill() {
    if (ended_) return false;
    if (refills_++ > 0 && context_.stop_requested()) {
      stopped_ = ended_ = true;
      return false;
    }
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    at_ = 0;
    size_ = static_cast<std::size_t>(got);
    return true;
  }

  int fd_;
  SearchContext& context_;
  std::vector<unsigned char> buffer_;
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  std::size_t refills_ = 0;
  bool ended_ = false;
  bool stopped_ = false;
};

// One line: up to LF or CR LF, a lone CR dropped, cut to the limit.
std::string read_line(ByteReader& in) {
  std::string line;
  for (int c = in.get(); c >= 0 && c != '\n'; c = in.get()) {
    if (c == '\r') {
      if (in.peek() == '\n') {
        in.get();
        break;
      }
      continue;
    }
    if (line.size() < kSignatureLineLimit) line.push_back(static_cast<char>(c));
  }
  return line;
}

std::uint64_t pairs_of(std::uint64_t n) { return n * (n - 1) / 2; }

// A group of paths whose files agree in size and signature; bytes_equal when it is one class of
// the contents stage (its pairs of different files are copies).
struct KeyClass {
  Group members;
  bool bytes_equal = false;
};

class PairCounter {
 public:
  PairCounter(const FileTable& table, const std::vector<SizeContents>& contents, SearchContext& context)
      : table_(table), contents_(contents), context_(context) {}

  CandidatePairs run() {
    std::vector<const SizeContents*> open;
    std::uint64_t pairs = 0;  // pairs of distinct paths known to agree
    for (const SizeContents& sc : contents_) {
      if (sc.unopenable.size() >= 2) add(sc.unopenable, false, pairs);
      if (sc.classes.size() == 1) {
        add(sc.classes[0], true, pairs);
      } else if (sc.classes.size() >= 2) {
        open.push_back(&sc);
        for (const Group& c : sc.classes) {
          if (c.size() >= 2) pairs += pairs_of(c.size());
        }
      }
    }
    bool exact = true;
    if (!open.empty() && pairs >= 2) {
      // P is at least 2 whatever the signatures say.
      for (const SizeContents* sc : open) {
        for (const Group& c : sc->classes) add(c, true, pairs, false);
      }
      exact = false;
    } else if (!open.empty()) {
      exact = read_open_groups(open, pairs);
      if (context_.stopped()) return {};
    }
    return result(pairs, exact);
  }

 private:
  void add(const Group& members, bool bytes_equal, std::uint64_t& pairs, bool count = true) {
    if (members.size() < 2) return;
    if (count) pairs += pairs_of(members.size());
    classes_.push_back({members, bytes_equal});
  }

  // Reads the signature of one file per class of the open groups and joins classes of equal
  // signature; stops reading once two pairs are known. True when every group was read.
  bool read_open_groups(const std::vector<const SizeContents*>& open, std::uint64_t& pairs) {
    std::size_t total = 0, done = 0;
    for (const SizeContents* sc : open) total += sc->classes.size();
    for (std::size_t g = 0; g < open.size(); ++g) {
      std::map<TextSignature, std::vector<const Group*>> by_signature;
      for (const Group& c : open[g]->classes) {
        const std::string& path = table_.path(c[0]);
        report_reading(total - done, total, path);
        ++done;
        const std::optional<TextSignature> sig = read_signature(path, context_);
        if (!sig || context_.stop_requested()) return false;
        by_signature[*sig].push_back(&c);
      }
      for (auto& [sig, classes] : by_signature) {
        if (classes.size() == 1) {
          add(*classes[0], true, pairs, false);
          continue;
        }
        Group joined;
        std::uint64_t inside = 0;
        for (const Group* c : classes) {
          joined.insert(joined.end(), c->begin(), c->end());
          inside += c->size() >= 2 ? pairs_of(c->size()) : 0;
        }
        std::sort(joined.begin(), joined.end());
        pairs += pairs_of(joined.size()) - inside;
        classes_.push_back({std::move(joined), false});
      }
      if (pairs >= 2 && g + 1 < open.size()) {
        for (std::size_t rest = g + 1; rest < open.size(); ++rest) {
          for (const Group& c : open[rest]->classes) add(c, true, pairs, false);
        }
        return false;
      }
    }
    return true;
  }

  void report_reading(std::size_t left, std::size_t total, const std::string& path) {
    Progress& progress = context_.progress();
    progress.set_action(context_.text(201) + " " + std::to_string(left) + " " + context_.text(202) + " " +
                        std::to_string(total) + "]");
    progress.set_detail(context_.options().show_memory_use
                            ? context_.memory_detail(path)
                            : context_.text(203) + " " + vr::paths::file_name(path));
    progress.set_gauge(SearchContext::percent(total - left, total));
  }

  CandidatePairs result(std::uint64_t pairs, bool exact) {
    CandidatePairs out;
    out.exact = exact;
    if (exact && pairs == 1) {
      for (const KeyClass& k : classes_) {
        if (k.members.size() != 2) continue;
        const PairSurvivors left = mirror_survivors(table_, k.members[0], k.members[1]);
        out.count = left.count;
        if (left.count == 1) {
          out.single = left.first;
          out.single_equal = k.bytes_equal && !table_.same_file(k.members[0], k.members[1]);
        }
      }
    } else {
      for (const KeyClass& k : classes_) {
        const ClassPairs counted = count_class_pairs(table_, k.members, false, nullptr, Counting::at_least);
        out.count += counted.candidates;
        out.exact = out.exact && counted.exact;
      }
    }
    if (out.count > 0) {
      context_.progress().set_action(context_.text(204));
      context_.progress().set_detail("");
      context_.progress().set_file_bar(0);
    }
    return out;
  }

  const FileTable& table_;
  const std::vector<SizeContents>& contents_;
  SearchContext& context_;
  std::vector<KeyClass> classes_;
};

}  // namespace

std::optional<TextSignature> read_signature(const std::string& path, SearchContext& context) {
  TextSignature sig;
  const int fd = open_regular_file(path);
  if (fd < 0) {
    sig.lines = 1;
    sig.last = kUnopenedLine;
    sig.unopened = true;
    return sig;
  }
  ByteReader in(fd, context);
  while (true) {
    sig.last = read_line(in);
    ++sig.lines;
    const int next = in.peek();
    if (next < 0 || next == '\r' || next == 0x1A) break;
  }
  ::close(fd);
  if (in.stopped()) return std::nullopt;
  context.add_memory(static_cast<std::int64_t>(sig.last.size()));
  return sig;
}

CandidatePairs count_candidate_pairs(const FileTable& table, const std::vector<SizeContents>& contents,
                                     SearchContext& context) {
  return PairCounter(table, contents, context).run();
}

}  // namespace vr::search
