#pragma once
// The program's own entries (from T::CannotCreateFile on): the key each has in a language file's
// "@Own" section and the Russian wording used where the table in use lacks one.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/texts.h"

namespace vr::lang {

struct OwnText {
  vr::T name;
  std::string_view key;  // "CannotCreateFile": the section's line is "CannotCreateFile=text"
  const char* russian;
};

// Every own entry, in the order of vr::T.
std::span<const OwnText> own_texts();

// The Russian text of own entry #n; empty for a number that is no own entry.
std::string own_russian_text(int n);

// The own entry whose key this is; none when no entry has it.
std::optional<vr::T> own_entry_named(std::string_view key);

// The own entry that line `line` (from 0) of an "@Own" section without keys stands for; none past
// the entries such sections had.
std::optional<vr::T> unkeyed_own_entry(std::size_t line);

}  // namespace vr::lang
