#include "scan/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "common/paths.h"
#include "common/text.h"

namespace vr::scan {
namespace {

// The kernel file systems recognisable by their magic number alone.
bool is_virtual_magic(long type) {
  switch (static_cast<unsigned long>(type) & 0xffffffffUL) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
      return true;
    default:
      return false;
  }
}

// devtmpfs reports the tmpfs magic number, so only the mount table tells it from a plain tmpfs.
bool is_devtmpfs(dev_t device) {
  std::ifstream mounts("/proc/self/mountinfo");
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string id, parent_id, device_field;
    fields >> id >> parent_id >> device_field;
    if (device_field != wanted) continue;
    const auto dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream rest(line.substr(dash + 3));
    std::string type;
    rest >> type;
    if (type == "devtmpfs") return true;
  }
  return false;
}

bool is_virtual(const struct statfs& fs, dev_t device) {
  if (is_virtual_magic(fs.f_type)) return true;
  return (static_cast<unsigned long>(fs.f_type) & 0xffffffffUL) == TMPFS_MAGIC && is_devtmpfs(device);
}

// compare_ci's order of an entry's sort_text() as a plain key compared by bytes: each character
// lower-cased, each byte that is not valid UTF-8 as the code 0x110000 + its value (after every
// character), all in the UTF-8 form, so sorting compares no text twice.
std::string case_key(const ListingEntry& entry) {
  const std::string_view s = entry.name;
  std::string key;
  key.reserve(s.size() + 2);
  if (entry.is_folder) key += '[';
  for (std::size_t i = 0; i < s.size();) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      key += static_cast<char>(b0 >= 'A' && b0 <= 'Z' ? b0 - 'A' + 'a' : b0);
      ++i;
      continue;
    }
    const text::Decoded d = text::decode_at(s, i);
    text::append_utf8(key, d.valid ? text::to_lower(d.code) : static_cast<char32_t>(0x110000 + b0));
    i += d.size;
  }
  if (entry.is_folder) key += ']';
  return key;
}

// Equal keys (names that differ in case only, mostly): by the bytes of sort_text(), and a file
// "[x]" beside a folder "x" after the folder.
bool tie_before(const ListingEntry& a, const ListingEntry& b) {
  const std::string ta = a.sort_text(), tb = b.sort_text();
  if (ta != tb) return ta < tb;
  return a.is_folder && !b.is_folder;
}

std::vector<FoundEntry> sorted(std::vector<FoundEntry> entries) {
  std::vector<std::string> keys(entries.size());
  std::vector<std::uint32_t> order(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    keys[k] = case_key(entries[k].entry);
    order[k] = static_cast<std::uint32_t>(k);
  }
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (const int c = keys[a].compare(keys[b]); c != 0) return c < 0;
    return tie_before(entries[a].entry, entries[b].entry);
  });
  std::vector<FoundEntry> out;
  out.reserve(entries.size());
  for (std::uint32_t k : order) out.push_back(std::move(entries[k]));
  return out;
}

// A subfolder at a device boundary: true when it is on a kernel virtual file system.
bool virtual_subfolder(int folder_fd, const char* name) {
  const int fd = ::openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  struct statfs fs {};
  const bool is = ::fstat(fd, &st) == 0 && ::fstatfs(fd, &fs) == 0 && is_virtual(fs, st.st_dev);
  ::close(fd);
  return is;
}

}  // namespace

bool on_virtual_file_system(const std::string& path) {
  struct stat st {};
  struct statfs fs {};
  if (::stat(path.c_str(), &st) != 0 || ::statfs(path.c_str(), &fs) != 0) return false;
  return is_virtual(fs, st.st_dev);
}

std::vector<FoundEntry> list_open_folder(int folder_fd) {
  struct stat self {};
  struct statfs self_fs {};
  if (::lseek(folder_fd, 0, SEEK_SET) != 0 || ::fstat(folder_fd, &self) != 0 ||
      ::fstatfs(folder_fd, &self_fs) != 0 || is_virtual(self_fs, self.st_dev)) {
    return {};
  }
  return list_fresh_subfolder(folder_fd, self.st_dev);
}

std::vector<FoundEntry> list_fresh_subfolder(int folder_fd, dev_t device) {
  std::vector<FoundEntry> entries;
  // The kernel's records straight into a buffer of our own: no stream, so no duplicate of the
  // descriptor and none of the checks that opening a stream on it makes.
  alignas(dirent64) char records[32768];
  for (;;) {
    const ssize_t got = ::getdents64(folder_fd, records, sizeof records);
    if (got <= 0) break;  // the end, or a folder that cannot be read further: what was read stays
    for (ssize_t at = 0; at < got;) {
      const auto* record = reinterpret_cast<const dirent64*>(records + at);
      at += record->d_reclen;
      const std::string_view name(record->d_name);
      // A record without an inode stands for a deleted entry (the C library's readdir skips it too).
      if (record->d_ino == 0 || name == "." || name == "..") continue;
      unsigned char type = record->d_type;
      struct stat st {};
      if (type == DT_UNKNOWN || type == DT_DIR) {
        // Gone meanwhile: not listed.
        if (::fstatat(folder_fd, record->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISREG(st.st_mode) ? DT_REG : (S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN);
      }
      if (type == DT_REG) {
        entries.push_back({{std::string(name), false}, st.st_dev, st.st_ino});
      } else if (type == DT_DIR) {
        // Only a mount point can start another file system, so statfs runs at device boundaries only.
        if (st.st_dev != device && virtual_subfolder(folder_fd, record->d_name)) continue;
        entries.push_back({{std::string(name), true}, st.st_dev, st.st_ino});
      }
    }
  }
  return sorted(std::move(entries));
}

std::vector<ListingEntry> list_folder(const std::string& folder) {
  std::vector<ListingEntry> entries;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return entries;
  for (auto& found : list_open_folder(fd)) entries.push_back(std::move(found.entry));
  ::close(fd);
  return entries;
}

}  // namespace vr::scan
