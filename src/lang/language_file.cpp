#include "language_file.h"

#include "common/fd_io.h"
#include "common/text.h"

namespace vr::lang {
std::string decode_language_bytes(std::string bytes) {
  if (vr::text::strip_bom(bytes)) return bytes;
  return vr::text::cp1251_to_utf8(bytes);
}

std::optional<LanguageTable> load_language_file(const std::string& path) {
  // Only regular files are opened, so a FIFO or device named *.lvr cannot hang the program.
  auto bytes = vr::read_file(path, kMaxLanguageFileBytes);
  if (!bytes) return std::nullopt;
  return LanguageTable::parse(decode_language_bytes(std::move(*bytes)));
}

std::optional<std::string> read_language_name(const std::string& path) {
  auto bytes = vr::read_file(path, kMaxLanguageFileBytes);
  if (!bytes) return std::nullopt;
  std::string line = bytes->substr(0, bytes->find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return decode_language_bytes(std::move(line));
}

}  // namespace vr::lang
