#pragma once
// The commands on a row of the results view.

#include "common/command_env.h"

namespace vr::settings {
class SettingsStore;
}
namespace vr::search {
class ResultsView;
}

namespace vr::actions {

class RowCommands {
 public:
  RowCommands(CommandEnv env, settings::SettingsStore& settings, search::ResultsView& results);

  void bind();

  void remove_row();

 private:
  CommandEnv env_;
  MainView& view_;
  settings::SettingsStore& settings_;
  search::ResultsView& results_;
};

}  // namespace vr::actions
