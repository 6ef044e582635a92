// vantorel-arrange-bench: the results view's sort and filter timed on records made in memory, as
// a search of a big disk leaves them (groups of two to six copies, paths of some depth, sizes and
// times spread). No file is read or written: the sort and the filter look only at the records.
// Times, --repeat times each, every sort key in both directions, the filter by part of a path, by
// a mask and by a smallest size, and the copies across two folders.
//
//   vantorel-arrange-bench [--repeat N] [--rows N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "results/arrangement.h"
#include "results/results.h"

namespace {

using namespace vr::results;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Records of about `rows` rows, marked and numbered as the search leaves them.
ResultsState make_records(std::size_t rows) {
  std::mt19937_64 random(32736);
  const char* const tops[] = {"/media/card/DCIM", "/home/user/Pictures", "/backup/photos", "/srv/share/docs"};
  const char* const kinds[] = {".jpg", ".png", ".txt", ".pdf", ".mp4", ".bin"};
  ResultsState state;
  std::size_t group = 0;
  while (state.rows.size() < rows) {
    const std::size_t copies = 2 + random() % 5;
    const std::int64_t size = static_cast<std::int64_t>(random() % (64 << 20));
    const std::string name = "file_" + std::to_string(group) + kinds[random() % std::size(kinds)];
    for (std::size_t c = 0; c < copies && state.rows.size() < rows; ++c) {
      Row& row = state.rows.emplace_back();
      row.path = std::string(tops[random() % std::size(tops)]) + "/" + std::to_string(random() % 500) + "/" +
                 std::to_string(random() % 40) + "/" + name;
      row.mark = group % 2 == 0 ? '0' : '1';
      row.group = group;
      row.order = state.rows.size() - 1;
      row.entry.size = size;
      row.entry.modified = static_cast<std::int64_t>(1'500'000'000 + random() % 200'000'000);
    }
    ++group;
  }
  state.marked = state.rows.size();
  state.shown = std::min(state.rows.size(), kViewRows);
  return state;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 7;
  std::size_t rows = kViewRows;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--repeat" && k + 1 < argc) {
      repeat = std::max(1, std::stoi(argv[++k]));
    } else if (arg == "--rows" && k + 1 < argc) {
      rows = std::stoul(argv[++k]);
    } else {
      std::fprintf(stderr, "usage: vantorel-arrange-bench [--repeat N] [--rows N]\n");
      return 2;
    }
  }
  ResultsState state = make_records(rows);
  std::printf("records: %zu rows in %zu groups\n", state.rows.size(), state.rows.back().group + 1);

  struct Step {
    std::string name;
    Arrangement arrangement;
  };
  std::vector<Step> steps;
  for (int c = 0; c < kColumnCount; ++c) {
    if (!kColumns[static_cast<std::size_t>(c)].key) continue;
    for (bool down : {false, true})
      steps.push_back({"column " + std::to_string(c) + (down ? " down" : " up"),
                       {{GroupOrder::Column, c, down}, {}, {}}});
  }
  steps.push_back({"copies", {{GroupOrder::Copies, 0, true}, {}, {}}});
  steps.push_back({"waste", {{GroupOrder::Waste, 0, true}, {}, {}}});
  steps.push_back({"search order", {}});
  steps.push_back({"filter: part of a path", {{}, {"pictures/1", 0, {}}, {}}});
  steps.push_back({"filter: mask", {{}, {"*/dcim/*.jpg", 0, {}}, {}}});
  steps.push_back({"filter: smallest size", {{}, {{}, 32 << 20, {}}, {}}});
  steps.push_back({"waste, mask and size", {{GroupOrder::Waste, 0, true}, {"*.mp4", 1 << 20, {}}, {}}});
  steps.push_back({"across two folders", {{}, {}, {"/media/card", "/backup"}}});

  double worst = 0;
  for (const Step& step : steps) {
    std::vector<double> times;
    for (int r = 0; r < repeat; ++r) {
      const auto start = std::chrono::steady_clock::now();
      arrange(state, step.arrangement);
      times.push_back(seconds_since(start));
    }
    worst = std::max(worst, median(times));
    std::printf("%-26s median %7.4f s  (shown %zu of %zu rows)\n", step.name.c_str(), median(times),
                state.passing(), state.rows.size());
  }
  std::printf("slowest median %.4f s\n", worst);
  return 0;
}
