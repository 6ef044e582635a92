/*
 * Formats epoch seconds as local time through one shared helper, with a strftime pattern for each
 * public function.
 */
#include "date_text.h"

#include <cstdio>
#include <ctime>

namespace vr {
namespace {

std::tm local(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  // localtime_r() fills this struct rather than a static one shared between threads.
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return tm;
}

std::string format(const char* pattern, std::int64_t seconds) {
  const std::tm tm = local(seconds);
  char buffer[64];
  // n is the length written, without the closing zero.
  const std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
  return std::string(buffer, n);
}

}  // namespace

std::string date_time_text(std::int64_t seconds) { return format("%d.%m.%y %H:%M:%S", seconds); }
std::string long_date_text(std::int64_t seconds) { return format("%d.%m.%Y", seconds); }
std::string time_text(std::int64_t seconds) { return format("%H:%M:%S", seconds); }

}  // namespace vr
