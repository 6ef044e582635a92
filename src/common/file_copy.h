#pragma once
// The shared "copy a file" routine.

#include <sys/stat.h>

#include <stdexcept>
#include <string>

#include "common/file_writer.h"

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

// Raises CopyError for path unless the write of that work file succeeded.
inline void require_written(bool written, const std::string& path) {
  if (!written) throw CopyError(path);
}

// Copies source to destination (a folder destination gets the source's file name appended).
// Returns false, creating nothing, when the source is not a readable regular file.
// Throws CopyError when the destination cannot be created or fully written, and when it is the
// source itself (same device and inode: its own folder, a hard link), leaving the source whole.
// The copy is written beside the destination and renamed over it when complete: a failure keeps
// the old destination, and a symbolic link at the destination is replaced, its target untouched.
// The copy is a new file: no time stamps or modes carried over.
bool copy_file(const std::string& source, const std::string& destination);
// The same from a regular file already opened for reading (source_st its fstat), read from its
// start, written by the rules (common/file_writer.h): unreadable when a read fails, taken when
// the rules keep a name that something took, even during the copy. For a source reached without
// links (common/safe_path.h).
Written copy_open_file(int source_fd, const struct stat& source_st, const std::string& destination,
                       const WriteRules& rules = {});

// Copies the open regular source (from its start) to the entry `name` of the folder folder_fd
// through the one writer (relative to the descriptor, so the folder is never reached by its path
// again). shown names the destination (its folder in the journal and in a CopyError, raised when
// it cannot be created or written); false when a read fails. A link at the name is replaced,
// never followed.
bool copy_into_folder(int source_fd, int folder_fd, const std::string& name, const std::string& shown,
                      const WriteRules& rules = {});

enum class NewCopy { done, exists, unreadable };
// Copies the rest of the open source into a new file created at destination with O_EXCL (never
// replacing anything, a link included). exists: something is at destination, nothing written;
// unreadable: a read failed and no partial copy is left. Throws CopyError when the destination
// cannot be created or fully written (the partial copy removed). Every write and the close are
// checked but the copy is not synced: it is made many times per scan, and an fsync each would
// cost a millisecond.
NewCopy copy_into_new(int source_fd, const std::string& destination);

}  // namespace vr
