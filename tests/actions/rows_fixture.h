#pragma once
// A main window whose results view shows the copies found in a small tree.

#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "common/lines.h"
#include "results/results_view.h"
#include "window_harness.h"

namespace vr::test {

inline const char* const kOptionsKey = "\\Software\\Vantorel\\Options";

// Options with show file content on or off, and the copy folder.
inline void set_options(WindowHarness& harness, bool show_content, const std::string& copy_folder) {
  harness.registry().write_string(kOptionsKey, "MainOptions", show_content ? "10111001" : "10110001");
  harness.registry().write_string(kOptionsKey, "Dirforcopy", copy_folder);
}

// Starts the program on a file list of the files and runs the search.
inline app::MainWindow& start_with_results(WindowHarness& harness, const std::vector<std::string>& files) {
  const bool written =
      vr::lines::write(harness.work("Report.vrl"), files) &&
      vr::lines::write(harness.work("Report.txt"),
                       {"Проверялась директория:", harness.dir() / "tree",
                        "Поиск велся по расширению:", "*.*", "Проверено папок: 1",
                        "Проверено файлов: " + std::to_string(files.size()), "", "НАЙДЕНЫ СЛЕДУЮЩИЕ КОПИИ:"});
  if (!written) QTest::qFail("cannot lay out the work files", __FILE__, __LINE__);
  auto& window = harness.start();
  harness.trigger("Action2");
  return window;
}

// The row that shows the path; the row count when none does.
inline std::size_t row_of(app::MainWindow& window, const std::string& path) {
  const auto& paths = window.results().paths;
  return static_cast<std::size_t>(std::find(paths.begin(), paths.end(), path) - paths.begin());
}

inline void select(app::MainWindow& window, const std::string& path) {
  window.results_view().select_row(row_of(window, path));
}

}  // namespace vr::test
