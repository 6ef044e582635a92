#pragma once
// The commands of the program itself: exit and stop.

#include <functional>

#include "common/command_env.h"

namespace vr::app {

class AppCommands {
 public:
  // keep_edits is the offer to save edited results; end_program ends the process.
  AppCommands(CommandEnv env, std::function<void()> keep_edits, std::function<void()> end_program);

  void bind();

  void exit_program();
  // The stop command: run on the stop button's release, and by commands that end early.
  void stop();

 private:
  CommandEnv env_;
  MainView& view_;
  std::function<void()> keep_edits_;
  std::function<void()> end_program_;
};

}  // namespace vr::app
