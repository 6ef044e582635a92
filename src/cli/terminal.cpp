/*
 * Links a running command to its terminal through signals, a progress line and buffered output. A
 * signal handler stores its number in a global, which ProgressLine::yield reads to tell the
 * working code to stop. The working code reports its state through the setters and calls yield
 * often; a ticker thread merely raises a flag, and the drawing itself happens inside yield, so the
 * plain counters need no lock. Output gathers bytes and remembers its first write error. Both
 * writers go through write_all.
 */
#include "cli/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>

#include "common/size_text.h"
#include "common/text.h"

namespace vr::cli {
namespace {

// Written in the signal handler and read by ordinary code, for which volatile sig_atomic_t is the
// type the language allows.
volatile std::sig_atomic_t g_signal = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Slot k keeps the earlier action of kSignals[k], so the two arrays must have the same length.
struct sigaction g_before[3];

// Restoring the default for all three signals means that the second may differ from the first:
// SIGINT followed by SIGTERM also ends the process. The handler keeps to calls that are allowed
// inside a signal handler, so no allocation or output belongs here.
extern "C" void on_stop_signal(int number) {
  g_signal = number;
  // A second signal ends the process as the default action would.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  for (int s : kSignals) ::sigaction(s, &plain, nullptr);
}

constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr std::size_t kBarWidth = 20;
constexpr std::size_t kOutputPiece = std::size_t{1} << 20;

std::uint64_t number_in(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

// An empty prefix matches nothing; otherwise an empty text would match every action line and pick
// the wrong stage.
bool begins_with(const std::string& text, const std::string& prefix) {
  return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// The filled part is rounded down: 37 percent gives 20 * 37 / 100 = 7 marks and 13 dashes. The
// clamp keeps kBarWidth - full from going below zero.
std::string bar(int percent) {
  const std::size_t full = kBarWidth * static_cast<std::size_t>(std::clamp(percent, 0, 100)) / 100;
  return concat({"[", std::string(full, '#'), std::string(kBarWidth - full, '-'), "] ",
                 std::to_string(percent)}) +
         "%";
}

// write may take just a part of the bytes or be interrupted by a signal, so the loop goes on with
// what is left. On failure errno is still that of write, and Output::flush relies on it.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

// Clears a signal left from an earlier run before the handlers go in. Two of these objects must
// not live at once: the second would save the first one's handler and overwrite the actions to be
// restored.
StopSignals::StopSignals() {
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  for (std::size_t k = 0; k < std::size(kSignals); ++k) ::sigaction(kSignals[k], &action, &g_before[k]);
}

StopSignals::~StopSignals() {
  for (std::size_t k = 0; k < std::size(kSignals); ++k) ::sigaction(kSignals[k], &g_before[k], nullptr);
}

int StopSignals::received() { return g_signal; }

ProgressLine::ProgressLine(const vr::Texts& texts, int fd) : texts_(texts), fd_(fd) {
  if (fd_ < 0) return;
  ticker_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    // wait_for returns false when the time runs out, which raises due_, and true once ending_ is
    // set, which ends the thread.
    while (!wake_.wait_for(lock, kRedraw, [this] { return ending_; }))
      due_.store(true, std::memory_order_relaxed);
  });
}

ProgressLine::~ProgressLine() {
  finish();
  if (ticker_.joinable()) {
    {
      // ending_ changes under the mutex, so the ticker cannot miss the wake-up between testing it
      // and going to sleep. The join must come before the members are destroyed, as the thread
      // uses them.
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_one();
    ticker_.join();
  }
}

int ProgressLine::terminal_fd() { return ::isatty(2) ? 2 : -1; }

// The clock restarts, so rates are those of the stage alone. folders_ and bytes_read_ are not
// reset here.
void ProgressLine::begin(Stage stage, std::uint64_t total) {
  stage_ = stage;
  total_ = total;
  files_ = 0;
  bytes_ = 0;
  gauge_ = 0;
  stage_start_ = std::chrono::steady_clock::now();
}

void ProgressLine::set_done(std::uint64_t files, std::uint64_t bytes) {
  files_ = files;
  bytes_ = bytes;
  // With 30 files of 120 the gauge is 30 * 100 / 120 = 25. An unknown total of 0 leaves the gauge
  // alone and avoids the division.
  if (total_ > 0) gauge_ = static_cast<int>(std::min<std::uint64_t>(100, files * 100 / total_));
}

void ProgressLine::set_action(const std::string& text) {
  // The engine names its stages by the window's action lines.
  const auto stage_of = [&]() -> std::optional<Stage> {
    if (begins_with(text, texts_.text(T::LoadingReferences)) ||
        begins_with(text, texts_.text(T::LoadingFiles)))
      return Stage::sizes;
    // The files left to check, and the copies checked on, are both the contents stage's reading;
    // the copy list being made (T::WritingCopyList) comes between them and changes nothing here.
    if (begins_with(text, texts_.text(T::SearchingCopies)) ||
        begins_with(text, texts_.text(T::CheckingCopies)) || begins_with(text, texts_.text(T::ByteChecking)))
      return Stage::contents;
    if (begins_with(text, texts_.text(T::PreparingCopies))) return Stage::groups;
    return std::nullopt;
  };
  // Beginning a stage again would reset its gauge and clock, so a repeated action line does
  // nothing. The total carries over, since these stages work on the same file list.
  if (const auto stage = stage_of(); stage && *stage != stage_) begin(*stage, total_);
}

void ProgressLine::set_folder_count(const std::string& text) { folders_ = number_in(text); }
void ProgressLine::set_file_count(const std::string& text) { files_ = number_in(text); }

bool ProgressLine::yield() {
  // The stop is tested first and on every call, even when nothing is drawn.
  if (StopSignals::received() != 0) return true;
  if (fd_ >= 0 && due_.load(std::memory_order_relaxed)) {
    due_.store(false, std::memory_order_relaxed);
    draw();
  }
  return false;
}

std::uint64_t ProgressLine::counted_bytes() const {
  return stage_ == Stage::contents ? bytes_read_.load(std::memory_order_relaxed) : bytes_;
}

std::string ProgressLine::line(std::size_t columns) const {
  // The lower limit of a millisecond keeps the rates from dividing by zero right after begin.
  const double seconds =
      std::max(0.001, std::chrono::duration<double>(std::chrono::steady_clock::now() - stage_start_).count());
  const SizeUnits units = size_units(texts_);
  const std::string per_second = texts_.text(T::CliPerSecond);
  const std::string files_word = concat({" ", texts_.text(T::CliFiles)});
  const auto rate_of_files = [&](std::uint64_t files) {
    return std::to_string(static_cast<std::uint64_t>(static_cast<double>(files) / seconds)) + files_word +
           per_second;
  };
  std::string out;
  switch (stage_) {
    case Stage::walk:
      out = texts_.text(T::CliStageWalk) + "  " + std::to_string(folders_) + " " +
            texts_.text(T::CliFolders) + "  " + std::to_string(files_) + files_word + "  " +
            rate_of_files(files_);
      break;
    case Stage::sizes: {
      // This stage is known by its percentage alone, so the file count is worked out from it: 2000
      // files at 35 percent show as 700/2000.
      const std::uint64_t done = total_ * static_cast<std::uint64_t>(std::clamp(gauge_, 0, 100)) / 100;
      out = texts_.text(T::CliStageSizes) + "  " + bar(gauge_) + "  " + std::to_string(done) + "/" +
            std::to_string(total_) + files_word + "  " + rate_of_files(done);
      break;
    }
    case Stage::contents:
    case Stage::acts: {
      const auto bytes = static_cast<std::int64_t>(counted_bytes());
      const T name = stage_ == Stage::contents ? T::CliStageContents : T::CliStageActs;
      out = texts_.text(name) + "  " + bar(gauge_) + "  ";
      if (stage_ == Stage::acts)
        out += std::to_string(files_) + "/" + std::to_string(total_) + files_word + "  ";
      out += size_text(bytes, units) + "  " +
             size_text(static_cast<std::int64_t>(static_cast<double>(bytes) / seconds), units) + per_second;
      break;
    }
    case Stage::pairs:
      out = texts_.text(T::CliStagePairs) + "  " + bar(gauge_);
      break;
    case Stage::groups:
      out = texts_.text(T::CliStageGroups) + "  " + bar(gauge_);
      break;
  }
  if (text::length(out) > columns) out = text::left(out, columns);
  return out;
}

void ProgressLine::draw() {
  if (fd_ < 0) return;
  std::size_t columns = 80;
  struct winsize size {};
  // 80 columns stay in use when the terminal cannot tell its width or reports 0.
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) columns = size.ws_col;
  // One column is left free, so the cursor never wraps to a new line.
  (void)write_all(fd_, concat({"\r", line(columns > 1 ? columns - 1 : columns), "\x1b[K"}));
  drawn_ = true;
}

void ProgressLine::finish() {
  // Nothing is written unless a line is on screen, so a second call does no harm and the
  // destructor can make one.
  if (!drawn_) return;
  (void)write_all(fd_, "\r\x1b[K");
  drawn_ = false;
}

void Output::write(std::string_view bytes) {
  // After a failure further bytes are dropped, so callers can keep writing and test the outcome
  // once at the end.
  if (failed_) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kOutputPiece) flush();
}

bool Output::flush() {
  if (!failed_ && !buffer_.empty()) {
    if (!write_all(fd_, buffer_)) {
      failed_ = true;
      // errno is kept because later calls may change it; every flush after the failure puts it
      // back. The buffer is emptied either way.
      error_ = errno;
    }
    buffer_.clear();
  }
  if (failed_) errno = error_;
  return !failed_;
}

std::string concat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out.append(piece);
  return out;
}

// One digit is read, so "%12" is argument 1 followed by a 2. "%2 of %1" with "9" and "4" gives "4
// of 9". A mark without an argument stays as it is, and inserted text is not searched for marks,
// so a path containing %1 comes through unchanged.
std::string fill(std::string text, std::initializer_list<std::string_view> arguments) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    const bool mark = text[k] == '%' && k + 1 < text.size() && text[k + 1] >= '1' && text[k + 1] <= '9';
    const auto number = mark ? static_cast<std::size_t>(text[k + 1] - '1') : 0;
    if (mark && number < arguments.size()) {
      out += *(arguments.begin() + number);
      ++k;
    } else {
      out += text[k];
    }
  }
  return out;
}

}  // namespace vr::cli
