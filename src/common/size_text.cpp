/*
 * Turns a byte count into short text: the caller fetches the unit names once with size_units, then
 * size_text picks the largest unit that fits.
 */
#include "size_text.h"

namespace vr {

SizeUnits size_units(const Texts& texts) {
  return {texts.text(T::Kilobytes), texts.text(T::Megabytes), texts.text(T::Gigabytes)};
}

std::string size_text(std::int64_t bytes, const SizeUnits& units) {
  if (bytes < 0) return "???";
  if (bytes < 1024) return std::to_string(bytes);
  std::int64_t unit = 1024;
  const std::string* name = &units.kilo;
  if (bytes >= std::int64_t{1} << 30) {
    unit = std::int64_t{1} << 30;
    name = &units.giga;
  } else if (bytes >= std::int64_t{1} << 20) {
    unit = std::int64_t{1} << 20;
    name = &units.mega;
  }
  // Two decimals cut, not rounded, in whole numbers so no floating error creeps in.
  const std::int64_t whole = bytes / unit;
  // 1100 bytes leave 76 over 1024, and 7600 / 1024 gives 7, so the zero below makes it "1,07".
  const std::int64_t hundredths = (bytes % unit) * 100 / unit;
  std::string out = std::to_string(whole) + ",";
  if (hundredths < 10) out += '0';
  out += std::to_string(hundredths);
  out += ' ';
  out += *name;
  return out;
}

}  // namespace vr
