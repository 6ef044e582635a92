#pragma once
// Stand-ins the engine tests share: a language table that names its entries' numbers, and the
// lines of a work file.

#include <string>
#include <vector>

#include "common/lines.h"
#include "common/texts.h"

namespace vr::test {

// A language table whose entry n reads "T<n>", so a test sees which entry a text came from.
class NumberTexts : public vr::Texts {
 public:
  std::string text(int n) const override { return "T" + std::to_string(n); }
};

// The lines of the file as vr::lines reads them; none when it cannot be read or is empty.
inline std::vector<std::string> lines_of(const std::string& path) {
  auto lines = vr::lines::read(path);
  if (!lines || (lines->size() == 1 && lines->front().empty())) return {};
  return *lines;
}

}  // namespace vr::test
