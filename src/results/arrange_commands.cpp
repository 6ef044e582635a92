#include "results/arrange_commands.h"

#include "results/filter_bar.h"
#include "results/results_view.h"
#include "settings/settings_store.h"

namespace vr::results {

ArrangeCommands::ArrangeCommands(CommandEnv env, settings::SettingsStore& settings, ResultsView& results,
                                 FilterBar& bar)
    : env_(env), view_(env.view), settings_(settings), results_(results), bar_(bar) {}

void ArrangeCommands::bind() {
  view_.bind(Command::FilterGroups, [this] { open_filter(); });
  view_.bind(Command::Across, [this] { toggle_across(); });
  connect(&results_, &ResultsView::sort_requested, this,
          [this](int order, int column) { sort(static_cast<GroupOrder>(order), column); });
  connect(&results_, &ResultsView::records_replaced, this, [this] { records_replaced(); });
  connect(&results_, &ResultsView::records_settled, this, [this] { records_settled(); });
  connect(&bar_, &FilterBar::filter_changed, this, [this] {
    if (idle()) apply(results_.arrangement().sort);
  });
  connect(&bar_, &FilterBar::close_requested, this, [this] { close_filter(); });
  // Esc in the results closes an open filter too.
  connect(&results_, &ResultsView::escape_pressed, this, [this] {
    if (bar_.is_open()) close_filter();
  });
}

bool ArrangeCommands::idle() const {
  // No long command runs (they turn the settings off), and the results commands are on; a filter
  // that hides every group leaves the view empty, with the records still there to show.
  return !results_.state().rows.empty() && view_.is_on(Command::Settings, kMenuEntry) &&
         (view_.is_on(Command::FilterGroups, kMenuEntry) || results_.rowCount() == 0);
}

std::vector<std::string> ArrangeCommands::across_folders() const {
  if (!settings_.settings().across) return {};
  return env_.session.searched_folders;
}

void ArrangeCommands::apply(const GroupSort& sort) {
  Arrangement arrangement;
  arrangement.sort = sort;
  if (bar_.is_open()) arrangement.filter = bar_.filter();
  arrangement.across = across_folders();
  const Arranged arranged = results_.arrange(arrangement);
  std::string line = arranged_text(arranged, arrangement.filter.active(), env_.texts);
  const ResultsState& state = results_.state();
  // The groups that pass but stand past the rows the view can show.
  if (const std::size_t past = groups_among(state.rows, state.shown, state.passing()); past > 0) {
    if (!line.empty()) line += "; ";
    line += QString::fromStdString(env_.texts.text(T::GroupsPastView)).arg(past).toStdString();
  }
  view_.set_detail(QString::fromStdString(line));
  // The row commands follow the rows shown; the filter stays at hand while it hides them all.
  view_.settle(Mode::Arranged);
  if (results_.rowCount() > 0) view_.set_status("  " + QString::fromStdString(results_.row_path(0)));
}

void ArrangeCommands::sort(GroupOrder by, int column) {
  if (!idle()) return;
  apply(next_sort(results_.arrangement().sort, by, column));
}

void ArrangeCommands::open_filter() {
  if (!idle()) return;
  bar_.set_open(true);
  bar_.focus_text();
  apply(results_.arrangement().sort);
}

void ArrangeCommands::close_filter() {
  bar_.clear();
  bar_.set_open(false);
  if (idle()) apply(results_.arrangement().sort);
  results_.setFocus();
}

void ArrangeCommands::show_groups_under(const std::string& folder) {
  if (!idle()) return;
  bar_.set_folder(folder);
  bar_.set_open(true);
  apply(results_.arrangement().sort);
}

void ArrangeCommands::toggle_across() {
  settings_.set_across(view_.is_checked(Command::Across));
  if (idle()) apply(results_.arrangement().sort);
}

void ArrangeCommands::records_replaced() {
  bar_.clear();
  bar_.set_open(false);
}

void ArrangeCommands::records_settled() {
  if (across_folders().size() >= 2 && !results_.state().rows.empty()) apply({});
}

}  // namespace vr::results
