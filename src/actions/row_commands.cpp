#include "actions/row_commands.h"

#include "common/paths.h"
#include "search/results.h"
#include "search/results_view.h"
#include "settings/settings_store.h"

namespace vr::actions {

RowCommands::RowCommands(CommandEnv env, settings::SettingsStore& settings, search::ResultsView& results)
    : env_(env), view_(env.view), settings_(settings), results_(results) {}

void RowCommands::bind() { view_.bind(Command::RemoveRow, [this] { remove_row(); }); }

void RowCommands::remove_row() {
  const auto removal = search::plan_row_removal(results_.state(), results_.rowCount(), results_.current_row());
  if (!removal.happened) return;
  results_.apply(removal);
  const auto rows_left = static_cast<std::size_t>(results_.rowCount());
  view_.set_action(
      QString::fromStdString(search::removal_status_text(rows_left, results_.state().copies_total, env_.texts)));
  if (removal.view_empty) {
    view_.result_commands(false);
    if (paths::exists(env_.files.copy_list)) view_.reload_group(true);
  }
}

}  // namespace vr::actions
