#include "results/saved_list_commands.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <algorithm>

#include "common/file_copy.h"
#include "common/lines.h"
#include "common/paths.h"
#include "common/progress.h"
#include "results/reload.h"
#include "results/results.h"
#include "results/results_view.h"
#include "results/row_files.h"
#include "results/save_name_window.h"
#include "results/saved_lists.h"
#include "results/saved_lists_window.h"
#include "search/copy_list.h"
#include "settings/settings_store.h"

namespace vr::results {
namespace {

// Rows are drawn in batches, with the gauge refreshed and events let through between them.
constexpr std::size_t kRowBatch = 256;

// How long the main window may take to become active again after the saved-lists window closed.
constexpr int kActivationWaitMs = 300;

// The platform's error for a saved file that cannot be opened.

QString qt_text(const std::string& utf8) { return QString::fromStdString(utf8); }

QStringList qt_list(const std::vector<std::string>& texts) {
  QStringList list;
  for (const auto& text : texts) list << qt_text(text);
  return list;
}

// An empty total counts as complete, which also avoids a division by zero. The product comes first
// so that integer division keeps the percentage: 256 of 1000 gives 25600 / 1000 = 25, while
// dividing first would give 0.
int percent(std::size_t done, std::size_t total) {
  return total == 0 ? 100 : static_cast<int>(100 * done / total);
}

// The window the program's windows belong to: the main window, active when a command runs.
QWidget* owner() { return QApplication::activeWindow(); }

// Lets the window system hand the activation back to the main window after a window closed, so
// that the late re-activation, which forgets the recorded row count, comes before a reload.
void let_activation_return() {
  QElapsedTimer waited;
  waited.start();
  const auto active_shown = [] {
    return QApplication::activeWindow() && QApplication::activeWindow()->isVisible();
  };
  // Gives up after the time limit, so a desktop where no window of the program becomes active
  // again cannot hold the command forever.
  while (!active_shown() && waited.elapsed() < kActivationWaitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  // One more pass handles events that are still queued once the window is active, and runs even
  // when the loop had nothing to wait for.
  QCoreApplication::processEvents();
}

}  // namespace

SavedListCommands::SavedListCommands(CommandEnv env, settings::SettingsStore& settings, ResultsView& results)
    : env_(env), view_(env.view), settings_(settings), results_(results) {}

// The handlers capture this, so the object has to live as long as the view can call them.
void SavedListCommands::bind() {
  view_.bind(Command::SaveList, [this] { save_list(); });
  view_.bind(Command::OpenSaved, [this] { open_saved_list(); });
  view_.bind(Command::Reload, [this] { reload_copy_list(); });
}

void SavedListCommands::inform(T text) const {
  env_.dialogs.inform(env_.text(T::MessageTitle), env_.text(text), Dialogs::Icon::Information);
}

bool SavedListCommands::results_edited() const {
  // Rows the filter hides or the view cannot show are not taken away.
  return results_.rowCount() >= 1 && results_.state().edited();
}

// ---- Keep edits and save list --------------------------------------------------------------

void SavedListCommands::keep_edits_prompt() {
  // Callers get no answer back: whether the user declines, a work file is missing or the list is
  // saved, they carry on with replacing the results.
  if (!results_edited()) return;
  if (!env_.dialogs.ask(env_.text(T::QuestionTitle), env_.text(T::SaveChangesQuestion))) return;
  if (!paths::exists(env_.files.file_list)) {
    inform(T::NoFileListToResave);
  } else if (!paths::exists(env_.files.copy_list)) {
    inform(T::NoCopyListToResave);
  } else {
    show_save_name_window();
  }
}

// Both work files must exist before a name is asked for. Unlike the keep-edits prompt, this also
// runs for unedited results.
void SavedListCommands::save_list() {
  if (!paths::exists(env_.files.file_list)) {
    inform(T::NoFileListFile);
  } else if (!paths::exists(env_.files.copy_list)) {
    inform(T::NoCopyListFile);
  } else {
    show_save_name_window();
  }
}

// The folder is made before the window opens, because save_under_name refuses to write when it is
// not a real folder. The suggested name goes in first; filling the saved names afterwards keeps it
// as the typed text.
void SavedListCommands::show_save_name_window() {
  const SavedLists saved(env_.files);
  saved.make_folder();
  SaveNameWindow window(
      env_.texts, [this](const QString& text) { view_.set_status(text); }, owner());
  window.set_name(qt_text(suggested_list_name(view_.search_folder().toStdString(), env_.texts)));
  window.set_saved_names(qt_list(saved.names()));
  // The window is the context object, so the connection ends with it and the captured reference
  // cannot be used after the window is gone.
  QObject::connect(&window, &SaveNameWindow::save_requested, &window,
                   [this, &window](const QString& name) { save_under_name(window, name); });
  env_.windows.run(window);
}

// The window is accepted only when the saving has run without a CopyError. The early returns leave
// it open, with the name still in the box for another try.
void SavedListCommands::save_under_name(SaveNameWindow& window, const QString& name) {
  const std::string typed = name.toStdString();
  if (!is_valid_list_name(typed)) return;  // such a name would leave the folder
  const SavedLists saved(env_.files);
  // A link in place of the folder would send the lists elsewhere: nothing is written.
  if (!paths::is_real_folder(saved.folder())) {
    env_.show_error(T::CannotCreateFolder, saved.folder());
    return;
  }
  try {
    if (results_edited()) {
      save_edited(saved, typed);
    } else {
      save_unedited(saved, typed);
    }
  } catch (const CopyError& error) {
    env_.show_error(T::CannotCreateFile, error.destination());
    return;
  }
  window.accept();
}

void SavedListCommands::save_edited(const SavedLists& saved, const std::string& name) {
  ResultsState& state = results_.state();
  SaveParts parts;
  parts.file_list = paths::exists(env_.files.file_list);
  // Without the copy list there is no header, and rows alone would not make a copy list. The list
  // holds the rows the view holds without its filter, in the search's order.
  if (paths::exists(env_.files.copy_list)) {
    parts.copies = SaveParts::Copies::rows;
    ListedRows listed = listed_rows(state);
    parts.marks = std::move(listed.marks);
    parts.paths = std::move(listed.paths);
  }
  saved.save(name, parts);
  view_.settle(Mode::ListSaved);
  state.recorded_rows = state.rows.size();  // the edits count as saved
}

void SavedListCommands::save_unedited(const SavedLists& saved, const std::string& name) {
  SaveParts parts;
  if (paths::exists(env_.files.file_list)) {
    parts.file_list = !paths::exists(saved.list_path(name)) ||
                      env_.dialogs.ask(env_.text(T::QuestionTitle), env_.text(T::FileExistsReplace));
  }
  if (paths::exists(env_.files.copy_list)) parts.copies = SaveParts::Copies::copy_list;
  if (saved.save(name, parts).file_list) view_.settle(Mode::ListSaved);
}

// ---- Open saved list -------------------------------------------------------------------------

void SavedListCommands::open_saved_list() {
  const SavedLists saved(env_.files);
  // A list whose copy list is gone cannot be opened: the window would show nothing.
  if (saved.openable_entries().empty()) {
    inform(T::NoSavedLists);
    return;
  }
  keep_edits_prompt();

  // Read again after the prompt, which may just have saved a new list that belongs in the window.
  entries_ = saved.openable_entries();
  SavedListsWindow window(
      env_.texts, [this](const QString& text) { view_.set_status(text); }, owner());
  window.set_entries(qt_list(entries_));
  window.set_tally("    " + env_.text(T::SavedListsCount) + " " + QString::number(entries_.size()));
  window.select(0);
  QObject::connect(&window, &SavedListsWindow::delete_requested, &window,
                   [this, &window] { delete_entry(window); });
  QObject::connect(&window, &SavedListsWindow::delete_all_requested, &window,
                   [this, &window] { delete_all_entries(window); });
  const bool open = env_.windows.run(window) == QDialog::Accepted;
  // The name is copied out of entries_ before that list is cleared. The index is checked against
  // the current size, since deletions in the window shorten the list, and a window that was not
  // accepted opens nothing.
  const auto chosen = window.selected();
  std::string entry;
  if (open && chosen && static_cast<std::size_t>(*chosen) < entries_.size()) {
    entry = entries_[static_cast<std::size_t>(*chosen)];
  }
  entries_.clear();
  if (!entry.empty()) open_entry(entry);
}

void SavedListCommands::delete_entry(SavedListsWindow& window) {
  const auto chosen = window.selected();
  if (!chosen || static_cast<std::size_t>(*chosen) >= entries_.size()) return;
  const auto position = static_cast<std::size_t>(*chosen);
  const SavedLists saved(env_.files);
  const std::string entry = entries_[position];
  if (paths::exists(paths::join(saved.folder(), entry)) &&
      env_.dialogs.ask(env_.text(T::QuestionTitle),
                       env_.text(T::DeleteSavedListHintAndQuestion) + " " + qt_text(entry))) {
    saved.remove(entry);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    window.remove_entry(*chosen);
    window.set_tally(env_.text(T::SavedListsLeftCount) + " " + QString::number(entries_.size()));
  }
  view_.settle(entries_.empty() ? Mode::NoSavedListsLeft : Mode::SavedListsLeft);
  if (entries_.empty()) {
    window.reject();
    return;
  }
  window.select(static_cast<int>(std::min(position, entries_.size() - 1)));
}

void SavedListCommands::delete_all_entries(SavedListsWindow& window) {
  if (env_.dialogs.ask(env_.text(T::QuestionTitle), env_.text(T::DeleteAllSavedListsHintAndQuestion) + "?")) {
    const SavedLists saved(env_.files);
    while (!entries_.empty()) {
      saved.remove(entries_.front());
      entries_.erase(entries_.begin());
      window.remove_entry(0);
      window.set_tally(env_.text(T::SavedListsLeftCount) + " " + QString::number(entries_.size()));
    }
    view_.settle(Mode::NoSavedListsLeft);
  }
  window.reject();
}

void SavedListCommands::open_entry(const std::string& entry) {
  OpenOutcome outcome;
  try {
    outcome = SavedLists(env_.files).open(entry);
  } catch (const CopyError& error) {
    env_.show_error(T::CannotCreateFile, error.destination());
    return;
  }
  switch (outcome.end) {
    case OpenEnd::unreadable:
      env_.show_error(T::CannotOpenFile, outcome.unreadable);
      return;
    case OpenEnd::copy_list_kept:
      env_.dialogs.inform(env_.text(T::ErrorTitle), env_.text(T::CannotLoadLists), Dialogs::Icon::Error);
      return;
    case OpenEnd::file_list_only:
      env_.session.searched_folders.clear();
      return;
    case OpenEnd::opened:
      env_.session.searched_folders.clear();
      let_activation_return();
      reload_copy_list();
      return;
  }
}

// ---- Reload copy list ------------------------------------------------------------------------

void SavedListCommands::reload_copy_list() {
  ResultsState& state = results_.state();
  view_.reset_clock();
  state.copies_total = 0;
  view_.set_detail(QString());
  search::CopyList copy_list(env_.files.work_dir);
  if (lines::count(copy_list.path()) <= search::kHeaderLines) {
    discard_copy_list_without_copies();
    return;
  }

  view_.reset_results_view();
  // The rows recorded before are gone from the view: a half-drawn list is not an edited one.
  state.recorded_rows = 0;
  view_.set_action(env_.text(T::LoadedReferencesZero));
  // The result commands and the popup menu act on the rows: off while they are read and drawn.
  view_.settle(Mode::Loading);
  view_.set_action(env_.text(T::LoadingCopyList));
  view_.set_gauge(0);

  Progress& progress = view_.progress();
  search::ReloadList list = copy_list.read_for_reload([&progress](std::size_t done, std::size_t total) {
    progress.set_gauge(percent(done, total));
    progress.yield();
  });
  if (env_.session.closing) return;
  if (list.check == search::ReloadCheck::not_vantorel) {
    inform(T::NotACopyList);
    view_.settle(Mode::NotACopyList);
    view_.settle(Mode::ListsRefreshed);
    return;
  }
  show_header(list);
  if (list.check == search::ReloadCheck::bad_mark) {
    reject_bad_mark();
    return;
  }
  if (list.too_many) {
    env_.dialogs.inform(env_.text(T::MessageTitle),
                        QString::fromStdString(results::list_rows_cut_text(list.lines.size(), env_.texts)),
                        Dialogs::Icon::Information);
  }

  drop_repeated_paths(list.lines);
  repair_lone_rows(list.lines);
  drop_groups_of_one_file(list.lines);
  std::vector<std::string> paths;
  std::vector<std::string> marks;
  for (auto& line : list.lines) {
    marks.push_back(std::move(line.mark));
    paths.push_back(std::move(line.path));
  }
  // A reloaded row acts only on the file its path reaches now, and only once its equality with
  // its kept file is proved again.
  const std::vector<std::optional<FileIdentity>> seen = identities_now(paths);
  std::vector<Row> rows = make_rows(std::move(paths), marks);
  for (std::size_t k = 0; k < rows.size(); ++k) rows[k].seen = seen[k];
  results_.record(std::move(rows), true);
  results_.state().equality = Equality::from_file;
  results_.state().every_group = !list.too_many;
  if (!draw_rows()) return;
  show_loaded_rows(list);
}

void SavedListCommands::discard_copy_list_without_copies() {
  view_.settle(Mode::NothingToReload);
  inform(T::NoCopyReferences);
  paths::remove_file(env_.files.copy_list);
  view_.settle(Mode::ListsRefreshed);
}

void SavedListCommands::show_header(const search::ReloadList& list) {
  view_.set_search_folder(qt_text(list.header.folder));
  view_.set_mask_text(qt_text(list.header.mask));
  view_.set_folder_count(qt_text(list.header.folder_count));
  view_.set_file_count(qt_text(list.header.file_count));
  view_.set_gauge(100);
  view_.set_file_bar(100);
}

void SavedListCommands::reject_bad_mark() {
  view_.reset_results_view();
  view_.set_gauge(100);
  view_.set_search_folder(QString());
  view_.set_action(env_.text(T::CopiesFoundZero));
  paths::remove_file(env_.files.copy_list);
  view_.settle(Mode::ListsRefreshed);
  view_.settle(Mode::OldCopyList);
  inform(T::OldCopyList);
}

bool SavedListCommands::draw_rows() {
  ResultsState& state = results_.state();
  const std::size_t rows = state.rows.size();
  for (std::size_t r = 0; r < rows; r += kRowBatch) {
    const std::size_t end = std::min(rows, r + kRowBatch);
    results_.draw_rows(end - r);
    view_.set_gauge(percent(end, rows));
    view_.progress().yield();
    if (env_.session.closing) return false;
  }
  state.recorded_rows = rows;
  view_.set_gauge(100);
  return true;
}

void SavedListCommands::show_loaded_rows(const search::ReloadList& list) {
  const ResultsState& state = results_.state();
  const std::size_t rows = state.rows.size();
  if (rows == 0) {
    view_.set_action(env_.text(T::LoadedReferencesZero));
    view_.settle(Mode::NoneReloaded);
    inform(T::ListedFilesMissing);
    return;
  }
  results_.setFocus();
  view_.settle(Mode::RowsReloaded);
  if (rows == 1) {
    // A single file is not a copy.
    paths::remove_file(env_.files.copy_list);
    view_.set_action(env_.text(T::CopiesFoundZero));
    view_.settle(Mode::ListsRefreshed);
    view_.reset_results_view();
    view_.set_search_folder(QString());
    view_.set_folder_count(QString());
    view_.set_file_count(QString());
    return;
  }
  view_.set_action(qt_text(reload_status_text(list.copy_line_count, rows, state.copies_total, env_.texts)));
  view_.settle(Mode::Reloaded);
  results_.select_row(0);
}

}  // namespace vr::results
