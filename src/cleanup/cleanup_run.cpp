#include "cleanup/cleanup_run.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <random>

#include "common/date_text.h"
#include "common/fd_io.h"
#include "results/row_files.h"

namespace vr::cleanup {
namespace {

constexpr int kNameAttempts = 100;

std::string temporary_name() {
  static std::mt19937_64 random{std::random_device{}()};
  static const char* const digits = "0123456789abcdef";
  std::string name = ".vr-";
  std::uint64_t bits = random();
  for (int i = 0; i < 12; ++i, bits >>= 4) name += digits[bits & 15];
  return name;
}

// The copy's name still holds the copy as it was opened.
bool still_there(const OpenedFile& copy) {
  struct stat st {};
  return ::fstatat(copy.place.folder.get(), copy.place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode) && identity_of(st) == copy.identity();
}

// Renames temp over the copy's name while that name still holds the copy unchanged; temp is
// removed otherwise, so the copy stays whole.
bool rename_over(const OpenedFile& copy, const std::string& temp) {
  const int folder = copy.place.folder.get();
  int error = ESTALE;
  if (still_there(copy)) {
    if (::renameat(folder, temp.c_str(), folder, copy.place.name.c_str()) == 0) return true;
    error = errno;
  }
  ::unlinkat(folder, temp.c_str(), 0);
  errno = error;
  return false;
}

// A new name in the copy's folder for the opened kept file itself, not for what its path names.
int link_kept(const OpenedFile& kept, int folder, const std::string& temp) {
  if (::linkat(kept.file.get(), "", folder, temp.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return -1;
  // Without the right to link a descriptor, its /proc name links the same file.
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(kept.file.get());
  return ::linkat(AT_FDCWD, by_descriptor.c_str(), folder, temp.c_str(), AT_SYMLINK_FOLLOW);
}

enum class StepResult { done, skipped };

}  // namespace

bool replace_by_link(const OpenedFile& copy, const OpenedFile& kept) {
  if (copy.st.st_dev != kept.st.st_dev) {
    errno = EXDEV;
    return false;
  }
  const int folder = copy.place.folder.get();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temp = temporary_name();
    if (link_kept(kept, folder, temp) == 0) return rename_over(copy, temp);
    if (errno != EEXIST) return false;
  }
  return false;
}

bool replace_by_clone(const OpenedFile& copy, const OpenedFile& kept) {
  if (!kept.readable) {
    errno = EACCES;
    return false;
  }
  const int folder = copy.place.folder.get();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temp = temporary_name();
    Fd clone(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!clone) {
      if (errno == EEXIST) continue;
      return false;
    }
    // The clone looks like the copy it replaces: its mode, owner and times.
    const timespec times[2] = {copy.st.st_atim, copy.st.st_mtim};
    bool made = ::ioctl(clone.get(), FICLONE, kept.file.get()) == 0;
    int error = errno;
    if (made) {
      ::fchmod(clone.get(), copy.st.st_mode & 07777);
      if (::fchown(clone.get(), copy.st.st_uid, copy.st.st_gid) != 0) {
        // Only the owner's own files keep their owner; the mode and times still hold.
      }
      made = ::futimens(clone.get(), times) == 0 && ::fsync(clone.get()) == 0;
      error = errno;
      made = clone.close() && made;
    }
    if (!made) {
      ::unlinkat(folder, temp.c_str(), 0);
      errno = error;
      return false;
    }
    return rename_over(copy, temp);
  }
  return false;
}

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
        return for_good && unlink_unchanged(copy).ok();
      case Disposal::Delete:
        return unlink_unchanged(copy).ok();
      case Disposal::HardLink:
        return replace_by_link(copy, kept);
      case Disposal::Clone:
        return replace_by_clone(copy, kept);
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
          step.kept.row < state.identities.size()) {
        state.identities[step.kept.row] = after;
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
