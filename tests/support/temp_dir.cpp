/*
 * Makes a uniquely named folder under the system's temporary path, writes files inside it, and
 * removes the whole tree on destruction unless it is to be kept. A failed test is noticed only
 * when the GoogleTest header was found at compile time; otherwise keep() alone saves the folder.
 */
#include "temp_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#if __has_include(<gtest/gtest.h>)
#include <gtest/gtest.h>
#define VR_HAVE_GTEST 1
#endif

namespace fs = std::filesystem;

namespace vr::test {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "vantorel-test-XXXXXX").string();
  // mkdtemp() replaces the X's in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

static bool current_test_failed() {
#ifdef VR_HAVE_GTEST
  auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info && info->result()->Failed();
#else
  return false;
#endif
}

TempDir::~TempDir() {
  if (keep_ || current_test_failed()) {
    std::fprintf(stderr, "kept test folder: %s\n", path_.c_str());
    return;
  }
  std::error_code ec;
  // With the error_code, a removal that fails does not throw out of the destructor.
  fs::remove_all(path_, ec);
}

std::string TempDir::operator/(const std::string& relative) const { return path_ + "/" + relative; }

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
  std::string full = *this / relative;
  fs::create_directories(fs::path(full).parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out << bytes;
  return full;
}

std::string TempDir::mkdir(const std::string& relative) const {
  std::string full = *this / relative;
  fs::create_directories(full);
  return full;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool is_root() { return geteuid() == 0; }

}  // namespace vr::test
