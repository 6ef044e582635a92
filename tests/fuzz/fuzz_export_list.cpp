// A list given to the cleanup (the export's CSV or JSON, or any file): it reads as groups or as
// nothing, and what it reads, written again as the export writes it, reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cleanup/export_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto groups = vr::cleanup::read_export(text);
  if (!groups) return 0;
  for (const auto& group : *groups) {
    for (const auto& file : group) {
      // No file's path holds a NUL byte.
      if (file.path.find('\0') != std::string::npos) return 0;
    }
  }
  // CSV holds no empty group: the groups with files are compared.
  const auto with_files = [](const std::vector<vr::cleanup::ListedGroup>& all) {
    std::vector<vr::cleanup::ListedGroup> kept;
    for (const auto& group : all) {
      if (!group.empty()) kept.push_back(group);
    }
    return kept;
  };
  const auto wanted = with_files(*groups);
  for (const std::string& again : {vr::cleanup::csv_text(*groups), vr::cleanup::json_text(*groups)}) {
    const auto read = vr::cleanup::read_export(again);
    if (!read) __builtin_trap();
    const auto got = with_files(*read);
    if (got.size() != wanted.size()) __builtin_trap();
    for (std::size_t g = 0; g < got.size(); ++g) {
      if (got[g].size() != wanted[g].size()) __builtin_trap();
      for (std::size_t f = 0; f < got[g].size(); ++f) {
        if (got[g][f].path != wanted[g][f].path || got[g][f].size != wanted[g][f].size) __builtin_trap();
      }
    }
  }
  return 0;
}
