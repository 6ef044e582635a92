#include "junk_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/fd_io.h"
#include "common/lines.h"
#include "common/text.h"

namespace vr::junk {
namespace {

constexpr char kSeparator = '|';
constexpr std::size_t kFields = 4;

// Opens an existing regular file for writing, never a link, FIFO or device; invalid otherwise.
Fd open_existing_for_writing(const std::string& path, int flags) {
  Fd fd(::open(path.c_str(), O_WRONLY | flags | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  struct stat st {};
  if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) fd.reset();
  return fd;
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
  Fd fd = open_existing_for_writing(report, O_APPEND);
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0) return false;
  if (!write_all(fd.get(), report_line(line) + "\r\n")) {
    // A line cut short would merge with the next one: the report keeps what it held.
    [[maybe_unused]] const int cut = ::ftruncate(fd.get(), st.st_size);
    return false;
  }
  return fd.close();
}

std::optional<std::vector<std::string>> read_report(const std::string& report) {
  const auto bytes = read_file(report, static_cast<std::size_t>(-1), Links::refuse);
  if (!bytes) return std::nullopt;
  if (bytes->empty()) return std::vector<std::string>{};
  std::vector<std::string> lines = lines::split(*bytes);
  // A report from an older program folder holds its lines in code page 1251.
  for (std::string& line : lines) {
    if (!text::is_utf8(line)) line = text::cp1251_to_utf8(line);
  }
  return lines;
}

bool erase_report(const std::string& report) {
  Fd fd = open_existing_for_writing(report, 0);
  return fd && ::ftruncate(fd.get(), 0) == 0 && fd.close();
}

}  // namespace vr::junk
