#pragma once
// Real faults: a small tmpfs (a full disk) and a read-only bind mount for tests that run as
// root, each saying why it could not be made, so the test can skip itself with that reason; and a
// second process that is killed while it writes temporary files.

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/fd_io.h"
#include "common/file_writer.h"

namespace vr::test {

// A tmpfs of the given size ("64k") mounted on an existing folder, undone when it leaves scope.
class SmallDisk {
 public:
  SmallDisk(const std::string& folder, const std::string& size) : folder_(folder) {
    if (::geteuid() != 0) {
      reason_ = "a tmpfs can be mounted only as root";
    } else if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
      reason_ = "cannot mount a tmpfs";
    } else {
      mounted_ = true;
    }
  }
  ~SmallDisk() { unmount(); }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  // Empty when the disk is mounted.
  const std::string& reason() const { return reason_; }
  // Undoes the mount before the scope ends (its files go with it).
  void unmount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

 private:
  std::string folder_, reason_;
  bool mounted_ = false;
};

// A read-only bind mount of source at target, undone when it leaves scope.
class ReadOnlyBind {
 public:
  ReadOnlyBind(const std::string& source, const std::string& target) : target_(target) {
    mounted_ = ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (mounted_ &&
        ::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      ::umount2(target.c_str(), MNT_DETACH);
      mounted_ = false;
    }
  }
  ~ReadOnlyBind() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  ReadOnlyBind(const ReadOnlyBind&) = delete;
  ReadOnlyBind& operator=(const ReadOnlyBind&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string target_;
  bool mounted_ = false;
};

// A second process that makes a temporary file beside each path with the program's own
// routine (so the name carries its process id), writes the bytes into it and stops itself,
// the files still open. Killed with SIGKILL and reaped when it leaves scope.
class TemporaryWriter {
 public:
  TemporaryWriter(const std::vector<std::string>& beside, const std::string& bytes) {
    int channel[2];
    if (::pipe(channel) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(channel[0]);
      std::vector<vr::Fd> folders;
      std::vector<vr::TemporaryFile> open;
      for (const std::string& path : beside) {
        const std::string folder = path.substr(0, path.rfind('/'));
        folders.push_back(vr::open_folder(folder));
        auto temp = vr::TemporaryFile::create(folders.back().get(), folder, nullptr);
        if (!temp || !vr::write_all(temp.value().fd(), bytes)) ::_exit(1);
        if (!vr::write_all(channel[1], temp.value().path() + '\n')) ::_exit(1);
        open.push_back(std::move(temp.value()));
      }
      ::close(channel[1]);
      ::raise(SIGSTOP);
      ::_exit(0);
    }
    ::close(channel[1]);
    std::string names;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
      names.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    for (std::size_t start = 0, end; (end = names.find('\n', start)) != std::string::npos; start = end + 1) {
      temporaries_.push_back(names.substr(start, end - start));
    }
    int status = 0;
    stopped_ = pid_ > 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  ~TemporaryWriter() { kill(true); }
  TemporaryWriter(const TemporaryWriter&) = delete;
  TemporaryWriter& operator=(const TemporaryWriter&) = delete;

  // Stopped with every file written.
  bool ready(std::size_t files) const { return stopped_ && temporaries_.size() == files; }
  pid_t pid() const { return pid_; }
  // The full paths of its temporary files, in the order of the paths given.
  const std::vector<std::string>& temporaries() const { return temporaries_; }
  // kill -9, and waits until it is dead; without reaping, it stays a zombie until it leaves
  // scope.
  void kill(bool reap) {
    if (pid_ <= 0 || reaped_) return;
    ::kill(pid_, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | (reap ? 0 : WNOWAIT));
    reaped_ = reap;
  }

 private:
  pid_t pid_ = -1;
  bool stopped_ = false, reaped_ = false;
  std::vector<std::string> temporaries_;
};

// A btrfs image mounted through a loop device on the folder, undone when it leaves scope.
class BtrfsImage {
 public:
  BtrfsImage(const std::string& image, const std::string& folder) : folder_(folder) {
    if (::geteuid() != 0) {
      reason_ = "a loop device can be mounted only as root";
      return;
    }
    const std::string make =
        "truncate -s 128M '" + image + "' && mkfs.btrfs -q '" + image + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      reason_ = "cannot make a btrfs image (mkfs.btrfs from btrfs-progs missing?)";
      return;
    }
    if (std::system(("mount -o loop '" + image + "' '" + folder + "' 2>/dev/null").c_str()) != 0) {
      reason_ = "cannot mount a loop device here";
      return;
    }
    mounted_ = true;
  }
  BtrfsImage(const BtrfsImage&) = delete;
  BtrfsImage& operator=(const BtrfsImage&) = delete;
  ~BtrfsImage() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  const std::string& reason() const { return reason_; }

 private:
  std::string folder_, reason_;
  bool mounted_ = false;
};

// Runs work in a child process that ends without any clean-up of its own (_exit, as after a
// kill -9 at the end of work) and is reaped; its process id, now free. -1 when no child ran.
template <typename Work>
pid_t run_in_dead_process(Work work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return pid;
}

}  // namespace vr::test
