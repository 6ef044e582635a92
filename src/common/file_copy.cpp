/*
 * Moves bytes from a source to a new or replaced destination by three routes that share copy_rest.
 * copy_file opens and stats the source, then passes it to copy_open_file, which goes through
 * write_file; copy_into_folder goes through write_file_in; copy_into_new creates its destination
 * directly, with no temporary. The first two rewind the source, but copy_into_new reads on from
 * the current offset, so a caller that reuses a descriptor must rewind it first. Trouble with the
 * source comes back as a return value, trouble with the destination as a CopyError.
 */
#include "file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fd_io.h"
#include "file_writer.h"
#include "paths.h"

namespace vr {

CopyError::CopyError(const std::string& destination)
    : std::runtime_error("Cannot create file " + destination), destination_(destination) {}

namespace {

std::string absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string cwd(4096, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return path;
  // Cuts the buffer at getcwd's terminator; otherwise the joined path would carry the rest of the
  // 4096 bytes as NULs.
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  return paths::join(cwd, path);
}

}  // namespace

bool copy_file(const std::string& source, const std::string& destination) {
  std::string target = absolute(destination);
  if (paths::is_directory(target)) target = paths::join(target, paths::file_name(source));

  // Only a regular file is ever opened, so a FIFO or device cannot block the copy.
  struct stat in_st {};
  Fd in = open_regular(source, Links::follow, AT_FDCWD, &in_st);
  if (!in) return false;
  return copy_open_file(in.get(), in_st, target) == Written::done;
}

Written copy_open_file(int source_fd, const struct stat& source_st, const std::string& destination,
                       const WriteRules& rules) {
  const std::string target = absolute(destination);
  if (::lseek(source_fd, 0, SEEK_SET) != 0) return Written::unreadable;
  // A copy onto the source itself (the same file under this or another name) would lose it.
  struct stat out_st {};
  // stat follows links, so a symbolic link at the target that leads to the source is refused as
  // well.
  if (::stat(target.c_str(), &out_st) == 0 && out_st.st_dev == source_st.st_dev &&
      out_st.st_ino == source_st.st_ino) {
    throw CopyError(target);
  }
  WriteRules copy_rules = rules;
  // Left empty, the mode would be taken by publish from the file being replaced.
  copy_rules.mode = rules.mode.value_or(default_file_mode());  // a new file: no mode carried over
  const Written written = write_file(
      target, [source_fd](int out) { return copy_rest(source_fd, out); }, copy_rules);
  if (written == Written::failed) throw CopyError(target);
  return written;
}

bool copy_into_folder(int source_fd, int folder_fd, const std::string& name, const std::string& shown,
                      const WriteRules& rules) {
  if (::lseek(source_fd, 0, SEEK_SET) != 0) return false;
  WriteRules copy_rules = rules;
  copy_rules.mode = rules.mode.value_or(default_file_mode());
  const Written written = write_file_in(
      folder_fd, paths::parent(shown), name, [source_fd](int out) { return copy_rest(source_fd, out); },
      copy_rules);
  if (written == Written::failed) throw CopyError(shown);
  // Under AtName::keep a taken name gives false too, like a failed read.
  return written == Written::done;
}

NewCopy copy_into_new(int source_fd, const std::string& destination) {
  Fd out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out) {
    if (errno == EEXIST) return NewCopy::exists;
    throw CopyError(destination);
  }
  const Fill result = copy_rest(source_fd, out.get());
  // Closed before the result is judged, since close can report a write error that the writes did
  // not.
  const bool closed = out.close();
  if (result == Fill::done && closed) return NewCopy::done;
  ::unlink(destination.c_str());
  if (result == Fill::unreadable) return NewCopy::unreadable;
  throw CopyError(destination);
}

}  // namespace vr
