// A second program for the tests: the cleanup run of the engine library, without any window, on
// a list of groups, as another instance (or the command line) would run it.
//   cleanup_driver WORK TRASH ACT KEEP_FOLDER LIST [KILL_AT_MOVE]
// LIST holds one path per line, a blank line between groups. The files are seen ("searched")
// when a byte arrives on standard input, so that two drivers start at the same moment; the run
// keeps the files under KEEP_FOLDER and does ACT (trash, delete, hardlink, clone) to the others,
// WORK being its work folder (its lock, log and journal) and TRASH its home trash. With
// KILL_AT_MOVE n, the process kills itself (SIGKILL) at the instant of the n-th move of a file.
// It prints "done N skipped M".
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cleanup/cleanup_plan.h"
#include "cleanup/cleanup_run.h"
#include "cleanup/row_groups.h"
#include "common/file_acts.h"
#include "common/journal.h"
#include "common/paths.h"
#include "common/progress.h"
#include "results/row_files.h"

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: cleanup_driver WORK TRASH ACT KEEP_FOLDER LIST [KILL_AT_MOVE]\n");
    return 2;
  }
  const std::string work = argv[1], trash = argv[2], keep_folder = argv[4];
  const auto act = vr::cleanup::disposal_named(argv[3]);
  if (!act) return 2;
  std::vector<std::string> paths, marks;
  std::ifstream list(argv[5]);
  char mark = '0';
  for (std::string line; std::getline(list, line);) {
    if (line.empty()) {
      mark = mark == '0' ? '1' : '0';
      continue;
    }
    paths.push_back(line);
    marks.emplace_back(1, mark);
  }
  if (argc == 7) {
    static int moves_left = std::atoi(argv[6]);
    vr::set_before_move([] {
      if (--moves_left <= 0) ::raise(SIGKILL);
    });
  }
  char go = 0;
  if (::read(0, &go, 1) != 1) return 2;

  vr::results::ResultsState state;
  const auto seen_now = vr::results::identities_now(paths);
  state.rows = vr::results::make_rows(paths, marks);
  state.marked = state.rows.size();
  for (std::size_t k = 0; k < state.rows.size(); ++k) state.rows[k].seen = seen_now[k];
  std::vector<vr::cleanup::FileGroup> groups;
  for (const auto& rows : vr::cleanup::row_groups(marks, paths.size())) {
    auto& group = groups.emplace_back();
    for (const std::size_t row : rows) {
      const auto& seen = state.rows[row].seen;
      group.push_back(
          {row, paths[row], seen ? seen->size : 0, seen ? std::optional(seen->modified_ns) : std::nullopt});
    }
  }
  vr::cleanup::CleanupChoice choice{vr::cleanup::KeepRule::UnderFolder, keep_folder, *act, {}};
  vr::Journal journal(vr::paths::join(work, "Journal.txt"));
  vr::cleanup::CleanupRequest request;
  request.act = *act;
  request.keep = choice.keep;
  request.log_path = vr::paths::join(work, "Cleanup.txt");
  request.work_folder = work;
  request.journal = &journal;
  request.home_trash = trash;
  vr::NullProgress progress;
  const auto outcome =
      vr::cleanup::run_cleanup(state, vr::cleanup::make_plan(groups, choice), request, {}, progress);
  std::printf("done %zu skipped %zu\n", outcome.done, outcome.skipped());
  return 0;
}
