/*
 * Turns the controls of commands on and off in groups, so that a phase of the program's work takes
 * one call. The small group methods pair a command with the kinds of control it has and pass both
 * to set_on(); the combined states and refreshes are built from them. Nothing is stored here, and
 * a method changes just the controls it names, so the rest keep their earlier setting. The
 * refreshes mostly switch on, so they count on busy_state() or loading_state() having switched off
 * before.
 */
#include "common/main_view.h"

namespace vr {

void MainView::create_group(bool on) {
  set_on(Command::CreateList, kToolButton | kImageButton | kMenuEntry, on);
}

void MainView::search_group(bool on) {
  set_on(Command::StartSearch, kToolButton | kImageButton | kMenuEntry, on);
}

void MainView::open_saved_group(bool on) { set_on(Command::OpenSaved, kToolButton | kMenuEntry, on); }

void MainView::save_group(bool on) { set_on(Command::SaveList, kToolButton | kMenuEntry, on); }

void MainView::settings_group(bool on) { set_on(Command::Settings, kToolButton | kMenuEntry, on); }

void MainView::add_group(bool on) { set_on(Command::AddFolder, kMenuEntry | kToolButton, on); }

void MainView::reload_group(bool on) { set_on(Command::Reload, kMenuEntry | kToolButton, on); }

void MainView::help_group(bool on) {
  set_on(Command::About, kMenuEntry | kToolButton, on);
  set_on(Command::Help, kMenuEntry | kToolButton, on);
}

void MainView::exit_group_on() { set_on(Command::Exit, kMenuEntry | kToolButton | kImageButton, true); }

void MainView::popup_entries(bool on) {
  for (Command command : {Command::Clear, Command::OpenFile, Command::CopyFile, Command::DeleteFile,
                          Command::OpenFolder, Command::FileInfo, Command::RemoveExtras}) {
    set_on(command, kPopupEntry, on);
  }
}

void MainView::result_commands(bool on) {
  for (Command command : {Command::Clear, Command::OpenFile, Command::OpenFolder, Command::CopyFile,
                          Command::DeleteFile, Command::RemoveRow, Command::FileInfo}) {
    set_on(command, kMenuEntry | kBottomButton | kToolButton, on);
  }
  set_on(Command::ExportList, kMenuEntry, on);
  set_on(Command::RemoveExtras, kMenuEntry, on);
  // Help goes on with the results but is not switched off with them: a call with false leaves its
  // button as it was.
  if (on) set_on(Command::Help, kToolButton, true);
}

void MainView::add_and_exit_on() {
  add_group(true);
  set_on(Command::Exit, kMenuEntry, true);
}

// The tool buttons of OpenSaved and Exit keep their state here. add_and_exit_on() gives back the
// add group and the Exit entry, but OpenSaved needs open_saved_group(true).
void MainView::add_off_for_addition() {
  add_group(false);
  set_on(Command::OpenSaved, kMenuEntry, false);
  set_on(Command::Exit, kMenuEntry, false);
}

void MainView::exit_and_help_on() {
  exit_group_on();
  help_group(true);
}

// Exit's menu entry is not switched by itself: with the menus off no entry is effective. The menus
// and the mask box are not switched on again by any group or refresh here, so the caller must do
// that when the work ends.
void MainView::busy_state() {
  set_on(Command::Exit, kImageButton, false);
  create_group(false);
  search_group(false);
  open_saved_group(false);
  save_group(false);
  settings_group(false);
  help_group(false);
  add_group(false);
  set_on(Command::Exit, kToolButton, false);
  set_on(Command::Undo, kToolButton, false);
  set_on(Command::Recovery, kToolButton, false);
  reload_group(false);
  set_mask_box_on(false);
  set_menus_on(false);
  set_on(Command::JunkReport, kToolButton, false);
}

void MainView::results_command_state() {
  busy_state();
  result_commands(false);
  popup_entries(false);
  // A request left from an earlier command would stop the new one at once. It is cleared before
  // Stop goes on, so that a press made from then on is not wiped out.
  set_stop_requested(false);
  set_on(Command::Stop, kImageButton, true);
  set_gauge(0);
  set_detail(QString());
}

// Milder than busy_state(): the menus, the mask box, settings, help and Recovery stay as they are.
void MainView::loading_state() {
  create_group(false);
  search_group(false);
  open_saved_group(false);
  save_group(false);
  reload_group(false);
  add_group(false);
  set_on(Command::Undo, kToolButton, false);
  set_on(Command::JunkReport, kToolButton, false);
}

void MainView::loaded_state() {
  create_group(true);
  open_saved_group(true);
  save_group(true);
  add_group(true);
  set_on(Command::JunkReport, kToolButton, true);
  search_group(true);
  popup_entries(true);
  result_commands(true);
  reload_group(true);
}

// A false answer switches nothing off. After busy_state(), with file_list false and saved_files
// true, CreateList and OpenSaved come on while StartSearch, SaveList and AddFolder stay off.
void MainView::refresh_after_search(ListFiles lists, bool store_copies) {
  create_group(true);
  if (lists.file_list) {
    search_group(true);
    save_group(true);
    add_group(true);
  }
  if (lists.saved_files) open_saved_group(true);
  if (store_copies) set_on(Command::Recovery, kToolButton, true);
}

void MainView::refresh_after_load(ListFiles lists, bool junk_report) {
  create_group(true);
  // Reload is switched off here, so reload_group_from_copy_list() has to be called after this
  // method, or its result is lost.
  reload_group(false);
  if (lists.saved_files) open_saved_group(true);
  if (lists.file_list) {
    search_group(true);
    save_group(true);
    add_group(true);
  }
  junk_report_from_file(junk_report);
}

void MainView::reload_group_from_copy_list(bool has_copy_lines) {
  if (has_copy_lines) reload_group(true);
}

void MainView::recovery_from_index(bool index_usable) {
  if (index_usable) set_on(Command::Recovery, kToolButton, true);
}

// The answer is passed on as it is, so false switches the button off, whereas
// recovery_from_index() can only switch on.
void MainView::junk_report_from_file(bool report_usable) {
  set_on(Command::JunkReport, kToolButton, report_usable);
}

}  // namespace vr
