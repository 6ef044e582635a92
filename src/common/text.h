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

// Appends the code (up to 0x1FFFFF) in the UTF-8 form, whose byte order is the codes' order.
void append_utf8(std::string& out, char32_t c);

// True when the bytes are valid UTF-8.
bool is_utf8(std::string_view bytes);

// True when the text is valid UTF-8 and holds no control character (C0, DEL, C1) but the tab.
bool is_plain_text(std::string_view utf8);

}  // namespace vr::text
