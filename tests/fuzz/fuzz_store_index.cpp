// The junk store's index: any index lists only entries whose stored copy exists, each named by
// the part of its line after the last '/'.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "junk/junk_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vr::junk::JunkStore store = [] {
    const vr::junk::JunkStore made(vr::fuzz::scratch_folder());
    std::filesystem::create_directories(made.folder());
    // Stored copies 0 and 2, so some index lines have a copy and some have none.
    vr::fuzz::lay_file(made.copy_path(0), nullptr, 0);
    vr::fuzz::lay_file(made.copy_path(2), nullptr, 0);
    return made;
  }();
  vr::fuzz::lay_file(store.index_path(), data, size);
  for (const vr::junk::StoreEntry& entry : store.list_entries()) {
    if (entry.number != 0 && entry.number != 2) __builtin_trap();
    if (entry.source_path.empty()) __builtin_trap();
    if (entry.name.find('/') != std::string::npos) __builtin_trap();
  }
  return 0;
}
