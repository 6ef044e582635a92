#include "scan/scan_commands.h"

#include "common/file_copy.h"
#include "common/paths.h"
#include "common/qt_paths.h"
#include "junk/junk_store.h"
#include "results/search_commands.h"
#include "scan/file_list.h"
#include "scan/walk.h"
#include "search/copy_list.h"
#include "settings/settings_store.h"

namespace vr::scan {
ScanCommands::ScanCommands(CommandEnv env, settings::SettingsStore& settings,
                           std::function<void()> keep_edits)
    : env_(env), view_(env.view), settings_(settings), keep_edits_(std::move(keep_edits)) {}

void ScanCommands::bind() {
  view_.bind(Command::CreateList, [this] { create_list(); });
  view_.bind(Command::AddFolder, [this] { add_folder(); });
  view_.bind(Command::Undo, [this] { undo_addition(); });
}

void ScanCommands::deposit_junk(const std::string& folder, const std::string& name) {
  junk::JunkStore store(env_.files.work_dir);
  // A link in place of the store folder: nothing is moved, and the user is told once a run.
  if (!store.folder_is_real()) {
    if (!store_refused_) env_.show_error(T::CannotOpenFolder, store.folder());
    store_refused_ = true;
    return;
  }
  // Only a deposit that reports success is counted, so the closing message leaves out files that
  // stayed in place.
  if (store.deposit(folder, name)) ++env_.session.deleted_junk;
}

bool ScanCommands::run_walk(const std::string& folder, WalkRun& run) {
  run.folder = folder;
  store_refused_ = false;
  const auto& current = settings_.settings();
  WalkRules rules;
  rules.junk_masks = current.junk_masks;
  rules.excluded_masks = current.excluded_masks;
  rules.mask_box = view_.mask_text().toStdString();
  rules.show_scanned_paths = current.show_scanned_paths;
  // The store's copies and its index are written while the walk runs.
  rules.deposit_folders = {env_.files.work_dir, junk::JunkStore(env_.files.work_dir).folder()};
  rules.look_up_files = current.auto_start_search;
  auto outcome = walk(folder, rules, view_.progress(),
                      [this](const std::string& f, const std::string& n) { deposit_junk(f, n); });
  run.files = std::move(outcome.files);
  run.statuses = std::move(outcome.statuses);
  run.folders = outcome.folder_count;
  run.left_alone = outcome.left_alone;
  return !outcome.stopped;
}

// Asks only when the search will follow by itself and byte comparison is enabled. With the
// comparison disabled the session's choice becomes false; enabled but without automatic search,
// that choice stays as it was, and create_list has already marked the question as not asked.
void ScanCommands::ask_byte_compare_for_scan() {
  const auto& current = settings_.settings();
  if (current.auto_start_search && current.byte_compare) {
    env_.session.byte_compare =
        env_.dialogs.ask(env_.text(T::QuestionTitle), env_.text(T::ByteCompareQuestion));
    env_.session.byte_compare_asked = true;
  } else if (!current.byte_compare) {
    env_.session.byte_compare = false;
  }
}

// Empty both when the dialog is cancelled and when the name is refused; the error box has been
// shown by then, so callers just return.
std::optional<std::string> ScanCommands::choose_folder() {
  const auto chosen = env_.dialogs.browse_folder(env_.text(T::ChooseFolder));
  if (!chosen) return std::nullopt;
  const auto folder = exact_path(*chosen);
  if (!folder) {
    env_.show_error(T::CannotOpenFolder, *chosen);
    return std::nullopt;
  }
  // The folder's real path, so that the rows name real folders only (their acts refuse any link
  // on the way); a folder that cannot be resolved is walked as given.
  return paths::real_path(*folder).value_or(*folder);
}

void ScanCommands::create_list() {
  env_.session.byte_compare_asked = false;
  keep_edits_();
  const auto chosen = choose_folder();
  if (!chosen) return;
  const std::string& folder = *chosen;
  const QString shown = shown_path(folder);

  FileList file_list(env_.files.work_dir);
  view_.set_gauge(0);
  view_.set_search_folder(shown);
  file_list.delete_backup();
  file_list.remove();
  env_.session.searched_folders.clear();
  paths::make_directory(env_.files.restored);
  view_.set_stop_requested(false);
  view_.settle(Mode::ScanStarts);
  keep_edits_();
  view_.settle(Mode::Busy);
  view_.reset_results_view();

  env_.session.deleted_junk = 0;
  view_.reset_clock();
  view_.set_folder_count(QString());
  view_.set_file_count(QString());
  view_.set_detail(QString());
  view_.set_action(env_.text(T::ScanningFolder) + " " + shown);
  view_.set_gauge(0);
  vr::results::remember_search_mask(settings_, view_);
  ask_byte_compare_for_scan();

  // A CopyError ends the run with nothing written; the stop button stays to restore the commands.
  WalkRun run;
  if (!run_walk(folder, run)) {
    // Stopped: the release of the stop button restores the rest.
    view_.settle(Mode::ScanStopped);
    return;
  }
  report_files_left_alone(run);
  if (run.folders == 0) view_.set_folder_count("0");
  search::CopyList copy_list(env_.files.work_dir);
  require_written(
      copy_list.write_scan_header(env_.texts, folder, view_.mask_text().toStdString(), run.folders),
      copy_list.path());
  finish_walk(Walk::scan, run);
}

void ScanCommands::finish_walk(Walk walk, WalkRun& run) {
  const bool addition = walk == Walk::addition;
  FileList file_list(env_.files.work_dir);
  view_.set_gauge(100);
  if (run.files.empty()) {
    report_no_file_taken();
    return;
  }
  require_written(addition ? file_list.append(run.files) : file_list.write(run.files), file_list.path());
  auto& folders = env_.session.searched_folders;
  if (!addition) folders.clear();
  folders.push_back(run.folder);
  view_.set_gauge(100);
  if (addition) {
    show_list_written(T::ListExtendedJunkDeleted, T::ListExtended);
  } else {
    show_list_written(T::ListCreatedJunkDeleted, T::ListCreated);
  }
  file_list.delete_leftover();
  if (addition) {
    view_.set_gauge(100);
    view_.settle(Mode::AdditionListed);
    view_.set_file_count(QString::number(file_list.count()));
  } else {
    const std::size_t count = run.files.size();  // the lines just written
    view_.set_file_count(QString::number(count));
    search::CopyList copy_list(env_.files.work_dir);
    require_written(copy_list.append_file_count(count), copy_list.path());
    require_written(copy_list.append_title(env_.texts), copy_list.path());
  }
  view_.settle(Mode::WalkDone);
  if (!addition) {
    view_.settle(Mode::ScanListed);
    if (file_list.present()) view_.set_detail(QString());
  }
  // The walk looked up the files of the list it wrote; the search that starts now takes that.
  if (!addition) env_.session.listed = std::move(run.statuses);
  search_when_asked();
  ListedStatuses().swap(env_.session.listed);
}

void ScanCommands::show_list_written(T with_junk_text, T plain_text) {
  const int deleted = env_.session.deleted_junk;
  // The junk text needs both a move in this run and files still in the store; otherwise the plain
  // text is shown. With 3 files moved, the line ends in " 3.".
  if (deleted > 0 && junk::JunkStore(env_.files.work_dir).holds_files()) {
    view_.set_action(env_.text(with_junk_text) + " " + QString::number(deleted) + ".");
  } else {
    view_.set_action(env_.text(plain_text));
  }
}

void ScanCommands::search_when_asked() {
  if (settings_.settings().auto_start_search && !env_.session.closing) {
    view_.focus(Command::StartSearch, kImageButton);
    view_.run(Command::StartSearch);
    // The search's lines took the place of the walk's: the junk moved into the store is told again.
    const int deleted = env_.session.deleted_junk;
    if (!env_.session.closing && deleted > 0 && junk::JunkStore(env_.files.work_dir).holds_files())
      view_.set_detail(env_.text(T::JunkDeletedCount) + " " + QString::number(deleted) + ".");
  }
  view_.settle(Mode::WalkEnded);
}

void ScanCommands::report_files_left_alone(const WalkRun& run) {
  if (run.left_alone == 0) return;
  env_.dialogs.inform(env_.text(T::MessageTitle), env_.text(T::FilesLeftAlone).arg(run.left_alone),
                      Dialogs::Icon::Information);
}

void ScanCommands::report_no_file_taken() {
  view_.set_action(env_.text(T::CopiesFoundZero));
  env_.dialogs.inform(env_.text(T::MessageTitle), env_.text(T::NoFilesWithMask), Dialogs::Icon::Information);
  view_.set_file_count("0");
  view_.run(Command::Stop);
  // Set again so that this text stands, whatever the stop command wrote to the action line.
  view_.set_action(env_.text(T::CopiesFoundZero));
}

void ScanCommands::add_folder() {
  FileList file_list(env_.files.work_dir);
  if (!file_list.present()) {
    env_.dialogs.inform(env_.text(T::ErrorTitle), env_.text(T::NoListToAddTo), Dialogs::Icon::Error);
    return;
  }
  file_list.make_backup();
  env_.session.folders_before_addition = env_.session.searched_folders;
  view_.settle(Mode::AdditionStarts);
  const auto chosen = choose_folder();
  if (!chosen) {
    view_.settle(Mode::AdditionCancelled);
    return;
  }
  const std::string& folder = *chosen;
  const QString shown = shown_path(folder);
  view_.set_search_folder(shown);
  search::CopyList(env_.files.work_dir).remove();
  if (view_.mask_text().isEmpty() || view_.search_folder().isEmpty()) {
    // Nothing to walk: the add group stays off, but Exit and open saved list come back.
    view_.settle(Mode::AdditionWithoutWalk);
    return;
  }

  env_.session.deleted_junk = 0;
  view_.set_stop_requested(false);
  view_.reset_clock();
  view_.set_folder_count(QString());
  view_.set_file_count(QString());
  view_.set_detail(QString());
  view_.set_action(env_.text(T::AddingFolder) + " " + shown);
  view_.set_gauge(0);

  WalkRun run;
  bool completed = false;
  {
    AdditionGuard guard(view_);
    completed = run_walk(folder, run);
    // Stopped, the commands stay held with the stop button on: the stop command gives them back
    // on the button's release.
    if (!completed && !env_.session.closing) guard.hold();
  }
  if (!completed) return;  // a stopped addition leaves the file list as it was
  report_files_left_alone(run);
  finish_walk(Walk::addition, run);
}

void ScanCommands::undo_addition() {
  FileList file_list(env_.files.work_dir);
  if (file_list.restore_backup()) env_.session.searched_folders = env_.session.folders_before_addition;
  view_.settle(Mode::AdditionUndone);
  file_list.delete_backup();
  view_.set_detail(QString());
  view_.set_gauge(0);
  view_.set_action(env_.text(T::AdditionCancelled));
}

}  // namespace vr::scan
