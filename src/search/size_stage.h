#pragma once
// First stage of the duplicate search: the file records. Each distinct path of the file list is
// looked up once (stat, links followed, by the workers); only absolute paths count, a line that is
// not one names no file. Files are grouped by size, and only sizes that two or more distinct
// existing paths share go on.

#include <string>
#include <vector>

#include "search/file_table.h"
#include "search/search_context.h"

namespace vr::search {

struct SizeGroups {
  FileTable table;
  std::vector<Group> groups;  // existing files of one size, two or more each, by first member
};

// Builds the file table of the file list lines (which must outlive the result) and the groups of
// equal size. Shows T::LoadingReferences and T::LoadingFiles/T::FilesOf with the gauge; ends early when a
// stop is requested (check context.stopped()).
SizeGroups group_by_size(const PackedLines& lines, SearchContext& context);

}  // namespace vr::search
