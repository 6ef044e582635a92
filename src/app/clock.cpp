/*
 * Turns a count of seconds into hh:mm:ss text; 3725 gives 01:02:05, a negative count gives
 * 00:00:00.
 */
#include "app/clock.h"

namespace vr::app {
namespace {

std::string two_digits(std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

std::string clock_text(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  return two_digits(seconds / 3600) + ":" + two_digits(seconds / 60 % 60) + ":" + two_digits(seconds % 60);
}

}  // namespace vr::app
