#include "search/size_stage.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace vr::search {
namespace {

// Lines between two progress reports (each report also polls the stop request).
constexpr std::size_t kReportEvery = 256;

void look_up(const std::string& path, FileEntry& entry) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
  entry.exists = true;
  entry.regular = S_ISREG(st.st_mode);
  entry.size = entry.regular ? static_cast<std::int64_t>(st.st_size) : 0;
  entry.device = static_cast<std::uint64_t>(st.st_dev);
  entry.inode = static_cast<std::uint64_t>(st.st_ino);
}

void report_loading(SearchContext& context, std::size_t done, std::size_t total, const std::string& path) {
  Progress& progress = context.progress();
  progress.set_action(context.text(197) + " " + std::to_string(done) + " " + context.text(198) + " " +
                      std::to_string(total) + "] ...");
  if (context.options().show_memory_use) progress.set_detail(context.memory_detail(path));
  progress.set_gauge(SearchContext::percent(done, total));
}

// Adds the line at position k to the table: a new entry, or one more position of a repeated path.
void add_line(FileTable& table, std::unordered_map<std::string_view, FileId>& ids, Position k) {
  const std::string& line = (*table.lines)[k];
  auto [it, inserted] = ids.try_emplace(line, static_cast<FileId>(table.files.size()));
  if (inserted) {
    FileEntry entry;
    entry.first = k;
    entry.listed = 1;
    look_up(line, entry);
    table.files.push_back(entry);
  } else {
    FileEntry& entry = table.files[it->second];
    if (entry.listed == 1) {
      entry.repeat = static_cast<std::uint32_t>(table.repeats.size());
      table.repeats.push_back({entry.first});
    }
    table.repeats[entry.repeat].push_back(k);
    ++entry.listed;
  }
  if (table.files[it->second].exists) ++table.existing_lines;
}

std::vector<Group> equal_size_groups(const FileTable& table) {
  std::unordered_map<std::int64_t, Group> by_size;
  for (FileId id = 0; id < table.files.size(); ++id) {
    if (table.files[id].exists) by_size[table.files[id].size].push_back(id);
  }
  std::vector<Group> groups;
  for (auto& [size, group] : by_size) {
    if (group.size() >= 2) groups.push_back(std::move(group));
  }
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a[0] < b[0]; });
  return groups;
}

}  // namespace

SizeGroups group_by_size(const std::vector<std::string>& lines, SearchContext& context) {
  SizeGroups result;
  result.table.lines = &lines;
  context.progress().set_action(context.text(196));
  context.progress().set_gauge(0);

  std::unordered_map<std::string_view, FileId> ids;
  ids.reserve(lines.size());
  const std::size_t total = lines.size();
  for (std::size_t k = 0; k < total; ++k) {
    add_line(result.table, ids, static_cast<Position>(k));
    context.add_memory(static_cast<std::int64_t>(lines[k].size()));
    if ((k + 1) % kReportEvery == 0 || k + 1 == total) {
      report_loading(context, k + 1, total, lines[k]);
      if (context.stop_requested()) return result;
    }
  }
  result.groups = equal_size_groups(result.table);
  return result;
}

}  // namespace vr::search
