// The commands of the results view: clear results and remove result row.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/main_window.h"
#include "common/paths.h"
#include "search/results.h"
#include "search/results_view.h"

namespace vr::app {

// Both halves of the reload command are set at the end, and their conditions differ: the tool
// needs only an existing copy list, the menu entry needs copy lines in it.
void MainWindow::clear_results() {
  keep_edits_prompt();
  reset_results_view();
  folder_count_->clear();
  file_count_->clear();
  folder_field_->clear();
  mask_box_->setEditText("*.*");
  set_action(text(130));
  elapsed_->setText(text(183));
  popup_entries(false);
  result_commands(false);
  set_on(commands_[int(Command::Reload)].tool, paths::exists(files_.copy_list));
  set_on(commands_[int(Command::Reload)].menu, copy_list_has_copy_lines(files_));
}

void MainWindow::remove_row() {
  // The plan is made on the row numbers as they stand before anything is removed, so it must be
  // applied before the view changes again.
  const auto removal = search::plan_row_removal(results(), results_view_->rowCount(), results_view_->current_row());
  if (!removal.happened) return;
  results_view_->apply(removal);
  // Read after apply, so the status counts the rows that are left.
  const auto rows_left = static_cast<std::size_t>(results_view_->rowCount());
  set_action(QString::fromStdString(search::removal_status_text(rows_left, results().copies_total, texts_)));
  if (removal.view_empty) {
    result_commands(false);
    if (paths::exists(files_.copy_list)) reload_group(true);
  }
}

}  // namespace vr::app
