#include "results/search_commands.h"

#include <algorithm>

#include "common/file_copy.h"
#include "common/lines.h"
#include "common/paths.h"
#include "common/size_text.h"
#include "results/results.h"
#include "results/results_view.h"
#include "search/copy_list.h"
#include "search/engine.h"
#include "search/search_context.h"
#include "settings/settings_store.h"

namespace vr::results {
namespace {

// Shown when no file of the file list exists; it is not a text of the language table.
const char* const kNoListedFileExists =
    "По указанным в файле Report.vrl ссылкам файлов не существует (возможно отсутствует доступ). "
    "Поиск копий невозможен.";

// Rows are drawn in batches, with the action line and the gauge refreshed between them.
constexpr std::size_t kRowBatch = 1024;
// Rows whose entries are made between two yields.
constexpr std::size_t kSourceBatch = 4096;

}  // namespace

void remember_search_mask(settings::SettingsStore& settings, MainView& view) {
  const std::string mask = view.mask_text().toStdString();
  if (settings.remember_search_mask(mask)) view.add_search_mask(QString::fromStdString(mask));
}

SearchCommands::SearchCommands(CommandEnv env, settings::SettingsStore& settings, ResultsView& results,
                               std::function<void()> keep_edits)
    : env_(env),
      view_(env.view),
      settings_(settings),
      results_(results),
      keep_edits_(std::move(keep_edits)) {}

void SearchCommands::bind() {
  view_.bind(Command::StartSearch, [this] { start_search(); });
  view_.bind(Command::Clear, [this] { clear_results(); });
}

bool SearchCommands::settle_byte_compare() {
  Session& session = env_.session;
  const bool option = settings_.settings().byte_compare;
  if (option && !session.byte_compare_asked) {
    session.byte_compare = env_.dialogs.ask(env_.text(T::QuestionTitle), env_.text(T::ByteCompareQuestion));
    if (session.byte_compare) session.byte_compare_asked = false;
  } else if (!option) {
    session.byte_compare = false;
  }
  return session.byte_compare;
}

QString SearchCommands::found_text(std::size_t rows) const {
  return QString::fromStdString(rows_status_text(rows, results_.state().copies_total, env_.texts));
}

void SearchCommands::start_search() {
  try {
    search();
    view_.job_ended(Job::Search);
  } catch (const CopyError&) {
    // The copy list could not be written: the old one is kept; the stop button restores the rest.
    view_.stop_clock();
    throw;
  }
}

void SearchCommands::search() {
  const std::string& file_list = env_.files.file_list;
  ResultsState& state = results_.state();
  // Checks.
  state.copies_total = 0;
  keep_edits_();
  // The group mark list and what was seen go; the paths stay until new rows come.
  state.marked = 0;
  for (Row& row : state.rows) row.seen.reset();
  if (!paths::exists(file_list)) {
    env_.dialogs.inform(env_.text(T::ErrorTitle), env_.text(T::NoFileList), Dialogs::Icon::Error);
    return;
  }
  if (paths::entry_size(file_list) == 0) {
    view_.run(Command::Stop);
    view_.set_action(env_.text(T::CopiesFoundZero));
    view_.set_detail(QString());
    view_.set_gauge(100);
    env_.dialogs.inform(env_.text(T::MessageTitle), env_.text(T::NoFilesFound), Dialogs::Icon::Information);
    return;
  }
  // Two lines tell whether the list holds one; the whole list is read once, below, with the
  // window running.
  if (const auto first = lines::read_first(file_list, 2); first && first->size() == 1) {
    env_.dialogs.inform(env_.text(T::MessageTitle), env_.text(T::TooFewFiles), Dialogs::Icon::Information);
    return;
  }
  view_.start_clock();
  view_.job_started(Job::Search);
  remember_search_mask(settings_, view_);
  settle_byte_compare();
  search::CopyList copy_list(env_.files.work_dir);
  if (!copy_list.exists()) {
    require_written(copy_list.write_fallback_header(env_.texts), copy_list.path());
    view_.set_search_folder(env_.text(T::Unknown));
    view_.set_mask_text("*.*");
    view_.set_folder_count("?");
    view_.set_file_count("?");
  }
  view_.reset_results_view();
  view_.set_action(env_.text(T::CopiesFoundZero));
  view_.settle(Mode::Busy);
  view_.set_stop_requested(false);
  view_.set_gauge(0);
  view_.set_detail(QString());
  const search::CopyHeader header = copy_list.reset_to_header();
  view_.set_search_folder(QString::fromStdString(header.folder));
  view_.set_mask_text(QString::fromStdString(header.mask));
  view_.set_folder_count(QString::fromStdString(header.folder_count));
  view_.set_file_count(QString::fromStdString(header.file_count));

  // Read with the window's events run between its blocks, so a stop or a close lands at once.
  PackedLines listed =
      lines::read_packed(file_list, [this] { return !view_.progress().yield(); }).value_or(PackedLines{});
  if (view_.stop_requested()) {
    view_.settle(Mode::SearchStopped);  // the stop button's release restores the rest
    return;
  }

  // The engine's stages.
  search::SearchOptions options;
  // Every group is kept beside the rows the view shows.
  options.every_row = true;
  options.byte_mode = env_.session.byte_compare;
  options.show_memory_use = settings_.settings().show_memory_use;
  // Started by create list at once: its walk looked every line up.
  if (env_.session.listed.size() == listed.size()) options.listed = &env_.session.listed;
  search::SearchOutcome outcome = search::run_search(listed, options, view_.progress(), env_.texts);
  // The list's memory serves the rows shown next.
  listed = {};
  // A stop or a close given after the engine's last yield lands before anything is shown (a
  // close raises the stop request too), so nothing found is shown.
  const bool engine_stopped = outcome.end == search::SearchEnd::stopped_before_rows ||
                              outcome.end == search::SearchEnd::stopped_in_rows;
  if (!engine_stopped && view_.progress().yield_now()) {
    view_.set_gauge(100);
    view_.settle(Mode::SearchStoppedInRows);  // the stop button's release restores the rest
    return;
  }
  // The search kept every row; the view and the copy list show the first.
  if (outcome.end == search::SearchEnd::rows && outcome.window_rows < outcome.rows.size()) {
    env_.dialogs.inform(
        env_.text(T::MessageTitle),
        QString::fromStdString(rows_cut_text(outcome.window_rows, outcome.rows_found, env_.texts)),
        Dialogs::Icon::Information);
  }

  switch (outcome.end) {
    case search::SearchEnd::stopped_before_rows:
      view_.settle(Mode::SearchStopped);  // the stop button's release restores the rest
      return;
    case search::SearchEnd::stopped_in_rows:
      view_.settle(Mode::SearchStoppedInRows);
      return;
    case search::SearchEnd::none_exist:
      end_without_rows();
      env_.dialogs.inform(env_.text(T::ErrorTitle), kNoListedFileExists, Dialogs::Icon::Error);
      return;
    case search::SearchEnd::no_candidates:
      view_.settle(Mode::NoCandidates);
      end_without_rows();
      view_.set_gauge(100);
      return;
    case search::SearchEnd::none_confirmed:
      end_without_rows();
      return;
    case search::SearchEnd::single_pair:
      show_single_pair(outcome);
      return;
    case search::SearchEnd::rows:
      show_rows(outcome);
      return;
  }
}

void SearchCommands::end_without_rows() {
  view_.stop_clock();
  view_.run(Command::Stop);
  view_.set_action(env_.text(T::CopiesFoundZero));
  view_.set_detail(QString());
}

void SearchCommands::show_single_pair(const search::SearchOutcome& outcome) {
  const std::string& earlier = outcome.pair_earlier;
  const std::string& later = outcome.pair_later;
  std::vector<Row> rows = pair_rows(earlier, later);
  rows[0].seen = outcome.pair_earlier_identity;
  rows[1].seen = outcome.pair_later_identity;
  results_.record(std::move(rows), false);
  ResultsState& state = results_.state();
  state.equality = Equality::proved;
  const auto pair_text = [this, &state] {
    return env_.text(T::CopiesFoundTwo) + "  " + env_.text(T::TotalSizeWord) + "  " +
           QString::fromStdString(size_text(state.copies_total, size_units(env_.texts))) + ".";
  };
  view_.set_action(pair_text());
  results_.draw_rows(2);
  search::CopyList copy_list(env_.files.work_dir);
  if (copy_list.exists()) require_written(copy_list.append_pair(later, earlier), copy_list.path());
  view_.stop_clock();
  view_.set_detail(QString());
  view_.set_gauge(100);
  view_.run(Command::Stop);
  view_.settle(Mode::PairShown);
  view_.set_action(pair_text());
  results_.setFocus();
  results_.select_row(0);
  view_.set_status("  " + QString::fromStdString(earlier));
  state.recorded_rows = 2;
}

void SearchCommands::show_rows(search::SearchOutcome& outcome) {
  std::vector<Row> found = make_rows(std::move(outcome.rows), outcome.marks);
  for (std::size_t k = 0; k < found.size() && k < outcome.identities.size(); ++k) {
    found[k].seen = outcome.identities[k];
  }
  results_.record(std::move(found), true);
  ResultsState& state = results_.state();
  state.equality = Equality::proved;
  state.every_group = true;
  view_.set_gauge(100);
  view_.set_file_bar(100);
  // Every record is seen (the sort, the filter and the cleanup take them all); the view shows the
  // rows within its limit.
  const std::size_t records = state.rows.size();
  const std::size_t rows = std::min(records, outcome.window_rows);
  // The rows enter the view once they are all made: laying the view out again between batches
  // would cost more than making them. They are made in parts, with a yield after each; the view
  // makes the texts of the rows it paints.
  search::Workers workers(0);
  for (std::size_t r = 0; r < records; r += kSourceBatch) {
    see_rows(state.rows, r, std::min(records, r + kSourceBatch), &workers);
    if (view_.progress().yield()) {
      view_.settle(Mode::SearchStoppedInRows);
      return;
    }
  }
  // The action line and the gauge follow the batches as the window next shows its progress; the
  // rows enter the view together at the end, or those of the batches counted at a stop.
  Progress& progress = view_.progress();
  for (std::size_t r = 0; r < rows; r += kRowBatch) {
    progress.set_action(rows_status_text(r, state.copies_total, env_.texts));
    const std::size_t end = std::min(rows, r + kRowBatch);
    state.copies_total += rows_weight(state.rows, r, end);
    progress.set_gauge(static_cast<int>(100 * end / rows));
    if (progress.yield()) {
      results_.show_rows(end);
      view_.settle(Mode::SearchStoppedInRows);
      return;
    }
  }
  results_.show_rows(rows);

  search::CopyList copy_list(env_.files.work_dir);
  if (rows > 0) {
    results_.setFocus();
    results_.select_row(0);
    view_.set_status("  " + QString::fromStdString(state.rows[0].path));
  }
  state.recorded_rows = records;
  if (copy_list.exists() && state.mark_count() > 0) {
    const ListedRows listed = listed_rows(state, rows);
    require_written(copy_list.append_rows(listed.marks, listed.paths), copy_list.path());
  }
  view_.stop_clock();
  view_.run(Command::Stop);
  view_.set_action(found_text(rows));
  view_.set_detail(QString());
  view_.settle(Mode::RowsShown);
  env_.session.byte_compare = settings_.settings().byte_compare;
  env_.session.byte_compare_asked = false;
  results_.settle();
}

void SearchCommands::clear_results() {
  keep_edits_();
  view_.reset_results_view();
  view_.set_folder_count(QString());
  view_.set_file_count(QString());
  view_.set_search_folder(QString());
  view_.set_mask_text("*.*");
  view_.set_action(env_.text(T::CopiesFoundZero));
  view_.reset_clock();
  view_.settle(Mode::Cleared);
}

}  // namespace vr::results
