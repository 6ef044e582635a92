// The registry file's text form: any bytes parse, and what is rendered parses back to itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/hive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string rendered = vr::settings::Hive::parse(text).render();
  if (vr::settings::Hive::parse(rendered).render() != rendered) __builtin_trap();
  return 0;
}
