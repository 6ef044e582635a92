#include "app/app_commands.h"

#include "common/progress.h"

namespace vr::app {

AppCommands::AppCommands(CommandEnv env, std::function<void()> keep_edits, std::function<void()> end_program)
    : env_(env), view_(env.view), keep_edits_(std::move(keep_edits)), end_program_(std::move(end_program)) {}

void AppCommands::bind() {
  view_.bind(Command::Exit, [this] { exit_program(); });
  view_.bind(Command::Stop, [this] { stop(); });
}

void AppCommands::exit_program() {
  keep_edits_();
  end_program_();
}

void AppCommands::stop() {
  view_.stop_clock();
  env_.session.byte_compare_asked = false;
  // A run the user stopped keeps the bars where it reached (its last figure shown now, had it not
  // been yet); one that ended fills them.
  if (view_.stop_requested()) {
    view_.set_gauge(view_.progress().gauge());
  } else {
    view_.set_gauge(100);
    view_.set_file_bar(100);
  }
  view_.set_action(env_.text(T::StoppedByUser));
  view_.set_detail(QString());
  // Gives back what a stopped addition held, then offers the commands again.
  view_.settle(Mode::Stop);
}

}  // namespace vr::app
