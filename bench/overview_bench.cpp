// vantorel-overview-bench: the picture of where the copies are and the folders that are copies,
// timed on a folder's search without windows. It walks the folder and searches it as
// vantorel-bench does (moving and deleting nothing), then times, --repeat times each:
// - the treemap: the copies of the rows with the keep rule, the folder tree of the file list and
//   the copies, and the layout of the window's picture (1,600 by 1,000 pixels);
// - the folder signatures: the folders that are copies, by contents and by names and layout.
//
//   vantorel-overview-bench [--repeat N] [--threads N] FOLDER

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/progress.h"
#include "lang/default_language.h"
#include "overview/folder_copies.h"
#include "overview/result_copies.h"
#include "overview/treemap.h"
#include "results/results.h"
#include "scan/walk.h"
#include "search/engine.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void print_times(const char* what, const std::vector<double>& times) {
  std::printf("%-28s median %7.3f s  (", what, median(times));
  for (std::size_t i = 0; i < times.size(); ++i) std::printf("%s%.3f", i ? " " : "", times[i]);
  std::printf(")\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  int repeat = 5;
  unsigned threads = 0;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--repeat" && k + 1 < argc) {
      repeat = std::max(1, std::stoi(argv[++k]));
    } else if (arg == "--threads" && k + 1 < argc) {
      threads = static_cast<unsigned>(std::stoul(argv[++k]));
    } else if (!arg.empty() && arg[0] != '-' && folder.empty()) {
      folder = std::filesystem::absolute(arg).lexically_normal().string();
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    } else {
      std::fprintf(stderr, "usage: vantorel-overview-bench [--repeat N] [--threads N] FOLDER\n");
      return 2;
    }
  }
  if (folder.empty() || !std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "usage: vantorel-overview-bench [--repeat N] [--threads N] FOLDER\n");
    return 2;
  }

  const vr::lang::LanguageTable texts = vr::lang::default_language_table();
  vr::NullProgress progress;
  auto start = std::chrono::steady_clock::now();
  vr::scan::WalkRules rules;
  rules.mask_box = "*.*";
  rules.threads = threads;
  const vr::PackedLines files =
      vr::scan::walk(folder, rules, progress, [](const std::string&, const std::string&) {}).files;
  const double walk_time = seconds_since(start);
  start = std::chrono::steady_clock::now();
  vr::search::SearchOptions options;
  options.threads = threads;
  options.every_row = true;  // every group, as the results hold them beside the rows shown
  const vr::search::SearchOutcome found = vr::search::run_search(files, options, progress, texts);
  const double search_time = seconds_since(start);
  vr::results::ResultsState state;
  state.rows = vr::results::make_rows(found.rows, found.marks);
  state.marked = found.marks.size();
  for (std::size_t k = 0; k < state.rows.size() && k < found.identities.size(); ++k) {
    state.rows[k].seen = found.identities[k];
  }

  std::vector<double> copies_times, tree_times, layout_times, contents_times, names_times;
  std::size_t folders = 0, tiles = 0, contents_groups = 0, names_groups = 0;
  for (int run = 0; run < repeat; ++run) {
    start = std::chrono::steady_clock::now();
    const std::vector<vr::overview::CopyFile> copies =
        vr::overview::result_copies(state, state.rows.size(), {});
    copies_times.push_back(seconds_since(start));
    start = std::chrono::steady_clock::now();
    const vr::overview::FolderTree tree(files, copies);
    tree_times.push_back(seconds_since(start));
    start = std::chrono::steady_clock::now();
    const auto laid = vr::overview::lay_out(tree, tree.top(), vr::overview::Rect{0, 0, 1600, 1000},
                                            vr::overview::TreemapSpacing{2, 15, 4});
    layout_times.push_back(seconds_since(start));
    start = std::chrono::steady_clock::now();
    contents_groups = vr::overview::folder_copies(tree, vr::overview::FolderMatch::Contents).size();
    contents_times.push_back(seconds_since(start));
    start = std::chrono::steady_clock::now();
    names_groups = vr::overview::folder_copies(tree, vr::overview::FolderMatch::NamesAndLayout).size();
    names_times.push_back(seconds_since(start));
    folders = tree.size();
    tiles = laid.size();
  }
  std::printf("folder                       %s\n", folder.c_str());
  std::printf("walk and search              %.3f s and %.3f s (not timed below)\n", walk_time, search_time);
  std::printf("files, rows, folders         %zu, %zu, %zu\n", files.size(), state.rows.size(), folders);
  print_times("copies of the rows", copies_times);
  print_times("folder tree", tree_times);
  print_times("treemap layout", layout_times);
  std::vector<double> picture(tree_times.size());
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = copies_times[i] + tree_times[i] + layout_times[i];
  print_times("  picture in all", picture);
  std::printf("%-28s %zu\n", "  tiles", tiles);
  print_times("folder copies, contents", contents_times);
  std::printf("%-28s %zu\n", "  groups", contents_groups);
  print_times("folder copies, names", names_times);
  std::printf("%-28s %zu\n", "  groups", names_groups);
  return 0;
}
