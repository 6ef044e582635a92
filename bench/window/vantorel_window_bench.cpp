// vantorel-window-bench: the create-list command with the automatic search, run in the real main
// window, timed from the folder's choice to the end of the search. It moves no file: every junk
// mask is unchecked and the work directory and settings are temporary. Compare its time with
// vantorel-bench on the same tree to see what the window itself costs (drawing, yields).
//
//   vantorel-window-bench FOLDER        (QT_QPA_PLATFORM=offscreen when there is no display)
//   vantorel-window-bench --stop-at SECONDS FOLDER
//   vantorel-window-bench --close-at SECONDS FOLDER
//
// With --stop-at the stop button is clicked, with --close-at the window is closed, that long after
// create list began (a timer: it fires when the window next runs its events, as a user's click is
// seen); the benchmark prints the stage's action line and how long after the chosen moment the
// command had returned. The start line is the time from main() to the window shown and painted
// (the libraries' loading before main() and the teardown are only in a whole-process figure).

#include <stdlib.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/main_window.h"
#include "app/program.h"
#include "app/window_progress.h"
#include "common/dialogs.h"
#include "common/fd_io.h"
#include "common/window_host.h"
#include "lang/default_language.h"
#include "results/results_view.h"
#include "settings/hive.h"
#include "settings/registry.h"
#include "settings/settings_store.h"

namespace {

// Answers the folder dialog with the tree and every question with No; messages are printed.
class BenchDialogs : public vr::Dialogs {
 public:
  explicit BenchDialogs(QString folder) : folder_(std::move(folder)) {}
  bool ask(const QString&, const QString&) override { return false; }
  bool ask_for_good(const QString&, const QString&) override { return false; }
  void inform(const QString&, const QString& text, Icon) override {
    std::printf("message           %s\n", qPrintable(text));
  }
  std::optional<QString> browse_folder(const QString&) override { return folder_; }
  std::optional<QString> save_file(const QString&, const QString&, QString*) override { return std::nullopt; }
  bool open_path(const QString&) override { return true; }
  void show_error(const QString& text) override { std::printf("error             %s\n", qPrintable(text)); }

 private:
  QString folder_;
};

// A plain file; the folder is the benchmark's own and is removed at the end.
void write_plain(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What an earlier run left, so the window starts as it usually does (a first start also writes
// the default language file and the settings' defaults): the language file and the registry with
// the defaults, every junk and excluded mask unchecked, as in vantorel-bench, and no automatic
// search.
void leave_earlier_run(const std::string& work_dir, const std::string& registry_file) {
  namespace settings = vr::settings;
  settings::Options options;
  options.auto_start_search = false;
  options.byte_compare = false;
  settings::Hive hive;
  hive.write_string(settings::kMainKey, settings::kLanguageValue, vr::lang::default_language_path(work_dir));
  for (const std::string& mask : settings::default_search_masks())
    hive.write_string(settings::kSearchMasksKey, mask, mask);
  hive.write_string(settings::kOptionsKey, settings::kOptionsValue, settings::option_string(options));
  hive.write_string(settings::kOptionsKey, "Dirforcopy", settings::default_copy_folder());
  for (const auto list : {settings::MaskList::Excluded, settings::MaskList::Junk}) {
    for (const auto& mask : settings::default_masks(list))
      hive.write_string(settings::mask_key(list), mask.text, "0");
  }
  write_plain(registry_file, hive.render());
  std::filesystem::create_directories(vr::lang::language_folder(work_dir));
  write_plain(vr::lang::default_language_path(work_dir), vr::lang::default_language_file_bytes());
}

enum class Interrupt { none, stop, close };

// A click on the stop button or a close of the window at a chosen moment, and what was seen of it.
struct Interruption {
  Interrupt kind = Interrupt::none;
  int at_ms = 0;
  bool done = false;
  std::string action;  // the action line of the last yield before it
  QElapsedTimer* watch = nullptr;
  double fired = 0;  // seconds after create list began

  // The longest time between two yields, and the action lines at its two ends.
  double longest = 0, last_yield = 0;
  std::string longest_from, longest_to;

  // Only with a stop or a close: the seam costs a conversion of the action line at every yield.
  void arm(vr::app::MainWindow& window) {
    if (kind == Interrupt::none) return;
    window.window_progress().on_yield([this](const std::string& text) {
      const double now = watch->nsecsElapsed() / 1e9;
      if (now - last_yield > longest) {
        longest = now - last_yield;
        longest_from = action;
        longest_to = text;
      }
      last_yield = now;
      action = text;
    });
    QTimer::singleShot(at_ms, Qt::PreciseTimer, &window, [this, &window] {
      done = true;
      fired = watch->nsecsElapsed() / 1e9;
      if (kind == Interrupt::close) {
        window.close();
      } else {
        window.controls(vr::Command::Stop).image->click();
      }
    });
  }

  void report(double landed) const {
    const char* what = kind == Interrupt::close ? "close" : "stop";
    if (!done) {
      std::printf("%-17s the search ended before %.3f s\n", what, at_ms / 1000.0);
      return;
    }
    std::printf("%-17s at %.3f s, seen at %.3f s, the command returned %.3f s after it was given\n", what,
                at_ms / 1000.0, fired, landed - at_ms / 1000.0);
    std::printf("stage             %s\n", action.c_str());
    std::printf("longest no-yield  %8.3f s  (from %s to %s)\n", longest, longest_from.c_str(),
                longest_to.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer since_main;
  since_main.start();
  vr::reserve_descriptor_table();  // as the program does
  Interruption interruption;
  if (argc == 4 && (std::strcmp(argv[1], "--stop-at") == 0 || std::strcmp(argv[1], "--close-at") == 0)) {
    interruption.kind = std::strcmp(argv[1], "--stop-at") == 0 ? Interrupt::stop : Interrupt::close;
    interruption.at_ms = static_cast<int>(std::atof(argv[2]) * 1000 + 0.5);
    argv[1] = argv[3];
    argc = 2;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantorel-window-bench [--stop-at SECONDS | --close-at SECONDS] FOLDER\n");
    return 2;
  }
  if (!getenv("DISPLAY") && !getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);

  namespace fs = std::filesystem;
  std::string temp = (fs::temp_directory_path() / "vantorel-window-bench-XXXXXX").string();
  if (!mkdtemp(temp.data())) return 1;
  fs::create_directories(temp + "/work");
  vr::settings::Registry registry(temp + "/registry.reg");
  // The folder dialog gives absolute paths, and the search takes only those.
  const std::string folder = fs::absolute(argv[1]).lexically_normal().string();
  BenchDialogs dialogs(QString::fromLocal8Bit(folder.c_str()));
  vr::QtWindowHost windows;
  int exit_code = -1;

  leave_earlier_run(temp + "/work", registry.file_path());
  {
    vr::app::Program::Context context;
    context.work_dir = temp + "/work";
    context.registry = &registry;
    context.dialogs = &dialogs;
    context.windows = &windows;
    context.terminate = [&exit_code](int code) { exit_code = code; };
    vr::app::Program program(std::move(context));
    program.finish_startup();
    auto& store = program.settings();
    if (store.settings().auto_start_search) {
      std::fprintf(stderr, "the automatic search is still on\n");
      return 1;
    }
    for (const auto list : {vr::settings::MaskList::Junk, vr::settings::MaskList::Excluded}) {
      for (const auto& mask : store.masks(list)) {
        if (mask.checked) {
          std::fprintf(stderr, "a mask is still checked: %s\n", mask.text.c_str());
          return 1;
        }
      }
    }

    auto& window = program.window();
    window.show();
    QApplication::processEvents();
    const double start_seconds = since_main.nsecsElapsed() / 1e9;
    QElapsedTimer watch;
    interruption.watch = &watch;
    watch.start();
    interruption.arm(window);
    window.findChild<QAction*>("Action1")->trigger();
    const double walk_seconds = watch.nsecsElapsed() / 1e9;
    if (!interruption.done) window.findChild<QAction*>("Action2")->trigger();
    const double seconds = watch.nsecsElapsed() / 1e9;
    const double search_seconds = seconds - walk_seconds;
    if (interruption.kind != Interrupt::none) interruption.report(interruption.done ? seconds : 0);
    std::printf("start             %8.3f s  (from main: the application, the window built, shown, painted)\n",
                start_seconds);
    std::printf("create list       %8.3f s\n", walk_seconds);
    std::printf("search            %8.3f s\n", search_seconds);
    std::printf("folder            %s\n", folder.c_str());
    std::printf("action line       %s\n", qPrintable(window.action_line()));
    std::printf("rows              %d\n", window.results_view().rowCount());
    std::printf("total             %8.3f s  (create list with the search, in the window)\n", seconds);
    // The groups sorted by a click on the size column's header, twice (down again), then in the
    // search's order from the header's menu, each with the view painted again.
    if (interruption.kind == Interrupt::none && window.results_view().rowCount() > 0) {
      QHeaderView* header = window.results_view().header();
      const auto timed = [&](const char* what, const std::function<void()>& act) {
        QElapsedTimer sort_watch;
        sort_watch.start();
        act();
        window.results_view().viewport()->repaint();
        QApplication::processEvents();
        std::printf("%-17s %8.3f s  (%zu records)\n", what, sort_watch.nsecsElapsed() / 1e9,
                    window.results().rows.size());
      };
      timed("sort by size", [&] { emit header->sectionClicked(3); });
      timed("sort reversed", [&] { emit header->sectionClicked(3); });
      auto* menu = window.results_view().findChild<QMenu*>("HeaderMenu");
      if (menu && !menu->actions().isEmpty())
        timed("search order", [&] { menu->actions().front()->trigger(); });
    }
  }
  fs::remove_all(temp);
  return exit_code == -1 ? 0 : exit_code;
}
