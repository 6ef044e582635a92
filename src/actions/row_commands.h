#pragma once
// The commands on a row of the results view: copy to the copy folder, delete, remove row, open
// the file or its folder, file information; and the view's keys and clicks that start them.

#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "actions/file_info_window.h"
#include "common/command_env.h"
#include "results/results.h"

namespace vr::settings {
class SettingsStore;
}
namespace vr::results {
class ResultsView;
struct RowError;
}  // namespace vr::results

namespace vr::actions {

class RowCommands {
 public:
  // trashed: a file went to the trash by a row's delete, written to the cleanup log as a run that
  // the undo of the last cleanup takes back; it is given the records as they stood before.
  using Trashed = std::function<void(vr::results::ResultsState before)>;
  RowCommands(CommandEnv env, settings::SettingsStore& settings, vr::results::ResultsView& results,
              Trashed trashed = {});

  // Binds the commands and connects the results view's keys and clicks.
  void bind();

  void copy_file();
  void delete_file();
  void remove_row();
  void open_file();
  void open_folder();
  void file_info();

 private:
  // The current row's path from the row path list; none without rows or a current row.
  std::optional<std::string> current_path() const;
  // The path of a row, or empty.
  std::string path_of(std::size_t row) const;
  // Copies the row's file to target while it is the file seen; the error box when the target is
  // missing afterwards. A target that cannot be created ends the command in the standard error box.
  // Copies the row's file to target; false when another program took the name meanwhile (nothing
  // was written), true when it is done or refused (and said so).
  bool copy_to(std::size_t row, const std::string& target);
  // Shows why an act on a row's file was refused: the standard error box for a link or a path
  // with "..", the changed-file and last-copy messages, else the error box with `otherwise`.
  void show_refusal(const vr::results::RowError& error, const std::string& path, T otherwise);
  // Opens the path with the desktop's program; the standard error box when it cannot.
  void open_or_report(const QString& path, T failure);
  void show_status_of(std::optional<std::size_t> row);
  void show_status_of_current_row();
  // The delete's two ends: to the trash (asking to delete for good where no trash takes the
  // file), or for good; false when the file stays, its message shown.
  bool trash_row(std::size_t row, const std::string& path);
  bool delete_row(std::size_t row);
  void toggle_trash();
  void clear_after_last_pair();
  void mark_first_row();
  void clicked();
  void double_clicked();
  void run_if_on(Command command, void (RowCommands::*handler)());

  // The file information window while it is open.
  void fill_info(FileInfoWindow& window, std::size_t row);
  void info_next(FileInfoWindow& window);
  void info_previous(FileInfoWindow& window);

  CommandEnv env_;
  MainView& view_;
  settings::SettingsStore& settings_;
  vr::results::ResultsView& results_;
  Trashed trashed_;
  // The records before the file of a row went to the trash, until the row left the view.
  std::optional<vr::results::ResultsState> before_trash_;
  QObject connections_;  // the view's signals reach this object only while it lives
  FileInfoWindow* info_window_ = nullptr;
  std::optional<FileInfoWindow::Place> info_place_;  // where the window stood when it closed
};

}  // namespace vr::actions
