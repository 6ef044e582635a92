#pragma once
// Members of a group split into parts of equal blocks: the step the contents stage takes after each
// round of reads. Blocks are told apart by a hash and proved equal byte for byte; nothing here reads
// a file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

namespace vr::search {

// A hash of a block for telling blocks apart (equal hashes are compared byte for byte).
std::uint64_t hash_bytes(const unsigned char* data, std::size_t length);

inline constexpr std::uint32_t kNoPart = UINT32_MAX;

// Members (indexes into a subgroup) by part: each part's members ascending, the parts in order of
// their first member.
class Parts {
 public:
  // From the part label of every member (any numbering; kNoPart: the member is in no part).
  static Parts from_labels(std::span<const std::uint32_t> labels);

  std::size_t size() const { return first_.size() - 1; }
  bool empty() const { return size() == 0; }
  std::span<const std::uint32_t> operator[](std::size_t p) const {
    return {order_.data() + first_[p], first_[p + 1] - first_[p]};
  }
  // The label each part had in from_labels.
  std::uint32_t label(std::size_t p) const { return labels_[p]; }

 private:
  std::vector<std::uint32_t> order_;
  std::vector<std::uint32_t> first_{0};
  std::vector<std::uint32_t> labels_;
};

// The parts of one round: block k of `length` bytes at buffer + k * length, for the members whose
// `taken[k]` is set.
Parts split_blocks(const unsigned char* buffer, std::size_t length, std::span<const bool> taken);

// Parts of equal blocks found one block at a time, for rounds too large to hold every block: a
// part keeps the bytes of its first block while they are at hand (`kept`), and a block that meets
// a part of equal hash whose bytes were not kept has them read again (`reread`).
class PartIndex {
 public:
  // Gives the first block of the part again into a buffer of `length` bytes; false when it
  // cannot (the file changed or is gone), and the blocks then count as different.
  using Reread = std::function<bool(std::uint32_t part, unsigned char* into)>;

  PartIndex(std::size_t length, Reread reread) : length_(length), reread_(std::move(reread)) {}

  struct Placed {
    std::uint32_t part = 0;
    bool is_new = false;
  };
  // The part of a block: an earlier part of equal bytes, or a new one (numbered from 0 on). `keep`:
  // the bytes stay where they are while the index lives, so a new part can compare with them.
  Placed place(const unsigned char* bytes, bool keep);
  // The same with the block's hash known (hash_bytes of it).
  Placed place(const unsigned char* bytes, std::uint64_t hash, bool keep);

  // A new part known by its hash alone, when no part has that hash (has_hash); a block of equal
  // hash has its first block read again.
  Placed add_unkept(std::uint64_t hash);
  // A new part that no block joins.
  Placed add_apart();
  bool has_hash(std::uint64_t hash);

  std::size_t size() const { return parts_.size(); }
  // The hash of the part's first block.
  std::uint64_t hash(std::uint32_t part);
  // The part's bytes when kept, else nullptr.
  const unsigned char* bytes(std::uint32_t part) const { return parts_[part].bytes; }

 private:
  struct Part {
    std::uint64_t hash = 0;
    const unsigned char* bytes = nullptr;
  };
  Placed add(const unsigned char* bytes, std::uint64_t hash, bool keep);
  bool equal(std::uint32_t part, const unsigned char* bytes);
  void hash_all();

  std::size_t length_;
  Reread reread_;
  std::vector<Part> parts_;
  // While every part is kept and there are few, blocks are compared directly and nothing is
  // hashed (most rounds of two or three files).
  bool direct_ = true;
  std::unordered_multimap<std::uint64_t, std::uint32_t> by_hash_;
  std::uint32_t last_ = kNoPart;  // the part placed last: the next block most often joins it
  std::vector<unsigned char> scratch_;
};

}  // namespace vr::search
