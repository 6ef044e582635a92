// The copy list as the reload reads it: any file gives one of the checks, and the rows it keeps
// are plain absolute paths with a mark of "0" or "1".
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "search/copy_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vr::search::CopyList list(vr::fuzz::scratch_folder());
  vr::fuzz::lay_file(list.path(), data, size);
  (void)list.has_copy_lines();
  const vr::search::ReloadList read = list.read_for_reload({});
  if (read.lines.size() > vr::search::kMaxReloadRows) __builtin_trap();
  for (const vr::search::CopyLine& line : read.lines) {
    if (line.mark != "0" && line.mark != "1") __builtin_trap();
    if (line.path.empty() || line.path.front() != '/') __builtin_trap();
  }
  return 0;
}
