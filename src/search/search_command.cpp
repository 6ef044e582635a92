// The start-search command of the main window: checks, the engine's stages, and the rows.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/main_window.h"
#include "common/paths.h"
#include "common/size_text.h"
#include "scan/file_list.h"
#include "search/copy_list.h"
#include "search/engine.h"
#include "search/results.h"
#include "search/results_view.h"

namespace vr::app {
namespace {

// Shown when no file of the file list exists; it is not a text of the language table.
const char* const kNoListedFileExists =
    "По указанным в файле Report.vrl ссылкам файлов не существует (возможно отсутствует доступ). "
    "Поиск копий невозможен.";

// Rows are drawn in batches, with the action line and the gauge refreshed between them.
constexpr std::size_t kRowBatch = 256;

}  // namespace

// With the option off, byte comparison is off and no question is asked. With it on, the user's
// answer decides, unless the asked flag is set, in which case the earlier value stays.
bool MainWindow::settle_byte_compare() {
  const bool option = settings_->settings().byte_compare;
  if (option && !byte_compare_asked_) {
    byte_compare_ = dialogs().ask(text(126), text(185));
    if (byte_compare_) byte_compare_asked_ = false;
  } else if (!option) {
    byte_compare_ = false;
  }
  return byte_compare_;
}

// The row count comes from the caller but the total from the view, so during drawing the total
// covers just the rows added so far.
QString MainWindow::found_text(std::size_t rows) const {
  return QString::fromStdString(search::rows_status_text(rows, results_view_->state().copies_total, texts_));
}

// Runs in three steps: checks that can end the command early, preparation of the window and the
// copy list, and the engine, whose outcome picks one of the endings below. The early checks come
// before start_clock, so their returns leave no clock running.
void MainWindow::start_search() {
  // Checks.
  results().copies_total = 0;
  keep_edits_prompt();
  results().marks.clear();
  scan::FileList file_list(files_.work_dir);
  if (!file_list.present()) {
    dialogs().inform(text(128), text(192), Dialogs::Icon::Error);
    return;
  }
  if (paths::entry_size(file_list.path()) == 0) {
    stop();
    set_action(text(130));
    set_detail(QString());
    set_gauge(100);
    dialogs().inform(text(127), text(193), Dialogs::Icon::Information);
    return;
  }
  // A single listed file has nothing to be compared with.
  if (file_list.count() == 1) {
    dialogs().inform(text(127), text(194), Dialogs::Icon::Information);
    return;
  }
  start_clock();
  remember_search_mask();
  settle_byte_compare();
  search::CopyList copy_list(files_.work_dir);
  // A missing copy list gets a fallback header first, because reset_to_header below reads the
  // folder, mask and counts from the list. The values set here stand only until that header fills
  // the same fields.
  if (!copy_list.exists()) {
    copy_list.write_fallback_header(texts_);
    folder_field_->setText(text(195));
    mask_box_->setEditText("*.*");
    folder_count_->setText("?");
    file_count_->setText("?");
  }
  reset_results_view();
  set_action(text(130));
  busy_state();
  result_commands(false);
  popup_entries(false);
  // Cleared before the engine starts, so that a stop asked for in an earlier search does not carry
  // over into this one.
  stop_requested_ = false;
  set_on(commands_[int(Command::Stop)].image, true);
  set_gauge(0);
  set_detail(QString());
  const search::CopyHeader header = copy_list.reset_to_header();
  folder_field_->setText(QString::fromStdString(header.folder));
  mask_box_->setEditText(QString::fromStdString(header.mask));
  folder_count_->setText(QString::fromStdString(header.folder_count));
  file_count_->setText(QString::fromStdString(header.file_count));

  // The engine's stages.
  search::SearchOptions options;
  options.byte_mode = byte_compare_;
  options.show_memory_use = settings_->settings().show_memory_use;
  const search::SearchOutcome outcome = search::run_search(file_list.read(), options, progress(), texts_);
  // Told before the endings are sorted out, so the notice appears whichever of them follows.
  if (outcome.limit_hit) dialogs().inform(text(127), text(210), Dialogs::Icon::Information);

  // Each case restores the controls its ending needs and returns. There is no default: a new
  // SearchEnd value needs its own case, or the command would end with the window still in its busy
  // state.
  switch (outcome.end) {
    case search::SearchEnd::stopped_before_rows:
      search_group(true);  // the stop button's release restores the rest
      return;
    case search::SearchEnd::stopped_in_rows:
      create_group(true);
      return;
    case search::SearchEnd::none_exist:
      stop_clock();
      stop();
      set_action(text(130));
      set_detail(QString());
      dialogs().inform(text(128), kNoListedFileExists, Dialogs::Icon::Error);
      return;
    case search::SearchEnd::no_candidates:
      popup_entries(true);
      stop_clock();
      stop();
      set_action(text(130));
      set_detail(QString());
      set_gauge(100);
      return;
    case search::SearchEnd::none_confirmed:
      stop_clock();
      stop();
      set_action(text(130));
      set_detail(QString());
      return;
    case search::SearchEnd::single_pair:
      show_single_pair(outcome);
      return;
    case search::SearchEnd::rows:
      show_rows(outcome);
      return;
  }
}

void MainWindow::show_single_pair(const search::SearchOutcome& outcome) {
  const std::string& earlier = outcome.pair_earlier;
  const std::string& later = outcome.pair_later;
  results().paths = {earlier, later};
  // A lambda, because the text is needed twice and must read the total anew each time: once before
  // the two rows are added and once after.
  const auto pair_text = [this] {
    return text(207) + "  " + text(321) + "  " +
           QString::fromStdString(size_text(results().copies_total, search::size_units(texts_))) + ".";
  };
  set_action(pair_text());
  results_view_->add_pair_row(earlier);
  results_view_->add_pair_row(later);
  search::CopyList copy_list(files_.work_dir);
  // The later path goes first, as in a candidate entry, where A is the inner, later path and B the
  // outer, earlier one. The view shows them the other way round.
  if (copy_list.exists()) copy_list.append_pair(later, earlier);
  stop_clock();
  set_detail(QString());
  set_gauge(100);
  popup_entries(true);
  result_commands(true);
  if (paths::usable(files_.junk_report)) set_on(commands_[int(Command::JunkReport)].tool, true);
  stop();
  reload_group(false);
  set_action(pair_text());
  results_view_->setFocus();
  results_view_->select_row(0);
  status_->setText("  " + QString::fromStdString(earlier));
  results().recorded_rows = 2;
}

// Takes over the outcome's rows and marks, draws them in batches, then records them in the copy
// list and brings the controls back to idle. The list is written only after the last batch, so a
// stop during drawing adds nothing to it.
void MainWindow::show_rows(const search::SearchOutcome& outcome) {
  auto& state = results();
  state.paths = outcome.rows;
  state.marks = outcome.marks;
  set_gauge(100);
  set_file_bar(100);
  const std::size_t rows = state.paths.size();
  // For 600 rows the batches end at 256, 512 and 600 and the gauge shows 42, 85 and 100. With no
  // rows the loop is skipped, which also keeps the division by rows from meeting a zero.
  for (std::size_t r = 0; r < rows; r += kRowBatch) {
    set_action(found_text(r));
    const std::size_t end = std::min(rows, r + kRowBatch);
    results_view_->add_rows(state.paths, state.marks, r, end);
    set_gauge(static_cast<int>(100 * end / rows));
    // A stop leaves the rows drawn so far in view and returns before recorded_rows is set.
    if (progress().yield()) {
      create_group(true);
      return;
    }
  }

  search::CopyList copy_list(files_.work_dir);
  if (rows > 0) {
    results_view_->setFocus();
    results_view_->select_row(0);
    status_->setText("  " + QString::fromStdString(state.paths[0]));
  }
  state.recorded_rows = rows;
  if (copy_list.exists() && !state.paths.empty() && !state.marks.empty()) {
    copy_list.append_rows(state.marks, state.paths);
  }
  if (rows == 0) {
    result_commands(false);
    if (copy_list.exists()) reload_group(true);
  }
  stop_clock();
  create_group(true);
  exit_group_on();
  add_group(true);
  result_commands(true);
  stop();
  // The batch texts give the count before their batch, so for 600 rows the last one said 512; this
  // one gives the full number.
  set_action(found_text(rows));
  set_detail(QString());
  set_on(commands_[int(Command::Clear)].menu, true);
  if (copy_list.has_copy_lines()) reload_group(true);
  // Comes after the other switches so that its choice stands: without rows it turns the result
  // commands, enabled above, off again, and with rows it turns the reload group off.
  idle_after_search(rows > 0);
  // The user's answer held for this search only. With the flag cleared, the next search asks again
  // if the option is on.
  byte_compare_ = settings_->settings().byte_compare;
  byte_compare_asked_ = false;
}

void MainWindow::idle_after_search(bool rows_shown) {
  search_group(true);
  help_group(true);
  set_on(commands_[int(Command::Stop)].image, false);
  if (rows_shown) {
    result_commands(true);
    reload_group(false);
  } else {
    result_commands(false);
  }
  // Only switched on here; without a saved list the group keeps the state it had.
  if (paths::has_file_with_suffix(files_.saved, ".vrl")) open_saved_group(true);
  create_group(true);
  save_group(true);
  settings_group(true);
  set_mask_box_on(true);
  set_menus_on(true);
  // Undo depends on a backup of the file list. It is looked up once, so the tool and the menu
  // entry agree.
  const bool undo = scan::FileList(files_.work_dir).backup_present();
  set_on(commands_[int(Command::Undo)].tool, undo);
  set_on(commands_[int(Command::Undo)].menu, undo);
  recovery_from_index();
  if (paths::usable(files_.junk_report)) set_on(commands_[int(Command::JunkReport)].tool, true);
}

}  // namespace vr::app
