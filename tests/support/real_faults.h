#pragma once
// Real faults for tests that run as root: a small tmpfs (a full disk) and a read-only bind mount.
// Each says why it could not be made, so the test can skip itself with that reason.

#include <sys/mount.h>
#include <unistd.h>

#include <string>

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
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  // Empty when the disk is mounted.
  const std::string& reason() const { return reason_; }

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

}  // namespace vr::test
