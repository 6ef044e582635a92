#pragma once
// What every stage of the duplicate search shares: the options, the progress it reports through
// and polls, the texts it shows, and the memory figure of the detail line.

#include <cstdint>
#include <string>

#include "common/progress.h"
#include "common/texts.h"

namespace vr::search {

struct SearchOptions {
  bool byte_mode = false;        // compare byte by byte (same result, other progress texts)
  bool show_memory_use = false;  // the detail line shows the memory figure while files load
};

class SearchContext {
 public:
  SearchContext(Progress& progress, const vr::Texts& texts, SearchOptions options)
      : progress_(progress), texts_(texts), options_(options) {}

  Progress& progress() { return progress_; }
  const vr::Texts& texts() const { return texts_; }
  const SearchOptions& options() const { return options_; }
  std::string text(int n) const { return texts_.text(n); }

  // Yields; true (and from then on always true) once a stop was requested.
  bool stop_requested() {
    if (!stopped_ && progress_.yield()) stopped_ = true;
    return stopped_;
  }
  bool stopped() const { return stopped_; }

  // The memory figure: bytes of text the file records hold (paths and signature lines).
  void add_memory(std::int64_t bytes) { memory_ += bytes; }
  std::int64_t memory() const { return memory_; }
  // Text #199, the memory figure, text #200 and the file name of the path being loaded, "]".
  std::string memory_detail(const std::string& path) const;

  // Trunc(100 * done / total), 0 when total is 0.
  static int percent(std::uint64_t done, std::uint64_t total);

 private:
  Progress& progress_;
  const vr::Texts& texts_;
  SearchOptions options_;
  std::int64_t memory_ = 0;
  bool stopped_ = false;
};

}  // namespace vr::search
