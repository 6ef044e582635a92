/*
 * Stores lines back to back in one growing buffer and notes the offset where each starts. A line's
 * length is not kept: it follows from the next start, or from used_ for the last line, so
 * push_back() must change both together.
 */
#include "common/packed_lines.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace vr {

PackedLines::PackedLines(const std::vector<std::string>& lines) {
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 1;
  reserve(bytes);
  starts_.reserve(lines.size());
  for (const std::string& line : lines) push_back(line);
}

PackedLines::PackedLines(PackedLines&& other) noexcept { *this = std::move(other); }

PackedLines& PackedLines::operator=(PackedLines&& other) noexcept {
  if (this != &other) {
    bytes_ = std::move(other.bytes_);
    used_ = std::exchange(other.used_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    // The exchange leaves an empty vector behind, matching the zeroed counts, so the other object
    // can be filled again.
    starts_ = std::exchange(other.starts_, {});
  }
  return *this;
}

void PackedLines::reserve(std::size_t bytes) {
  if (bytes <= capacity_) return;
  char* grown = static_cast<char*>(std::realloc(bytes_.get(), bytes));
  // After a failed realloc() the old block is still valid and owned by bytes_. After success the
  // old pointer is dead, so it is released without being freed.
  if (!grown) throw std::bad_alloc();
  (void)bytes_.release();
  bytes_.reset(grown);
  capacity_ = bytes;
}

void PackedLines::push_back(std::string_view line) {
  const std::size_t needed = used_ + line.size() + 1;
  // Doubling keeps the number of moves low: with 8 bytes full, a line of 3 needs 12 and gets 16.
  if (needed > capacity_) reserve(std::max(needed, 2 * capacity_));
  starts_.push_back(used_);
  if (!line.empty()) std::memcpy(bytes_.get() + used_, line.data(), line.size());
  bytes_[used_ + line.size()] = '\0';
  used_ = needed;
}

bool PackedLines::operator==(const PackedLines& other) const {
  return starts_ == other.starts_ && used_ == other.used_ &&
         (used_ == 0 || std::memcmp(bytes_.get(), other.bytes_.get(), used_) == 0);
}

}  // namespace vr
