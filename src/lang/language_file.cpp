#include "language_file.h"

#include <string_view>

#include "common/fd_io.h"
#include "common/text.h"

namespace vr::lang {

std::string decode_language_bytes(std::string bytes) {
  const std::string_view view(bytes);
  if (view.starts_with("\xFF\xFE")) return vr::text::utf16_to_utf8(view.substr(2), false);
  if (view.starts_with("\xFE\xFF")) return vr::text::utf16_to_utf8(view.substr(2), true);
  if (vr::text::strip_bom(bytes) || vr::text::is_utf8(bytes)) return bytes;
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
  // Decoded whole: a line of UTF-16 does not end at a byte.
  std::string text = decode_language_bytes(std::move(*bytes));
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace vr::lang
