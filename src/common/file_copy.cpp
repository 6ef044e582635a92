#include "file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "fd_io.h"
#include "paths.h"

namespace vr {

CopyError::CopyError(const std::string& destination)
    : std::runtime_error("Cannot create file " + destination), destination_(destination) {}

namespace {

// Closes a descriptor when it leaves scope unless released.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::string absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string cwd(4096, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return path;
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  return paths::join(cwd, path);
}

}  // namespace

bool copy_file(const std::string& source, const std::string& destination) {
  std::string target = absolute(destination);
  if (paths::is_directory(target)) target = paths::join(target, paths::file_name(source));

  // Only a regular file is ever opened, so a FIFO or device cannot block the copy.
  Fd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  ::fcntl(in.get(), F_SETFL, 0);

  Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.get() < 0) throw CopyError(target);

  auto fail = [&]() -> bool {
    ::close(out.release());
    ::unlink(target.c_str());
    throw CopyError(target);
  };
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {  // an unreadable source is "not copied", and leaves no partial copy behind
      ::close(out.release());
      ::unlink(target.c_str());
      return false;
    }
    if (n == 0) break;
    if (!write_all(out.get(), std::string_view(buffer, static_cast<std::size_t>(n)))) return fail();
  }
  if (::fsync(out.get()) != 0 && errno != EINVAL) return fail();
  if (::close(out.release()) != 0) {
    ::unlink(target.c_str());
    throw CopyError(target);
  }
  return true;
}

}  // namespace vr
