#pragma once
// A main window whose results view shows the copies found in a small tree.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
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
  const auto& paths = window.results().paths();
  return static_cast<std::size_t>(std::find(paths.begin(), paths.end(), path) - paths.begin());
}

inline void select(app::MainWindow& window, const std::string& path) {
  window.results_view().select_row(row_of(window, path));
}

// The trash of the test's data folder: the names in files/ and the paths their .trashinfo names.
inline QStringList trashed(const std::string& data) {
  QStringList out;
  const std::string trash = data + "/Trash";
  if (!std::filesystem::exists(trash + "/files")) return out;
  for (const auto& entry : std::filesystem::directory_iterator(trash + "/files")) {
    const std::string name = entry.path().filename();
    const auto info = vr::lines::read(trash + "/info/" + name + ".trashinfo");
    QString original;
    for (const auto& line : info.value_or(std::vector<std::string>{})) {
      if (line.rfind("Path=", 0) == 0)
        original = QUrl::fromPercentEncoding(QByteArray::fromStdString(line.substr(5)));
    }
    out << original;
  }
  out.sort();
  return out;
}

// The paths of the rows that start a group (kept by default) and of the others, in row order.
inline std::pair<std::vector<std::string>, std::vector<std::string>> firsts_and_others(
    vr::app::MainWindow& window) {
  std::pair<std::vector<std::string>, std::vector<std::string>> split;
  const auto& paths = window.results().paths();
  const auto& marks = window.results().marks();
  for (std::size_t row = 0; row < paths.size(); ++row) {
    (row == 0 || marks[row] != marks[row - 1] ? split.first : split.second).push_back(paths[row]);
  }
  return split;
}

// The desktop's trash of the test: a data folder of its own while this lives.
class OwnDataFolder {
 public:
  explicit OwnDataFolder(WindowHarness& harness) : data_(harness.dir().mkdir("data")) {
    ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
  }
  ~OwnDataFolder() { ::unsetenv("XDG_DATA_HOME"); }
  OwnDataFolder(const OwnDataFolder&) = delete;
  OwnDataFolder& operator=(const OwnDataFolder&) = delete;
  const std::string& path() const { return data_; }
  // What its trash holds: the original paths, sorted.
  QStringList trashed() const { return vr::test::trashed(data_); }

 private:
  std::string data_;
};

}  // namespace vr::test
