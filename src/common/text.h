#pragma once
// Text helpers: all texts are UTF-8 std::string; positions and lengths count characters.
// Bytes that are not valid UTF-8 count as one character each and are kept unchanged.

#include <cstddef>
#include <string>
#include <string_view>

namespace vr::text {

inline constexpr std::size_t npos = std::string::npos;

// Windows-1251 bytes to UTF-8 and back; a character cp1251 lacks becomes '?'.
std::string cp1251_to_utf8(std::string_view bytes);
std::string utf8_to_cp1251(std::string_view utf8);

// Number of characters.
std::size_t length(std::string_view utf8);
// Characters [from, from + count) of the text; out-of-range parts are empty.
std::string mid(std::string_view utf8, std::size_t from, std::size_t count = npos);
// The first count characters.
std::string left(std::string_view utf8, std::size_t count);

// Unicode simple case mapping (ASCII, Latin-1, Latin Extended-A/B, Greek, Cyrillic).
char32_t to_lower(char32_t c);
char32_t to_upper(char32_t c);
std::string to_lower(std::string_view utf8);
std::string to_upper(std::string_view utf8);

// Case-insensitive three-way comparison (lower-cased), ties broken by the bytes.
int compare_ci(std::string_view a, std::string_view b);
bool equal_ci(std::string_view a, std::string_view b);

// Strips a leading UTF-8 byte-order mark; returns whether one was there.
bool strip_bom(std::string& bytes);

// UTF-16 bytes (little or big endian, no byte-order mark) to UTF-8; a lone surrogate or an odd
// last byte becomes U+FFFD.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian);

// One character of a text: its code point and length, or, where the bytes are not valid UTF-8,
// the first byte alone (length 1, not valid).
struct Decoded {
  char32_t code;
  std::size_t size;
  bool valid;
};

// The character that starts at byte i (i < s.size()).
inline Decoded decode_at(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t size = 0;
  char32_t code = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    size = 2, code = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    size = 3, code = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    size = 4, code = b0 & 0x07, min = 0x10000;
  } else {
    return {b0, 1, false};
  }
  if (i + size > s.size()) return {b0, 1, false};
  for (std::size_t k = 1; k < size; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return {b0, 1, false};
    code = (code << 6) | (b & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {b0, 1, false};
  return {code, size, true};
}

// Appends the code (up to 0x1FFFFF) in the UTF-8 form, whose byte order is the codes' order.
void append_utf8(std::string& out, char32_t c);

// True when the bytes are valid UTF-8.
bool is_utf8(std::string_view bytes);

// True when the text is valid UTF-8 and holds no control character (C0, DEL, C1) but the tab.
bool is_plain_text(std::string_view utf8);

}  // namespace vr::text
