#pragma once
// The copy list Report.txt: an eight-line header that describes the file list (folder, mask,
// folder and file counts) and, from line 9 on, one copy line per result row: a group mark
// "0" or "1", "|" and the full path.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/texts.h"

namespace vr::search {

// Fixed prefixes of header lines 5 and 6 (not language texts).
inline constexpr const char* kFolderCountPrefix = "Проверено папок: ";
inline constexpr const char* kFileCountPrefix = "Проверено файлов: ";
inline constexpr std::size_t kHeaderLines = 8;
// Header lines but the folder come back cut to this many characters when a search starts.
inline constexpr std::size_t kHeaderLineLimit = 255;
// The reload keeps at most this many rows.
inline constexpr std::size_t kMaxReloadRows = 32736;

// What the header tells: line 2, line 4, line 5 from its 18th character, line 6 from its 19th.
struct CopyHeader {
  std::string folder;
  std::string mask;
  std::string folder_count;
  std::string file_count;
  bool operator==(const CopyHeader&) const = default;
};

// One copy line taken apart: its first character and the line from the third character on.
struct CopyLine {
  std::string mark;
  std::string path;
  bool operator==(const CopyLine&) const = default;
};

// Outcome of the reload's checks, in the order they are made.
enum class ReloadCheck {
  ok,
  no_copy_lines,  // eight lines or fewer (T::NoCopyReferences; the reload deletes the list)
  not_vantorel,   // line 2 is not an absolute path or line 4 does not begin with "*." (T::NotACopyList)
  bad_mark,       // an existing file's line has a mark other than "0" or "1" (T::OldCopyList; deleted)
};

struct ReloadList {
  ReloadCheck check = ReloadCheck::no_copy_lines;
  CopyHeader header;  // read when the list has copy lines
  // Copy lines whose file exists, in file order (when ok). Only absolute paths with no empty, "."
  // or ".." component and no NUL byte name a file; other lines are skipped like gone files.
  std::vector<CopyLine> lines;
  std::size_t copy_line_count = 0;  // lines after the header, skipped ones included
  bool too_many = false;            // reading stopped at kMaxReloadRows rows (T::ListRowsCut)
};

// The copy lines of rows (marks and paths run parallel): mark "|" path, leaving out rows whose
// path is not absolute and longer than one character or holds a line break.
std::vector<std::string> copy_lines(const std::vector<std::string>& marks,
                                    const std::vector<std::string>& paths);

// Writers return false on any failure and then keep the old file: a replacement is written to a
// temporary file and renamed, an append that fails is cut back. A link at the path is replaced,
// never followed.
class CopyList {
 public:
  // The copy list of the work directory.
  explicit CopyList(const std::string& work_directory);

  const std::string& path() const { return path_; }
  bool exists() const;
  // Deletes the file; true when it is gone.
  bool remove();

  // Scan: replaces the file with lines 1-5: T::FolderChecked, folder, T::MaskSearched, mask, folder count.
  [[nodiscard]] bool write_scan_header(const vr::Texts& texts, const std::string& folder,
                                       const std::string& mask, std::size_t folder_count);
  // Scan: appends line 6, the file count.
  [[nodiscard]] bool append_file_count(std::size_t file_count);
  // Scan: appends line 7 (empty) and line 8, T::CopiesHeading.
  [[nodiscard]] bool append_title(const vr::Texts& texts);
  // Search over a missing list: the whole header with T::Unknown for the folder, "*.*", "?" counts.
  [[nodiscard]] bool write_fallback_header(const vr::Texts& texts);

  // Search start: rewrites the file as its first eight lines, each but the folder (line 2) cut to
  // 255 characters and missing ones empty, and returns what that header tells. A missing file becomes eight
  // empty lines, so the search writes the fallback header first when exists() is false.
  CopyHeader reset_to_header();

  // Search end: appends mark "|" path for each row (marks and paths run parallel); rows whose
  // path is not absolute and longer than one character are left out. Nothing when the file is
  // missing.
  [[nodiscard]] bool append_rows(const std::vector<std::string>& marks,
                                 const std::vector<std::string>& paths);
  // Search end with a single confirmed pair: "0|" first, then "0|" second, with the same rule.
  [[nodiscard]] bool append_pair(const std::string& first, const std::string& second);

  // At most max lines from the start; none when the file is missing.
  std::vector<std::string> read_up_to(std::size_t max) const;
  // More than eight lines: at least one copy line, so the reload is offered.
  bool has_copy_lines() const;

  // Reads the whole list with the reload's checks. Read only: the caller deletes the list where
  // the check calls for it. after_line (optional) runs after each copy line with the lines done
  // and the lines to do, so a window can let events run and move its gauge.
  ReloadList read_for_reload(
      const std::function<void(std::size_t done, std::size_t total)>& after_line = {}) const;

 private:
  std::string path_;
};

}  // namespace vr::search
