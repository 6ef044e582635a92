#include "app/app_commands.h"

#include "common/paths.h"
#include "common/progress.h"
#include "junk/junk_store.h"
#include "search/copy_list.h"

namespace vr::app {

AppCommands::AppCommands(CommandEnv env, std::function<void()> keep_edits, std::function<void()> end_program,
                         std::function<void()> end_stopped)
    : env_(env),
      view_(env.view),
      keep_edits_(std::move(keep_edits)),
      end_program_(std::move(end_program)),
      end_stopped_(std::move(end_stopped)) {}

void AppCommands::bind() {
  view_.bind(Command::Exit, [this] { exit_program(); });
  view_.bind(Command::Stop, [this] { stop(); });
}

void AppCommands::exit_program() {
  keep_edits_();
  end_program_();
}

void AppCommands::stop() {
  end_stopped_();
  view_.stop_clock();
  view_.set_on(Command::Stop, kImageButton, false);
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
  view_.exit_and_help_on();
  view_.create_group(true);
  view_.search_group(true);
  view_.open_saved_group(true);
  view_.save_group(true);
  view_.settings_group(true);
  view_.exit_group_on();
  if (paths::exists(env_.files.file_list)) view_.add_group(true);
  view_.set_detail(QString());
  view_.recovery_from_index(junk::JunkStore(env_.files.work_dir).index_usable());
  view_.reload_group_from_copy_list(search::CopyList(env_.files.work_dir).has_copy_lines());
  view_.set_menus_on(true);
  view_.set_mask_box_on(true);
  // The busy state took the junk report away; a scan that ends here gives it back too.
  if (paths::usable(env_.files.junk_report)) view_.set_on(Command::JunkReport, kToolButton, true);
}

}  // namespace vr::app
