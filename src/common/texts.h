#pragma once
// Lookup of text #n of the language table, for logic that builds visible texts.

#include <string>

namespace vr {

class Texts {
 public:
  virtual ~Texts() = default;
  // Text #n (UTF-8); empty when the table has no such entry.
  virtual std::string text(int n) const = 0;
};

}  // namespace vr
