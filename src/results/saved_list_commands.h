#pragma once
// Saved lists: save list, open saved list, reload copy list, and the keep-edits prompt that
// offers to save edited results before they are replaced.

#include <QString>
#include <string>
#include <vector>

#include "common/command_env.h"

namespace vr::settings {
class SettingsStore;
}
namespace vr::search {
struct ReloadList;
}

namespace vr::results {

class ResultsView;
class SaveNameWindow;
class SavedLists;
class SavedListsWindow;

class SavedListCommands {
 public:
  SavedListCommands(CommandEnv env, settings::SettingsStore& settings, ResultsView& results);

  void bind();

  // The offer to save an edited result list before it is replaced.
  void keep_edits_prompt();
  void save_list();
  void open_saved_list();
  void reload_copy_list();

 private:
  // Fewer rows than the search or reload left, and still some.
  bool results_edited() const;
  void inform(T text) const;

  // Saving.
  void show_save_name_window();
  void save_under_name(SaveNameWindow& window, const QString& name);
  void save_edited(const SavedLists& saved, const std::string& name);
  void save_unedited(const SavedLists& saved, const std::string& name);

  // The saved-lists window.
  void delete_entry(SavedListsWindow& window);
  void delete_all_entries(SavedListsWindow& window);
  void open_entry(const std::string& entry);

  // Reloading.
  void discard_copy_list_without_copies();
  void show_header(const search::ReloadList& list);
  void reject_bad_mark();
  // Draws the rows; false when the program ends meanwhile.
  bool draw_rows();
  void show_loaded_rows(const search::ReloadList& list);

  CommandEnv env_;
  MainView& view_;
  settings::SettingsStore& settings_;
  ResultsView& results_;
  // The entries of the open saved-lists window, as the file names are spelled on disk.
  std::vector<std::string> entries_;
};

}  // namespace vr::results
