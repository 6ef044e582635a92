/*
 * Sorts blocks of one length into numbered parts of equal bytes. A PartIndex takes blocks one at a
 * time: it starts by comparing bytes directly and turns to hashes for good once a third part or an
 * unkept one appears, or a caller needs a hash. The hash only picks candidates and memcmp decides,
 * so a collision costs time but never joins different blocks. split_blocks runs a whole buffer
 * through such an index and hands the labels to Parts::from_labels, which lays the members out by
 * part.
 */
#include "search/block_parts.h"

#include <algorithm>
#include <cstring>

namespace vr::search {
namespace {

// Parts compared directly, without a hash, while there are at most so many.
constexpr std::size_t kDirectParts = 2;

// A hash that tells nothing apart until computed.
constexpr std::uint64_t kUnhashed = 0;

}  // namespace

// Four words at a time in four independent lanes, so the multiplications overlap.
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
  // The seeds differ so that equal words in different lanes do not give equal lanes, and the
  // length is mixed in because the tail is padded with zeros. A length of 45 takes one 32-byte
  // step, one 8-byte word and a tail of 5 bytes.
  std::uint64_t lanes[4] = {length * kMul, kMul, ~kMul, kMul << 1};
  std::size_t i = 0;
  for (; i + 32 <= length; i += 32) {
    for (std::size_t l = 0; l < 4; ++l) lanes[l] = mix(lanes[l], word_at(i + 8 * l));
  }
  std::uint64_t h = lanes[0];
  for (std::size_t l = 1; l < 4; ++l) h = mix(h, lanes[l]);
  for (; i + 8 <= length; i += 8) h = mix(h, word_at(i));
  std::uint64_t tail = 0;
  if (length > i) std::memcpy(&tail, data + i, length - i);
  h = (h ^ tail) * kMul;
  return h ^ (h >> 32);
}

Parts Parts::from_labels(std::span<const std::uint32_t> labels) {
  Parts parts;
  // Each label's part number, in order of the label's first member. Labels are mostly part
  // numbers of a PartIndex, so a table by label is small.
  std::uint32_t most = 0;
  for (std::uint32_t label : labels) {
    if (label != kNoPart) most = std::max(most, label);
  }
  // One outlying label would make the table huge, so the map takes over then: with 10 labels, the
  // table serves while the largest is below 104.
  const bool dense = most < 4 * labels.size() + 64;
  std::vector<std::uint32_t> by_label(dense ? most + 1 : 0, kNoPart);
  std::unordered_map<std::uint32_t, std::uint32_t> sparse;
  std::vector<std::uint32_t> part_of(labels.size(), kNoPart);
  std::vector<std::uint32_t> count;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    if (labels[k] == kNoPart) continue;
    std::uint32_t& number =
        dense ? by_label[labels[k]] : sparse.try_emplace(labels[k], kNoPart).first->second;
    if (number == kNoPart) {
      number = static_cast<std::uint32_t>(count.size());
      count.push_back(0);
      parts.labels_.push_back(labels[k]);
    }
    part_of[k] = number;
    ++count[number];
  }
  // Prefix sums of the counts. Labels 7, 3, 7 give counts 2, 1, so first_ is 0, 2, 3 and order_
  // becomes 0, 2, 1.
  parts.first_.assign(count.size() + 1, 0);
  for (std::size_t p = 0; p < count.size(); ++p) parts.first_[p + 1] = parts.first_[p] + count[p];
  parts.order_.resize(parts.first_.back());
  std::vector<std::uint32_t> at(parts.first_.begin(), parts.first_.end() - 1);
  for (std::size_t k = 0; k < labels.size(); ++k) {
    if (part_of[k] != kNoPart) parts.order_[at[part_of[k]]++] = static_cast<std::uint32_t>(k);
  }
  return parts;
}

Parts split_blocks(const unsigned char* buffer, std::size_t length, std::span<const bool> taken) {
  // No reread is needed, as every block is kept: the buffer outlives the index.
  PartIndex index(length, {});
  std::vector<std::uint32_t> labels(taken.size(), kNoPart);
  for (std::size_t k = 0; k < taken.size(); ++k) {
    if (taken[k]) labels[k] = index.place(buffer + k * length, true).part;
  }
  return Parts::from_labels(labels);
}

PartIndex::Placed PartIndex::place(const unsigned char* bytes, bool keep) {
  if (last_ != kNoPart && parts_[last_].bytes && std::memcmp(parts_[last_].bytes, bytes, length_) == 0) {
    return {last_, false};
  }
  if (direct_) {
    for (std::uint32_t p = 0; p < parts_.size(); ++p) {
      // While direct_ holds, every part has its bytes, so this never meets a null pointer.
      if (p != last_ && std::memcmp(parts_[p].bytes, bytes, length_) == 0) {
        last_ = p;
        return {p, false};
      }
    }
    if (keep && parts_.size() < kDirectParts) return add(bytes, kUnhashed, keep);
    // Every part differs from the block: it is a new one.
    hash_all();
    return add(bytes, hash_bytes(bytes, length_), keep);
  }
  return place(bytes, hash_bytes(bytes, length_), keep);
}

PartIndex::Placed PartIndex::place(const unsigned char* bytes, std::uint64_t hash, bool keep) {
  hash_all();
  // The last part is tried first and skipped in the loop below, since comparing it may mean
  // reading its block again.
  const std::uint32_t tried = last_ != kNoPart && parts_[last_].hash == hash ? last_ : kNoPart;
  if (tried != kNoPart && equal(tried, bytes)) return {tried, false};
  const auto [from, to] = by_hash_.equal_range(hash);
  for (auto it = from; it != to; ++it) {
    if (it->second != tried && equal(it->second, bytes)) {
      last_ = it->second;
      return {it->second, false};
    }
  }
  return add(bytes, hash, keep);
}

PartIndex::Placed PartIndex::add_unkept(std::uint64_t hash) {
  hash_all();
  return add(nullptr, hash, false);
}

// The part enters neither by_hash_ nor last_, so no lookup can reach it. Leaving direct mode first
// keeps its null bytes out of the direct comparison.
PartIndex::Placed PartIndex::add_apart() {
  hash_all();
  const auto part = static_cast<std::uint32_t>(parts_.size());
  parts_.push_back({});
  return {part, true};
}

bool PartIndex::has_hash(std::uint64_t hash) {
  hash_all();
  return by_hash_.count(hash) > 0;
}

std::uint64_t PartIndex::hash(std::uint32_t part) {
  if (direct_) hash_all();
  return parts_[part].hash;
}

PartIndex::Placed PartIndex::add(const unsigned char* bytes, std::uint64_t hash, bool keep) {
  const auto part = static_cast<std::uint32_t>(parts_.size());
  // Only the pointer is stored, so kept bytes must stay unchanged in place.
  parts_.push_back({hash, keep ? bytes : nullptr});
  if (!direct_) by_hash_.emplace(hash, part);
  last_ = part;
  return {part, true};
}

// Must run before a part without bytes is added, because it hashes each part from its kept bytes.
void PartIndex::hash_all() {
  if (!direct_) return;
  direct_ = false;
  for (std::uint32_t p = 0; p < parts_.size(); ++p) {
    parts_[p].hash = hash_bytes(parts_[p].bytes, length_);
    by_hash_.emplace(parts_[p].hash, p);
  }
}

bool PartIndex::equal(std::uint32_t part, const unsigned char* bytes) {
  if (const unsigned char* kept = parts_[part].bytes) return std::memcmp(kept, bytes, length_) == 0;
  // Without a way to read the block again, or when that fails, the caller adds a new part under
  // the same hash, which the multimap allows.
  if (!reread_) return false;
  scratch_.resize(length_);
  return reread_(part, scratch_.data()) && std::memcmp(scratch_.data(), bytes, length_) == 0;
}

}  // namespace vr::search
