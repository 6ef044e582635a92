// read-floor: the least a duplicate finder has to do on a tree, in one thread of one process:
// walk it (readdir and one stat per file), group the files by size, and read once every byte of
// every file that shares its size with another. Its time is the floor vantorel-bench is held to.
//
//   read-floor FOLDER

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

struct File {
  std::int64_t size;
  std::string path;
};

void walk(const std::string& folder, std::vector<File>& files) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> folders;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      folders.push_back(std::move(path));
    } else if (S_ISREG(st.st_mode)) {
      files.push_back({static_cast<std::int64_t>(st.st_size), std::move(path)});
    }
  }
  ::closedir(dir);
  for (const std::string& f : folders) walk(f, files);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read-floor FOLDER\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<File> files;
  walk(argv[1], files);
  const auto walked = std::chrono::steady_clock::now();
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.size < b.size; });
  std::vector<char> buffer(1 << 17);
  std::uint64_t bytes = 0, read_files = 0;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const bool shared = (k > 0 && files[k - 1].size == files[k].size) ||
                        (k + 1 < files.size() && files[k + 1].size == files[k].size);
    if (!shared) continue;
    const int fd = ::open(files[k].path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ssize_t got;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) bytes += static_cast<std::uint64_t>(got);
    ::close(fd);
    ++read_files;
  }
  const auto end = std::chrono::steady_clock::now();
  const auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
  std::printf("walk   %8.3f s  (%zu files)\n", seconds(start, walked), files.size());
  std::printf("read   %8.3f s  (%llu files, %llu bytes)\n", seconds(walked, end),
              static_cast<unsigned long long>(read_files), static_cast<unsigned long long>(bytes));
  std::printf("total  %8.3f s\n", seconds(start, end));
  return 0;
}
