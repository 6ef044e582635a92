#include "junk_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/fd_io.h"
#include "common/lines.h"

namespace vr::junk {
namespace {

constexpr char kSeparator = '|';
constexpr std::size_t kFields = 4;

// Opens an existing regular file (never a FIFO or device, which could block); -1 otherwise.
int open_regular(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::optional<std::string> read_all(int fd) {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// The texts between separators; a separator at the end closes the last field.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t bar = line.find(kSeparator); bar != std::string_view::npos;
       bar = line.find(kSeparator, start)) {
    fields.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
  if (start < line.size()) fields.push_back(line.substr(start));
  return fields;
}

}  // namespace

std::string report_line(const ReportLine& line) {
  std::string text;
  for (const std::string* field : {&line.path, &line.size, &line.date, &line.time}) {
    text += *field;
    text += kSeparator;
  }
  return text;
}

ReportLine parse_report_line(std::string_view line) {
  const auto fields = fields_of(line);
  ReportLine out;
  if (fields.size() > kFields) {
    // Size, date and time never hold a separator: everything before them is the path.
    const std::size_t path_fields = fields.size() - (kFields - 1);
    const auto size_start = static_cast<std::size_t>(fields[path_fields].data() - line.data());
    out.path = std::string(line.substr(0, size_start - 1));
    out.size = std::string(fields[path_fields]);
    out.date = std::string(fields[path_fields + 1]);
    out.time = std::string(fields[path_fields + 2]);
    return out;
  }
  std::string* columns[kFields] = {&out.path, &out.size, &out.date, &out.time};
  for (std::size_t i = 0; i < fields.size(); ++i) *columns[i] = std::string(fields[i]);
  return out;
}

bool append_report_line(const std::string& report, const ReportLine& line) {
  const int fd = open_regular(report, O_WRONLY | O_APPEND);
  if (fd < 0) return false;
  const bool written = write_all(fd, report_line(line) + "\r\n");
  return (::close(fd) == 0) && written;
}

std::optional<std::vector<std::string>> read_report(const std::string& report) {
  const int fd = open_regular(report, O_RDONLY);
  if (fd < 0) return std::nullopt;
  const auto bytes = read_all(fd);
  ::close(fd);
  if (!bytes) return std::nullopt;
  if (bytes->empty()) return std::vector<std::string>{};
  return lines::split(*bytes);
}

bool erase_report(const std::string& report) {
  const int fd = open_regular(report, O_WRONLY);
  if (fd < 0) return false;
  const bool emptied = ::ftruncate(fd, 0) == 0;
  return (::close(fd) == 0) && emptied;
}

}  // namespace vr::junk
