/*
 * Ties the saved-list commands to the main view, the settings store and the results view, held by
 * reference, so they must outlive it.
 */
#include "search/saved_list_commands.h"

#include "search/results_view.h"
#include "settings/settings_store.h"

namespace vr::search {

SavedListCommands::SavedListCommands(CommandEnv env, settings::SettingsStore& settings, ResultsView& results)
    : env_(env), view_(env.view), settings_(settings), results_(results) {}

void SavedListCommands::bind() {}

void SavedListCommands::keep_edits_prompt() {}

}  // namespace vr::search
