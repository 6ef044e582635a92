#include "cleanup/cleanup_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "common/date_text.h"
#include "common/fd_io.h"
#include "common/file_acts.h"
#include "results/row_files.h"

namespace vr::cleanup {
namespace {

enum class StepResult { done, skipped };

}  // namespace

std::string log_line(const std::string& path, std::int64_t size, std::int64_t when, const std::string& act,
                     const std::string& kept) {
  return path + "\t" + std::to_string(size) + "\t" + vr::long_date_text(when) + "\t" + vr::time_text(when) +
         "\t" + act + "\t" + kept + "\r\n";
}

CleanupOutcome run_cleanup(const vr::results::ResultsState& seen, const CleanupPlan& plan, Disposal act,
                           const CleanupHooks& hooks, Progress& progress, const std::string& log_path) {
  CleanupOutcome outcome;
  // A link or an exchange moves the kept file's change time: what the run did to it is seen anew.
  vr::results::ResultsState state = seen;
  Fd log = open_for_append(log_path);
  bool asked = false, for_good = false;

  const auto act_on = [&](const CleanupStep& step, const OpenedFile& copy, const OpenedFile& kept) {
    switch (act) {
      case Disposal::Trash:
        if (hooks.trash && hooks.trash(copy)) return true;
        if (!asked) {
          asked = true;
          for_good = hooks.delete_instead && hooks.delete_instead(step.file.path);
        }
        return for_good && remove_for_good(copy, nullptr).ok();
      case Disposal::Delete:
        return remove_for_good(copy, nullptr).ok();
      case Disposal::HardLink:
        return replace_by_link(copy, kept, nullptr).ok();
      case Disposal::Clone:
        return replace_by_clone(copy, kept, nullptr).ok();
    }
    return false;
  };

  const auto run_step = [&](const CleanupStep& step) {
    const std::size_t row = step.file.row;
    auto copy = vr::results::open_row_file(state, row);
    // The kept row is a row of the group that no step acts on: reached and unchanged now, and
    // another file than the copy, it is the unchanged copy that the group keeps.
    auto kept = vr::results::open_row_file(state, step.kept.row);
    if (!copy || !kept || kept.value().identity().same_file(copy.value().identity()))
      return StepResult::skipped;
    if (write_protected(copy.value())) return StepResult::skipped;
    if (!act_on(step, copy.value(), kept.value())) return StepResult::skipped;
    struct stat now {};
    if (::fstat(kept.value().file.get(), &now) == 0) {
      FileIdentity after = identity_of(now);
      const FileIdentity before = kept.value().identity();
      if (after.same_file(before) && after.size == before.size && after.modified_ns == before.modified_ns &&
          step.kept.row < state.rows.size()) {
        state.rows[step.kept.row].seen = after;
      }
    }
    outcome.freed += copy.value().st.st_size;
    if (log) {
      const std::string word = hooks.act_word ? hooks.act_word(act) : std::string(disposal_name(act));
      write_all(log.get(),
                log_line(step.file.path, copy.value().st.st_size, std::time(nullptr), word, step.kept.path));
    }
    return StepResult::done;
  };

  const std::size_t total = plan.steps.size();
  for (std::size_t i = 0; i < total; ++i) {
    if (progress.yield()) {
      outcome.stopped = true;
      break;
    }
    const CleanupStep& step = plan.steps[i];
    progress.set_detail(step.file.path);
    if (run_step(step) == StepResult::done) {
      ++outcome.done;
      outcome.rows_done.push_back(step.file.row);
    } else {
      ++outcome.skipped;
    }
    progress.set_action(hooks.action_text + "  " + std::to_string(i + 1) + " / " + std::to_string(total));
    progress.set_gauge(static_cast<int>((i + 1) * 100 / total));
  }
  std::sort(outcome.rows_done.begin(), outcome.rows_done.end());
  return outcome;
}

}  // namespace vr::cleanup
