#pragma once
// The shared "copy a file" routine.

#include <stdexcept>
#include <string>

namespace vr {

// Raised when a destination cannot be created or written; its text is "Cannot create file <path>".
// It ends the running command and is shown in the standard error box.
class CopyError : public std::runtime_error {
 public:
  explicit CopyError(const std::string& destination);
  const std::string& destination() const { return destination_; }

 private:
  std::string destination_;
};

// Copies source to destination (a folder destination gets the source's file name appended).
// Returns false, creating nothing, when the source is not a readable regular file.
// Throws CopyError when the destination cannot be created or fully written; a partial
// destination is removed first. The copy is a new file: no time stamps or modes carried over.
bool copy_file(const std::string& source, const std::string& destination);

}  // namespace vr
