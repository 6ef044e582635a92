#pragma once
// The main window, a view: its areas, the controls of every command from one table, the
// command groups and switches, the statistics area and the status bar. The commands live with
// their subsystems and reach the window through MainView.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/command_id.h"
#include "common/dialogs.h"
#include "common/hover_hints.h"
#include "common/job_notices.h"
#include "common/main_view.h"
#include "common/texts.h"
#include "common/window_host.h"
#include "common/work_files.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolBar;
class QToolButton;

namespace vr {
class ElidedLabel;
}

namespace vr::results {
class FilterBar;
class ResultsView;
struct ResultsState;
}  // namespace vr::results

namespace vr::app {

class WindowProgress;
using vr::Command;
using vr::kCommandCount;

// The controls through which one command is offered; any of them may be missing.
struct CommandControls {
  QAction* menu = nullptr;           // menu entry (the command object where it has one)
  QToolButton* tool = nullptr;       // tool bar button
  QAbstractButton* image = nullptr;  // large picture button of the command group
  QPushButton* bottom = nullptr;     // button under the results view
  QAction* popup = nullptr;          // entry of the results view's popup menu
};

class MainWindow : public QMainWindow, public MainView, public Switchboard {
  Q_OBJECT

 public:
  // dialogs and windows are the program's seams; the window wraps them so that returning from a
  // message box is not taken for a re-activation. close runs on the close box.
  MainWindow(const WorkFiles& files, const Texts& texts, Dialogs& dialogs, WindowHost& windows,
             std::function<void()> close);
  ~MainWindow() override;

  Dialogs& dialogs();
  WindowHost& windows();
  vr::results::ResultsState& results();
  vr::results::ResultsView& results_view() { return *results_view_; }
  // The filter bar above the results view, hidden until it is opened.
  vr::results::FilterBar& filter_bar() { return *filter_bar_; }

  // Captions, menus, tool tips and the title in the language in use (start-up).
  void apply_texts();
  // The same after another language was chosen, with the results view's headers.
  void apply_texts_to_every_window();
  // The search masks offered by the mask box; the box shows "*.*".
  void set_search_masks(const std::vector<std::string>& masks);

  // Controls of a command, for tests.
  const CommandControls& controls(Command command) const;
  // The command's name in messages and tests ("create list"); every command has a row.
  static const char* command_name(Command command);
  QComboBox* mask_box() const { return mask_box_; }

  // Statistics area and status bar, as shown.
  QString action_line() const;
  QString detail_line() const;
  QString folder_count() const;
  QString file_count() const;
  QString elapsed_text() const;
  int gauge() const;
  int file_bar() const;
  QString status_text() const;

  // MainView and Switchboard.
  void bind(Command command, std::function<void()> handler) override;
  void run(Command command) override;
  void set_on(Command command, unsigned controls, bool on) override;
  bool is_on(Command command, ControlKind control) const override;
  void set_menus_on(bool on) override;
  bool menus_on() const override { return menus_on_; }
  void set_mask_box_on(bool on) override;
  bool mask_box_on() const override;
  void settle(Mode mode) override;
  void set_checked(Command command, bool checked) override;
  bool is_checked(Command command) const override;
  void focus(Command command, ControlKind control) override;
  void set_action(const QString& text) override;
  void set_detail(const QString& text) override;
  void set_folder_count(const QString& text) override;
  void set_file_count(const QString& text) override;
  void set_gauge(int percent) override;
  void set_file_bar(int percent) override;
  void reset_clock() override;
  void start_clock() override;
  void stop_clock() override;
  Progress& progress() override;
  // The progress display itself (tests reach its yield hook through it).
  WindowProgress& window_progress() { return *progress_; }
  bool stop_requested() const override { return stop_requested_; }
  void set_stop_requested(bool requested) override { stop_requested_ = requested; }
  QString search_folder() const override;
  void set_search_folder(const QString& folder) override;
  QString mask_text() const override;
  void set_mask_text(const QString& mask) override;
  void add_search_mask(const QString& mask) override;
  void set_status(const QString& text) override;
  void reset_results_view() override;
  void job_started(Job job) override;
  void job_ended(Job job) override;
  // The timing of long jobs (tests set its clock).
  JobNotices& job_notices() { return *notices_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fit_action_line();
  class ProgramDialogs;
  class ProgramWindows;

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
  void create_controls(const CommandRow& row);
  void place_controls();
  void add_status_hints();
  void apply_captions();
  void apply_title();
  // The height fitted to the screen: the results view gives up what the screen lacks.
  void fit_screen();
  void place_lower_areas();

  QString text(T n) const;
  // The stop button: the request rises on its press, the stop command runs on its release.
  void stop_pressed();
  void stop_released();
  void stop_press_finished();
  // A command's shortcut wins over the editing keys of the focused field.
  bool is_command_shortcut(const QKeyEvent& key) const;
  void clock_tick();

  const WorkFiles& files_;
  const Texts& texts_;
  std::function<void()> close_;
  std::unique_ptr<WindowProgress> progress_;
  std::unique_ptr<ProgramDialogs> dialogs_;
  std::unique_ptr<ProgramWindows> windows_;
  std::unique_ptr<HoverHints> hints_;
  std::unique_ptr<DesktopNotifier> notifier_;
  std::unique_ptr<JobNotices> notices_;

  std::array<CommandControls, kCommandCount> commands_{};
  std::array<std::function<void()>, kCommandCount> handlers_{};
  std::array<QMenu*, 4> menus_{};
  QMenu* popup_menu_ = nullptr;
  QToolBar* tool_bar_ = nullptr;
  QGroupBox* mask_group_ = nullptr;
  QGroupBox* folder_group_ = nullptr;
  QGroupBox* command_group_ = nullptr;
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
  vr::results::ResultsView* results_view_ = nullptr;
  vr::results::FilterBar* filter_bar_ = nullptr;
  ElidedLabel* status_ = nullptr;
  QWidget* status_bar_ = nullptr;
  int squeeze_ = 0;  // height the results view gave up to fit the screen

  bool stop_requested_ = false;
  bool stop_press_pending_ = false;
  bool stop_deferred_ = false;
  bool awaiting_stop_release_ = false;  // the button went unavailable under the press
  int running_ = 0;                     // commands running, nested ones included

  friend class WindowProgress;
  bool menus_on_ = true;
  WindowStates states_;
  bool skip_next_activation_ = false;
  QTimer clock_timer_;
  QElapsedTimer clock_started_;
};

}  // namespace vr::app
