#pragma once
// Tables behind text.cpp; sorted by the first code point.

#include <cstddef>

namespace vr::text::detail {

struct CasePair {
  char32_t from;
  char32_t to;
};

extern const char16_t kCp1251High[128];
extern const CasePair kToLower[];
extern const std::size_t kToLowerSize;
extern const CasePair kToUpper[];
extern const std::size_t kToUpperSize;

}  // namespace vr::text::detail
