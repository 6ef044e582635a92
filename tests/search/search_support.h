#pragma once
// Helpers of the search engine tests: a progress that records what it is shown and stops on
// demand, the default Russian texts, and file times.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/progress.h"
#include "common/texts.h"

namespace vr::search::test {

class RecordingProgress : public vr::Progress {
 public:
  void set_action(const std::string& text) override { actions.push_back(text); }
  void set_detail(const std::string& text) override { details.push_back(text); }
  void set_folder_count(const std::string&) override {}
  void set_file_count(const std::string&) override {}
  void set_gauge(int percent) override { gauge_ = percent; }
  int gauge() const override { return gauge_; }
  void set_file_bar(int percent) override { file_bars.push_back(percent); }
  bool yield() override {
    ++yields;
    return stop_when && stop_when(*this);
  }

  // True when the last action shown begins with the prefix.
  bool action_begins_with(const std::string& prefix) const {
    return !actions.empty() && actions.back().rfind(prefix, 0) == 0;
  }

  std::vector<std::string> actions;
  std::vector<std::string> details;
  std::vector<int> file_bars;
  int yields = 0;
  std::function<bool(const RecordingProgress&)> stop_when;

 private:
  int gauge_ = 0;
};

// The program's default (Russian) language table.
const vr::Texts& russian_texts();

// Sets the modification (and access) time of the file, in seconds since the epoch.
void set_file_time(const std::string& path, std::int64_t seconds);

}  // namespace vr::search::test
