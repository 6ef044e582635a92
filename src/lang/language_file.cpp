#include "language_file.h"

#include <fstream>
#include <iterator>

#include "common/paths.h"
#include "common/text.h"

namespace vr::lang {
namespace {

// Only regular files are opened, so a FIFO or device named *.lvr cannot hang the program.
std::optional<std::ifstream> open_regular(const std::string& path) {
  if (!vr::paths::is_regular_file(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return in;
}

}  // namespace

std::string decode_language_bytes(std::string bytes) {
  if (vr::text::strip_bom(bytes)) return bytes;
  return vr::text::cp1251_to_utf8(bytes);
}

std::optional<LanguageTable> load_language_file(const std::string& path) {
  auto in = open_regular(path);
  if (!in) return std::nullopt;
  std::string bytes(std::istreambuf_iterator<char>(*in), {});
  if (in->bad()) return std::nullopt;
  return LanguageTable::parse(decode_language_bytes(std::move(bytes)));
}

std::optional<std::string> read_language_name(const std::string& path) {
  auto in = open_regular(path);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(*in, line);
  if (in->bad()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return decode_language_bytes(std::move(line));
}

}  // namespace vr::lang
