#include "lines.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace vr::lines {
namespace {

std::optional<std::string> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool write_bytes(const std::string& path, const std::vector<std::string>& lines, const char* mode) {
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return false;
  bool ok = true;
  for (const auto& line : lines) {
    ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    ok = ok && std::fwrite("\r\n", 1, 2, f) == 2;
  }
  return (std::fclose(f) == 0) && ok;
}

}  // namespace

std::vector<std::string> split(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const auto lf = bytes.find('\n', start);
    if (lf == std::string::npos) break;
    std::size_t end = lf;
    if (end > start && bytes[end - 1] == '\r') --end;
    out.emplace_back(bytes, start, end - start);
    start = lf + 1;
  }
  // A last line without a line end counts; so does the one empty line of an empty file.
  if (start < bytes.size() || bytes.empty()) out.emplace_back(bytes, start);
  return out;
}

std::optional<std::vector<std::string>> read(const std::string& path) {
  auto bytes = read_bytes(path);
  if (!bytes) return std::nullopt;
  return split(*bytes);
}

std::optional<std::vector<std::string>> read_first(const std::string& path, std::size_t max) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> out;
  std::string line;
  while (out.size() < max && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  if (out.empty()) out.emplace_back();
  return out;
}

std::size_t count(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::size_t n = 0;
  bool pending = true;  // an empty file still counts one line
  char buffer[64 * 1024];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const auto got = static_cast<std::size_t>(in.gcount());
    for (std::size_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        ++n;
        pending = false;
      } else {
        pending = true;
      }
    }
  }
  return n + (pending ? 1 : 0);
}

bool write(const std::string& path, const std::vector<std::string>& lines) {
  return write_bytes(path, lines, "wb");
}

bool append(const std::string& path, const std::vector<std::string>& lines) {
  return write_bytes(path, lines, "ab");
}

}  // namespace vr::lines
