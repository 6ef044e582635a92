#include "search/size_stage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <mutex>
#include <numeric>
#include <string_view>

#include "search/folders.h"
#include "search/sort_jobs.h"

namespace vr::search {
namespace {

// Entries one job looks up, and lines taken in between two yields.
constexpr std::size_t kStatChunk = 256;
constexpr std::size_t kLinesPerYield = 16384;
// Lines hashed and entries looked up per worker; fewer are done by the calling thread.
constexpr std::size_t kEntriesPerWorker = 1024;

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

// The entry's file as stat() tells it now, or as the walk that made the list saw it.
void look_up(const FileTable& table, FileId id, FileEntry& entry, const ListedStatuses* listed,
             DeviceIndex& devices, LastFolder& folders, std::uint64_t& last_device,
             std::uint16_t& last_index) {
  const std::string_view path = table.path(id);
  if (path.empty() || path[0] != '/') return;
  ListedStatus status;
  if (listed) {
    status = (*listed)[entry.first];
  } else if (struct stat st{}; folders.stat(table, id, st) == 0) {
    status = listed_status(st);
  }
  if (!status.exists) return;
  entry.exists = true;
  entry.regular = status.regular;
  entry.size = status.identity.size;
  if (status.identity.device != last_device || last_index == UINT16_MAX) {
    last_index = devices.of(status.identity.device);
    last_device = status.identity.device;
  }
  entry.device = last_index;
  entry.inode = status.identity.inode;
  entry.modified = status.identity.modified_ns;
  entry.changed = status.identity.changed_ns;
}

// Hash of every line, computed by the workers.
std::vector<std::uint32_t> line_hashes(const PackedLines& lines, Workers& workers) {
  std::vector<std::uint32_t> hashes(lines.size());
  constexpr std::size_t kChunk = 8192;
  for (std::size_t from = 0; from < lines.size(); from += kChunk) {
    workers.submit([&, from] {
      const std::hash<std::string_view> hash;
      const std::size_t to = std::min(lines.size(), from + kChunk);
      for (std::size_t k = from; k < to; ++k) hashes[k] = static_cast<std::uint32_t>(hash(lines[k]));
    });
  }
  workers.wait([] { return false; });  // a few milliseconds per million lines
  return hashes;
}

// Lines compared in one table: its slots (4 bytes each, twice as many as lines) stay within a
// processor's own cache.
constexpr std::size_t kLinesPerShard = 65536;
constexpr Position kNoLine = ~Position{0};

// For each line, the first line equal to it (itself where it first appears); empty after a stop.
// Equal lines have equal hashes, so the lines are split by hash into shards and each shard is
// looked up in a table of its own by a worker.
std::vector<Position> first_equal_lines(const PackedLines& lines, const std::vector<std::uint32_t>& hashes,
                                        Workers& workers, SearchContext& context) {
  const std::size_t count = lines.size();
  const std::size_t shards =
      std::max<std::size_t>({1, workers.size(), (count + kLinesPerShard - 1) / kLinesPerShard});
  const auto shard_of = [shards](std::uint32_t h) { return (std::uint64_t{h} * shards) >> 32; };
  // The lines of each shard in list order: members[starts[s], starts[s + 1]).
  std::vector<std::size_t> starts(shards + 1, 0);
  for (const std::uint32_t h : hashes) ++starts[shard_of(h) + 1];
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  std::vector<Position> members(count);
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (Position k = 0; k < count; ++k) members[next[shard_of(hashes[k])]++] = k;

  std::vector<Position> first(count);
  for (std::size_t shard = 0; shard < shards; ++shard) {
    workers.submit([&, shard] {
      const std::size_t from = starts[shard], to = starts[shard + 1];
      const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, (to - from) * 2));
      std::vector<Position> table(slots, kNoLine);
      for (std::size_t j = from; j < to; ++j) {
        if ((j - from + 1) % kLinesPerYield == 0 && workers.cancelled()) return;
        const Position k = members[j];
        const std::uint64_t h = hashes[k];
        std::size_t at = (h * 0x9E3779B97F4A7C15ull >> 20) & (slots - 1);
        while (table[at] != kNoLine && (hashes[table[at]] != h || lines[table[at]] != lines[k])) {
          at = (at + 1) & (slots - 1);
        }
        if (table[at] == kNoLine) table[at] = k;
        first[k] = table[at];
      }
    });
  }
  if (!context.run_jobs({})) return {};
  return first;
}

// One entry per distinct line, in order of first appearance. Yields now and then; false on a
// stop.
bool add_lines(FileTable& table, SearchContext& context) {
  const PackedLines& lines = *table.lines;
  Workers& workers = context.workers(workers_for(lines.size(), kEntriesPerWorker));
  std::vector<Position> first;
  {
    const std::vector<std::uint32_t> hashes = line_hashes(lines, workers);
    first = first_equal_lines(lines, hashes, workers, context);
  }
  if (first.size() != lines.size()) return false;
  table.files.reserve(lines.size());
  for (Position k = 0; k < lines.size(); ++k) {
    if ((k + 1) % kLinesPerYield == 0 && context.stop_requested()) return false;
    if (first[k] == k) {
      first[k] = static_cast<Position>(table.files.size());  // from now on: the line's entry
      FileEntry entry;
      entry.first = k;
      entry.listed = 1;
      table.files.push_back(entry);
      continue;
    }
    FileEntry& entry = table.files[first[first[k]]];
    if (entry.listed == 1) {
      entry.repeat = static_cast<std::uint32_t>(table.repeats.size());
      table.repeats.push_back({entry.first});
    }
    table.repeats[entry.repeat].push_back(k);
    ++entry.listed;
  }
  table.files.shrink_to_fit();
  return true;
}

// The groups of two or more existing files of one size, in order of their first file; empty
// after a stop. The sorts run in jobs while this thread yields.
std::vector<Group> equal_size_groups(const FileTable& table, SearchContext& context) {
  const std::int64_t min_size = context.options().min_size;
  std::vector<std::pair<std::int64_t, FileId>> existing;
  for (FileId id = 0; id < table.files.size(); ++id) {
    const FileEntry& f = table.files[id];
    if (f.exists && f.size >= min_size) existing.emplace_back(f.size, id);
  }
  if (!sort_in_jobs(existing, std::less<>(), context)) return {};
  std::vector<Group> groups;
  for (std::size_t k = 0; k < existing.size();) {
    std::size_t end = k + 1;
    while (end < existing.size() && existing[end].first == existing[k].first) ++end;
    if (end - k >= 2) {
      Group group;
      group.reserve(end - k);
      for (std::size_t j = k; j < end; ++j) group.push_back(existing[j].second);
      groups.push_back(std::move(group));
    }
    k = end;
  }
  std::vector<std::pair<std::int64_t, FileId>>().swap(existing);
  if (context.stop_requested()) return {};
  std::vector<std::pair<FileId, std::uint32_t>> firsts;  // (first file, group)
  firsts.reserve(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g)
    firsts.emplace_back(groups[g][0], static_cast<std::uint32_t>(g));
  if (!sort_in_jobs(firsts, std::less<>(), context)) return {};
  std::vector<Group> ordered;
  ordered.reserve(groups.size());
  for (const auto& [first, g] : firsts) ordered.push_back(std::move(groups[g]));
  return ordered;
}

}  // namespace

SizeGroups group_by_size(const PackedLines& lines, SearchContext& context) {
  SizeGroups result;
  FileTable& table = result.table;
  table.lines = &lines;
  Progress& progress = context.progress();
  progress.set_action(context.text(T::LoadingReferences));
  progress.set_gauge(0);
  if (!add_lines(table, context)) return result;

  DeviceIndex devices(table.devices);
  std::atomic<std::size_t> done{0};
  const std::size_t entries = table.files.size();
  ListedStatuses* listed = context.options().listed;
  if (listed && listed->size() != lines.size()) listed = nullptr;
  // Taken from the walk's look-ups, an entry costs no system call: the calling thread does them.
  Workers& workers = context.workers(listed ? 0 : workers_for(entries, kEntriesPerWorker));
  std::vector<std::uint8_t> new_folder(entries, 0);
  const auto& after_look_up = context.options().after_look_up;
  for (std::size_t from = 0; from < entries; from += kStatChunk) {
    workers.submit([&, from] {
      const std::size_t to = std::min(entries, from + kStatChunk);
      std::uint64_t last_device = 0;
      std::uint16_t last_index = UINT16_MAX;
      LastFolder folders;
      for (std::size_t k = from; k < to && !workers.cancelled(); ++k) {
        const auto id = static_cast<FileId>(k);
        new_folder[k] = k == 0 || folder_of(table.path(id)) != folder_of(table.path(id - 1));
        look_up(table, id, table.files[k], listed, devices, folders, last_device, last_index);
        if (after_look_up) after_look_up(table.path(id));
      }
      done.fetch_add(to - from, std::memory_order_relaxed);
    });
  }
  const std::size_t total = lines.size();
  std::size_t counted = 0;  // lines the memory figure holds: it grows with the records loaded
  const auto report = [&] {
    const std::size_t loaded = entries == 0 ? total : done.load(std::memory_order_relaxed) * total / entries;
    progress.set_action(context.text(T::LoadingFiles) + " " + std::to_string(loaded) + " " +
                        context.text(T::FilesOf) + " " + std::to_string(total) + "] ...");
    if (context.options().show_memory_use && loaded > 0) {
      for (; counted < loaded; ++counted)
        context.add_memory(static_cast<std::int64_t>(lines[counted].size()));
      progress.set_detail(context.memory_detail(lines[loaded - 1]));
    }
    progress.set_gauge(SearchContext::percent(loaded, total));
  };
  const bool looked_up = context.run_jobs(report);
  if (listed) ListedStatuses().swap(*listed);
  if (!looked_up) return result;
  for (const FileEntry& f : table.files) {
    if (f.exists) table.existing_lines += f.listed;
  }
  for (std::size_t k = 0; k < entries; ++k) {
    if (new_folder[k]) table.folder_starts.push_back(static_cast<FileId>(k));
  }
  result.groups = equal_size_groups(table, context);
  return result;
}

}  // namespace vr::search
