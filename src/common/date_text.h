#pragma once

#include <cstdint>
#include <string>

namespace vr {

// Local time as "dd.mm.yy hh:mm:ss".
std::string date_time_text(std::int64_t seconds_since_epoch);
// Local time as "dd.mm.yyyy" and "hh:mm:ss".
std::string long_date_text(std::int64_t seconds_since_epoch);
std::string time_text(std::int64_t seconds_since_epoch);

}  // namespace vr
