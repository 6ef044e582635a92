#pragma once
// The elapsed-time text of the statistics area.

#include <cstdint>
#include <string>

namespace vr::app {

// hh:mm:ss with two digits each; hours of 100 or more keep all their digits.
std::string clock_text(std::int64_t seconds);

}  // namespace vr::app
