// vantorel-bench: the folder walk and the duplicate search of the program, without windows, with
// the time of each stage. It moves and deletes no file: there are no junk masks, and its own files
// (the file list and the copy list) go to a work directory of their own. --add walks one more
// folder and appends its files, as the add-folder command does (paths listed twice when the folder
// lies inside FOLDER).
//
//   vantorel-bench [--mask MASK] [--exclude MASK]... [--add FOLDER]... [--byte] [--threads N]
//                  [--work DIR] FOLDER
//
// Folders are taken as absolute paths (the search ignores lines that are not absolute).

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fd_io.h"
#include "common/mask_entry.h"
#include "common/progress.h"
#include "lang/default_language.h"
#include "scan/file_list.h"
#include "scan/walk.h"
#include "search/copy_list.h"
#include "search/engine.h"

namespace {

struct Arguments {
  std::string folder;
  std::string mask = "*.*";
  std::vector<std::string> excluded;
  std::vector<std::string> added;
  bool byte_mode = false;
  unsigned threads = 0;
  std::string work;
  bool ok = false;
};

void usage() {
  std::fprintf(
      stderr,
      "usage: vantorel-bench [--mask MASK] [--exclude MASK]... [--add FOLDER]... [--byte] [--threads N] "
      "[--work DIR] FOLDER\n");
}

// The folder as an absolute path without a trailing '/' (the root stays "/").
std::string absolute_folder(const std::string& folder) {
  std::string path = std::filesystem::absolute(folder).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

Arguments parse(int argc, char** argv) {
  Arguments a;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    const bool has_value = k + 1 < argc;
    if (arg == "--mask" && has_value) {
      a.mask = argv[++k];
    } else if (arg == "--exclude" && has_value) {
      a.excluded.push_back(argv[++k]);
    } else if (arg == "--add" && has_value) {
      a.added.push_back(argv[++k]);
    } else if (arg == "--work" && has_value) {
      a.work = argv[++k];
    } else if (arg == "--threads" && has_value) {
      a.threads = static_cast<unsigned>(std::stoul(argv[++k]));
    } else if (arg == "--byte") {
      a.byte_mode = true;
    } else if (!arg.empty() && arg[0] != '-' && a.folder.empty()) {
      a.folder = arg;
    } else {
      return a;
    }
  }
  a.ok = !a.folder.empty();
  if (a.ok) a.folder = absolute_folder(a.folder);
  for (std::string& folder : a.added) folder = absolute_folder(folder);
  return a;
}

class Stopwatch {
 public:
  double lap() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return seconds;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

const char* ending_name(vr::search::SearchEnd end) {
  using vr::search::SearchEnd;
  switch (end) {
    case SearchEnd::stopped_before_rows:
      return "stopped";
    case SearchEnd::stopped_in_rows:
      return "stopped in rows";
    case SearchEnd::none_exist:
      return "no listed file exists";
    case SearchEnd::no_candidates:
      return "no candidate pairs";
    case SearchEnd::none_confirmed:
      return "no confirmed pair";
    case SearchEnd::single_pair:
      return "a single pair";
    case SearchEnd::rows:
      return "rows";
  }
  return "?";
}

// Peak resident memory so far (VmHWM), KiB; 0 when unknown.
long peak_kib() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

// Reports nothing and never stops, but measures the longest time the search went without
// yielding (the time the window would not repaint), with the action shown then.
class GapProgress : public vr::NullProgress {
 public:
  void set_action(const std::string& text) override { action_ = text; }
  bool yield() override {
    const auto now = std::chrono::steady_clock::now();
    const double gap = std::chrono::duration<double>(now - last_).count();
    if (gap > longest_) {
      longest_ = gap;
      longest_action_ = action_;
    }
    last_ = now;
    return false;
  }
  void start() { last_ = std::chrono::steady_clock::now(); }
  double longest() const { return longest_; }
  const std::string& longest_action() const { return longest_action_; }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  double longest_ = 0;
  std::string action_;
  std::string longest_action_;
};

// A fresh folder under the system's temporary folder.
std::string make_temporary_work_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

// Appends the result lines to the copy list, as the search command does.
void write_copy_lines(vr::search::CopyList& copy_list, const vr::search::SearchOutcome& out) {
  if (out.end == vr::search::SearchEnd::single_pair) {
    (void)copy_list.append_pair(out.pair_later, out.pair_earlier);
  } else if (out.end == vr::search::SearchEnd::rows && !out.rows.empty()) {
    (void)copy_list.append_rows(out.marks, out.rows);
  }
}

}  // namespace

int main(int argc, char** argv) {
  vr::reserve_descriptor_table();  // as the program does
  const Arguments args = parse(argc, argv);
  if (!args.ok) {
    usage();
    return 2;
  }
  const bool temporary = args.work.empty();
  const std::string work = temporary ? make_temporary_work_dir() : args.work;
  if (work.empty() || !std::filesystem::is_directory(work)) {
    std::fprintf(stderr, "vantorel-bench: no work directory %s\n", work.c_str());
    return 2;
  }
  const vr::lang::LanguageTable texts = vr::lang::default_language_table();
  vr::NullProgress progress;

  Stopwatch watch;
  vr::scan::WalkRules rules;
  rules.mask_box = args.mask;
  rules.threads = args.threads;
  rules.look_up_files = true;  // the search starts at once, as after create list
  for (const std::string& mask : args.excluded) rules.excluded_masks.push_back({mask, true});
  // Without junk masks nothing is deposited; the deposit would do nothing all the same.
  const auto no_deposit = [](const std::string&, const std::string&) {};
  vr::scan::WalkOutcome walked = vr::scan::walk(args.folder, rules, progress, no_deposit);
  for (const std::string& folder : args.added) {
    vr::scan::WalkOutcome more = vr::scan::walk(folder, rules, progress, no_deposit);
    for (std::size_t k = 0; k < more.files.size(); ++k) walked.files.push_back(more.files[k]);
    walked.statuses.insert(walked.statuses.end(), more.statuses.begin(), more.statuses.end());
    walked.folder_count += more.folder_count;
  }
  const double walk_time = watch.lap();
  const long walk_peak = peak_kib();

  vr::scan::FileList file_list(work);
  vr::search::CopyList copy_list(work);
  (void)file_list.write(walked.files);
  (void)copy_list.write_scan_header(texts, args.folder, args.mask, walked.folder_count);
  (void)copy_list.append_file_count(walked.files.size());
  (void)copy_list.append_title(texts);
  const std::size_t folder_count = walked.folder_count;
  const std::size_t walked_files = walked.files.size();
  vr::ListedStatuses listed = std::move(walked.statuses);
  walked = {};  // the search reads the file list back, as the program does
  const double list_time = watch.lap();
  const long list_peak = peak_kib();

  const vr::PackedLines lines = file_list.read();
  copy_list.reset_to_header();
  vr::search::SearchOptions options;
  options.byte_mode = args.byte_mode;
  options.threads = args.threads;
  options.listed = &listed;
  GapProgress search_progress;
  search_progress.start();
  const vr::search::SearchOutcome out = vr::search::run_search(lines, options, search_progress, texts);
  search_progress.yield();
  const double search_time = watch.lap();
  const long search_peak = peak_kib();
  write_copy_lines(copy_list, out);
  const double copy_list_time = watch.lap();
  const long copy_list_peak = peak_kib();

  std::printf("folder            %s\n", args.folder.c_str());
  std::printf("work directory    %s%s\n", work.c_str(), temporary ? " (removed at the end)" : "");
  if (args.threads != 0) {
    std::printf("mode              %s, %u threads\n", args.byte_mode ? "byte" : "block", args.threads);
  } else {
    std::printf("mode              %s, up to %u threads\n", args.byte_mode ? "byte" : "block",
                vr::search::core_count());
  }
  std::printf("walk              %8.3f s  (%zu folders, %zu files; peak %ld KiB)\n", walk_time, folder_count,
              walked_files, walk_peak);
  std::printf("file list         %8.3f s  (written and read back; peak %ld KiB)\n", list_time, list_peak);
  std::printf("search            %8.3f s  (peak %ld KiB)\n", search_time, search_peak);
  std::printf("  size            %8.3f s  (%zu lines, %zu existing)\n", out.times.size, out.lines,
              out.existing_lines);
  std::printf("  contents        %8.3f s\n", out.times.contents);
  std::printf("  signature       %8.3f s  (%s%llu candidate pairs)\n", out.times.signature,
              out.candidate_pairs_exact ? "" : "at least ",
              static_cast<unsigned long long>(out.candidate_pairs));
  std::printf("  row order       %8.3f s  (%s%llu confirmed pairs, %zu rows%s)\n", out.times.rows,
              out.confirmed_pairs_exact ? "" : "at least ",
              static_cast<unsigned long long>(out.confirmed_pairs), out.rows.size(),
              out.limit_hit ? ", mark limit hit" : "");
  std::printf("longest no-yield  %8.3f s  (%s)\n", search_progress.longest(),
              search_progress.longest_action().c_str());
  std::printf("copy list         %8.3f s  (peak %ld KiB)\n", copy_list_time, copy_list_peak);
  std::printf("total             %8.3f s  (ending: %s)\n",
              walk_time + list_time + search_time + copy_list_time, ending_name(out.end));

  if (temporary) {
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
  }
  return 0;
}
