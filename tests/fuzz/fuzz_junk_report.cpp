// The junk report: any report reads back line by line, every line splits into its fields, and a
// line written from fields without "|" splits back into them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "junk/junk_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string report = vr::fuzz::scratch_folder() + "/Restored.txt";
  vr::fuzz::lay_file(report, data, size);
  const auto lines = vr::junk::read_report(report);
  if (!lines) __builtin_trap();
  for (const std::string& line : *lines) {
    const vr::junk::ReportLine fields = vr::junk::parse_report_line(line);
    const bool plain =
        fields.size.find('|') == std::string::npos && fields.date.find('|') == std::string::npos &&
        fields.time.find('|') == std::string::npos && fields.path.find('|') == std::string::npos;
    if (plain && vr::junk::parse_report_line(vr::junk::report_line(fields)) != fields) __builtin_trap();
  }
  return 0;
}
