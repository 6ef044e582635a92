#include "search/size_stage.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <mutex>
#include <string_view>

namespace vr::search {
namespace {

// Entries one job looks up.
constexpr std::size_t kStatChunk = 256;

// Devices seen so far, shared by the jobs.
class DeviceIndex {
 public:
  explicit DeviceIndex(std::vector<std::uint64_t>& devices) : devices_(devices) {}
  std::uint16_t of(std::uint64_t device) {
    std::lock_guard lock(mutex_);
    const auto it = std::find(devices_.begin(), devices_.end(), device);
    if (it != devices_.end()) return static_cast<std::uint16_t>(it - devices_.begin());
    devices_.push_back(device);
    return static_cast<std::uint16_t>(devices_.size() - 1);
  }

 private:
  std::mutex mutex_;
  std::vector<std::uint64_t>& devices_;
};

void look_up(const std::string& path, FileEntry& entry, DeviceIndex& devices, std::uint64_t& last_device,
             std::uint16_t& last_index) {
  struct stat st {};
  if (path.empty() || path[0] != '/' || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
  entry.exists = true;
  entry.regular = S_ISREG(st.st_mode);
  entry.size = entry.regular ? static_cast<std::int64_t>(st.st_size) : 0;
  const auto device = static_cast<std::uint64_t>(st.st_dev);
  if (device != last_device || last_index == UINT16_MAX) {
    last_index = devices.of(device);
    last_device = device;
  }
  entry.device = last_index;
  entry.inode = static_cast<std::uint64_t>(st.st_ino);
}

// One entry per distinct line, by an open-addressing table of line numbers.
void add_lines(FileTable& table, SearchContext& context) {
  const std::vector<std::string>& lines = *table.lines;
  const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, lines.size() * 2));
  std::vector<FileId> ids(slots, UINT32_MAX);
  const std::hash<std::string_view> hash;
  table.files.reserve(lines.size());
  for (Position k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    context.add_memory(static_cast<std::int64_t>(line.size()));
    std::size_t at = hash(line) & (slots - 1);
    while (ids[at] != UINT32_MAX && table.path(ids[at]) != line) at = (at + 1) & (slots - 1);
    if (ids[at] == UINT32_MAX) {
      ids[at] = static_cast<FileId>(table.files.size());
      FileEntry entry;
      entry.first = k;
      entry.listed = 1;
      table.files.push_back(entry);
      continue;
    }
    FileEntry& entry = table.files[ids[at]];
    if (entry.listed == 1) {
      entry.repeat = static_cast<std::uint32_t>(table.repeats.size());
      table.repeats.push_back({entry.first});
    }
    table.repeats[entry.repeat].push_back(k);
    ++entry.listed;
  }
  table.files.shrink_to_fit();
}

std::vector<Group> equal_size_groups(const FileTable& table) {
  std::vector<FileId> existing;
  for (FileId id = 0; id < table.files.size(); ++id) {
    if (table.files[id].exists) existing.push_back(id);
  }
  std::sort(existing.begin(), existing.end(), [&](FileId a, FileId b) {
    const std::int64_t sa = table.files[a].size, sb = table.files[b].size;
    return sa != sb ? sa < sb : a < b;
  });
  std::vector<Group> groups;
  for (std::size_t k = 0; k < existing.size();) {
    std::size_t end = k + 1;
    while (end < existing.size() && table.files[existing[end]].size == table.files[existing[k]].size) ++end;
    if (end - k >= 2) groups.emplace_back(existing.begin() + static_cast<std::ptrdiff_t>(k),
                                          existing.begin() + static_cast<std::ptrdiff_t>(end));
    k = end;
  }
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a[0] < b[0]; });
  return groups;
}

}  // namespace

SizeGroups group_by_size(const std::vector<std::string>& lines, SearchContext& context) {
  SizeGroups result;
  FileTable& table = result.table;
  table.lines = &lines;
  Progress& progress = context.progress();
  progress.set_action(context.text(196));
  progress.set_gauge(0);
  add_lines(table, context);

  DeviceIndex devices(table.devices);
  std::atomic<std::size_t> done{0};
  Workers& workers = context.workers();
  const std::size_t entries = table.files.size();
  for (std::size_t from = 0; from < entries; from += kStatChunk) {
    workers.submit([&, from] {
      const std::size_t to = std::min(entries, from + kStatChunk);
      std::uint64_t last_device = 0;
      std::uint16_t last_index = UINT16_MAX;
      for (std::size_t k = from; k < to && !workers.cancelled(); ++k) {
        look_up(table.path(static_cast<FileId>(k)), table.files[k], devices, last_device, last_index);
      }
      done.fetch_add(to - from, std::memory_order_relaxed);
    });
  }
  const std::size_t total = lines.size();
  const auto report = [&] {
    const std::size_t loaded = entries == 0 ? total : done.load(std::memory_order_relaxed) * total / entries;
    progress.set_action(context.text(197) + " " + std::to_string(loaded) + " " + context.text(198) + " " +
                        std::to_string(total) + "] ...");
    if (context.options().show_memory_use && loaded > 0) progress.set_detail(context.memory_detail(lines[loaded - 1]));
    progress.set_gauge(SearchContext::percent(loaded, total));
  };
  if (!context.run_jobs(report)) return result;
  for (const FileEntry& f : table.files) {
    if (f.exists) table.existing_lines += f.listed;
  }
  result.groups = equal_size_groups(table);
  return result;
}

}  // namespace vr::search
