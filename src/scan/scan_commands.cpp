// The create-list, add-folder and undo commands of the main window.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/main_window.h"
#include "common/file_copy.h"
#include "common/paths.h"
#include "junk/junk_store.h"
#include "scan/file_list.h"
#include "scan/walk.h"
#include "search/copy_list.h"
#include "search/results_view.h"

namespace vr::app {

struct MainWindow::WalkRun {
  std::vector<std::string> files;
  std::size_t folders = 0;
};

void MainWindow::deposit_junk(const std::string& folder, const std::string& name) {
  if (junk::JunkStore(files_.work_dir).deposit(folder, name)) ++deleted_junk_;
}

bool MainWindow::run_walk(const QString& folder, WalkRun& run) {
  const auto& current = settings_->settings();
  scan::WalkRules rules;
  rules.junk_masks = current.junk_masks;
  rules.excluded_masks = current.excluded_masks;
  rules.mask_box = mask_box_->currentText().toStdString();
  rules.show_scanned_paths = current.show_scanned_paths;
  auto outcome = scan::walk(folder.toStdString(), rules, progress(),
                            [this](const std::string& f, const std::string& n) { deposit_junk(f, n); });
  run.files = std::move(outcome.files);
  run.folders = outcome.folder_count;
  return !outcome.stopped;
}

void MainWindow::ask_byte_compare_for_scan() {
  const auto& current = settings_->settings();
  if (current.auto_start_search && current.byte_compare) {
    byte_compare_ = dialogs().ask(text(126), text(185));
    byte_compare_asked_ = true;
  } else if (!current.byte_compare) {
    byte_compare_ = false;
  }
}

void MainWindow::create_list() {
  byte_compare_asked_ = false;
  keep_edits_prompt();
  const auto chosen = dialogs().browse_folder(text(182));
  if (!chosen) return;
  const QString folder = *chosen;

  scan::FileList file_list(files_.work_dir);
  set_gauge(0);
  folder_field_->setText(folder);
  set_on(commands_[int(Command::Undo)].tool, false);
  set_on(commands_[int(Command::Undo)].menu, false);
  file_list.delete_backup();
  file_list.remove();
  paths::make_directory(files_.restored);
  stop_requested_ = false;
  set_on(commands_[int(Command::Stop)].image, true);
  keep_edits_prompt();
  busy_state();
  reset_results_view();
  popup_entries(false);
  result_commands(false);

  deleted_junk_ = 0;
  reset_clock();
  folder_count_->clear();
  file_count_->clear();
  set_detail(QString());
  set_action(text(184) + " " + folder);
  set_gauge(0);
  remember_search_mask();
  reload_group(false);
  ask_byte_compare_for_scan();

  WalkRun run;
  try {
    if (!run_walk(folder, run)) {
      // Stopped: the release of the stop button restores the rest.
      create_group(true);
      return;
    }
    finish_scan(folder, run);
  } catch (const CopyError& error) {
    // The run ends with nothing written; the stop button stays to restore the commands.
    show_error_box(QString::fromStdString(error.what()));
  }
}

void MainWindow::finish_scan(const QString& folder, const WalkRun& run) {
  scan::FileList file_list(files_.work_dir);
  search::CopyList copy_list(files_.work_dir);
  if (run.folders == 0) folder_count_->setText("0");
  set_gauge(100);
  copy_list.write_scan_header(texts_, folder.toStdString(), mask_box_->currentText().toStdString(),
                              run.folders);
  if (run.files.empty()) {
    report_no_file_taken();
    return;
  }
  file_list.write(run.files);
  set_gauge(100);
  show_list_written(189, 190);
  file_list.delete_leftover();
  const std::size_t count = file_list.count();
  file_count_->setText(QString::number(count));
  copy_list.append_file_count(count);
  copy_list.append_title(texts_);
  offer_commands_after_walk();

  if (!file_list.present()) {
    search_group(false);
    add_group(false);
  } else {
    const bool usable = file_list.usable();
    if (usable) {
      search_group(true);
      add_group(true);
    }
    reload_group_from_copy_list();
    if (paths::has_file_with_suffix(files_.saved, ".vrl")) open_saved_group(true);
    create_group(true);
    save_group(true);
    settings_group(true);
    add_and_exit_on();
    exit_and_help_on();
    if (usable) search_group(true);
    recovery_from_index();
    set_menus_on(true);
    set_mask_box_on(true);
    set_detail(QString());
  }
  search_when_asked();
}

void MainWindow::show_list_written(int with_junk_text, int plain_text) {
  if (deleted_junk_ > 0 && paths::count_files(files_.restored) >= 1) {
    set_action(text(with_junk_text) + " " + QString::number(deleted_junk_) + ".");
  } else {
    set_action(text(plain_text));
  }
}

void MainWindow::search_when_asked() {
  if (settings_->settings().auto_start_search) {
    commands_[int(Command::StartSearch)].image->setFocus();
    start_search();
  }
  if (paths::usable(files_.junk_report)) set_on(commands_[int(Command::JunkReport)].tool, true);
}

void MainWindow::offer_commands_after_walk() {
  add_and_exit_on();
  set_on(commands_[int(Command::StartSearch)].image, true);
  set_on(commands_[int(Command::StartSearch)].menu, true);
  if (junk_store_has_entries(files_)) set_on(commands_[int(Command::Recovery)].tool, true);
  create_group(true);
  set_on(commands_[int(Command::Stop)].image, false);
}

void MainWindow::report_no_file_taken() {
  set_action(text(130));
  dialogs().inform(text(127), text(188), Dialogs::Icon::Information);
  file_count_->setText("0");
  stop();
  set_action(text(130));
}

void MainWindow::remember_search_mask() {
  const std::string mask = mask_box_->currentText().toStdString();
  if (settings_->remember_search_mask(mask)) mask_box_->addItem(QString::fromStdString(mask));
}

void MainWindow::addition_guard(bool on) {
  // While an addition walks, nothing may rewrite the file list or the copy list under it.
  static constexpr Command kGuarded[] = {Command::CreateList, Command::StartSearch, Command::OpenSaved,
                                         Command::SaveList, Command::Reload, Command::Undo, Command::Settings};
  if (on) {
    guarded_.clear();
    for (Command command : kGuarded) {
      const auto& c = commands_[int(command)];
      for (QAction* entry : {c.menu}) {
        if (entry) guarded_.push_back({entry, nullptr, entry->property("vr_on").toBool()});
      }
      for (QAbstractButton* button : {static_cast<QAbstractButton*>(c.tool), c.image}) {
        if (button) guarded_.push_back({nullptr, button, button->isEnabled()});
      }
    }
    for (const auto& g : guarded_) {
      if (g.entry) set_on(g.entry, false);
      if (g.button) set_on(g.button, false);
    }
    set_on(commands_[int(Command::Stop)].image, true);
  } else {
    for (const auto& g : guarded_) {
      if (g.entry) set_on(g.entry, g.was_on);
      if (g.button) set_on(g.button, g.was_on);
    }
    guarded_.clear();
    set_on(commands_[int(Command::Stop)].image, false);
  }
}

void MainWindow::add_folder() {
  scan::FileList file_list(files_.work_dir);
  if (!file_list.present()) {
    dialogs().inform(text(128), text(215), Dialogs::Icon::Error);
    return;
  }
  try {
    file_list.make_backup();
  } catch (const CopyError& error) {
    show_error_box(QString::fromStdString(error.what()));
    return;
  }
  add_off_for_addition();
  const auto chosen = dialogs().browse_folder(text(182));
  if (!chosen) {
    add_and_exit_on();
    return;
  }
  const QString folder = *chosen;
  folder_field_->setText(folder);
  search::CopyList(files_.work_dir).remove();
  if (mask_box_->currentText().isEmpty() || folder_field_->text().isEmpty()) return;

  deleted_junk_ = 0;
  stop_requested_ = false;
  reset_clock();
  folder_count_->clear();
  file_count_->clear();
  set_detail(QString());
  set_action(text(216) + " " + folder);
  set_gauge(0);

  WalkRun run;
  addition_guard(true);
  bool completed = false;
  try {
    completed = run_walk(folder, run);
  } catch (const CopyError& error) {
    addition_guard(false);
    show_error_box(QString::fromStdString(error.what()));
    return;
  }
  addition_guard(false);
  if (!completed) return;  // a stopped addition leaves the file list as it was
  finish_addition(run);
}

void MainWindow::finish_addition(const WalkRun& run) {
  scan::FileList file_list(files_.work_dir);
  set_gauge(100);
  if (run.files.empty()) {
    report_no_file_taken();
    return;
  }
  file_list.append(run.files);
  set_gauge(100);
  show_list_written(217, 218);
  file_list.delete_leftover();
  set_gauge(100);
  set_on(commands_[int(Command::Undo)].tool, true);
  set_on(commands_[int(Command::Undo)].menu, true);
  file_count_->setText(QString::number(file_list.count()));
  offer_commands_after_walk();
  if (!file_list.present()) {
    search_group(false);
    add_group(false);
  } else if (file_list.usable()) {
    search_group(true);
    add_group(true);
  }
  search_when_asked();
}

void MainWindow::undo_addition() {
  scan::FileList file_list(files_.work_dir);
  try {
    file_list.restore_backup();
  } catch (const CopyError& error) {
    show_error_box(QString::fromStdString(error.what()));
    return;
  }
  set_on(commands_[int(Command::Undo)].tool, false);
  set_on(commands_[int(Command::Undo)].menu, false);
  file_list.delete_backup();
  set_detail(QString());
  set_gauge(0);
  set_action(text(231));
}

}  // namespace vr::app
