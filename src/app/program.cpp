/*
 * Builds the settings store, the main window and one object per command group, then joins them
 * with callbacks so that the groups need not know each other. The constructor makes everything in
 * dependency order, binds the commands and fills in the captions and search masks. finish_startup
 * comes after it: it creates the work folders, loads the settings and settles the window in its
 * first mode. The close box and the application commands both end in end_program.
 */
#include "app/program.h"

#include <QCoreApplication>

#include "actions/row_commands.h"
#include "app/app_commands.h"
#include "app/main_window.h"
#include "app/work_directory.h"
#include "cleanup/cleanup_commands.h"
#include "common/protection.h"
#include "junk/junk_commands.h"
#include "lang/language_commands.h"
#include "lang/startup_language.h"
#include "overview/overview_commands.h"
#include "results/arrange_commands.h"
#include "results/results_view.h"
#include "results/saved_list_commands.h"
#include "results/search_commands.h"
#include "scan/scan_commands.h"
#include "settings/registry.h"
#include "settings/settings_commands.h"
#include "settings/settings_store.h"

namespace vr::app {
namespace {

// The three callbacks hold the settings store by reference, so the returned object must not
// outlive it.
lang::LanguageStore language_store(settings::SettingsStore& settings) {
  return {.ensure_main_key = [&settings] { return settings.ensure_main_key(); },
          .read = [&settings] { return settings.language(); },
          .write = [&settings](const std::string& path) { settings.store_language(path); }};
}

}  // namespace

// files_ reads context_, not the parameter, which has already been moved from; context_ must
// therefore stay declared before files_. With an empty data_dir and a work_dir of "w", both
// folders become "w".
Program::Program(Context context)
    : context_(std::move(context)),
      files_(context_.work_dir, context_.data_dir.empty() ? context_.work_dir : context_.data_dir) {
  // QCoreApplication::exit only asks the event loop to return, so code after a call to terminate
  // still runs.
  if (!context_.terminate) context_.terminate = [](int code) { QCoreApplication::exit(code); };
  settings_ = std::make_unique<settings::SettingsStore>(*context_.registry);
  // Installed, the work directory may not exist yet; a failure is reported with the work folders.
  make_work_directory(files_);
  // Needs settings_ for the stored language, and comes before the window, which keeps a reference
  // to texts_.
  load_language();

  window_ = std::make_unique<MainWindow>(files_, texts_, *context_.dialogs, *context_.windows,
                                         [this] { end_program(); });
  MainWindow& view = *window_;
  const CommandEnv env{texts_, view.dialogs(), view.windows(), files_, view, session_};
  vr::results::ResultsView& results = view.results_view();

  saved_lists_ = std::make_unique<vr::results::SavedListCommands>(env, *settings_, results);
  // Looks up saved_lists_ when called; the application, search and scan commands all receive this
  // same prompt.
  const auto keep_edits = [this] { saved_lists_->keep_edits_prompt(); };
  app_commands_ = std::make_unique<AppCommands>(env, keep_edits, [this] { end_program(); });
  search_ = std::make_unique<vr::results::SearchCommands>(env, *settings_, results, keep_edits);
  arrange_ = std::make_unique<vr::results::ArrangeCommands>(env, *settings_, results, view.filter_bar());
  scan_ = std::make_unique<scan::ScanCommands>(env, *settings_, keep_edits);
  // Must exist before overview_, which is handed *cleanup_ directly; the callback of rows_ reaches
  // it only when a row is trashed.
  cleanup_ = std::make_unique<cleanup::CleanupCommands>(env, *settings_, results);
  rows_ = std::make_unique<actions::RowCommands>(
      env, *settings_, results,
      [this](vr::results::ResultsState before) { cleanup_->row_trashed(std::move(before)); });
  // A click in the picture of where the copies are shows the folder's groups in the main window.
  overview_ = std::make_unique<overview::OverviewCommands>(env, results, *cleanup_,
                                                           [this](const std::string& folder) {
                                                             arrange_->show_groups_under(folder);
                                                             window_->raise();
                                                             window_->activateWindow();
                                                           });
  settings_commands_ =
      std::make_unique<settings::SettingsCommands>(env, *settings_, [this] { show_protection(); });
  language_ = std::make_unique<lang::LanguageCommands>(env, texts_, language_store(*settings_),
                                                       [this] { window_->apply_texts_to_every_window(); });
  app_commands_->bind();
  saved_lists_->bind();
  search_->bind();
  arrange_->bind();
  scan_->bind();
  rows_->bind();
  cleanup_->bind();
  overview_->bind();
  settings_commands_->bind();
  language_->bind();
  junk_ = std::make_unique<junk::JunkCommands>(env);
  junk_->bind();

  view.apply_texts();
  view.reset_results_view();
  settings_->load_search_masks();
  view.set_search_masks(settings_->search_masks());
  view.set_action(QString::fromStdString(texts_.text(T::CopiesFoundZero)));
}

Program::~Program() = default;

// Writes the language back only when the choice carries a value; otherwise the stored setting
// stays untouched.
void Program::load_language() {
  const lang::LanguageStore store = language_store(*settings_);
  const auto choice = lang::choose_startup_language(files_, store.read());
  texts_ = lang::load_startup_table(files_.work_dir, choice);
  if (choice.language_value) store.write(*choice.language_value);
}

void Program::finish_startup() {
  MainWindow& view = *window_;
  settings_->on_write_failure([this](const std::string& registry_file) {
    window_->dialogs().show_error(
        QString::fromStdString(texts_.text(T::CannotCreateFile) + " " + registry_file));
  });
  // A returned value names the folder that failed. In that case the settings are not loaded and
  // the work files not prepared, and the check marks below show what the store holds without
  // loading.
  if (const auto failed = create_work_folders(files_)) {
    view.dialogs().show_error(QString::fromStdString(texts_.text(T::CannotCreateFolder) + " " + *failed));
    view.settle(Mode::StartWithoutFolders);
  } else {
    settings_->load_settings();
    show_protection();
    prepare_work_files(files_);
    view.settle(Mode::Start);
  }
  view.set_checked(Command::DeleteToTrash, settings_->settings().delete_to_trash);
  view.set_checked(Command::Across, settings_->settings().across);
}

// Builds a new Protection from the current folder list, so it has to run again whenever that list
// changes.
void Program::show_protection() {
  window_->results_view().set_protection(Protection(settings_->settings().protected_folders));
}

// Both flags are set before terminate, so a job still running can see the stop request while the
// program winds down.
void Program::end_program() {
  session_.closing = true;
  window_->set_stop_requested(true);
  context_.terminate(1);
}

}  // namespace vr::app
