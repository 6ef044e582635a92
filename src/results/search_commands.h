#pragma once
// The start-search and clear-results commands.

#include <QString>
#include <cstddef>
#include <functional>

#include "common/command_env.h"

namespace vr::settings {
class SettingsStore;
}
namespace vr::search {
struct SearchOutcome;
}

namespace vr::results {

class ResultsView;

// Remembers the mask box's text as a search mask and offers it in the box.
void remember_search_mask(settings::SettingsStore& settings, MainView& view);

class SearchCommands {
 public:
  // keep_edits is the offer to save edited results before they are replaced.
  SearchCommands(CommandEnv env, settings::SettingsStore& settings, ResultsView& results,
                 std::function<void()> keep_edits);

  void bind();

  void start_search();
  void clear_results();

 private:
  // The search's steps; a work file that cannot be written raises CopyError.
  void search();
  // Asks the byte-compare question where the options want it; the mode of the coming search.
  bool settle_byte_compare();
  QString found_text(std::size_t rows) const;
  void show_single_pair(const search::SearchOutcome& outcome);
  // Takes the outcome's rows, marks and what was seen over as the records and shows them.
  void show_rows(search::SearchOutcome& outcome);
  // The end of a search that shows no row.
  void end_without_rows();

  CommandEnv env_;
  MainView& view_;
  settings::SettingsStore& settings_;
  ResultsView& results_;
  std::function<void()> keep_edits_;
};

}  // namespace vr::results
