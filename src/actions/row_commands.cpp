/*
 * Carries out the commands that act on one row of the results view, whether they start from the
 * menu, a key or a click. bind() ties the commands and the view's signals to the methods, which
 * find their file through the view's current row and the records in results_.state(). An act that
 * removes a file asks first, then works under a journal and the work folder lock, and touches the
 * view only once the file is really gone. Copying and file information first open the row's file
 * through open_row_file, so a file that differs from the recorded one is refused, with
 * show_refusal choosing the message. The records as they stood before a trashing wait in
 * before_trash_ until the row has left the view.
 */
#include "actions/row_commands.h"

#include "actions/file_info.h"
#include "actions/row_actions.h"
#include "cleanup/cleanup_run.h"
#include "common/file_copy.h"
#include "common/journal.h"
#include "common/paths.h"
#include "common/trash_can.h"
#include "results/results.h"
#include "results/results_view.h"
#include "results/row_files.h"
#include "settings/settings_store.h"

namespace vr::actions {
namespace {

QString qt_text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

// trashed may be empty; delete_file tests it before calling.
RowCommands::RowCommands(CommandEnv env, settings::SettingsStore& settings, vr::results::ResultsView& results,
                         Trashed trashed)
    : env_(env), view_(env.view), settings_(settings), results_(results), trashed_(std::move(trashed)) {}

void RowCommands::bind() {
  view_.bind(Command::CopyFile, [this] { copy_file(); });
  view_.bind(Command::DeleteFile, [this] { delete_file(); });
  view_.bind(Command::RemoveRow, [this] { remove_row(); });
  view_.bind(Command::OpenFile, [this] { open_file(); });
  view_.bind(Command::OpenFolder, [this] { open_folder(); });
  view_.bind(Command::FileInfo, [this] { file_info(); });
  view_.bind(Command::DeleteToTrash, [this] { toggle_trash(); });

  using vr::results::ResultsView;
  // Counted anew at each key press, since rows come and go after bind() has run.
  const auto rows = [this] { return static_cast<std::size_t>(results_.rowCount()); };
  QObject::connect(&results_, &ResultsView::up_pressed, &connections_,
                   [this, rows] { show_status_of(row_for_up(results_.current_row(), rows())); });
  QObject::connect(&results_, &ResultsView::down_pressed, &connections_,
                   [this, rows] { show_status_of(row_for_down(results_.current_row(), rows())); });
  // The row a page key lands on is not worked out here, so the old path is cleared rather than
  // left standing for the wrong row.
  QObject::connect(&results_, &ResultsView::page_pressed, &connections_,
                   [this] { view_.set_status(QString()); });
  // The keys follow their commands: while a command is off (a search or a reload drawing its
  // rows), its key does nothing.
  QObject::connect(&results_, &ResultsView::enter_pressed, &connections_,
                   [this] { run_if_on(Command::OpenFile, &RowCommands::open_file); });
  QObject::connect(&results_, &ResultsView::delete_pressed, &connections_,
                   [this] { run_if_on(Command::DeleteFile, &RowCommands::delete_file); });
  QObject::connect(&results_, &ResultsView::space_pressed, &connections_,
                   [this] { run_if_on(Command::FileInfo, &RowCommands::file_info); });
  QObject::connect(&results_, &ResultsView::backspace_pressed, &connections_,
                   [this] { run_if_on(Command::RemoveRow, &RowCommands::remove_row); });
  QObject::connect(&results_, &ResultsView::clicked_in_view, &connections_, [this] { clicked(); });
  QObject::connect(&results_, &ResultsView::double_clicked_in_view, &connections_,
                   [this] { double_clicked(); });
}

// The bounds check lets callers pass a row that the records no longer hold; they get an empty path
// instead of a read past the end.
std::string RowCommands::path_of(std::size_t row) const {
  const auto& rows = results_.state().rows;
  return row < rows.size() ? rows[row].path : std::string();
}

// Both the view's row count and the records are checked, because the two can differ in length. A
// value returned here also means that current_row() holds a value, which is why callers
// dereference it without a test of their own.
std::optional<std::string> RowCommands::current_path() const {
  const auto row = results_.current_row();
  if (results_.rowCount() == 0 || !row || *row >= results_.state().rows.size()) return std::nullopt;
  return results_.state().rows[*row].path;
}

void RowCommands::copy_file() {
  const auto source = current_path();
  if (!source) return;
  // Taken before the questions, so that the copy is made from the row the user was asked about.
  const std::size_t row = *results_.current_row();
  const std::string folder = settings_.settings().copy_folder;
  if (!env_.dialogs.ask(env_.text(T::QuestionTitle), qt_text(copy_question(*source, folder, env_.texts))))
    return;
  paths::make_directory(folder);  // a failure shows in the copy
  const std::string name = paths::file_name(*source);
  std::string target = paths::join(folder, name);
  // A file is never replaced: a taken name is renamed until it is free, after the user's answer,
  // also a name that another program took while the copy was being written.
  do {
    // free_name starts from the original name each time: with report.txt taken the offer is
    // report_.txt, and with that taken too it is report__.txt. When copy_to finds the name taken
    // after all, the outer loop comes back here and asks again. A No leaves without a copy.
    while (name_taken(target)) {
      const std::string renamed = free_name(folder, name);
      if (!env_.dialogs.ask(env_.text(T::QuestionTitle), qt_text(rename_question(renamed, env_.texts))))
        return;
      target = paths::join(folder, renamed);
    }
  } while (!copy_to(row, target));
}

// The result tells the caller's loop whether to stop, not whether a copy was made: a refusal also
// gives true, since another name would not help.
bool RowCommands::copy_to(std::size_t row, const std::string& target) {
  // The source is read through a descriptor reached without links, while still the file seen.
  const auto source = vr::results::open_row_file(results_.state(), row);
  if (!source) {
    show_refusal(source.error(), path_of(row), T::CannotCopyFile);
    return true;
  }
  // Written beside the target under a temporary name the journal knows, and never renamed over a
  // file. A CopyError ends the command with the standard error box.
  Journal journal(env_.files.journal);
  WriteRules rules;
  rules.at_name = AtName::keep;
  rules.journal = &journal;
  // Stays at this value when the file was opened but cannot be read, which leads to the error box
  // below.
  Written written = Written::unreadable;
  if (source.value().readable) {
    written = vr::copy_open_file(source.value().file.get(), source.value().st, target, rules);
  }
  // Must come before the general failure test: a taken name is no error but a reason to ask for
  // another.
  if (written == Written::taken) return false;
  if (written != Written::done)
    env_.dialogs.inform(env_.text(T::ErrorTitle), env_.text(T::CannotCopyFile), Dialogs::Icon::Error);
  return true;
}

// Runs in a fixed order: the questions, the act on the file, the removal of its row, and last the
// call that hands over the earlier records. A No or a failed act leaves the row in the view.
void RowCommands::delete_file() {
  const auto path = current_path();
  if (!path) return;
  // Read once, so the question's wording and the act agree even if the setting changes while the
  // question waits.
  const bool to_trash = settings_.settings().delete_to_trash;
  const QString where = env_.text(to_trash ? T::GoesToTrash : T::GoesForGood);
  if (!env_.dialogs.ask(env_.text(T::DeleteFileTitle),
                        qt_text(delete_question(*path, env_.texts)) + "\n" + where))
    return;
  const std::size_t row = *results_.current_row();
  // A file of a protected folder is deleted only after a second, plain question.
  if (const auto folder = results_.protected_by(row)) {
    if (!env_.dialogs.ask(env_.text(T::DeleteFileTitle),
                          env_.text(T::ProtectedDeleteQuestion) + "\n" + qt_text(*folder)))
      return;
  }
  if (!(to_trash ? trash_row(row, *path) : delete_row(row))) return;
  // The deleted file's row is still among the records here, so 2 means that a single file would
  // remain, with no copy beside it; the whole view is cleared instead.
  if (results_.state().rows.size() == 2) {
    clear_after_last_pair();
  } else {
    remove_row();
  }
  // Called only after the view has dropped the row. before_trash_ is set only when the file went
  // to the trash and the cleanup log took the entry, so a deletion for good never gets here.
  if (before_trash_ && trashed_) trashed_(std::move(*before_trash_));
  // Dropped even without a receiver, so that a later delete cannot hand over outdated records.
  before_trash_.reset();
}

void RowCommands::show_refusal(const vr::results::RowError& error, const std::string& path, T otherwise) {
  using vr::results::RowFault;
  const auto error_box = [this](const QString& text) {
    env_.dialogs.inform(env_.text(T::ErrorTitle), text, Dialogs::Icon::Error);
  };
  switch (error.fault) {
    case RowFault::link:
      // error.at is the place of the link. For /a/b/c.txt, a link at /a/b/c.txt reports the file,
      // while one at /a/b reports that folder.
      env_.show_error(error.at == path ? T::CannotOpenFile : T::CannotOpenFolder, error.at);
      return;
    case RowFault::bad_path:
      env_.show_error(T::CannotOpenFile, path);
      return;
    case RowFault::changed:
      error_box(env_.text(T::FileChanged) + " " + qt_text(path));
      return;
    case RowFault::last_copy:
    case RowFault::kept_changed:  // no other unchanged copy is left to keep
      error_box(env_.text(T::LastCopyKept) + " " + qt_text(path));
      return;
    case RowFault::not_equal:
      error_box(env_.text(T::NotEqualAnyMore) + " " + qt_text(path));
      return;
    // A stopped act needs no message.
    case RowFault::stopped:
      return;
    case RowFault::gone:
    case RowFault::not_a_file:
    case RowFault::write_protected:
    case RowFault::other_device:
    case RowFault::no_sharing:
    case RowFault::no_trash:
    case RowFault::failed:
      error_box(env_.text(otherwise));
      return;
  }
}

bool RowCommands::trash_row(std::size_t row, const std::string& path) {
  // The work folder is locked for the act only, not while a question waits.
  vr::results::ResultsState before = results_.state();
  // The act runs in a lambda so that the lock and the journal are released when it returns.
  // delete_row, which may follow below, takes both for itself.
  const auto trashed = [&]() -> vr::results::RowResult<Done> {
    Journal journal(env_.files.journal);
    TrashCan trash;
    const auto lock = vr::results::WorkFolderLock::take(env_.files.work_dir, view_.progress());
    // No lock counts as stopped, so show_refusal stays silent and the row stays.
    if (!lock) return vr::results::RowError{vr::results::RowFault::stopped, path, 0};
    vr::results::RowTrashed moved;
    auto done = vr::results::trash_row_file(results_.state(), row, trash, &journal, &moved);
    // The cleanup log takes it as a run of one file, which the undo of the last cleanup takes back.
    if (done && !moved.trashed.file.empty()) {
      const Fd log = open_for_append(env_.files.cleanup_log);
      // The earlier records are kept only once the log entry is written in full, as the undo works
      // from that log. If writing fails, the file is still in the trash and the act still
      // succeeds, but no records are handed over.
      if (log && write_all(log.get(), cleanup::row_trash_log(path, moved.size, moved.kept, moved.trashed)))
        before_trash_ = std::move(before);
    }
    return done;
  }();
  if (trashed) {
    view_.settle(Mode::FileTrashed);
    return true;
  }
  // Only a missing trash leads to the offer to delete for good; any other fault ends the act, and
  // the file stays.
  if (trashed.error().fault != vr::results::RowFault::no_trash) {
    show_refusal(trashed.error(), path, T::CannotDeleteFile);
    return false;
  }
  // No trash takes it: deleting it for good is the user's choice; No keeps it.
  if (!env_.dialogs.ask(env_.text(T::DeleteFileTitle), env_.text(T::CannotTrash) + " " + qt_text(path) +
                                                           "\n" + env_.text(T::DeleteForGood))) {
    return false;
  }
  return delete_row(row);
}

bool RowCommands::delete_row(std::size_t row) {
  Journal journal(env_.files.journal);
  const auto lock = vr::results::WorkFolderLock::take(env_.files.work_dir, view_.progress());
  // Without the lock nothing is deleted, and false keeps the row in the view.
  if (!lock) return false;
  const auto deleted = vr::results::delete_row_file(results_.state(), row, &journal);
  if (!deleted) show_refusal(deleted.error(), path_of(row), T::CannotDeleteFile);
  return deleted.ok();
}

// The setting follows the command's check mark instead of flipping its stored value, so the two
// cannot drift apart.
void RowCommands::toggle_trash() { settings_.set_delete_to_trash(view_.is_checked(Command::DeleteToTrash)); }

void RowCommands::clear_after_last_pair() {
  results_.clear_records();
  view_.set_action(env_.text(T::CopiesFoundZero));
  view_.set_status(QString());
  view_.settle(Mode::ViewEmptied);
}

// Takes the row out of the view only; the file on disk is not touched. delete_file also ends here
// once its file is gone.
void RowCommands::remove_row() {
  if (results_.state().rows.empty()) return;
  const auto removal =
      vr::results::plan_row_removal(results_.state(), results_.rowCount(), results_.current_row());
  if (!removal.happened) return;
  results_.apply(removal);
  // Counted after apply, so the status text gives the rows that are left.
  const auto rows_left = static_cast<std::size_t>(results_.rowCount());
  view_.set_action(QString::fromStdString(
      vr::results::removal_status_text(rows_left, results_.state().copies_total, env_.texts)));
  show_status_of_current_row();
  if (removal.view_empty) view_.settle(Mode::ViewEmptied);
}

void RowCommands::open_file() {
  if (const auto path = current_path()) open_or_report(qt_text(*path), T::CannotOpenFile);
}

void RowCommands::open_folder() {
  if (const auto path = current_path()) open_or_report(qt_text(folder_of(*path)), T::CannotOpenFolder);
}

void RowCommands::open_or_report(const QString& path, T failure) {
  if (!env_.dialogs.open_path(path)) env_.show_error(failure, path);
}

// Without a row the status bar keeps its present text; show_status_of_current_row is the one that
// clears it.
void RowCommands::show_status_of(std::optional<std::size_t> row) {
  if (row) view_.set_status("  " + qt_text(path_of(*row)));
}

// The status bar never keeps the path of a row that is gone.
void RowCommands::show_status_of_current_row() {
  const auto row = results_.current_row();
  if (row && *row < results_.state().rows.size()) {
    show_status_of(row);
  } else {
    view_.set_status(QString());
  }
}

// The first row gets the focus mark without being selected.
void RowCommands::mark_first_row() {
  // Needs at least one row; both callers check the count first.
  results_.selectionModel()->setCurrentIndex(results_.model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void RowCommands::clicked() {
  if (const auto row = results_.current_row()) {
    show_status_of(row);
  } else if (results_.rowCount() > 0) {
    mark_first_row();
  }
}

void RowCommands::run_if_on(Command command, void (RowCommands::*handler)()) {
  if (view_.is_on(command, kMenuEntry)) (this->*handler)();
}

// With no current row a double click only marks the first row and opens nothing.
void RowCommands::double_clicked() {
  if (results_.current_row()) {
    run_if_on(Command::OpenFile, &RowCommands::open_file);
  } else if (results_.rowCount() > 0) {
    mark_first_row();
  }
}

// ---- File information ----------------------------------------------------------------------

void RowCommands::file_info() {
  const auto row = results_.current_row();
  // info_window_ is set while a window is open, so a second request then does nothing.
  if (!current_path() || info_window_) return;
  // A file that is no longer the one seen is not shown; one that is gone shows as gone.
  const auto file = vr::results::open_row_file(results_.state(), *row);
  if (!file && file.error().fault != vr::results::RowFault::gone) {
    show_refusal(file.error(), *current_path(), T::CannotOpenFile);
    return;
  }
  FileInfoWindow window(
      env_.texts, [this](const QString& text) { view_.set_status(text); }, results_.window());
  if (info_place_) window.restore(*info_place_);
  QObject::connect(&window, &FileInfoWindow::next_requested, &window, [this, &window] { info_next(window); });
  QObject::connect(&window, &FileInfoWindow::previous_requested, &window,
                   [this, &window] { info_previous(window); });
  // Set before the window runs and cleared right after, because the window is a local object and
  // the pointer must not outlive it.
  info_window_ = &window;
  fill_info(window, *row);
  env_.windows.run(window);
  info_window_ = nullptr;
  // Kept for the next opening, where restore puts the new window in the same place.
  info_place_ = window.place();
  results_.setFocus();
}

// Opens the file anew for each row shown, so the details come from the file as it is now. A file
// that is gone still gets its path and the texts for a missing file, without an error box.
void RowCommands::fill_info(FileInfoWindow& window, std::size_t row) {
  FileInfo info;
  info.path = path_of(row);
  info.display = choose_display(info.path, settings_.settings().show_file_content, env_.files.pictures);
  const auto file = vr::results::open_row_file(results_.state(), row);
  if (file) {
    info.texts = info_texts(file.value().st, env_.texts);
  } else {
    info.texts = info_texts(std::nullopt, env_.texts);
    if (file.error().fault != vr::results::RowFault::gone) {
      // Nothing of a file that is not the one seen is read: only the program's own picture shows.
      show_refusal(file.error(), info.path, T::CannotOpenFile);
      info.display = {InfoLayout::Picture, paths::join(env_.files.pictures, "About.jpg")};
    }
  }
  if (const auto error = window.show_file(info)) env_.show_error(*error);
}

void RowCommands::info_next(FileInfoWindow& window) {
  const auto row = results_.current_row();
  if (!row) return;
  // Adding 1 to the row, rather than taking 1 from the counts, avoids wrapping round when a count
  // is 0. With 5 rows, row 4 gives 5 >= 5: the window stays on the last row and the focus moves to
  // the button that still leads somewhere.
  if (*row + 1 >= static_cast<std::size_t>(results_.rowCount()) || *row + 1 >= results_.state().rows.size()) {
    window.focus_previous_button();
    return;
  }
  results_.select_row(*row + 1);
  show_status_of(*row + 1);
  fill_info(window, *row + 1);
  window.focus_next_button();
}

void RowCommands::info_previous(FileInfoWindow& window) {
  const auto row = results_.current_row();
  if (!row) return;
  // Tested before the subtraction, since row is unsigned and 0 - 1 would become a huge number.
  if (*row == 0) {
    window.focus_next_button();
    return;
  }
  results_.select_row(*row - 1);
  show_status_of(*row - 1);
  fill_info(window, *row - 1);
  window.focus_previous_button();
}

}  // namespace vr::actions
