#include "lines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/fd_io.h"
#include "common/file_writer.h"

namespace vr::lines {
namespace {

// Writes the lines, each ended by CR LF, through a buffer of a few blocks.
template <typename Lines>
bool write_lines(int fd, const Lines& lines) {
  constexpr std::size_t kBuffer = std::size_t{256} * 1024;
  std::string buffer;
  buffer.reserve(kBuffer);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    if (buffer.size() + line.size() + 2 > kBuffer && !buffer.empty()) {
      if (!write_all(fd, buffer)) return false;
      buffer.clear();
    }
    if (line.size() + 2 > kBuffer) {
      if (!write_all(fd, line) || !write_all(fd, "\r\n")) return false;
      continue;
    }
    buffer += line;
    buffer += "\r\n";
  }
  return buffer.empty() || write_all(fd, buffer);
}

// Calls begin(bytes) with the file's size, then take(block) for each block read; false when the
// file cannot be opened or read.
template <typename Begin, typename Take>
bool read_blocks(const std::string& path, Begin begin, Take take) {
  Fd fd = open_regular(path);
  if (!fd) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) begin(static_cast<std::size_t>(st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!take(std::string_view(buffer, static_cast<std::size_t>(n)))) return true;
  }
}

template <typename Take>
bool read_blocks(const std::string& path, Take take) {
  return read_blocks(
      path, [](std::size_t) {}, take);
}

// Cuts the blocks of a file into lines at LF, dropping a CR before it; a line that a block's end
// splits is joined up first.
class LineCutter {
 public:
  template <typename Emit>
  void take(std::string_view block, Emit emit) {
    while (!block.empty()) {
      const auto lf = block.find('\n');
      if (lf == std::string_view::npos) {
        partial_.append(block);
        pending_ = true;
        return;
      }
      std::string_view line = block.substr(0, lf);
      if (pending_) {
        partial_.append(line);
        line = partial_;
      }
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      emit(line);
      partial_.clear();
      pending_ = false;
      block.remove_prefix(lf + 1);
    }
  }
  // A last line without a line end counts; so does the one empty line of an empty file.
  template <typename Emit>
  void finish(bool none_yet, Emit emit) {
    if (pending_ || none_yet) emit(std::string_view(partial_));
  }

 private:
  std::string partial_;
  bool pending_ = false;
};

// One NUL a line takes less than its CR LF or LF, so the file's size is room enough.
void reserve_for(PackedLines& lines, std::size_t bytes) { lines.reserve(bytes + 1); }
void reserve_for(std::vector<std::string>&, std::size_t) {}
void add_line(PackedLines& lines, std::string_view line) { lines.push_back(line); }
void add_line(std::vector<std::string>& lines, std::string_view line) { lines.emplace_back(line); }

// The lines of the file, calling go_on() after each block; none when it returns false.
template <typename Lines>
std::optional<Lines> read_into(const std::string& path, const std::function<bool()>& go_on) {
  Lines out;
  LineCutter cutter;
  const auto emit = [&](std::string_view line) { add_line(out, line); };
  bool ended = false;
  const bool opened = read_blocks(
      path, [&](std::size_t bytes) { reserve_for(out, bytes); },
      [&](std::string_view block) {
        cutter.take(block, emit);
        ended = !go_on();
        return !ended;
      });
  if (!opened || ended) return std::nullopt;
  cutter.finish(out.empty(), emit);
  return out;
}

}  // namespace

std::vector<std::string> split(const std::string& bytes) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  LineCutter cutter;
  const auto emit = [&](std::string_view line) { out.emplace_back(line); };
  cutter.take(bytes, emit);
  cutter.finish(out.empty(), emit);
  return out;
}

std::optional<std::vector<std::string>> read(const std::string& path) {
  return read_into<std::vector<std::string>>(path, [] { return true; });
}

std::optional<PackedLines> read_packed(const std::string& path, const std::function<bool()>& go_on) {
  return read_into<PackedLines>(path, go_on);
}

std::optional<std::vector<std::string>> read_first(const std::string& path, std::size_t max) {
  std::vector<std::string> out;
  std::string line;
  bool pending = false;
  const bool opened = read_blocks(path, [&](std::string_view block) {
    for (const char c : block) {
      if (out.size() >= max) return false;
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        line.clear();
        pending = false;
      } else {
        line += c;
        pending = true;
      }
    }
    return out.size() < max;
  });
  if (!opened) return std::nullopt;
  if (pending && out.size() < max) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
  }
  if (out.empty()) out.emplace_back();
  return out;
}

std::size_t count(const std::string& path) {
  std::size_t n = 0;
  bool pending = true;  // an empty file still counts one line
  const bool opened = read_blocks(path, [&](std::string_view block) {
    for (const char c : block) {
      if (c == '\n') {
        ++n;
        pending = false;
      } else {
        pending = true;
      }
    }
    return true;
  });
  if (!opened) return 0;
  return n + (pending ? 1 : 0);
}

bool write(const std::string& path, const std::vector<std::string>& lines) {
  return replace_file_with(path, [&lines](int fd) { return write_lines(fd, lines); });
}

bool write(const std::string& path, const PackedLines& lines) {
  return replace_file_with(path, [&lines](int fd) { return write_lines(fd, lines); });
}

bool append(const std::string& path, const std::vector<std::string>& lines) {
  if (lines.empty()) return append_file(path, {});
  return append_file_with(path, [&lines](int fd) { return write_lines(fd, lines); });
}

bool append(const std::string& path, const PackedLines& lines) {
  if (lines.empty()) return append_file(path, {});
  return append_file_with(path, [&lines](int fd) { return write_lines(fd, lines); });
}

}  // namespace vr::lines
