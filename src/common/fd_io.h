#pragma once
// Writing to a file descriptor.

#include <cstddef>
#include <string_view>

namespace vr {

// Writes all the bytes, retrying short writes and interruptions; false on any error.
bool write_all(int fd, std::string_view bytes);

}  // namespace vr
