#pragma once
// Steering the results: the groups sorted by a header click or the header's menu, the filter bar
// (Ctrl+F), and the option that shows only the copies across the searched folders. Each changes
// what the view shows, never the order of a file the program writes.

#include <QObject>
#include <string>
#include <vector>

#include "common/command_env.h"
#include "results/arrangement.h"

namespace vr::settings {
class SettingsStore;
}

namespace vr::results {

class FilterBar;
class ResultsView;

class ArrangeCommands : public QObject {
 public:
  ArrangeCommands(CommandEnv env, settings::SettingsStore& settings, ResultsView& results, FilterBar& bar);

  void bind();

  // Opens the filter bar on the groups with a file under the folder (another picture of the
  // results asks for it), keeping its text and size; an empty folder drops that condition.
  void show_groups_under(const std::string& folder);

 private:
  // The results are shown and no command runs over them.
  bool idle() const;
  void open_filter();
  void close_filter();
  void toggle_across();
  void sort(GroupOrder by, int column);
  // New records: they come in the order given; the across option applies once they are in place.
  void records_replaced();
  void records_settled();
  // The view arranged by the sort, the bar's filter and the across option, with the statistics
  // line saying what it hides.
  void apply(const GroupSort& sort);
  std::vector<std::string> across_folders() const;

  CommandEnv env_;
  MainView& view_;
  settings::SettingsStore& settings_;
  ResultsView& results_;
  FilterBar& bar_;
};

}  // namespace vr::results
