#include "cleanup/cleanup_commands.h"

#include "cleanup/row_groups.h"
#include "common/qt_paths.h"
#include "results/results_view.h"

namespace vr::cleanup {
namespace {

const char* const kExportFilters = "CSV (*.csv);;JSON (*.json)";

}  // namespace

CleanupCommands::CleanupCommands(CommandEnv env, vr::results::ResultsView& results)
    : env_(env), view_(env.view), results_(results) {}

void CleanupCommands::bind() {
  view_.bind(Command::ExportList, [this] { export_list(); });
}

std::vector<ListedGroup> CleanupCommands::shown_groups() const {
  std::vector<ListedGroup> groups;
  const auto rows = static_cast<std::size_t>(results_.rowCount());
  for (const auto& group : row_groups(results_.state().marks, rows)) {
    ListedGroup& listed = groups.emplace_back();
    for (std::size_t row : group) listed.push_back(listed_file(results_.row_path(row)));
  }
  return groups;
}

void CleanupCommands::export_list() {
  if (results_.rowCount() == 0) return;
  const auto chosen = env_.dialogs.save_file(env_.text(T::ExportList), kExportFilters);
  if (!chosen) return;
  const auto path = exact_path(*chosen);
  if (!path || !write_export(*path, shown_groups())) {
    env_.dialogs.inform(env_.text(T::ErrorTitle), env_.text(T::ExportFailed) + " " + *chosen,
                        Dialogs::Icon::Error);
    return;
  }
  view_.set_status("  " + env_.text(T::ExportWritten) + " " + *chosen);
}

}  // namespace vr::cleanup
