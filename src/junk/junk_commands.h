#pragma once
// The recovery window and the junk report viewer, and what their buttons do.

#include <QString>
#include <cstddef>

#include "common/command_env.h"

namespace vr::junk {

class Recovery;
class RecoveryWindow;
enum class RecoveryRequest;

class JunkCommands {
 public:
  explicit JunkCommands(CommandEnv env);

  void bind();

  // The recovery command: the window opens only when the junk store holds entries.
  void open_recovery();
  // The junk report command.
  void open_junk_report();

 private:
  void carry_out(RecoveryRequest request, Recovery& recovery, RecoveryWindow& window);
  void restore(Recovery& recovery, RecoveryWindow& window, std::size_t reselect_at);
  void erase(Recovery& recovery, RecoveryWindow& window, std::size_t reselect_at, bool with_report);
  void restore_all(Recovery& recovery, RecoveryWindow& window);
  void erase_all(Recovery& recovery, RecoveryWindow& window, bool with_report);
  void remove_row(Recovery& recovery, RecoveryWindow& window);
  void show_properties(const Recovery& recovery, bool short_size);
  // The window's selection and count line after rows left the list.
  void show_list(const Recovery& recovery, RecoveryWindow& window);
  // The list has become empty through a restore or an erase.
  void list_emptied(Recovery& recovery, RecoveryWindow& window, bool single);
  void report_line_written();
  // The question asked before a restore replaces a file.
  bool confirm_replace(const std::string& path);
  void status(const QString& text);

  CommandEnv env_;
  MainView& view_;
  // Kept for the whole run: the row the user last chose in the recovery window.
  std::size_t saved_row_ = 0;
  // The viewer's count label keeps its text when the report is missing.
  QString report_count_;
};

}  // namespace vr::junk
