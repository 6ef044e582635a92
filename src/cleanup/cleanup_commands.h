#pragma once
// The commands on the whole list of copies: export it to a file.

#include <vector>

#include "cleanup/export_list.h"
#include "common/command_env.h"

namespace vr::results {
class ResultsView;
}

namespace vr::cleanup {

class CleanupCommands {
 public:
  CleanupCommands(CommandEnv env, vr::results::ResultsView& results);

  void bind();

  void export_list();

 private:
  // The groups the view shows, each file as it stands on disk now.
  std::vector<ListedGroup> shown_groups() const;

  CommandEnv env_;
  MainView& view_;
  vr::results::ResultsView& results_;
};

}  // namespace vr::cleanup
