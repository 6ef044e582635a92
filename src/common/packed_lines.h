#pragma once
// Many lines in one buffer: the bytes of each line followed by a NUL, and where each line starts.
// A file list of many paths takes far less memory so than as one string a line.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vr {

class PackedLines {
 public:
  PackedLines() = default;
  explicit PackedLines(const std::vector<std::string>& lines);
  // A moved-from object is empty, and can be filled again.
  PackedLines(PackedLines&& other) noexcept;
  PackedLines& operator=(PackedLines&& other) noexcept;
  PackedLines(const PackedLines&) = delete;
  PackedLines& operator=(const PackedLines&) = delete;
  ~PackedLines() = default;

  // Room for lines of so many bytes together (line ends included), so adding them moves nothing.
  void reserve(std::size_t bytes);
  void push_back(std::string_view line);

  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  // The line's bytes; a NUL follows them, so data() is the line as a C string too.
  std::string_view operator[](std::size_t k) const {
    const std::size_t end = k + 1 < starts_.size() ? starts_[k + 1] : used_;
    return {bytes_.get() + starts_[k], end - 1 - starts_[k]};
  }
  std::string_view back() const { return (*this)[size() - 1]; }
  const char* c_str(std::size_t k) const { return bytes_.get() + starts_[k]; }
  bool operator==(const PackedLines& other) const;
  // Fetches where line k starts into the cache, ahead of a use.
  void prefetch_start(std::size_t k) const { __builtin_prefetch(&starts_[k]); }

 private:
  struct Free {
    void operator()(char* bytes) const { std::free(bytes); }
  };
  // The bytes grow by realloc(), which moves the pages of a large block instead of copying them.
  std::unique_ptr<char[], Free> bytes_;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
  std::vector<std::size_t> starts_;
};

}  // namespace vr
