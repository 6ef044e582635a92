#pragma once

#include <cstdint>
#include <string>

#include "common/texts.h"

namespace vr {

// Unit texts of the language table (T::Kilobytes "Кб", T::Megabytes "Мб", T::Gigabytes "Гб").
struct SizeUnits {
  std::string kilo, mega, giga;
};

// The unit texts of a table.
SizeUnits size_units(const Texts& texts);

// -1 → "???"; below 1024 the number; else q = v / unit with two decimals cut and ",": "1,50 Кб".
std::string size_text(std::int64_t bytes, const SizeUnits& units);

}  // namespace vr
