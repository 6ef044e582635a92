#pragma once
// Language files on disk: code page 1251, UTF-8 (with or without its byte-order mark) or UTF-16
// after its byte-order mark.

#include <cstddef>
#include <optional>
#include <string>

#include "language_table.h"

namespace vr::lang {

// The file's bytes as UTF-8: after a UTF-16 byte-order mark the rest is read as UTF-16; after a
// UTF-8 one, or when the bytes are valid UTF-8, they are kept (the mark stripped); any other bytes
// are read as code page 1251.
std::string decode_language_bytes(std::string bytes);

// A language file holds some 400 lines; a larger file than this is refused unread.
inline constexpr std::size_t kMaxLanguageFileBytes = std::size_t{1024} * 1024;

// The table of the language file at path; none when it is not a readable regular file or is
// larger than kMaxLanguageFileBytes (the chooser then rejects it, start-up falls back).
std::optional<LanguageTable> load_language_file(const std::string& path);

// The language name (first line, decoded like the whole file) for the language chooser;
// none when the file is not a readable regular file or is larger than kMaxLanguageFileBytes.
std::optional<std::string> read_language_name(const std::string& path);

}  // namespace vr::lang
