#include "file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "fd_io.h"
#include "paths.h"
#include "temporary_files.h"

namespace vr {

CopyError::CopyError(const std::string& destination)
    : std::runtime_error("Cannot create file " + destination), destination_(destination) {}

namespace {

std::string absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string cwd(4096, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return path;
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  return paths::join(cwd, path);
}

enum class Transfer { done, unreadable, unwritable };

// Copies the rest of in to out, and syncs out when asked.
Transfer transfer(int in, int out, bool sync) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Transfer::unreadable;
    if (n == 0) break;
    if (!write_all(out, std::string_view(buffer, static_cast<std::size_t>(n)))) return Transfer::unwritable;
  }
  if (sync && ::fsync(out) != 0 && errno != EINVAL) return Transfer::unwritable;
  return Transfer::done;
}

}  // namespace

bool copy_file(const std::string& source, const std::string& destination) {
  std::string target = absolute(destination);
  if (paths::is_directory(target)) target = paths::join(target, paths::file_name(source));

  // Only a regular file is ever opened, so a FIFO or device cannot block the copy.
  struct stat in_st {};
  Fd in = open_regular(source, Links::follow, AT_FDCWD, &in_st);
  if (!in) return false;
  return copy_open_file(in.get(), in_st, target);
}

bool copy_open_file(int source_fd, const struct stat& source_st, const std::string& destination) {
  const std::string target = absolute(destination);
  if (::lseek(source_fd, 0, SEEK_SET) != 0) return false;
  // A copy onto the source itself (the same file under this or another name) would lose it.
  struct stat out_st {};
  if (::stat(target.c_str(), &out_st) == 0 && out_st.st_dev == source_st.st_dev &&
      out_st.st_ino == source_st.st_ino) {
    throw CopyError(target);
  }

  // The copy is built beside the destination and renamed over it once complete, so a failure
  // keeps the old destination, and a link at the destination is replaced, never followed.
  std::string temp;
  Fd out = make_temporary_beside(target, temp);
  if (!out) throw CopyError(target);
  const Transfer result = transfer(source_fd, out.get(), true);
  const bool closed = out.close();
  if (result == Transfer::unreadable) {  // "not copied", and no partial copy left behind
    ::unlink(temp.c_str());
    return false;
  }
  if (result != Transfer::done || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw CopyError(target);
  }
  return true;
}

bool copy_into_folder(int source_fd, int folder_fd, const std::string& name, const std::string& shown) {
  if (::lseek(source_fd, 0, SEEK_SET) != 0) return false;
  // Names of this process's own pattern, tried until one is free.
  const std::string pattern = temporary_pattern_beside(name);
  const std::string stem = pattern.substr(0, pattern.size() - 6);
  std::string temp;
  Fd out;
  for (unsigned k = 0; k < 1000000 && !out; ++k) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06u", k);
    temp = stem + digits;
    out.reset(::openat(folder_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!out && errno != EEXIST) break;
  }
  if (!out) throw CopyError(shown);
  const Transfer result = transfer(source_fd, out.get(), true);
  const bool closed = out.close();
  if (result == Transfer::unreadable) {
    ::unlinkat(folder_fd, temp.c_str(), 0);
    return false;
  }
  if (result != Transfer::done || !closed ||
      ::renameat(folder_fd, temp.c_str(), folder_fd, name.c_str()) != 0) {
    ::unlinkat(folder_fd, temp.c_str(), 0);
    throw CopyError(shown);
  }
  return true;
}

NewCopy copy_into_new(int source_fd, const std::string& destination) {
  Fd out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out) {
    if (errno == EEXIST) return NewCopy::exists;
    throw CopyError(destination);
  }
  const Transfer result = transfer(source_fd, out.get(), false);
  const bool closed = out.close();
  if (result == Transfer::done && closed) return NewCopy::done;
  ::unlink(destination.c_str());
  if (result == Transfer::unreadable) return NewCopy::unreadable;
  throw CopyError(destination);
}

}  // namespace vr
