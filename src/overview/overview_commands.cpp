/*
 * Runs the two commands that show where copies lie: the treemap of the folders, and the folders
 * that are copies of one another. Both build a FolderTree from the results and the file list,
 * whose lines are cached between calls, and both open a window and read its state once it has
 * closed. The folder copies window works through groups_: a change of the match finds the groups
 * again, and a change of the choice only plans anew over them. A confirmed plan runs after the
 * window has closed, files first and then the folders they left empty.
 */
#include "overview/overview_commands.h"

#include <sys/stat.h>

#include "cleanup/cleanup_commands.h"
#include "cleanup/export_list.h"
#include "common/lines.h"
#include "common/qt_paths.h"
#include "common/size_text.h"
#include "overview/folder_copies_window.h"
#include "overview/folder_export.h"
#include "overview/folder_removal.h"
#include "overview/overview_window.h"
#include "overview/result_copies.h"
#include "results/results_view.h"

namespace vr::overview {

// The view, the results and the cleanup are held by reference and must outlive this object.
// show_folder may be empty, in which case the treemap offers no choosing.
OverviewCommands::OverviewCommands(CommandEnv env, vr::results::ResultsView& results,
                                   cleanup::CleanupCommands& cleanup, ShowFolder show_folder)
    : env_(env),
      view_(env.view),
      results_(results),
      cleanup_(cleanup),
      show_folder_(std::move(show_folder)) {}

// The bound calls capture this, so the object must stay alive and in place as long as the view can
// run them.
void OverviewCommands::bind() {
  view_.bind(Command::WhereCopies, [this] { where_copies_are(); });
  view_.bind(Command::FolderCopies, [this] { folders_that_are_copies(); });
}

// The size and the modification time tell whether the cached lines still hold. A failed read is
// remembered too and is not tried again until one of them changes. The pointer leads into list_
// and is good until the next call.
const PackedLines* OverviewCommands::file_list() {
  struct stat st {};
  if (::stat(env_.files.file_list.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    // Drops the old lines, so that a list that appears later is read even if its size and time
    // match the former one.
    list_ = {};
    return nullptr;
  }
  // Seconds and nanoseconds in one number: 2 s and 5 ns give 2'000'000'005. Two writes within the
  // same second can then still be told apart.
  const std::int64_t modified =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  if (!list_.read || list_.size != st.st_size || list_.modified_ns != modified) {
    list_.lines = lines::read_packed(env_.files.file_list, [] { return true; });
    list_.read = true;
    list_.size = st.st_size;
    list_.modified_ns = modified;
  }
  return list_.lines ? &*list_.lines : nullptr;
}

std::shared_ptr<FolderTree> OverviewCommands::tree_of(std::size_t rows,
                                                      const cleanup::CleanupChoice& choice) {
  const std::vector<CopyFile> copies = result_copies(results_.state(), rows, choice);
  const PackedLines* listed = file_list();
  // Stands in for a list that could not be had. The tree is told so through has_list and marks the
  // folders with copies as unknown, which an empty list that was read would do only for copies it
  // fails to name.
  static const PackedLines kNoLines;
  return std::make_shared<FolderTree>(listed ? *listed : kNoLines, copies, listed != nullptr);
}

// ---- Where the copies are ------------------------------------------------------------------

void OverviewCommands::where_copies_are() {
  if (results_.rowCount() == 0) return;
  // Every group the view's filter passes, also those past the rows the view shows.
  const cleanup::CleanupChoice choice = cleanup_.protecting(cleanup_.stored_choice());
  std::shared_ptr<FolderTree> tree = tree_of(results_.state().passing(), choice);
  OverviewWindow window(
      env_.texts, [this](const QString& hint) { view_.set_status(hint); }, results_.window());
  window.set_choosable(static_cast<bool>(show_folder_));
  window.show_tree(
      tree, zoom_,
      env_.text(T::OverviewKeepRule).arg(env_.text(cleanup::keep_rule_info(choice.keep).caption)));
  env_.windows.run(window);
  // Read however the window was closed, so the next opening starts at the folder last shown.
  // show_tree checks it against the new tree, which may no longer hold it.
  zoom_ = window.shown_folder();
  if (window.chosen() && show_folder_) show_folder_(*window.chosen());
}

// ---- Folders that are copies ---------------------------------------------------------------

cleanup::CleanupChoice OverviewCommands::folder_choice(const FolderCopiesWindow& window) const {
  // The plan shown and the plan confirmed both take their choice from here, so they cannot differ
  // by what protecting adds.
  return cleanup_.protecting(window.choice());
}

void OverviewCommands::show_folder_groups(FolderCopiesWindow& window, const FolderTree& tree) {
  // The plan, the export and the start all read groups_, so it has to be renewed before the plan
  // whenever the match changes.
  groups_ = folder_copies(tree, window.same_names() ? FolderMatch::NamesAndLayout : FolderMatch::Contents);
  window.show_groups(tree, groups_, env_.text(tree.has_list() ? T::FolderCopiesNone : T::FolderCopiesNoList));
  show_folder_plan(window, tree);
}

void OverviewCommands::show_folder_plan(FolderCopiesWindow& window, const FolderTree& tree) {
  const cleanup::CleanupChoice choice = folder_choice(window);
  const FolderMatch match = window.same_names() ? FolderMatch::NamesAndLayout : FolderMatch::Contents;
  const FolderPlan plan = folder_plan(tree, groups_, choice, match);
  const QString going = env_.text(cleanup::disposal_info(choice.act).step);
  // Runs parallel to groups_: one list for each group, with one text for each of its folders in
  // the same order.
  std::vector<std::vector<QString>> fates;
  for (const FolderGroup& group : groups_) {
    std::vector<QString>& fate = fates.emplace_back();
    bool touched = false;
    for (std::uint32_t k : group.folders) {
      const bool leaves = std::find(plan.leaving.begin(), plan.leaving.end(), k) != plan.leaving.end();
      touched = touched || leaves;
      fate.push_back(leaves ? going : env_.text(T::FolderStays));
    }
    // A group that loses no folder gets blank texts. With three folders of which the second
    // leaves, the texts are "stays", the disposal step, "stays".
    if (!touched) fate.assign(group.folders.size(), QString());
  }
  const QString summary = env_.text(T::PlanGroups) + " " + QString::number(plan.plan.groups) + "    " +
                          env_.text(T::PlanFiles) + " " + QString::number(plan.plan.steps.size()) + "    " +
                          env_.text(cleanup::disposal_info(choice.act).plan_bytes) + " " +
                          QString::fromStdString(vr::size_text(plan.plan.bytes, size_units(env_.texts))) +
                          "    " + env_.text(T::FolderPlanFolders) + " " +
                          QString::number(plan.leaving.size());
  // A keep rule that needs a folder decides nothing without one. Its note goes before the count of
  // groups left out, and the plan is passed on as not startable, as is a plan without steps.
  const bool no_folder = cleanup::keep_rule_info(choice.keep).needs_folder && choice.folder.empty();
  const QString note = no_folder ? env_.text(T::NoKeepFolder)
                       : plan.plan.groups_left_out
                           ? env_.text(T::GroupsLeftOut).arg(plan.plan.groups_left_out)
                           : QString();
  window.show_plan(summary, note, fates, !no_folder && !plan.plan.steps.empty());
}

void OverviewCommands::export_folders(const FolderTree& tree) {
  if (groups_.empty()) return;
  QString filter;
  auto chosen = env_.dialogs.save_file(env_.text(T::FolderExport),
                                       QString::fromStdString(cleanup::export_filters()), &filter);
  if (!chosen) return;
  auto path = exact_path(*chosen);
  // The format of the picked filter goes first, and the path's own decides only when the filter
  // names none. A path that cannot be converted counts as empty here and is turned down below.
  const cleanup::ExportFormat format =
      cleanup::format_of_filter(filter.toStdString()).value_or(cleanup::export_format(path.value_or("")));
  if (path) {
    *path = cleanup::with_suffix(*path, format);
    // The suffix may have changed the name, so the messages must show the path that is really
    // written.
    chosen = shown_path(*path);
  }
  Journal journal(env_.files.journal);
  // Without a path the test stops before anything is written, and both failures end in the same
  // message.
  if (!path || !write_folder_export(*path, listed_folders(tree, groups_), format, &journal)) {
    view_.set_status("  " + env_.text(T::FolderExportFailed) + " " + *chosen);
    env_.dialogs.inform(env_.text(T::ErrorTitle), env_.text(T::FolderExportFailed) + " " + *chosen,
                        Dialogs::Icon::Error);
    return;
  }
  view_.set_status("  " + env_.text(T::FolderExportWritten) + " " + *chosen);
}

void OverviewCommands::folders_that_are_copies() {
  if (results_.rowCount() == 0) return;
  // Every group the search found, as their folders stand; the extra copies do not matter here.
  const std::shared_ptr<FolderTree> tree = tree_of(results_.state().rows.size(), {});
  FolderCopiesWindow window(
      env_.texts, [this](const QString& hint) { view_.set_status(hint); }, results_.window());
  // The window gets its state before the signals are connected, so setting it starts no planning.
  // The call of show_folder_groups before the run fills the window once.
  window.set_choice(cleanup_.stored_choice());
  window.set_same_names(same_names_);
  // These handlers hold references to locals of this function. That works because the window is a
  // local too and its connections end with it.
  QObject::connect(&window, &FolderCopiesWindow::match_changed, &window,
                   [this, &window, &tree] { show_folder_groups(window, *tree); });
  QObject::connect(&window, &FolderCopiesWindow::choice_changed, &window,
                   [this, &window, &tree] { show_folder_plan(window, *tree); });
  QObject::connect(&window, &FolderCopiesWindow::folder_requested, &window, [this, &window] {
    if (const auto folder = env_.dialogs.browse_folder(env_.text(T::FolderKeepFolderTitle)))
      window.set_folder(*folder);
  });
  QObject::connect(&window, &FolderCopiesWindow::export_requested, &window,
                   [this, &tree] { export_folders(*tree); });
  // What cannot be undone is asked first, the window still open; the run does what was confirmed.
  std::optional<cleanup::CleanupChoice> confirmed;
  QObject::connect(
      &window, &FolderCopiesWindow::start_requested, &window, [this, &window, &tree, &confirmed] {
        // Planned afresh from the window's present state, so the question covers what is set at
        // the moment of the click. A refusal returns with the window still open and confirmed
        // still empty.
        const cleanup::CleanupChoice choice = folder_choice(window);
        const FolderMatch match = window.same_names() ? FolderMatch::NamesAndLayout : FolderMatch::Contents;
        if (!cleanup_.confirm_plan(folder_plan(*tree, groups_, choice, match).plan, choice)) return;
        confirmed = choice;
        window.accept();
      });
  show_folder_groups(window, *tree);
  const bool start = env_.windows.run(window) == QDialog::Accepted;
  // The settings are kept even when nothing is started, so this stands before the return. The
  // window's own choice is stored, not the one protecting has added to.
  same_names_ = window.same_names();
  cleanup_.store_choice(window.choice());
  if (!start || !confirmed) return;
  const FolderMatch match = same_names_ ? FolderMatch::NamesAndLayout : FolderMatch::Contents;
  // The same tree, groups_, match and choice go in as at the confirmation, since the closed window
  // can no longer change them.
  run_folder_plan(*tree, folder_plan(*tree, groups_, *confirmed, match), *confirmed);
}

void OverviewCommands::run_folder_plan(const FolderTree& tree, const FolderPlan& plan,
                                       const cleanup::CleanupChoice& choice) {
  // The files must go first, because remove_emptied_folders takes only folders that are empty by
  // then.
  const cleanup::CleanupOutcome outcome = cleanup_.run_plan(plan.plan, choice);
  // The folders whose files went, and the empty folders in them, are removed where they are empty now.
  std::size_t removed = 0;
  // Counts the paths really removed. If /a and /a/b both leave and /a comes first, its call
  // removes and counts both, and the call for /a/b finds nothing and adds 0. A folder that still
  // holds a file adds only its emptied subfolders.
  for (std::uint32_t k : plan.leaving) removed += remove_emptied_folders(tree.path(k)).size();
  // The action line holds the cleanup's counts, as after Remove extra copies (it has no room for
  // more beside the gauge); the status bar adds the folders removed.
  const QString folders = ", " + env_.text(T::FoldersRemoved) + " " + QString::number(removed);
  view_.set_action(cleanup_.outcome_summary(outcome, choice.act, false));
  view_.set_status("  " + cleanup_.outcome_summary(outcome, choice.act, true) + folders);
}

}  // namespace vr::overview
