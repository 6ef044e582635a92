#pragma once
// What the fuzz targets share: a private folder for the files a parser reads from disk.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace vr::fuzz {

// A folder of this process under the temporary folder, made on first use.
inline const std::string& scratch_folder() {
  static const std::string folder = [] {
    const auto path =
        std::filesystem::temp_directory_path() / ("vantorel-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}

// Replaces the file at path with the input's bytes.
inline void lay_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) __builtin_trap();
}

}  // namespace vr::fuzz
