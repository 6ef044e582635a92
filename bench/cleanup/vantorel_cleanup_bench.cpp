// The removal of extra copies, without windows, on generated pairs:
//   vantorel-cleanup-bench make DIR N   N pairs of equal files under DIR/tree (DIR emptied first)
//   vantorel-cleanup-bench seen DIR     what the acts start from (each file's identity), no act
//   vantorel-cleanup-bench ACT DIR      keeps the first of each pair and acts on the other: trash
//                                       (into DIR/data/Trash), delete (for good) or link (a hard
//                                       link to the kept file in its place); each file checked
//                                       before its act, logged, the work folder DIR locked and
//                                       the acts journaled in it
// Compare with mv and jdupes on the same tree (bench/README.md, bench/cleanup/acts.sh).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cleanup/cleanup_plan.h"
#include "cleanup/cleanup_run.h"
#include "common/journal.h"
#include "common/progress.h"
#include "results/results.h"

namespace fs = std::filesystem;

namespace {

int make(const fs::path& dir, int pairs) {
  fs::remove_all(dir);
  for (const char* side : {"kept", "copies"}) fs::create_directories(dir / "tree" / side);
  fs::create_directories(dir / "moved");
  for (int i = 0; i < pairs; ++i) {
    const std::string name = "file" + std::to_string(i) + ".dat";
    const std::string bytes = "contents of pair " + std::to_string(i) + "\n";
    for (const char* side : {"kept", "copies"}) std::ofstream(dir / "tree" / side / name) << bytes;
  }
  return 0;
}

// The state a search of the tree leaves: each pair a group, the kept file first.
vr::results::ResultsState pairs_state(const fs::path& dir) {
  std::vector<std::string> paths;
  std::vector<std::string> marks;
  std::size_t group = 0;
  for (const auto& entry : fs::directory_iterator(dir / "tree/kept")) {
    const std::string name = entry.path().filename();
    const char* mark = group++ % 2 == 0 ? "0" : "1";
    for (const char* side : {"kept", "copies"}) {
      paths.push_back((dir / "tree" / side / name).string());
      marks.emplace_back(mark);
    }
  }
  vr::results::ResultsState state;
  state.rows = vr::results::make_rows(std::move(paths), marks);
  state.marked = state.rows.size();
  for (auto& row : state.rows) {
    const auto seen = vr::identify(row.path);
    if (seen) row.seen = seen.value();
  }
  return state;
}

// What the run starts from, made and no more: the search's part of the whole process.
int seen(const fs::path& dir) {
  const auto state = pairs_state(dir);
  std::size_t found = 0;
  for (const auto& row : state.rows) found += row.seen.has_value();
  std::printf("%zu files seen\n", found);
  return found == state.rows.size() ? 0 : 1;
}

int act(const fs::path& dir, vr::cleanup::Disposal disposal) {
  // The home trash in DIR: the tree and the trash on one file system, nothing outside DIR touched.
  ::setenv("HOME", dir.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  const auto state = pairs_state(dir);
  std::vector<vr::cleanup::FileGroup> groups;
  for (std::size_t row = 0; row < state.rows.size(); row += 2) {
    groups.push_back({{row, state.rows[row].path, state.rows[row].seen->size, std::nullopt},
                      {row + 1, state.rows[row + 1].path, state.rows[row + 1].seen->size, std::nullopt}});
  }
  const auto start = std::chrono::steady_clock::now();
  vr::cleanup::CleanupChoice choice;
  choice.act = disposal;
  const auto plan = vr::cleanup::make_plan(groups, choice);
  vr::Journal journal((dir / "Journal.txt").string());
  vr::cleanup::CleanupRequest request;
  request.log_path = (dir / "Cleanup.txt").string();
  request.work_folder = dir.string();
  request.journal = &journal;
  request.act = disposal;
  request.home_trash = (dir / "data/Trash").string();
  vr::cleanup::CleanupHooks hooks;
  vr::NullProgress progress;
  const auto outcome = vr::cleanup::run_cleanup(state, plan, request, hooks, progress);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s %zu, skipped %zu, %lld bytes, %.3f s\n",
              std::string(vr::cleanup::disposal_info(disposal).name).c_str(), outcome.done, outcome.skipped(),
              static_cast<long long>(outcome.bytes), seconds);
  return outcome.skipped() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "make" && argc == 4) return make(fs::absolute(argv[2]), std::atoi(argv[3]));
  if (mode == "seen" && argc == 3) return seen(fs::absolute(argv[2]));
  const std::pair<const char*, vr::cleanup::Disposal> acts[] = {
      {"trash", vr::cleanup::Disposal::Trash},
      {"delete", vr::cleanup::Disposal::Delete},
      {"link", vr::cleanup::Disposal::HardLink},
  };
  for (const auto& [name, disposal] : acts) {
    if (mode == name && argc == 3) return act(fs::absolute(argv[2]), disposal);
  }
  std::fprintf(stderr, "usage: vantorel-cleanup-bench make DIR N | seen|trash|delete|link DIR\n");
  return 2;
}
