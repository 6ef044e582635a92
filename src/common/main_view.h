#pragma once
// What the commands see of the main window: its commands and their controls, which a command
// settles in the mode it reached (the state table of window_states.h), the statistics area, the top
// fields and the status bar.

#include <QString>
#include <functional>

#include "common/command_id.h"
#include "common/job_notices.h"
#include "common/window_states.h"

namespace vr {

class Progress;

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

  // Every control as the mode makes it, from what the work files hold now.
  virtual void settle(Mode mode) = 0;
  virtual bool is_on(Command command, ControlKind control) const = 0;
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
};

}  // namespace vr
