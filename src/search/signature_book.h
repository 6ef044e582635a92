#pragma once
// What the contents stage keeps of the text signatures while it compares. Equal bytes give an
// equal signature, so a part of equal blocks carries one reader, fed with its first member's bytes
// in order. Signatures only decide whether the candidate pairs number 0, 1 or more: once two pairs
// are known (pairs of copies, or three files seen to share a signature), none of them matters and
// the book says so to every worker.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "search/text_signature.h"

namespace vr::search {

class SignatureBook {
 public:
  // Whether signatures can still matter.
  bool needed() const { return needed_.load(std::memory_order_relaxed); }

  // Pairs of copies found (each pair told once): from two on, signatures no longer matter.
  void count_copies(std::uint64_t pairs) {
    if (pairs > 0 && copies_.fetch_add(pairs) + pairs >= 2) settle();
  }
  // Files of different paths seen to share one signature: three of them make three candidate
  // pairs, whatever their bytes.
  void count_shared(std::uint64_t files) {
    if (files >= 3) settle();
  }

  // The reader of a part whose first block is bytes[0, length): `from` (fed up to the block) fed
  // with it, and finished when the block ends the file.
  static SignatureReader follow(const SignatureReader& from, const unsigned char* bytes, std::size_t length,
                                bool ends_file) {
    SignatureReader reader = from;
    if (!reader.done()) {
      reader.feed(bytes, length);
      if (ends_file) reader.finish();
    }
    return reader;
  }

 private:
  void settle() { needed_.store(false, std::memory_order_relaxed); }

  std::atomic<std::uint64_t> copies_{0};
  std::atomic<bool> needed_{true};
};

}  // namespace vr::search
