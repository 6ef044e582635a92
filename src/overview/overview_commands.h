#pragma once
// The commands of where the copies are: the treemap of the folders with extra copies, and the
// folders that are copies of one another with their cleanup through the cleanup's run.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/cleanup_plan.h"
#include "common/command_env.h"
#include "common/packed_lines.h"
#include "overview/folder_copies.h"

namespace vr::results {
class ResultsView;
}
namespace vr::cleanup {
class CleanupCommands;
}

namespace vr::overview {

class FolderCopiesWindow;

class OverviewCommands {
 public:
  // show_folder shows in the results the groups with a file under the folder (the view's filter).
  using ShowFolder = std::function<void(const std::string& folder)>;
  OverviewCommands(CommandEnv env, vr::results::ResultsView& results, cleanup::CleanupCommands& cleanup,
                   ShowFolder show_folder);

  void bind();

  void where_copies_are();
  void folders_that_are_copies();

 private:
  // The folder tree of the records [0, rows) and the file list, the extra copies by the choice.
  std::shared_ptr<FolderTree> tree_of(std::size_t rows, const cleanup::CleanupChoice& choice);
  // The file list's lines, read again only when the file changed; none when there is no list.
  const PackedLines* file_list();

  // The folder copies' window.
  void show_folder_groups(FolderCopiesWindow& window, const FolderTree& tree);
  void show_folder_plan(FolderCopiesWindow& window, const FolderTree& tree);
  cleanup::CleanupChoice folder_choice(const FolderCopiesWindow& window) const;
  void export_folders(const FolderTree& tree);
  void run_folder_plan(const FolderTree& tree, const FolderPlan& plan, const cleanup::CleanupChoice& choice);

  CommandEnv env_;
  MainView& view_;
  vr::results::ResultsView& results_;
  cleanup::CleanupCommands& cleanup_;
  ShowFolder show_folder_;
  std::string zoom_;         // the folder the treemap showed last
  bool same_names_ = false;  // the folder copies' check box, as last left
  std::vector<FolderGroup> groups_;
  // The file list as last read, and what its file was then.
  struct ListRead {
    bool read = false;
    std::int64_t size = -1;
    std::int64_t modified_ns = 0;
    std::optional<PackedLines> lines;
  } list_;
};

}  // namespace vr::overview
