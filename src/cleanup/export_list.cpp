#include "cleanup/export_list.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "common/fd_io.h"
#include "common/file_writer.h"
#include "common/text.h"

namespace vr::cleanup {
namespace {

// Length of the valid UTF-8 sequence at bytes[i], or 0.
std::size_t sequence_length(const std::string& bytes, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char first = byte(i);
  if (first < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;  // no surrogates
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

std::string csv_field(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string json_string(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string size_field(const ListedFile& file) {
  return file.size ? std::to_string(*file.size) : std::string();
}
std::string time_field(const ListedFile& file) {
  return file.modified ? iso_time(*file.modified) : std::string();
}

}  // namespace

const ExportFormatInfo& export_format_info(ExportFormat format) {
  for (const auto& info : kExportFormats) {
    if (info.value == format) return info;
  }
  return kExportFormats.front();
}

std::string export_filters() {
  std::string filters;
  for (const auto& info : kExportFormats) {
    if (!filters.empty()) filters += ";;";
    filters += info.filter;
  }
  return filters;
}

std::optional<ExportFormat> format_of_filter(std::string_view filter) {
  for (const auto& info : kExportFormats) {
    if (info.filter == filter) return info.value;
  }
  return std::nullopt;
}

ExportFormat export_format(const std::string& path) {
  for (const auto& info : kExportFormats) {
    if (path.size() >= info.suffix.size() &&
        vr::text::equal_ci(std::string_view(path).substr(path.size() - info.suffix.size()), info.suffix)) {
      return info.value;
    }
  }
  return kExportFormats.front().value;
}

ListedFile listed_file(const std::string& path) {
  ListedFile file{path, std::nullopt, std::nullopt};
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return file;
  if (S_ISREG(st.st_mode)) file.size = static_cast<std::int64_t>(st.st_size);
  file.modified = static_cast<std::int64_t>(st.st_mtime);
  return file;
}

std::string iso_time(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char stamp[40];
  std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S%z", &tm);
  std::string text(stamp, n);
  // %z gives +hhmm; ISO 8601's extended form wants +hh:mm.
  if (text.size() >= 5) text.insert(text.size() - 2, 1, ':');
  return text;
}

std::string valid_utf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = sequence_length(bytes, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes, i, length);
      i += length;
    }
  }
  return out;
}

std::string csv_text(const std::vector<ListedGroup>& groups) {
  std::string out = "group,path,size,modified\r\n";
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const ListedFile& file : groups[g]) {
      out += std::to_string(g + 1) + "," + csv_field(valid_utf8(file.path)) + "," + size_field(file) + "," +
             time_field(file) + "\r\n";
    }
  }
  return out;
}

std::string json_text(const std::vector<ListedGroup>& groups) {
  std::string out = "[";
  for (std::size_t g = 0; g < groups.size(); ++g) {
    out += g == 0 ? "\n  [" : ",\n  [";
    for (std::size_t f = 0; f < groups[g].size(); ++f) {
      const ListedFile& file = groups[g][f];
      out += f == 0 ? "\n    " : ",\n    ";
      out += "{\"path\": " + json_string(valid_utf8(file.path)) +
             ", \"size\": " + (file.size ? std::to_string(*file.size) : "null") +
             ", \"modified\": " + (file.modified ? json_string(iso_time(*file.modified)) : "null") + "}";
    }
    out += "\n  ]";
  }
  out += groups.empty() ? "]\n" : "\n]\n";
  return out;
}

bool write_export(const std::string& path, const std::vector<ListedGroup>& groups) {
  const std::string bytes = export_format_info(export_format(path)).text(groups);
  return vr::replace_file(path, bytes);
}

}  // namespace vr::cleanup
