#pragma once
// A per-test temporary folder; kept (and its path printed) when the test failed.

#include <string>

namespace vr::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const;
  // Writes bytes to path()/relative, creating the folders on the way; returns the full path.
  std::string write(const std::string& relative, const std::string& bytes) const;
  std::string mkdir(const std::string& relative) const;
  // Keeps the folder even when the test passed.
  void keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

// Whole file as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
// True when running as root (real-fault tests need mounts).
bool is_root();

}  // namespace vr::test
