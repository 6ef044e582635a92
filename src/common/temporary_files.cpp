#include "common/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "common/fd_io.h"

namespace vr {
namespace {

constexpr std::string_view kPrefix = ".vr-";
constexpr std::size_t kRandomPart = 6;  // the XXXXXX that mkostemp() fills

bool is_name_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct ProcessState {
  bool zombie = false;
  long long started = 0;  // seconds since the epoch, rounded down
};

// The seconds since the epoch at which the system booted; none without /proc.
std::optional<long long> boot_time() {
  const auto text = read_file("/proc/stat", 1 << 20);
  if (!text) return std::nullopt;
  const std::size_t at = text->find("\nbtime ");
  if (at == std::string::npos) return std::nullopt;
  return std::atoll(text->c_str() + at + 7);
}

// State and start of the process from /proc/<pid>/stat; none when it cannot be read.
std::optional<ProcessState> process_state(pid_t pid) {
  const auto text = read_file("/proc/" + std::to_string(pid) + "/stat", 1 << 16);
  const auto boot = boot_time();
  if (!text || !boot) return std::nullopt;
  // "pid (name) state ppid ..." where the name may hold blanks and brackets.
  const std::size_t close = text->rfind(')');
  if (close == std::string::npos || close + 2 >= text->size()) return std::nullopt;
  std::vector<std::string_view> fields;
  std::string_view rest = std::string_view(*text).substr(close + 2);
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    fields.push_back(rest.substr(0, blank));
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  // fields[0] is field 3 (state); field 22 (start time in clock ticks after boot) is fields[19].
  if (fields.size() < 20) return std::nullopt;
  unsigned long long ticks = 0;
  const auto& start = fields[19];
  if (std::from_chars(start.data(), start.data() + start.size(), ticks).ec != std::errc())
    return std::nullopt;
  const long per_second = ::sysconf(_SC_CLK_TCK);
  if (per_second <= 0) return std::nullopt;
  ProcessState state;
  state.zombie = fields[0] == "Z" || fields[0] == "X";
  state.started = *boot + static_cast<long long>(ticks / static_cast<unsigned long long>(per_second));
  return state;
}

}  // namespace

std::string temporary_pattern_beside(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return folder + std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX";
}

std::string next_temporary_name() {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // From a random start, so two runs of one process id seldom meet each other's leftovers.
  static std::atomic<std::uint64_t> counter{std::random_device{}()};
  std::uint64_t n = counter++;
  std::string name = std::string(kPrefix) + std::to_string(::getpid()) + "-";
  for (std::size_t i = 0; i < kRandomPart; ++i, n /= 62) name += digits[n % 62];
  return name;
}

std::string unused_temporary_beside(const std::string& path) {
  std::string pattern = temporary_pattern_beside(path);
  pattern.resize(pattern.size() - kRandomPart);
  std::string candidate;
  for (unsigned k = 0; k < 1000000; ++k) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06u", k);
    candidate = pattern + digits;
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) != 0) break;  // free, or the caller's write fails there
  }
  return candidate;
}

std::optional<pid_t> temporary_owner(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || name.size() - dash - 1 != kRandomPart)
    return std::nullopt;
  for (const char c : name.substr(dash + 1)) {
    if (!is_name_char(c)) return std::nullopt;
  }
  pid_t pid = 0;
  const char* end = name.data() + dash;
  const auto parsed = std::from_chars(name.data(), end, pid);
  if (parsed.ec != std::errc() || parsed.ptr != end || pid <= 0) return std::nullopt;
  return pid;
}

bool process_gone(pid_t pid, long long modified) {
  if (pid == ::getpid()) return false;
  if (const auto state = process_state(pid)) {
    // The boot time has whole seconds only: a start within two seconds of the change may be
    // the maker's own, and its file stays.
    return state->zombie || state->started > modified + 2;
  }
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::size_t remove_leftover_temporaries(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* listing = ::fdopendir(fd);
  if (!listing) {
    ::close(fd);
    return 0;
  }
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(listing)) {
    const auto owner = temporary_owner(entry->d_name);
    struct stat st {};
    if (!owner || ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (process_gone(*owner, st.st_mtim.tv_sec)) leftovers.emplace_back(entry->d_name);
  }
  std::size_t removed = 0;
  for (const std::string& name : leftovers) {
    if (::unlinkat(fd, name.c_str(), 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

}  // namespace vr
