// Language files: any bytes decode and parse into a table whose entries can all be read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/texts.h"
#include "lang/language_file.h"
#include "lang/language_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto table = vr::lang::LanguageTable::parse(vr::lang::decode_language_bytes(std::move(bytes)));
  (void)table.complete();
  for (int n = -1; n <= static_cast<int>(vr::T::OwnEnd); ++n) {
    (void)table.text(n);
    (void)table.gives_own(static_cast<vr::T>(n));
  }
  (void)table.own_key_faults().size();
  return 0;
}
