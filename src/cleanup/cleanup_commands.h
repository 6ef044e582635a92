#pragma once
// The commands on the whole list of copies: export it to a file, and remove the extra copies of
// every group at once.

#include <vector>

#include "cleanup/cleanup_plan.h"
#include "cleanup/cleanup_run.h"
#include "cleanup/cleanup_undo.h"
#include "cleanup/export_list.h"
#include "common/command_env.h"
#include "results/results.h"

namespace vr::settings {
class SettingsStore;
}
namespace vr::results {
class ResultsView;
}

namespace vr::cleanup {

class CleanupWindow;

class CleanupCommands {
 public:
  CleanupCommands(CommandEnv env, settings::SettingsStore& settings, vr::results::ResultsView& results);

  void bind();

  void export_list();
  void remove_extra_copies();

  // The keep rule, its folder and the act last chosen (the rule the overview counts copies by).
  CleanupChoice stored_choice() const;
  void store_choice(const CleanupChoice& choice);
  // The choice with the protected folders of the settings.
  CleanupChoice protecting(CleanupChoice choice) const;
  // Start of a plan: for an act that cannot be undone, the question with its count and size.
  bool confirm_plan(const CleanupPlan& plan, const CleanupChoice& choice);
  // The run of a plan over the results' records: busy like every long command, then the rows
  // acted on leave the view; the action line tells what was done.
  CleanupOutcome run_plan(const CleanupPlan& plan, const CleanupChoice& choice);
  // What a run did: files done, bytes moved to the trash or freed, files skipped (with reasons: by
  // reason). The action line has room for the counts, the status bar for the reasons too.
  QString outcome_summary(const CleanupOutcome& outcome, Disposal act, bool reasons) const;

  // A delete of a row to the trash went into the cleanup log as a run of its own: its undo brings
  // back the records as they stood before it.
  void row_trashed(vr::results::ResultsState before);

 private:
  // Undo the last cleanup: asked first with its count (and what cannot come back), then run like a
  // cleanup; the rows come back as they were where this session ran that cleanup.
  void undo_last_cleanup();
  void bring_rows_back(const UndoOutcome& outcome);
  // The window of the files without a copy, and its export.
  void files_without_copy();
  void export_unique(const std::vector<ListedFile>& files);
  // The groups the view shows, each file as it stands on disk now.
  std::vector<ListedGroup> shown_groups() const;
  // The groups the view shows, each file as the search saw it.
  std::vector<FileGroup> file_groups() const;

  // The cleanup window.
  // The window's choice, with the protected folders of the settings.
  CleanupChoice chosen(const CleanupWindow& window) const;
  void show_plan(CleanupWindow& window, const std::vector<FileGroup>& groups);
  void choose_keep_folder(CleanupWindow& window);
  QString plan_summary(const CleanupPlan& plan, const CleanupChoice& choice) const;
  // While the view hides groups: that the cleanup and the export take the shown ones only, with
  // their count and that of all; empty while every group is shown.
  QString shown_groups_text() const;
  // A count as the language writes it (6,023; 6 023).
  QString count_text(std::size_t n) const;
  // Whether a clone can be made beside the step's file: one is made and removed at once.
  bool clone_works(const CleanupStep& step) const;
  // Start: for an act that cannot be undone, the question with its count and size.
  bool confirm_start(const std::vector<FileGroup>& groups, const CleanupChoice& choice);
  QString step_text(Disposal act) const;

  bool ask_delete_instead(const std::string& path);
  void leave_rows(const std::vector<std::size_t>& rows_done);

  CommandEnv env_;
  MainView& view_;
  settings::SettingsStore& settings_;
  vr::results::ResultsView& results_;
  // The records as they stood before the last cleanup of this session, and the time its log's
  // run line gives, for an undo to bring the rows back.
  struct BeforeCleanup {
    vr::results::ResultsState state;
    std::string started;
  };
  std::optional<BeforeCleanup> before_cleanup_;
};

}  // namespace vr::cleanup
