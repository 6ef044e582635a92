#pragma once
// The main window: its areas, the commands with all their controls, the command groups and
// switches, the statistics area with the progress display, and the run-time state of a session.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/work_directory.h"
#include "common/progress.h"
#include "lang/language_table.h"
#include "search/results.h"
#include "settings/registry.h"
#include "settings/settings_store.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolBar;
class QToolButton;

namespace vr::search {
class ResultsView;
struct SearchOutcome;
}

namespace vr::app {

enum class Command {
  CreateList, StartSearch, AddFolder, SaveList, OpenSaved, Exit, Reload, Clear, Undo, OpenFile,
  OpenFolder, CopyFile, DeleteFile, RemoveRow, FileInfo, Recovery, JunkReport, Settings, Language,
  Help, About, Stop
};
inline constexpr int kCommandCount = static_cast<int>(Command::Stop) + 1;

// The controls through which one command is offered; any of them may be missing.
struct CommandControls {
  QAction* menu = nullptr;          // menu entry (the command object where it has one)
  QToolButton* tool = nullptr;      // tool bar button
  QAbstractButton* image = nullptr; // large picture button of the command group
  QPushButton* bottom = nullptr;    // button under the results view
  QAction* popup = nullptr;         // entry of the results view's popup menu
};

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  struct Context {
    std::string work_dir;
    settings::Registry* registry = nullptr;
    Dialogs* dialogs = nullptr;
    // Ends the process with the exit code (Exit and the close box).
    std::function<void(int)> terminate;
  };

  explicit MainWindow(Context context);
  ~MainWindow() override;

  // Start-up steps that follow the main window's creation: work folders, settings, leftover
  // backup, junk report, and the command state derived from the work directory.
  void finish_startup();

  // Text #n of the language table.
  QString text(int n) const;
  const lang::LanguageTable& texts() const { return texts_; }
  const WorkFiles& files() const { return files_; }
  settings::SettingsStore& settings() { return *settings_; }
  Dialogs& dialogs();
  search::ResultsState& results();
  search::ResultsView& results_view() { return *results_view_; }
  Progress& progress();

  // Controls of a command, for tests and the command handlers.
  const CommandControls& controls(Command command) const;
  QComboBox* mask_box() const { return mask_box_; }

  // Statistics area and status bar.
  QString action_line() const;
  QString detail_line() const;
  QString folder_count() const;
  QString file_count() const;
  QString elapsed_text() const;
  QString search_folder() const;
  int gauge() const;
  int file_bar() const;
  QString status_text() const;

  // Run-time state shared by the commands.
  bool byte_compare() const { return byte_compare_; }
  bool byte_compare_asked() const { return byte_compare_asked_; }
  int deleted_junk() const { return deleted_junk_; }
  bool stop_requested() const { return stop_requested_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class WindowProgress;
  class ProgramDialogs;
  friend class MainWindowTestAccess;

  // One row of the command table (main_window.cpp).
  struct CommandRow;
  static const std::vector<CommandRow>& command_table();

  // Building the window.
  void build_menus();
  void build_tool_bar(QWidget* central);
  void build_top_groups(QWidget* central);
  void build_statistics(QWidget* central);
  void build_results(QWidget* central);
  void create_commands();
  void connect_controls();
  void apply_startup_texts();
  void set_title();
  void load_language();

  // Command handlers, one per command.
  void create_list();
  void start_search();
  void add_folder();
  void save_list();
  void open_saved_list();
  void exit_program();
  void reload_copy_list();
  void clear_results();
  void undo_addition();
  void open_file();
  void open_folder();
  void copy_file();
  void delete_file();
  void remove_row();
  void file_information();
  void recovery();
  void junk_report();
  void open_settings();
  void choose_language();
  void help();
  void about();
  void stop();

  // The walk shared by create list and add folder; false when it was stopped.
  struct WalkRun;
  bool run_walk(const QString& folder, WalkRun& run);
  void finish_scan(const QString& folder, const WalkRun& run);
  void finish_addition(const WalkRun& run);
  void report_no_file_taken();
  // The action line after the list was written: with the junk count when junk was moved.
  void show_list_written(int with_junk_text, int plain_text);
  // Commands a completed walk that took files makes available again.
  void offer_commands_after_walk();
  // Runs the search when the scan's options ask for it.
  void search_when_asked();
  void remember_search_mask();
  // Makes the commands that rewrite the file list or the copy list unavailable while an
  // addition walks (on), and gives them back their state (off).
  void addition_guard(bool on);
  // Handing a junk file to the store (the walk's deposit).
  void deposit_junk(const std::string& folder, const std::string& name);

  // Pieces shared by the commands.
  void keep_edits_prompt();
  bool settle_byte_compare();
  QString found_text(std::size_t rows) const;
  void show_single_pair(const search::SearchOutcome& outcome);
  void show_rows(const search::SearchOutcome& outcome);
  void idle_after_search(bool rows_shown);
  void ask_byte_compare_for_scan();
  void reset_results_view();
  void show_error_box(const QString& text);

  // Availability of single controls; a menu entry is only effective while its menu is on.
  void set_on(QAction* entry, bool on);
  void set_on(QAbstractButton* button, bool on);
  void set_menus_on(bool on);
  void set_mask_box_on(bool on);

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
  void loading_state();
  void loaded_state();
  void refresh_after_search();
  void refresh_after_load();
  void startup_command_state();
  void reload_group_from_copy_list();
  void recovery_from_index();
  void junk_report_from_file();

  // Statistics area.
  void set_action(const QString& text);
  void set_detail(const QString& text);
  void set_gauge(int percent);
  void set_file_bar(int percent);
  void reset_clock();
  void start_clock();
  void stop_clock();
  void clock_tick();

  Context context_;
  WorkFiles files_;
  lang::LanguageTable texts_;
  std::unique_ptr<settings::SettingsStore> settings_;
  std::unique_ptr<Progress> progress_;
  std::unique_ptr<ProgramDialogs> dialogs_;

  std::array<CommandControls, kCommandCount> commands_{};
  std::array<QMenu*, 4> menus_{};
  QMenu* popup_menu_ = nullptr;
  QToolBar* tool_bar_ = nullptr;
  QGroupBox* mask_group_ = nullptr;
  QGroupBox* folder_group_ = nullptr;
  QGroupBox* statistics_group_ = nullptr;
  QComboBox* mask_box_ = nullptr;
  QLineEdit* folder_field_ = nullptr;
  QLabel* folders_label_ = nullptr;
  QLabel* files_label_ = nullptr;
  QLabel* elapsed_label_ = nullptr;
  QLabel* folder_count_ = nullptr;
  QLabel* file_count_ = nullptr;
  QLabel* elapsed_ = nullptr;
  QLabel* action_line_ = nullptr;
  QLabel* detail_line_ = nullptr;
  QProgressBar* gauge_ = nullptr;
  QProgressBar* file_bar_ = nullptr;
  search::ResultsView* results_view_ = nullptr;
  QLabel* status_ = nullptr;

  // Run-time state.
  bool byte_compare_ = false;
  bool byte_compare_asked_ = false;
  int deleted_junk_ = 0;
  bool stop_requested_ = false;
  struct GuardedControl {
    QAction* entry;
    QAbstractButton* button;
    bool was_on;
  };
  std::vector<GuardedControl> guarded_;
  bool menus_on_ = true;
  bool skip_next_activation_ = false;
  QTimer clock_timer_;
  QElapsedTimer clock_started_;
};

}  // namespace vr::app
