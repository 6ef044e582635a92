#pragma once
// Helpers for the scan tests: a progress that records what the walk shows, real faults made in a
// child process (another user, another root) and a read-only bind mount.

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "common/progress.h"
#include "real_faults.h"

namespace vr::scan::test {

// Records every field the walk writes; stops at the yield numbered stop_at (1-based, 0 = never).
class RecordingProgress : public vr::Progress {
 public:
  void set_action(const std::string& text) override { actions.push_back(text); }
  void set_detail(const std::string& text) override { details.push_back(text); }
  void set_folder_count(const std::string& text) override {
    folder_counts.push_back(text);
    if (on_folder_count) on_folder_count(folder_counts.size());
  }
  void set_file_count(const std::string& text) override { file_counts.push_back(text); }
  void set_gauge(int percent) override {
    gauges.push_back(percent);
    gauge_ = percent;
  }
  int gauge() const override { return gauge_; }
  void set_file_bar(int) override {}
  bool yield() override {
    ++yields;
    return stop_at != 0 && yields >= stop_at;
  }

  std::size_t stop_at = 0;
  std::size_t yields = 0;
  std::vector<std::string> actions, details, folder_counts, file_counts;
  std::vector<int> gauges;
  // Called after each folder count is shown, with the number of counts shown so far.
  std::function<void(std::size_t)> on_folder_count;

 private:
  int gauge_ = 0;
};

// Outcome of work done in a forked child: its text, or skipped with the reason, or crashed.
struct ChildOutcome {
  bool skipped = false;
  bool crashed = false;
  std::string text;
};

// Runs body in a forked child and hands back what it returned. The body reports a setup it
// could not make by returning "SKIP: reason". The child never runs the parent's destructors.
inline ChildOutcome run_in_child(const std::function<std::string()>& body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {true, false, "no pipe"};
  const pid_t pid = ::fork();
  if (pid < 0) return {true, false, "no fork"};
  if (pid == 0) {
    ::close(pipe_fds[0]);
    const std::string text = body();
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(pipe_fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {false, true, text};
  if (text.rfind("SKIP: ", 0) == 0) return {true, false, text.substr(6)};
  return {false, false, text};
}

// Becomes the unprivileged user "nobody" inside a child, so that file modes apply even to root.
inline bool become_nobody() {
  if (::geteuid() != 0) return true;
  return ::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0;
}

using vr::test::ReadOnlyBind;

}  // namespace vr::scan::test
