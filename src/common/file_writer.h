#pragma once
// The one way the program writes a file: a temporary file of the one pattern (".vr-<pid>-XXXXXX",
// common/temporary_files.h) beside it, filled, flushed, closed with every step checked, and renamed
// to its name by the rule for what stands there; the folder synced where the data matters. A
// temporary beside a user's file is named in the journal (common/journal.h) before it is made, so
// one that a killed run left is removed at the next start. A failure of any step leaves what was
// at the name as it was and no temporary.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/fd_io.h"
#include "common/journal.h"
#include "common/result.h"

namespace vr {

// What the rename does with a name that is taken.
enum class AtName {
  replace,         // renamed over it; a symbolic link there is replaced, its target untouched
  replace_target,  // a symbolic link there stays a link: its target is replaced
  keep,            // never replaced (RENAME_NOREPLACE), also when the name was taken meanwhile
};

struct WriteRules {
  AtName at_name = AtName::replace;
  bool sync = true;            // the data on disk before the rename
  bool sync_folder = false;    // and the folder after it
  std::optional<mode_t> mode;  // none: the mode of the file replaced, else 0666 less the umask
  Journal* journal = nullptr;  // names the temporary first (one beside a user's file)
};

// What filling the temporary did.
enum class Fill { done, unreadable, unwritable };

enum class Written {
  done,
  taken,       // AtName::keep and something is at the name: nothing written
  unreadable,  // the fill could not read its source
  failed,      // the temporary could not be made, written, flushed or renamed
};

// 0666 less the process's umask.
mode_t default_file_mode();

// A temporary file of the program's pattern in a held folder, made empty; it is removed when the
// object goes unless it was published.
class TemporaryFile {
 public:
  // folder_path names the folder in the journal; an error (errno) when it cannot be made or the
  // journal cannot be written.
  static Result<TemporaryFile, int> create(int folder, const std::string& folder_path, Journal* journal,
                                           mode_t mode = 0600);
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;
  TemporaryFile(const TemporaryFile&) = delete;
  ~TemporaryFile();

  int fd() const { return fd_.get(); }
  const std::string& name() const { return name_; }
  std::string path() const;

  // Syncs (when the rules ask), closes, and renames it to name in its folder by the rule.
  Written publish(const std::string& name, const WriteRules& rules);
  // Closes and removes it.
  void discard();

 private:
  TemporaryFile(int folder, std::string folder_path, std::string name, Fd fd, Journal* journal,
                Journal::Entry entry);

  int folder_ = -1;
  std::string folder_path_, name_;
  Fd fd_;
  Journal* journal_ = nullptr;
  Journal::Entry entry_;
  bool live_ = false;
};

// Writes the file at path by the rules: the folder is the path's parent (links followed on the
// way: a work file's folder, a folder the user chose).
Written write_file(const std::string& path, const std::function<Fill(int fd)>& fill,
                   const WriteRules& rules = {});
// The same for the name in a folder held open (folder_path names it in the journal).
Written write_file_in(int folder, const std::string& folder_path, const std::string& name,
                      const std::function<Fill(int fd)>& fill, const WriteRules& rules = {});

// The bytes as the whole file: done.
bool replace_file(const std::string& path, std::string_view bytes, const WriteRules& rules = {});
// The content written by write(fd), which returns false on a failed write.
bool replace_file_with(const std::string& path, const std::function<bool(int fd)>& write,
                       const WriteRules& rules = {});

// Copies the rest of the open source into the file (sync as the rules ask is the writer's):
// unreadable when a read fails, unwritable when a write does.
Fill copy_rest(int source, int out);

}  // namespace vr
