#pragma once
// What the command line shares with the terminal: the stop requested by a signal, the progress
// line on standard error (only when it is a terminal) and the buffered standard output.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/progress.h"
#include "common/texts.h"

namespace vr::cli {

// While it lives, SIGINT, SIGTERM and SIGHUP only ask the running command to stop (it then
// leaves everything as it was); a second such signal ends the process at once, as without it.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that asked to stop; 0 when none did.
  static int received();
  // 128 + the signal (130 for Ctrl+C), the shells' code for a command a signal ended.
  static int exit_code() { return 128 + received(); }
};

// The stages the progress line names.
enum class Stage { walk, sizes, contents, pairs, groups, acts };

// The progress line: the stage, what was counted (folders and files, files of the total, bytes
// read), a bar where the stage knows its share done, and the rate. Drawn on a terminal only, in
// place, at most ten times a second, and erased at the end. yield() asks for a stop once a signal
// came (StopSignals).
class ProgressLine : public vr::Progress {
 public:
  // fd: where to draw, or -1 to draw nothing.
  ProgressLine(const vr::Texts& texts, int fd);
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Standard error when it is a terminal, else -1.
  static int terminal_fd();
  bool shown() const { return fd_ >= 0; }

  // A new stage; total: the files it goes through (0: unknown).
  void begin(Stage stage, std::uint64_t total = 0);
  // Files done of the total and bytes, for stages the engine does not report (the acts).
  void set_done(std::uint64_t files, std::uint64_t bytes);
  // The contents stage adds the bytes it reads here (SearchOptions::bytes_read).
  std::atomic<std::uint64_t>& bytes_read() { return bytes_read_; }
  // Erases the line.
  void finish();

  void set_action(const std::string& text) override;
  void set_detail(const std::string&) override {}
  void set_folder_count(const std::string& text) override;
  void set_file_count(const std::string& text) override;
  void set_gauge(int percent) override { gauge_ = percent; }
  int gauge() const override { return gauge_; }
  void set_file_bar(int) override {}
  bool yield() override;

  // The line as it would be drawn now, at most `columns` characters wide.
  std::string line(std::size_t columns) const;

 private:
  void draw();
  std::uint64_t counted_bytes() const;

  const vr::Texts& texts_;
  const int fd_;
  Stage stage_ = Stage::walk;
  std::uint64_t total_ = 0;
  std::uint64_t folders_ = 0;
  std::uint64_t files_ = 0;
  std::uint64_t bytes_ = 0;
  int gauge_ = 0;
  std::atomic<std::uint64_t> bytes_read_{0};
  std::chrono::steady_clock::time_point stage_start_ = std::chrono::steady_clock::now();
  bool drawn_ = false;
  // The ticker thread raises due_ every tenth of a second; yield() draws when it is up.
  std::atomic<bool> due_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::thread ticker_;
};

// Standard output through one buffer, written in large pieces.
class Output {
 public:
  explicit Output(int fd = 1) : fd_(fd) {}
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(std::string_view bytes);
  // False once a write failed (errno then tells why).
  bool flush();
  bool failed() const { return failed_; }

 private:
  int fd_;
  std::string buffer_;
  bool failed_ = false;
  int error_ = 0;
};

// The pieces one after another. (GCC 12 warns falsely of an overlap in "text" + std::string.)
std::string concat(std::initializer_list<std::string_view> pieces);

// Replaces %1, %2, ... in the text by the arguments.
std::string fill(std::string text, std::initializer_list<std::string_view> arguments);

}  // namespace vr::cli
