#pragma once
// The Russian wording of the program's own entries (from T::CannotCreateFile on), used where the table in use
// lacks one.

#include <string>

namespace vr::lang {

// The Russian text of own entry #n; empty for a number that is no own entry.
std::string own_russian_text(int n);

}  // namespace vr::lang
