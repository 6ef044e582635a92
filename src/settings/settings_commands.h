#pragma once
// The settings command: opens the settings window, which edits the current settings.

#include <QString>
#include <functional>

#include "common/command_env.h"
#include "settings/settings_editor.h"

namespace vr::settings {

class SettingsCommands {
 public:
  // closed: called when the settings window has closed (what it changed is in the store).
  SettingsCommands(CommandEnv env, SettingsStore& store, std::function<void()> closed = {});

  void bind();

  void open_settings();

 private:
  CommandEnv env_;
  SettingsEditor editor_;
  std::function<void()> closed_;
  // What the window shows again at its next opening; the mask edits start with their design texts.
  int page_ = 0;
  QString excluded_mask_ = "*.mp3";
  QString junk_mask_ = "*.bak";
};

}  // namespace vr::settings
