/*
 * Converts, measures, cuts, case-maps and compares UTF-8 text. The functions that read UTF-8 step
 * through it with decode_at, which yields one character or one invalid byte and a size of at least
 * 1, so their loops always advance. Codes become bytes again through append_utf8. Case mapping and
 * cp1251 decoding read fixed tables; the reverse cp1251 table is built from the forward one on
 * first use.
 */
#include "text.h"

#include <algorithm>
#include <array>

#include "case_table.h"

namespace vr::text {
namespace {

char32_t cp1251_code(unsigned char b) {
  if (b < 0x80) return b;
  const char16_t c = detail::kCp1251High[b - 0x80];
  return c ? c : b;  // the undefined byte stands for the C1 control of its number
}

// Binary search, so the table must be sorted by its from codes; a code without an entry maps to
// itself.
char32_t map_case(char32_t c, const detail::CasePair* table, std::size_t size) {
  const auto* end = table + size;
  const auto* it =
      std::lower_bound(table, end, c, [](const detail::CasePair& p, char32_t v) { return p.from < v; });
  return (it != end && it->from == c) ? it->to : c;
}

template <typename Map>
std::string map_text(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode_at(s, i);
    if (d.valid) {
      append_utf8(out, map(d.code));
    } else {
      // An invalid byte bypasses the map and is copied as it is, so damaged text survives a case
      // change.
      out += s[i];
    }
    i += d.size;
  }
  return out;
}

// Byte offset of character number n (s.size() when past the end).
std::size_t offset_of(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  while (n > 0 && i < s.size()) {
    i += decode_at(s, i).size;
    --n;
  }
  return i;
}

}  // namespace

std::string cp1251_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) append_utf8(out, cp1251_code(static_cast<unsigned char>(ch)));
  return out;
}

std::string utf8_to_cp1251(std::string_view utf8) {
  // Built once and sorted by code point for the binary search below; it covers only bytes 0x80 to
  // 0xFF, since ASCII is handled before the look-up.
  static const auto reverse = [] {
    std::array<std::pair<char32_t, unsigned char>, 128> r{};
    for (int b = 0x80; b < 0x100; ++b)
      r[b - 0x80] = {cp1251_code(static_cast<unsigned char>(b)), static_cast<unsigned char>(b)};
    std::sort(r.begin(), r.end());
    return r;
  }();
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Decoded d = decode_at(utf8, i);
    i += d.size;
    if (d.valid && d.code < 0x80) {
      out += static_cast<char>(d.code);
      continue;
    }
    // The comparison looks at the code alone; the zero byte merely completes the pair.
    const auto it = std::lower_bound(reverse.begin(), reverse.end(), std::make_pair(d.code, '\0'),
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out += (d.valid && it != reverse.end() && it->first == d.code) ? static_cast<char>(it->second) : '?';
  }
  return out;
}

std::size_t length(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); i += decode_at(utf8, i).size) ++n;
  return n;
}

std::string mid(std::string_view utf8, std::size_t from, std::size_t count) {
  const std::size_t begin = offset_of(utf8, from);
  if (count == npos) return std::string(utf8.substr(begin));
  // The end is counted on from begin, so the text before it is not decoded twice; a from past the
  // end gives an empty string.
  const std::size_t end = begin + offset_of(utf8.substr(begin), count);
  return std::string(utf8.substr(begin, end - begin));
}

std::string left(std::string_view utf8, std::size_t count) { return mid(utf8, 0, count); }

char32_t to_lower(char32_t c) { return map_case(c, detail::kToLower, detail::kToLowerSize); }
char32_t to_upper(char32_t c) { return map_case(c, detail::kToUpper, detail::kToUpperSize); }

std::string to_lower(std::string_view utf8) {
  return map_text(utf8, [](char32_t c) { return to_lower(c); });
}

std::string to_upper(std::string_view utf8) {
  return map_text(utf8, [](char32_t c) { return to_upper(c); });
}

int compare_ci(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const Decoded da = decode_at(a, i);
    const Decoded db = decode_at(b, j);
    // Raw bytes sort after every character, among themselves by value.
    const char32_t ca = da.valid ? to_lower(da.code) : 0x110000 + da.code;
    const char32_t cb = db.valid ? to_lower(db.code) : 0x110000 + db.code;
    if (ca != cb) return ca < cb ? -1 : 1;
    i += da.size;
    j += db.size;
  }
  // One text is a prefix of the other once case is ignored: the longer one sorts last.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Texts differing only in case still get a fixed order: "a" against "A" gives 1, because 0x61 is
  // above 0x41.
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

// Looser than compare_ci() == 0: "a" and "A" are equal here, while compare_ci breaks the tie by
// bytes.
bool equal_ci(std::string_view a, std::string_view b) { return to_lower(a) == to_lower(b); }

bool strip_bom(std::string& bytes) {
  // compare() clamps the range to the string, so fewer than three bytes simply do not match.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return false;
  bytes.erase(0, 3);
  return true;
}

std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto unit = [&](std::size_t at) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return big_endian ? (first << 8 | second) : (second << 8 | first);
  };
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    // A high surrogate needs a whole second unit after it. D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        // Skips the low surrogate; the loop's own step skips the high one.
        i += 2;
        continue;
      }
    }
    // Only the lone surrogate is replaced; the unit after it is read afresh on the next turn.
    append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
  }
  if (i < bytes.size()) append_utf8(out, kReplacement);
  return out;
}

bool is_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Decoded d = decode_at(bytes, i);
    if (!d.valid) return false;
    i += d.size;
  }
  return true;
}

bool is_plain_text(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const Decoded d = decode_at(utf8, i);
    // For an invalid byte the code is the raw byte, but the validity test below rejects it
    // whatever this says.
    const bool control = d.code < 0x20 || (d.code >= 0x7F && d.code <= 0x9F);
    if (!d.valid || (control && d.code != '\t')) return false;
    i += d.size;
  }
  return true;
}

// Picks the shortest form for the code and puts six bits in each following byte: U+0416 becomes D0
// 96 (0xC0 | 0x10, 0x80 | 0x16). Surrogates are not checked here, so utf16_to_utf8 replaces lone
// ones before calling.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace vr::text
