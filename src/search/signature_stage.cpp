#include "search/signature_stage.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>

namespace vr::search {
namespace {

constexpr std::size_t kReadChunk = std::size_t{64} * 1024;
// The last line of a file that cannot be opened.
constexpr const char* kUnopenedLine = "Нет";

// Reads on from `offset` until the signature is complete (on a worker: no progress, only the
// pool's cancel); none when cancelled.
std::optional<TextSignature> continue_signature(const char* path, SignatureReader reader, std::int64_t offset,
                                                const Workers& workers) {
  const int fd = open_regular_file(path);
  // An unopenable file still gets a signature, the same for each such file, so these files agree
  // with one another.
  if (fd < 0) return TextSignature{1, kUnopenedLine, true};
  std::vector<unsigned char> buffer(kReadChunk);
  while (!reader.done() && !workers.cancelled()) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
    // A read error ends the text just as the end of the file does; the signature then covers what
    // was read so far.
    if (got <= 0) {
      reader.finish();
      break;
    }
    offset += got;
    reader.feed(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  // A reader left unfinished by a cancel has no usable signature.
  if (!reader.done()) return std::nullopt;
  return reader.signature();
}

// Unordered pairs among n files: 4 give 6, and 0 or 1 give 0 (for 0 the wrapped n - 1 is
// multiplied by 0).
std::uint64_t pairs_of(std::uint64_t n) { return n * (n - 1) / 2; }

// A group of paths whose files agree in size and signature; bytes_equal when it is one class of
// the contents stage (its pairs of different files are copies).
struct KeyClass {
  // Not owned: points into the contents stage's result or into joined_.
  const Group* members = nullptr;
  bool bytes_equal = false;
};

// Classes handled between two yields.
constexpr std::size_t kClassesPerYield = 4096;

class PairCounter {
 public:
  PairCounter(const FileTable& table, const std::vector<SizeContents>& contents, SearchContext& context)
      : table_(table), contents_(contents), context_(context) {}

  CandidatePairs run() {
    std::vector<const SizeContents*> open;
    std::uint64_t pairs = 0;  // pairs of distinct paths known to agree
    for (const SizeContents& sc : contents_) {
      if (sc.unopenable.size() >= 2) add(sc.unopenable, false, pairs);
      if (sc.classes.size() == 1 && !sc.singletons_dropped) {
        add(sc.classes[0], true, pairs);
      } else if (!sc.classes.empty() || sc.singletons_dropped) {
        open.push_back(&sc);
        std::uint64_t copies = 0;
        for (const Group& c : sc.classes) {
          if (c.size() >= 2) copies += pairs_of(c.size());
        }
        // Files seen to share a signature pair whatever their bytes; the pairs of copies among
        // them are some of those pairs.
        pairs += std::max(copies, sc.shared_signature >= 2 ? pairs_of(sc.shared_signature) : 0);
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
    classes_.push_back({&members, bytes_equal});
  }

  // Reads the signature of one file per class of the open groups and joins classes of equal
  // signature; stops reading once two pairs are known. True when every group was read.
  bool read_open_groups(const std::vector<const SizeContents*>& open, std::uint64_t& pairs) {
    std::size_t total = 0, done = 0;
    for (const SizeContents* sc : open) total += sc->classes.size();
    for (std::size_t g = 0; g < open.size(); ++g) {
      std::map<TextSignature, std::vector<const Group*>> by_signature;
      const SizeContents& sc = *open[g];
      // What the comparison left open is read on by the workers, all classes of the group at once.
      std::vector<TextSignature> sigs(sc.classes.size());
      Workers& workers = context_.workers();
      for (std::size_t k = 0; k < sc.classes.size(); ++k) {
        report_reading(total - done, table_.path(sc.classes[k][0]));
        ++done;
        ++signatures_read_;
        const SignatureReader* known = sc.signatures.empty() ? nullptr : sc.signatures[k].reader.get();
        if (known && known->done()) {
          sigs[k] = known->signature();
          continue;
        }
        const std::int64_t offset = known ? sc.signatures[k].offset : 0;
        SignatureReader reader = known ? *known : SignatureReader{};
        workers.submit([this, &sigs, &sc, &workers, k, offset, reader = std::move(reader)]() mutable {
          if (auto sig =
                  continue_signature(table_.c_path(sc.classes[k][0]), std::move(reader), offset, workers)) {
            sigs[k] = std::move(*sig);
          }
        });
      }
      if (!context_.run_jobs({})) return false;
      for (std::size_t k = 0; k < sc.classes.size(); ++k) {
        context_.add_memory(static_cast<std::int64_t>(sigs[k].last.size()));
        by_signature[sigs[k]].push_back(&sc.classes[k]);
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
        joined_.push_back(std::move(joined));
        classes_.push_back({&joined_.back(), false});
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

  // Reading signatures still checks files: the count of files left goes on (unless the copies
  // are already being checked).
  void report_reading(std::size_t left, std::string_view path) {
    if (!context_.checking_copies_shown()) context_.show_files_left(left, path);
  }

  CandidatePairs result(std::uint64_t pairs, bool exact) {
    CandidatePairs out;
    out.exact = exact;
    out.signatures_read = signatures_read_;
    if (exact && pairs == 1) {
      for (const KeyClass& k : classes_) {
        const Group& m = *k.members;
        if (m.size() != 2) continue;
        const PairSurvivors left = mirror_survivors(table_, m[0], m[1]);
        out.count = left.count;
        if (left.count == 1) {
          out.single = left.first;
          out.single_equal = k.bytes_equal && !table_.same_file(m[0], m[1]);
        }
      }
    } else {
      for (std::size_t c = 0; c < classes_.size(); ++c) {
        if ((c + 1) % kClassesPerYield == 0 && context_.stop_requested()) return {};
        const ClassPairs counted =
            count_class_pairs(table_, *classes_[c].members, false, nullptr, Counting::at_least);
        out.count += counted.candidates;
        out.exact = out.exact && counted.exact;
      }
      // The pairs known may hold more than the classes counted (files that share a signature).
      if (!out.exact) out.count = std::max(out.count, pairs);
    }
    return out;
  }

  const FileTable& table_;
  const std::vector<SizeContents>& contents_;
  SearchContext& context_;
  std::vector<KeyClass> classes_;
  std::uint64_t signatures_read_ = 0;
  // A deque, because classes_ keeps pointers to its elements and push_back must not move them.
  std::deque<Group> joined_;  // classes of equal signature joined from several classes of bytes
};

}  // namespace

std::optional<TextSignature> read_signature(const std::string& path, SearchContext& context) {
  return read_signature(path, SignatureReader{}, 0, context);
}

std::optional<TextSignature> read_signature(const std::string& path, SignatureReader reader,
                                            std::int64_t offset, SearchContext& context) {
  Workers& workers = context.workers();
  std::optional<TextSignature> sig;
  // The job continues the caller's reader; sig stays empty if a cancel ends the read early.
  workers.submit([&] { sig = continue_signature(path.c_str(), std::move(reader), offset, workers); });
  if (!context.run_jobs({}) || !sig) return std::nullopt;
  context.add_memory(static_cast<std::int64_t>(sig->last.size()));
  return sig;
}

CandidatePairs count_candidate_pairs(const FileTable& table, const std::vector<SizeContents>& contents,
                                     SearchContext& context) {
  return PairCounter(table, contents, context).run();
}

}  // namespace vr::search
