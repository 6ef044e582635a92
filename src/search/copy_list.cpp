#include "copy_list.h"

#include <string_view>

#include "common/lines.h"
#include "common/paths.h"
#include "common/safe_path.h"
#include "common/text.h"
#include "common/work_files.h"

namespace vr::search {
namespace {

constexpr const char* kFileName = vr::work_names::kCopyList;

// Line 2 (from 0: 1), the search folder.
constexpr std::size_t kFolderLine = 1;
// Character positions (from 0) where the counts of lines 5 and 6 begin.
constexpr std::size_t kFolderCountFrom = 17;
constexpr std::size_t kFileCountFrom = 18;

// Line i of lines, or "" past the end.
const std::string& line_at(const std::vector<std::string>& lines, std::size_t i) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  return i < lines.size() ? lines[i] : none;
}

CopyHeader header_of(const std::vector<std::string>& lines) {
  return {line_at(lines, 1), line_at(lines, 3), vr::text::mid(line_at(lines, 4), kFolderCountFrom),
          vr::text::mid(line_at(lines, 5), kFileCountFrom)};
}

// Only absolute paths longer than one character become copy lines; a line break inside a path
// would split its line, so such a path is left out too.
bool writable_path(const std::string& path) {
  return !path.empty() && path.front() == '/' && vr::text::length(path) > 1 &&
         path.find('\n') == std::string::npos;
}

bool is_mark(std::string_view line) { return !line.empty() && (line[0] == '0' || line[0] == '1'); }

}  // namespace

// Pairs marks with paths by index and stops at the shorter list. Mark "0" and path "/a/b" give
// "0|/a/b"; an unwritable path is dropped together with its mark, so the result can be shorter
// than the input.
std::vector<std::string> copy_lines(const std::vector<std::string>& marks,
                                    const std::vector<std::string>& paths) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < marks.size() && i < paths.size(); ++i) {
    if (writable_path(paths[i])) lines.push_back(marks[i] + "|" + paths[i]);
  }
  return lines;
}

CopyList::CopyList(const std::string& work_directory) : path_(vr::paths::join(work_directory, kFileName)) {}

bool CopyList::exists() const { return vr::paths::exists(path_); }

bool CopyList::remove() { return vr::paths::remove_file(path_); }

bool CopyList::write_scan_header(const vr::Texts& texts, const std::string& folder, const std::string& mask,
                                 std::size_t folder_count) {
  return vr::lines::write(path_, {texts.text(T::FolderChecked), folder, texts.text(T::MaskSearched), mask,
                                  kFolderCountPrefix + std::to_string(folder_count)});
}

// Has to follow write_scan_header directly, since the count is later read from the sixth line.
bool CopyList::append_file_count(std::size_t file_count) {
  return vr::lines::append(path_, {kFileCountPrefix + std::to_string(file_count)});
}

bool CopyList::append_title(const vr::Texts& texts) {
  return vr::lines::append(path_, {"", texts.text(T::CopiesHeading)});
}

bool CopyList::write_fallback_header(const vr::Texts& texts) {
  return vr::lines::write(path_, {texts.text(T::FolderChecked), texts.text(T::Unknown),
                                  texts.text(T::MaskSearched), "*.*", std::string(kFolderCountPrefix) + "?",
                                  std::string(kFileCountPrefix) + "?", "", texts.text(T::CopiesHeading)});
}

CopyHeader CopyList::reset_to_header() {
  std::vector<std::string> header =
      vr::lines::read_first(path_, kHeaderLines).value_or(std::vector<std::string>{});
  header.resize(kHeaderLines);
  // The label lines are cut; the folder, a path, never is.
  for (std::size_t i = 0; i < kHeaderLines; ++i) {
    if (i != kFolderLine) header[i] = vr::text::left(header[i], kHeaderLineLimit);
  }
  // A header that cannot be written is seen as missing by the next check.
  (void)vr::lines::write(path_, header);
  return header_of(header);
}

bool CopyList::append_rows(const std::vector<std::string>& marks, const std::vector<std::string>& paths) {
  // Without a list there is no header for the rows to follow, so nothing is written.
  if (!exists()) return false;
  return vr::lines::append(path_, copy_lines(marks, paths));
}

bool CopyList::append_pair(const std::string& first, const std::string& second) {
  return append_rows({"0", "0"}, {first, second});
}

std::vector<std::string> CopyList::read_up_to(std::size_t max) const {
  if (!exists()) return {};
  return vr::lines::read_first(path_, max).value_or(std::vector<std::string>{});
}

bool CopyList::has_copy_lines() const {
  // Asking for one line beyond the header settles the question without reading a long list whole.
  const auto head = vr::lines::read_first(path_, kHeaderLines + 1);
  return head && head->size() > kHeaderLines;
}

ReloadList CopyList::read_for_reload(
    const std::function<void(std::size_t done, std::size_t total)>& after_line) const {
  ReloadList out;
  const auto lines = vr::lines::read(path_);
  if (!lines || lines->size() <= kHeaderLines) return out;

  out.header = header_of(*lines);
  out.copy_line_count = lines->size() - kHeaderLines;
  if (out.header.folder.empty() || out.header.folder.front() != '/' ||
      !std::string_view(out.header.mask).starts_with("*.")) {
    out.check = ReloadCheck::not_vantorel;
    return out;
  }

  for (std::size_t i = kHeaderLines; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    // In "1|/a/b" the path starts at position 2, after the mark and the bar.
    std::string path = vr::text::mid(line, 2);
    // A line whose file is gone, or that names no file plainly (so that what is shown is what is
    // acted on), is skipped before its mark is looked at.
    if (vr::plain_absolute_path(path) && vr::paths::is_regular_file(path)) {
      if (!is_mark(line)) {
        out.check = ReloadCheck::bad_mark;
        // One bad mark rejects the whole list, including rows already accepted; the header and
        // line count stay filled in.
        out.lines.clear();
        return out;
      }
      // Tested before adding, so exactly kMaxReloadRows rows still fit; one more usable row sets
      // too_many, and the rows kept so far are returned with check ok.
      if (out.lines.size() >= kMaxReloadRows) {
        out.too_many = true;
        break;
      }
      out.lines.push_back({line.substr(0, 1), std::move(path)});
    }
    // Skipped lines count as progress too, so done runs from 1 up to the total unless the loop
    // ends early.
    if (after_line) after_line(i + 1 - kHeaderLines, out.copy_line_count);
  }
  out.check = ReloadCheck::ok;
  return out;
}

}  // namespace vr::search
