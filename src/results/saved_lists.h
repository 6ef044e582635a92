#pragma once
// Saved lists: a file list and its copy list kept in the Saved folder as name.vrl and name.txt.
// Naming, listing, saving, opening and deleting; every replacement of a file goes through a
// complete copy under a temporary name, so a failed copy leaves the old file as it was.

#include <string>
#include <string_view>
#include <vector>

#include "common/texts.h"
#include "common/work_files.h"

namespace vr::results {

inline constexpr std::string_view kListSuffix = ".vrl";
inline constexpr std::string_view kCopiesSuffix = ".txt";

// The name the save-name window suggests for the search folder field's text: "Report" for an
// empty field or one ending with T::FoldersWord, T::DriveColumn for the root, else the folder's own name.
std::string suggested_list_name(std::string_view folder_field, const vr::Texts& texts);

// A typed name keeps both files in the Saved folder and names them visibly: not blank (empty or
// white space only), no '/', not "." or "..".
bool is_valid_list_name(std::string_view name);

// The companion of a saved-lists entry: its last three characters replaced by "txt".
std::string companion_of(std::string_view entry);

// What opening a saved list did.
enum class OpenEnd {
  opened,          // the file list and the copy list are the saved ones: reload them
  file_list_only,  // the entry had no companion: only the file list was replaced
  copy_list_kept,  // the copy list could not be deleted (T::CannotLoadLists); nothing was replaced
  unreadable,      // a saved file could not be read; nothing was replaced
};

struct OpenOutcome {
  OpenEnd end = OpenEnd::opened;
  std::string unreadable;  // the saved file that could not be read
};

// What one save writes: the file list and the copies, each where asked.
struct SaveParts {
  enum class Copies { none, copy_list, rows };
  bool file_list = false;                 // the file list to name.vrl
  Copies copies = Copies::none;           // the copy list to name.txt, or its header and the rows anew
  std::vector<std::string> marks, paths;  // the rows
};
struct SaveEnd {
  bool file_list = false;  // name.vrl was written
  bool copies = false;     // name.txt was written
};

class SavedLists {
 public:
  explicit SavedLists(const vr::WorkFiles& files);

  const std::string& folder() const { return folder_; }
  // Creates the folder where missing; true when it is there as a real folder (not a link).
  bool make_folder() const;
  // The folder holds a saved list (a *.vrl file).
  bool has_lists() const;
  // The folder holds any file.
  bool holds_files() const;

  std::string list_path(std::string_view name) const;    // Saved/name.vrl
  std::string copies_path(std::string_view name) const;  // Saved/name.txt

  // File names of the *.vrl files (regular files, no links), sorted without regard to case.
  std::vector<std::string> list_files() const;
  // The names the save-name window offers: list_files() without their extension.
  std::vector<std::string> names() const;
  // The entries of the saved-lists window: list_files() whose companion exists.
  std::vector<std::string> openable_entries() const;

  // Writes the parts asked for together: both complete under temporary names before either takes
  // its name, so a killed save leaves the old pair or the new one. A part whose source cannot be
  // read is not written. Throws vr::CopyError when a file cannot be written.
  SaveEnd save(std::string_view name, const SaveParts& parts) const;

  // Copies the file list to name.vrl, replacing it. False when the file list cannot be read.
  // Throws vr::CopyError when the copy cannot be written.
  bool save_file_list(std::string_view name) const;
  // Copies the copy list to name.txt, replacing it; as save_file_list.
  bool save_copy_list(std::string_view name) const;
  // Writes name.txt anew: the copy list's first eight lines (missing ones empty) and one copy
  // line, mark "|" path, per row. Throws vr::CopyError when it cannot be written.
  void save_edited_copy_list(std::string_view name, const std::vector<std::string>& marks,
                             const std::vector<std::string>& paths) const;

  // Puts the entry's files in place of the file list and the copy list, each where it exists.
  // Both are read completely before either work file is touched. Throws vr::CopyError when a
  // work file cannot be written.
  OpenOutcome open(std::string_view entry) const;
  // Deletes the entry's two files where they exist.
  void remove(std::string_view entry) const;

 private:
  std::string in_folder(std::string_view file_name) const;

  const vr::WorkFiles& files_;
  std::string folder_;
};

}  // namespace vr::results
