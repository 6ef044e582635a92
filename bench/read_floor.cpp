// read-floor: the least a duplicate finder has to do on a tree, in one thread of one process:
// walk it (readdir and one stat per file), group the files by size, and read once every byte of
// every file that shares its size with another. Its time is the floor vantorel-bench is held to.
// With --copies it reads only the files that have a copy (found beforehand, untimed): the floor
// of a finder that knew the answer.
//
//   read-floor [--copies] FOLDER

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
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

// Paths of the files that have a copy (same size, same bytes).
std::set<std::string> files_with_copies(const char* folder) {
  std::vector<File> files;
  walk(folder, files);
  std::map<std::pair<std::int64_t, std::string>, std::vector<std::string>> by_contents;
  for (const File& f : files) {
    std::ifstream in(f.path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    by_contents[{f.size, std::to_string(std::hash<std::string>()(bytes)) + "/" + bytes.substr(0, 64)}]
        .push_back(f.path);
  }
  std::set<std::string> copies;
  for (const auto& [key, paths] : by_contents) {
    if (paths.size() > 1) copies.insert(paths.begin(), paths.end());
  }
  return copies;
}

int main(int argc, char** argv) {
  const bool only_copies = argc == 3 && std::string(argv[1]) == "--copies";
  if (argc != 2 && !only_copies) {
    std::fprintf(stderr, "usage: read-floor [--copies] FOLDER\n");
    return 2;
  }
  const char* folder = argv[argc - 1];
  const std::set<std::string> copies = only_copies ? files_with_copies(folder) : std::set<std::string>{};
  const auto start = std::chrono::steady_clock::now();
  std::vector<File> files;
  walk(folder, files);
  const auto walked = std::chrono::steady_clock::now();
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.size < b.size; });
  std::vector<char> buffer(1 << 17);
  std::uint64_t bytes = 0, read_files = 0;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const bool shared = (k > 0 && files[k - 1].size == files[k].size) ||
                        (k + 1 < files.size() && files[k + 1].size == files[k].size);
    if (!shared || (only_copies && !copies.count(files[k].path))) continue;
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
