/*
 * Carries out the commands that work on the whole result list: exporting it, listing files without
 * a copy, removing extra copies and undoing the last removal. A removal goes from the groups of
 * rows through a plan built for the current choice to a run that acts on the files, after which
 * the rows done leave the view. Before a run the records are saved together with the start time
 * from the cleanup log, and an undo uses them just when that time matches the log's last run.
 * Results, settings and the main view are held by reference and must outlive the object.
 */
#include "cleanup/cleanup_commands.h"

#include <QLocale>
#include <set>

#include "cleanup/cleanup_run.h"
#include "cleanup/cleanup_window.h"
#include "cleanup/row_groups.h"
#include "cleanup/unique_files.h"
#include "cleanup/unique_files_window.h"
#include "common/file_acts.h"
#include "common/journal.h"
#include "common/lines.h"
#include "common/qt_paths.h"
#include "common/safe_path.h"
#include "common/size_text.h"
#include "results/arrangement.h"
#include "results/results_view.h"
#include "results/row_files.h"
#include "settings/settings_store.h"

namespace vr::cleanup {
namespace {

// Rows of the plan shown before anything is done.
constexpr std::size_t kPreviewRows = 200;

// Value names of the cleanup window's choices in the registry.
constexpr std::string_view kKeepChoice = "Keep";
constexpr std::string_view kFolderChoice = "Folder";
constexpr std::string_view kActChoice = "Act";

}  // namespace

CleanupCommands::CleanupCommands(CommandEnv env, settings::SettingsStore& settings,
                                 vr::results::ResultsView& results)
    : env_(env), view_(env.view), settings_(settings), results_(results) {}

void CleanupCommands::bind() {
  view_.bind(Command::ExportList, [this] { export_list(); });
  view_.bind(Command::RemoveExtras, [this] { remove_extra_copies(); });
  view_.bind(Command::UniqueFiles, [this] { files_without_copy(); });
  view_.bind(Command::UndoCleanup, [this] { undo_last_cleanup(); });
  // Other records in the view: an undo no longer brings back those of before the cleanup.
  QObject::connect(&results_, &vr::results::ResultsView::records_replaced, &results_,
                   [this] { before_cleanup_.reset(); });
}

// The start time is read back from the cleanup log, so the run must already be logged when this is
// called. If the log yields no run, nothing is kept and a later undo restores files without
// restoring rows.
void CleanupCommands::row_trashed(vr::results::ResultsState before) {
  before_cleanup_.reset();
  if (const auto last = last_cleanup(env_.files.cleanup_log))
    before_cleanup_ = BeforeCleanup{std::move(before), last->started};
}

std::vector<ListedGroup> CleanupCommands::shown_groups() const {
  const auto& state = results_.state();
  // Every group the filter passes, also those past the rows the view shows, in the search's order.
  std::vector<std::vector<std::size_t>> rows = row_groups(state.marks(), state.passing());
  // Groups are ordered by the search order of their first row, which front() can read because a
  // group here has at least one row. Groups whose first rows have orders 7, 2 and 5 come out as 2,
  // 5, 7.
  std::sort(rows.begin(), rows.end(), [&state](const auto& a, const auto& b) {
    return state.rows[a.front()].order < state.rows[b.front()].order;
  });
  std::vector<ListedGroup> groups;
  for (const auto& group : rows) {
    ListedGroup& listed = groups.emplace_back();
    for (std::size_t row : group) listed.push_back(listed_file(state.rows[row].path));
  }
  return groups;
}

void CleanupCommands::export_list() {
  if (results_.rowCount() == 0) return;
  QString filter;
  auto chosen =
      env_.dialogs.save_file(env_.text(T::ExportList), QString::fromStdString(export_filters()), &filter);
  if (!chosen) return;
  view_.job_started(Job::Export);
  // The file type chosen decides the format and gives a name without one its suffix.
  auto path = exact_path(*chosen);
  // The file type picked in the dialog wins over the name typed. The ending of the name decides
  // just when the filter text matches no format.
  const ExportFormat format =
      format_of_filter(filter.toStdString()).value_or(export_format(path.value_or("")));
  // chosen is rewritten along with the path, so the messages below name the file with its suffix.
  // A choice with no exact path stays as it was and is named in the failure message.
  if (path) {
    *path = with_suffix(*path, format);
    chosen = shown_path(*path);
  }
  Journal journal(env_.files.journal);
  if (!path || !write_export(*path, shown_groups(), format, &journal)) {
    view_.set_status("  " + env_.text(T::ExportFailed) + " " + *chosen);
    // The job ends before the message box opens, so it does not stay marked as running while the
    // box waits for an answer.
    view_.job_ended(Job::Export);
    env_.dialogs.inform(env_.text(T::ErrorTitle), env_.text(T::ExportFailed) + " " + *chosen,
                        Dialogs::Icon::Error);
    return;
  }
  const QString shown = shown_groups_text();
  view_.set_status("  " + env_.text(T::ExportWritten) + " " + *chosen +
                   (shown.isEmpty() ? "" : "  (" + shown + ")"));
  view_.job_ended(Job::Export);
}

QString CleanupCommands::shown_groups_text() const {
  if (!results_.hides_groups()) return {};
  const auto& state = results_.state();
  // Both counts run over the same rows: the first stops at the rows that pass the filter, the
  // second goes to the end. This relies on the passing rows standing first in state.rows.
  const std::size_t shown = vr::results::groups_among(state.rows, 0, state.passing());
  const std::size_t all = vr::results::groups_among(state.rows, 0, state.rows.size());
  return env_.text(T::OnlyShownGroups).arg(count_text(shown), count_text(all));
}

// ---- Files without a copy ------------------------------------------------------------------

void CleanupCommands::files_without_copy() {
  if (results_.state().rows.empty()) return;
  const auto listed = lines::read_packed(env_.files.file_list, [] { return true; });
  if (!listed) {
    env_.dialogs.inform(env_.text(T::ErrorTitle), env_.text(T::UniqueNoList), Dialogs::Icon::Error);
    return;
  }
  const std::vector<std::string>& folders = env_.session.searched_folders;
  UniqueFilesWindow window(
      env_.texts, [this](const QString& hint) { view_.set_status(hint); }, results_.window());
  // With a single searched folder there is no first folder to set apart from others, so the window
  // is told of one from two folders up.
  if (folders.size() >= 2) window.set_first_folder(shown_path(folders.front()));
  // Runs once before the window opens and again whenever the first-folder option changes. It
  // captures locals by reference, which holds because the window is run to its end inside this
  // function. A file of unknown size adds 0 to the total but still counts as a file.
  const auto fill = [&] {
    std::vector<ListedFile> files = unique_files(results_.state(), *listed, folders, window.first_only());
    std::int64_t bytes = 0;
    for (const ListedFile& file : files) bytes += file.size.value_or(0);
    const QString count = env_.text(T::UniqueCount)
                              .arg(count_text(files.size()),
                                   QString::fromStdString(vr::size_text(bytes, size_units(env_.texts))));
    window.show_files(std::move(files), count,
                      results_.state().every_group ? QString() : env_.text(T::UniqueListCut));
  };
  QObject::connect(&window, &UniqueFilesWindow::first_only_changed, &window, fill);
  // The list is taken from the window at the moment of the request, so the export matches what the
  // last fill put there.
  QObject::connect(&window, &UniqueFilesWindow::export_requested, &window,
                   [this, &window] { export_unique(window.listed_files()); });
  fill();
  env_.windows.run(window);
}

// Each file a group of its own, in the window's order; the window's own event loop runs this.
void CleanupCommands::export_unique(const std::vector<ListedFile>& files) {
  QString filter;
  auto chosen = env_.dialogs.save_file(env_.text(T::UniqueExportTitle),
                                       QString::fromStdString(export_filters()), &filter);
  if (!chosen) return;
  auto path = exact_path(*chosen);
  const ExportFormat format =
      format_of_filter(filter.toStdString()).value_or(export_format(path.value_or("")));
  if (path) {
    *path = with_suffix(*path, format);
    chosen = shown_path(*path);
  }
  std::vector<ListedGroup> groups;
  groups.reserve(files.size());
  for (const ListedFile& file : files) groups.push_back({file});
  Journal journal(env_.files.journal);
  // A missing path short-circuits the condition, so write_export is not reached and *path is not
  // dereferenced. The failure is told in a box alone; the status line is set on success.
  if (!path || !write_export(*path, groups, format, &journal)) {
    env_.dialogs.inform(env_.text(T::ErrorTitle), env_.text(T::ExportFailed) + " " + *chosen,
                        Dialogs::Icon::Error);
    return;
  }
  view_.set_status("  " + env_.text(T::ExportWritten) + " " + *chosen);
}

// ---- Remove extra copies -------------------------------------------------------------------

std::vector<FileGroup> CleanupCommands::file_groups() const {
  std::vector<FileGroup> groups;
  const auto& state = results_.state();
  // Every group the filter passes, also those past the rows the view shows, in the view's order.
  for (const auto& group : row_groups(state.marks(), state.passing())) {
    FileGroup& files = groups.emplace_back();
    for (std::size_t row : group) {
      // A row without recorded file data keeps size 0 and no modification time. The row index
      // travels with the file, so that a plan's steps can be traced back to the records.
      GroupFile file{row, state.rows[row].path, 0, std::nullopt};
      if (const auto& seen = state.rows[row].seen) {
        file.size = seen->size;
        file.modified_ns = seen->modified_ns;
      }
      files.push_back(std::move(file));
    }
  }
  return groups;
}

// A stored name that matches no rule or act falls back to the first table entry, the same one the
// cleanup window's buttons start on. The protected folders are not filled in here; protecting()
// adds them.
CleanupChoice CleanupCommands::stored_choice() const {
  CleanupChoice choice;
  choice.keep = keep_rule_named(settings_.cleanup_choice(kKeepChoice)).value_or(kKeepRules.front().value);
  choice.folder = settings_.cleanup_choice(kFolderChoice);
  choice.act = disposal_named(settings_.cleanup_choice(kActChoice)).value_or(kDisposals.front().value);
  return choice;
}

// Rule and act are stored by name rather than by table position, so reordering the tables does not
// change what a stored choice means.
void CleanupCommands::store_choice(const CleanupChoice& choice) {
  settings_.store_cleanup_choice(kKeepChoice, keep_rule_name(choice.keep));
  settings_.store_cleanup_choice(kFolderChoice, choice.folder);
  settings_.store_cleanup_choice(kActChoice, disposal_name(choice.act));
}

QString CleanupCommands::step_text(Disposal act) const { return env_.text(disposal_info(act).step); }

QString CleanupCommands::count_text(std::size_t n) const {
  return QLocale(env_.text(T::QtLanguage)).toString(static_cast<qulonglong>(n));
}

QString CleanupCommands::plan_summary(const CleanupPlan& plan, const CleanupChoice& choice) const {
  // Without the folder its rule needs, the counts would say nothing useful, so the request for a
  // folder replaces the whole summary.
  if (keep_rule_info(choice.keep).needs_folder && choice.folder.empty()) return env_.text(T::NoKeepFolder);
  QString text = env_.text(T::PlanGroups) + " " + QString::number(plan.groups) + "    " +
                 env_.text(T::PlanFiles) + " " + QString::number(plan.steps.size()) + "    " +
                 env_.text(disposal_info(choice.act).plan_bytes) + " " +
                 QString::fromStdString(vr::size_text(plan.bytes, size_units(env_.texts)));
  if (plan.groups_left_out > 0)
    text += "\n" + env_.text(T::GroupsLeftOut).arg(count_text(plan.groups_left_out));
  if (const QString shown = shown_groups_text(); !shown.isEmpty()) text += "\n" + shown;
  if (plan.files_protected > 0 || plan.groups_protected > 0) {
    text +=
        "\n" +
        env_.text(T::PlanProtected).arg(count_text(plan.files_protected), count_text(plan.groups_protected));
  }
  // A clone is tried on the first pair: where its file system shares no blocks, it says so now.
  if (choice.act == Disposal::Clone && !plan.steps.empty() && !clone_works(plan.steps.front())) {
    text += "\n" + env_.text(T::NoBlockSharingHere);
  }
  return text;
}

// Answers false for one fault alone, a file system that shares no blocks. Other failures, such as
// a file that cannot be opened, count as true because they concern this pair and not the whole
// plan. This does real file work, and plan_summary calls it each time a clone plan with steps is
// shown.
bool CleanupCommands::clone_works(const CleanupStep& step) const {
  const auto& state = results_.state();
  auto copy = vr::results::open_row_file(state, step.file.row);
  auto kept = vr::results::open_row_file(state, step.kept.row);
  if (!copy || !kept) return true;  // the run tells what became of it
  Journal journal(env_.files.journal);
  const auto tried = try_clone(copy.value(), kept.value(), &journal);
  return tried || tried.error().fault != ActFault::no_sharing;
}

// Rebuilds the plan from the groups for the window's present choice and keeps nothing of it. Start
// must therefore make its own plan from the same groups and choice.
void CleanupCommands::show_plan(CleanupWindow& window, const std::vector<FileGroup>& groups) {
  const CleanupChoice choice = chosen(window);
  const CleanupPlan plan = make_plan(groups, choice);
  std::vector<CleanupWindow::PreviewRow> rows;
  // The cut affects the preview alone, while the summary counts the whole plan. A plan of 250
  // steps lists 200 rows with a note giving 200 and 250; one of exactly 200 steps lists them all
  // without a note.
  for (std::size_t i = 0; i < plan.steps.size() && i < kPreviewRows; ++i) {
    const CleanupStep& step = plan.steps[i];
    rows.push_back({step_text(choice.act), shown_path(step.file.path), shown_path(step.kept.path)});
  }
  const QString note =
      plan.steps.size() > kPreviewRows
          ? env_.text(T::PreviewCut).arg(count_text(kPreviewRows), count_text(plan.steps.size()))
          : QString();
  window.show_plan(plan_summary(plan, choice), rows, note, !plan.steps.empty());
}

// An act that can be undone returns before make_plan, which spares building a plan merely to skip
// the question.
bool CleanupCommands::confirm_start(const std::vector<FileGroup>& groups, const CleanupChoice& choice) {
  if (!disposal_info(choice.act).permanent) return true;
  return confirm_plan(make_plan(groups, choice), choice);
}

bool CleanupCommands::confirm_plan(const CleanupPlan& plan, const CleanupChoice& choice) {
  // Tested here as well as in confirm_start, since callers that already hold a plan come straight
  // to this method.
  if (!disposal_info(choice.act).permanent) return true;
  const QString size = QString::fromStdString(vr::size_text(plan.bytes, size_units(env_.texts)));
  return env_.dialogs.ask_for_good(env_.text(T::CleanupTitle),
                                   env_.text(T::DeleteForGoodCount).arg(count_text(plan.steps.size()), size));
}

void CleanupCommands::choose_keep_folder(CleanupWindow& window) {
  const auto folder = env_.dialogs.browse_folder(env_.text(T::KeepFolderTitle));
  if (folder) window.set_folder(*folder);
}

CleanupChoice CleanupCommands::protecting(CleanupChoice choice) const {
  choice.protected_folders = settings_.settings().protected_folders;
  return choice;
}

// Plans and runs must use this rather than window.choice(), which lacks the protected folders from
// the settings.
CleanupChoice CleanupCommands::chosen(const CleanupWindow& window) const {
  return protecting(window.choice());
}

void CleanupCommands::remove_extra_copies() {
  if (results_.rowCount() == 0) return;
  // The groups are taken once, before the window opens. Each preview, the question and the run
  // work from this same list, whose row indexes refer to the records as they stand now.
  const std::vector<FileGroup> groups = file_groups();
  CleanupWindow window(
      env_.texts, [this](const QString& hint) { view_.set_status(hint); }, results_.window());
  window.set_choice(stored_choice());
  QObject::connect(&window, &CleanupWindow::choice_changed, &window,
                   [this, &window, &groups] { show_plan(window, groups); });
  QObject::connect(&window, &CleanupWindow::folder_requested, &window,
                   [this, &window] { choose_keep_folder(window); });
  // What cannot be undone is asked first, the window still open: No leaves it as it is. The run
  // does what was confirmed.
  std::optional<CleanupChoice> confirmed;
  QObject::connect(&window, &CleanupWindow::start_requested, &window, [this, &window, &groups, &confirmed] {
    const CleanupChoice choice = chosen(window);
    if (!confirm_start(groups, choice)) return;
    // Set before accept() ends the window, so the code after the window's loop can tell a
    // confirmed start from an acceptance that came another way.
    confirmed = choice;
    window.accept();
  });
  show_plan(window, groups);
  const bool start = env_.windows.run(window) == QDialog::Accepted;
  // The choice is remembered even when the window is cancelled. It comes straight from the window,
  // so the protected folders are not part of what is stored.
  store_choice(window.choice());
  if (!start) return;
  const CleanupChoice choice = confirmed.value_or(chosen(window));
  // Reached without a confirmed choice if the window was accepted other than through
  // start_requested; a permanent act is then still asked about before anything runs.
  if (!confirmed && !confirm_start(groups, choice)) return;
  run_plan(make_plan(groups, choice), choice);
}

bool CleanupCommands::ask_delete_instead(const std::string& path) {
  return env_.dialogs.ask(env_.text(T::DeleteFileTitle), env_.text(T::CannotTrash) + " " + shown_path(path) +
                                                             "\n" + env_.text(T::DeleteForGoodRest));
}

QString CleanupCommands::outcome_summary(const CleanupOutcome& outcome, Disposal act, bool reasons) const {
  const auto size = [this](std::int64_t bytes) {
    return QString::fromStdString(vr::size_text(bytes, size_units(env_.texts)));
  };
  QString text = env_.text(T::ResultFiles) + " " + QString::number(outcome.done);
  // What went to the trash is moved, not freed; what was deleted, linked or cloned is freed.
  std::int64_t moved = 0, freed = 0;
  // The figure for the requested act appears even at zero; the other one appears once a file was
  // handled that way. A trash run that moved 3 files and deleted 1 instead shows both moved and
  // freed bytes, while one that did nothing shows moved with 0.
  bool any_moved = act == Disposal::Trash, any_freed = act != Disposal::Trash;
  // bytes_by and done_by are indexed in the order of kDisposals, so the table and the outcome's
  // arrays must stay in step.
  for (std::size_t i = 0; i < kDisposals.size(); ++i) {
    const bool to_trash = kDisposals[i].value == Disposal::Trash;
    (to_trash ? moved : freed) += outcome.bytes_by[i];
    if (outcome.done_by[i] > 0) (to_trash ? any_moved : any_freed) = true;
  }
  if (any_moved) text += ", " + env_.text(T::ResultMoved) + " " + size(moved);
  if (any_freed) text += ", " + env_.text(T::ResultFreed) + " " + size(freed);
  text += ", " + env_.text(T::ResultSkipped) + " " + QString::number(outcome.skipped());
  if (!reasons) return text;
  QStringList by_reason;
  // skipped_by follows the order of kReasons in the same way; reasons with a count of zero are
  // left out.
  for (std::size_t i = 0; i < kReasons.size(); ++i) {
    if (outcome.skipped_by[i] > 0)
      by_reason << env_.text(kReasons[i].text) + ": " + QString::number(outcome.skipped_by[i]);
  }
  if (!by_reason.isEmpty()) text += " (" + by_reason.join(", ") + ")";
  return text;
}

CleanupOutcome CleanupCommands::run_plan(const CleanupPlan& plan, const CleanupChoice& choice) {
  // A full copy, taken before the run and before rows are removed, because both change the live
  // records. It becomes the state an undo restores.
  vr::results::ResultsState before = results_.state();
  const std::size_t records_before = results_.state().rows.size();
  const std::size_t recorded = results_.state().recorded_rows;
  // Busy like every long command; the reload entries are put aside for the rows left.
  view_.settle(Mode::CleanupRuns);
  view_.settle(Mode::Busy);
  view_.set_stop_requested(false);
  view_.set_gauge(0);
  view_.set_detail(QString());
  view_.start_clock();
  view_.job_started(Job::Cleanup);

  Journal journal(env_.files.journal);
  CleanupRequest request;
  request.act = choice.act;
  request.keep = choice.keep;
  request.log_path = env_.files.cleanup_log;
  request.work_folder = env_.files.work_dir;
  request.journal = &journal;
  CleanupHooks hooks;
  // Asks through ask_delete_instead whether a file that cannot go to the trash should be deleted
  // for good; its answer goes back to the run.
  hooks.delete_instead = [this](const std::string& path) { return ask_delete_instead(path); };
  hooks.action_text = env_.texts.text(T::CleanupTitle);
  hooks.waiting_text = env_.texts.text(T::CleanupWaits);
  const CleanupOutcome outcome = run_cleanup(results_.state(), plan, request, hooks, view_.progress());
  // A link or an exchange moved the kept files' change times: their rows still name them.
  auto& rows = results_.state().rows;
  // These are row indexes from before the removal, so they must be applied ahead of leave_rows,
  // which shifts the rows. The bound check skips an index past the end.
  for (const auto& [row, seen] : outcome.kept_seen_again) {
    if (row < rows.size()) rows[row].seen = seen;
  }

  view_.stop_clock();
  view_.set_detail(QString());
  // What an undo of this run brings back into the view.
  before_cleanup_.reset();
  // A run that did no file keeps no saved records: the last entry in the log could then belong to
  // an earlier run, and the rows would be paired with the wrong start time.
  if (const auto last = last_cleanup(env_.files.cleanup_log); last && outcome.done > 0)
    before_cleanup_ = BeforeCleanup{std::move(before), last->started};
  leave_rows(outcome.rows_done);
  // The copy list keeps every row; the view was edited, as by remove row.
  if (results_.state().rows.size() < records_before) {
    // The larger of the two counts taken before the run is kept. With 1,000 recorded and 800 in
    // the view beforehand it stays 1,000; with 0 recorded and 800 in the view it becomes 800.
    results_.state().recorded_rows = std::max(recorded, records_before);
  }
  // A stopped cleanup keeps the gauge where it reached (the stop command follows).
  if (!outcome.stopped) view_.set_gauge(100);
  view_.settle(Mode::CleanupRan);
  // The action line has room for the counts; the status bar adds the skipped files' reasons.
  view_.set_action(outcome_summary(outcome, choice.act, false));
  view_.set_status("  " + outcome_summary(outcome, choice.act, true));
  view_.job_ended(Job::Cleanup);
  return outcome;
}

// ---- Undo the last cleanup -----------------------------------------------------------------

void CleanupCommands::undo_last_cleanup() {
  // The log decides what is undone, so a cleanup from an earlier session can be undone too.
  // Without a logged run nothing happens, and answering No leaves files and view as they are.
  const auto last = last_cleanup(env_.files.cleanup_log);
  if (!last) return;
  QString question = env_.text(T::UndoCleanupQuestion).arg(count_text(last->steps.size()));
  if (last->deleted > 0) question += "\n" + env_.text(T::UndoCleanupDeleted).arg(count_text(last->deleted));
  if (!env_.dialogs.ask(env_.text(T::UndoCleanupItem), question)) return;
  view_.settle(Mode::CleanupRuns);
  view_.settle(Mode::Busy);
  view_.set_stop_requested(false);
  view_.set_gauge(0);
  view_.set_detail(QString());
  view_.set_action(env_.text(T::UndoCleanupItem));
  view_.start_clock();
  Journal journal(env_.files.journal);
  const UndoOutcome outcome =
      undo_cleanup(*last, env_.files.cleanup_log, env_.files.work_dir, &journal, view_.progress());
  view_.stop_clock();
  // Rows come back just when the saved records belong to the run being undone. Otherwise the files
  // are still restored and the list stays as it is. bring_rows_back moves the saved state out, so
  // the reset after it is needed as well.
  if (before_cleanup_ && before_cleanup_->started == last->started) bring_rows_back(outcome);
  before_cleanup_.reset();
  view_.settle(Mode::CleanupUndone);
  const QString done = env_.text(T::UndoCleanupDone)
                           .arg(count_text(outcome.restored.size()), count_text(outcome.unrestored.size()));
  view_.set_action(done);
  QStringList reasons;
  for (const auto& [path, reason] : outcome.unrestored) {
    // Reasons not named in this chain are reported with the general failure text.
    const T why = reason == UndoReason::taken     ? T::UndoReasonTaken
                  : reason == UndoReason::gone    ? T::ReasonGone
                  : reason == UndoReason::changed ? T::ReasonChanged
                  : reason == UndoReason::linked  ? T::ReasonLinkedFolder
                                                  : T::ReasonFailed;
    reasons << shown_path(path) + ": " + env_.text(why);
  }
  view_.set_status("  " + done + (reasons.isEmpty() ? QString() : " (" + reasons.join("; ") + ")"));
}

// The records as they were before the cleanup, less the rows whose files did not come back;
// what was seen of each file is taken again where it is still that file (a rename, a link or an
// unlink moved its change time) or the file the undo put back.
void CleanupCommands::bring_rows_back(const UndoOutcome& outcome) {
  // Requires before_cleanup_ to be set and leaves its state moved from. The current arrangement is
  // applied again next, because the restored records carry the order and filter from before the
  // run.
  results_.restore(std::move(before_cleanup_->state));
  const vr::results::Arranged arranged = results_.arrange(results_.arrangement());
  view_.set_detail(
      QString::fromStdString(arranged_text(arranged, results_.arrangement().filter.active(), env_.texts)));
  const std::set<std::string> restored(outcome.restored.begin(), outcome.restored.end());
  std::set<std::string> unrestored;
  for (const auto& [path, reason] : outcome.unrestored) unrestored.insert(path);
  std::vector<std::size_t> missing;
  auto& rows = results_.state().rows;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    auto& row = rows[k];
    if (unrestored.count(row.path) != 0) {
      // Collected rather than removed on the spot, so that k and the indexes already gathered stay
      // valid until the loop is done.
      missing.push_back(k);
      continue;
    }
    const auto now = identify(row.path);
    // A file that cannot be identified keeps its old data, and a row that had none stays without.
    if (!now || !row.seen) continue;
    const FileIdentity& was = *row.seen;
    // A restored file takes its new identity unconditionally. Another row must still be the same
    // file with equal size and modification time: if just the change time moved, the data is
    // refreshed, but if the size went from 100 to 120 the old data stays and the difference
    // remains visible.
    if (restored.count(row.path) != 0 || (now.value().same_file(was) && now.value().size == was.size &&
                                          now.value().modified_ns == was.modified_ns)) {
      row.seen = now.value();
    }
  }
  // leave_rows returns at once when no row is missing, so the redraw after it is what shows the
  // refreshed rows in that case.
  leave_rows(missing);
  results_.redraw_rows();
}

void CleanupCommands::leave_rows(const std::vector<std::size_t>& rows_done) {
  if (rows_done.empty()) return;
  const auto& state = results_.state();
  // With groups {0,1} and {2,3,4} and rows 1 and 3 done, rows 2 and 4 are left. Row 0 goes too, as
  // its group has no second row any more, so leaving becomes 0, 1, 3.
  const RowsLeft left = rows_left_after(state.marks(), state.rows.size(), rows_done);
  // Every other record goes: the rows done and a group left with one row.
  std::vector<std::size_t> leaving;
  // Walks both sequences once, side by side. This needs left.rows in ascending order without
  // duplicates; an index out of order would stop the iterator and send the rows after it into
  // leaving.
  auto stays = left.rows.begin();
  for (std::size_t row = 0; row < state.rows.size(); ++row) {
    if (stays != left.rows.end() && *stays == row) {
      ++stays;
    } else {
      leaving.push_back(row);
    }
  }
  results_.take_rows(leaving);
  // The view shows what is left up to its limit, drawn again as the row display draws them;
  // removing rows does not lower the copies total.
  results_.show_passing();
  results_.redraw_rows();
  // state refers to the live records, so this tests what remains after take_rows; row 0 is
  // selected only if there is one.
  if (!state.rows.empty()) results_.select_row(0);
}

}  // namespace vr::cleanup
