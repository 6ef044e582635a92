#pragma once
// Lookup of the language table's entries, for logic that builds visible texts.

#include <string>

namespace vr {

// Names of the language table's entries; the value is the entry's number. Entries #0-#323 are the
// numbered texts of the language files. From #324 on come the program's own entries: their Russian
// wording is in lang/own_texts.cpp, their translations in the "@Own" section of each shipped language
// file, all three in this order. A new own entry goes last, before OwnEnd, in all three places.
enum class T : int {
  // The program's own entries.
  CannotCreateFile = 324,  // the standard error box: the text, a blank, the path
  CannotCreateFolder,
  CannotOpenFolder,
  CannotOpenFile,
  ExportList,     // File menu: the list of copies to a CSV or JSON file
  ExportFailed,   // the error box, then the path
  ExportWritten,  // status bar, then the path
  OwnEnd          // one past the last own entry
};

inline constexpr int kFirstOwnEntry = static_cast<int>(T::CannotCreateFile);
inline constexpr int kOwnEntries = static_cast<int>(T::OwnEnd) - kFirstOwnEntry;

class Texts {
 public:
  virtual ~Texts() = default;
  // Text #n (UTF-8); empty when the table has no such entry.
  virtual std::string text(int n) const = 0;
  // The entry of that name.
  std::string text(T name) const { return text(static_cast<int>(name)); }
};

}  // namespace vr
