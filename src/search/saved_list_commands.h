#pragma once
// Saved lists: save list, open saved list, reload copy list, and the keep-edits prompt that
// offers to save edited results before they are replaced.

#include "common/command_env.h"

namespace vr::settings {
class SettingsStore;
}

namespace vr::search {

class ResultsView;

class SavedListCommands {
 public:
  SavedListCommands(CommandEnv env, settings::SettingsStore& settings, ResultsView& results);

  void bind();

  // The offer to save an edited result list before it is replaced.
  void keep_edits_prompt();

 private:
  CommandEnv env_;
  MainView& view_;
  settings::SettingsStore& settings_;
  ResultsView& results_;
};

}  // namespace vr::search
