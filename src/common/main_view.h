#pragma once
// What the commands see of the main window: the controls of every command with the command
// groups and switches, the statistics area, the top fields and the status bar.

#include <QString>
#include <functional>

#include "common/command_id.h"
#include "common/job_notices.h"

namespace vr {

class Progress;

// What the work files hold, as the switches after a search or a load need it. The command
// classes ask the subsystems that write those files and hand the answers in; the view reads no file.
struct ListFiles {
  bool file_list = false;    // the file list is usable (present and not empty)
  bool saved_files = false;  // the saved-lists folder holds a file
};

class MainView {
 public:
  MainView() = default;
  virtual ~MainView() = default;
  MainView(const MainView&) = delete;
  MainView& operator=(const MainView&) = delete;

  // Every control of the command runs the handler.
  virtual void bind(Command command, std::function<void()> handler) = 0;
  // Runs the command as its controls would.
  virtual void run(Command command) = 0;

  // Availability of the command's controls of the given kinds (ControlKind bits); a control the
  // command lacks is skipped. A menu entry is effective only while the menus are on.
  virtual void set_on(Command command, unsigned controls, bool on) = 0;
  virtual bool is_on(Command command, ControlKind control) const = 0;
  virtual void set_menus_on(bool on) = 0;
  virtual void set_mask_box_on(bool on) = 0;
  // The check mark of a command's menu entry that has one.
  virtual void set_checked(Command command, bool checked) = 0;
  virtual bool is_checked(Command command) const = 0;
  // Gives the keyboard focus to a control of the command.
  virtual void focus(Command command, ControlKind control) = 0;

  // Statistics area.
  virtual void set_action(const QString& text) = 0;
  virtual void set_detail(const QString& text) = 0;
  virtual void set_folder_count(const QString& text) = 0;
  virtual void set_file_count(const QString& text) = 0;
  virtual void set_gauge(int percent) = 0;
  virtual void set_file_bar(int percent) = 0;
  virtual void reset_clock() = 0;
  virtual void start_clock() = 0;
  virtual void stop_clock() = 0;
  // The long commands' reporting and yield on this window.
  virtual Progress& progress() = 0;
  virtual bool stop_requested() const = 0;
  virtual void set_stop_requested(bool requested) = 0;

  // Top fields and the status bar.
  virtual QString search_folder() const = 0;
  virtual void set_search_folder(const QString& folder) = 0;
  virtual QString mask_text() const = 0;
  virtual void set_mask_text(const QString& mask) = 0;
  virtual void add_search_mask(const QString& mask) = 0;
  virtual void set_status(const QString& text) = 0;
  // Empties the results view (its rows, not the records behind them) and the status bar.
  virtual void reset_results_view() = 0;

  // A long job began or ended; one that ran long and ended while the program was not in front is
  // told to the desktop.
  virtual void job_started(Job) {}
  virtual void job_ended(Job) {}

  // Command groups.
  void create_group(bool on);
  void search_group(bool on);
  void open_saved_group(bool on);
  void save_group(bool on);
  void settings_group(bool on);
  void add_group(bool on);
  void reload_group(bool on);
  void help_group(bool on);
  void exit_group_on();
  void popup_entries(bool on);
  void result_commands(bool on);

  // Combined switches.
  void add_and_exit_on();
  void add_off_for_addition();
  void exit_and_help_on();
  void busy_state();
  // A long command over the results starts: busy, the results commands and popup entries off, the
  // stop button on and not pressed, the gauge and the detail line cleared.
  void results_command_state();
  void loading_state();
  void loaded_state();
  // store_copies: the junk store holds copies besides its index.
  void refresh_after_search(ListFiles lists, bool store_copies);
  // junk_report: the junk report is usable.
  void refresh_after_load(ListFiles lists, bool junk_report);
  void reload_group_from_copy_list(bool has_copy_lines);
  void recovery_from_index(bool index_usable);
  void junk_report_from_file(bool report_usable);
};

}  // namespace vr
