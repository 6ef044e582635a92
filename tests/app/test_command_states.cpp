// The state table against the real main window: every control has one row, and the states that
// depend on what came before (a refresh that only turns on, what an addition holds and gives back,
// what a stop offers, what the view's last rows take with them) stay as the commands left them.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "app/window_progress.h"
#include "common/lines.h"
#include "common/paths.h"
#include "common/window_states.h"
#include "results/results_view.h"
#include "window_harness.h"

using vr::Command;
using vr::ControlKind;
using vr::test::commands_on;
using vr::test::WindowHarness;

namespace {

const char* const kOptionsKey = "\\Software\\Vantorel\\Options";

// Options with auto-start search off: a scan or an addition ends with the file list.
void scan_only(WindowHarness& harness) {
  harness.registry().write_string(kOptionsKey, "MainOptions", "10111001");
  harness.registry().write_string(kOptionsKey, "Dirforcopy", harness.dir() / "copies");
}

std::vector<std::string> header(const std::string& folder) {
  return {"Проверялась директория:", folder, "Поиск велся по расширению:", "*.*", "Проверено папок: 1",
          "Проверено файлов: 2",     "",     "НАЙДЕНЫ СЛЕДУЮЩИЕ КОПИИ:"};
}

// A tree of that many folders, one file each: the walk yields at each of them.
std::string make_wide_tree(vr::test::TempDir& dir, const std::string& name, int folders) {
  const std::string root = dir.mkdir(name);
  for (int f = 0; f < folders; ++f) dir.write(name + "/d" + std::to_string(f) + "/file.txt", "x");
  return root;
}

QToolButton* stop_button(vr::app::MainWindow& window) {
  return qobject_cast<QToolButton*>(window.controls(Command::Stop).image);
}

// Runs what once, at the long command's n-th yield.
std::shared_ptr<bool> at_yield(vr::app::MainWindow& window, int n, std::function<void()> what) {
  auto done = std::make_shared<bool>(false);
  window.window_progress().on_yield([done, n, what = std::move(what), seen = 0](const std::string&) mutable {
    if (*done || ++seen < n) return;
    *done = true;
    what();
  });
  return done;
}

const ControlKind kKinds[] = {vr::kMenuEntry, vr::kToolButton, vr::kImageButton, vr::kBottomButton,
                              vr::kPopupEntry};

bool has_control(const vr::app::CommandControls& c, ControlKind kind) {
  switch (kind) {
    case vr::kMenuEntry:
      return c.menu;
    case vr::kToolButton:
      return c.tool;
    case vr::kImageButton:
      return c.image;
    case vr::kBottomButton:
      return c.bottom;
    case vr::kPopupEntry:
      return c.popup;
    default:
      return false;
  }
}

}  // namespace

class CommandStatesTest : public QObject {
  Q_OBJECT

 private slots:
  // A new command's controls need their row: each control of the window is in exactly one row of
  // the table, and no row names a control the window lacks.
  void everyControlHasOneRowOfTheTable() {
    WindowHarness harness;
    const auto& window = harness.start();
    for (int c = 0; c < vr::kCommandCount; ++c) {
      const auto command = static_cast<Command>(c);
      const char* name = vr::app::MainWindow::command_name(command);
      for (ControlKind kind : kKinds) {
        int rows = 0;
        for (const vr::StateRow& row : vr::state_table()) {
          const auto* target = std::get_if<Command>(&row.target);
          if (target && *target == command && (row.controls & kind)) ++rows;
        }
        const bool present = has_control(window.controls(command), kind);
        QVERIFY2(rows == (present ? 1 : 0),
                 qPrintable(QString("%1, control %2: %3 rows").arg(name).arg(kind).arg(rows)));
      }
    }
  }

  // A reload that finds no copy line refreshes what the files allow: it turns groups on and never
  // off, so start search, add folder and save list stay offered although the opened saved list
  // brought an empty file list.
  void aRefreshAfterAReloadTurnsOnAndNeverOff() {
    WindowHarness harness;
    scan_only(harness);
    QVERIFY(vr::lines::write(harness.work("Report.vrl"), {"/a/x", "/a/y"}));
    harness.dir().write("work/Saved/empty.vrl", "");
    QVERIFY(vr::lines::write(harness.work("Saved/empty.txt"), header("/a")));
    auto& window = harness.start();
    const QStringList before = commands_on(window);
    QVERIFY(before.contains("start search") && before.contains("add folder") && before.contains("save list"));
    harness.windows().expect("SavedListsWindow",
                             [](QDialog& w) { w.findChild<QPushButton*>("OpenButton")->click(); });
    harness.dialogs().expect_inform();  // no copy line in the list
    QVERIFY(harness.trigger("Action3"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(vr::paths::entry_size(harness.work("Report.vrl")), std::int64_t{0});
    QVERIFY(!vr::paths::exists(harness.work("Report.txt")));
    QCOMPARE(commands_on(window), before);
  }

  // While an addition walks, the commands that rewrite the file list or the copy list are held
  // off and the stop button is on; afterwards they come back as they were: the reload group too,
  // although the addition deleted the copy list.
  void anAdditionGivesBackWhatItHeld() {
    WindowHarness harness;
    scan_only(harness);
    const std::string first = harness.dir().write("first/a.txt", "a");
    QVERIFY(vr::lines::write(harness.work("Report.vrl"), {first}));
    auto lines = header(harness.dir() / "first");
    lines.push_back("0|" + first);
    QVERIFY(vr::lines::write(harness.work("Report.txt"), lines));
    const std::string wide = make_wide_tree(harness.dir(), "wide", 20);
    auto& window = harness.start();
    const QStringList before = commands_on(window);
    QVERIFY(before.contains("reload"));

    QStringList walking;
    bool stop_on = false;
    const auto seen = at_yield(window, 3, [&] {
      walking = commands_on(window);
      stop_on = stop_button(window)->isEnabled();
    });
    harness.dialogs().expect_browse(QString::fromStdString(wide));
    QVERIFY(harness.trigger("Action5"));
    QVERIFY(*seen);
    QVERIFY(stop_on);
    for (const char* held :
         {"create list", "start search", "save list", "open saved", "reload", "settings"}) {
      QVERIFY2(!walking.contains(held), held);
    }
    QVERIFY(!vr::paths::exists(harness.work("Report.txt")));
    QStringList after = before;
    after.insert(after.indexOf("reload") + 1, "undo");
    QCOMPARE(commands_on(window), after);
    QVERIFY(!stop_button(window)->isEnabled());
  }

  // The stop command offers search, save and open saved list whatever the files say, add folder
  // only with a file list and reload only with copy lines; what it does not offer stays as it was.
  void aStopOffersWhatTheFilesAllow_data() {
    QTest::addColumn<bool>("copy_lines");
    QTest::newRow("eight-line copy list") << false;
    QTest::newRow("copy list with a copy line") << true;
  }

  void aStopOffersWhatTheFilesAllow() {
    QFETCH(bool, copy_lines);
    WindowHarness harness;
    scan_only(harness);
    auto lines = header("/a");
    if (copy_lines) lines.push_back("0|/a/x");
    QVERIFY(vr::lines::write(harness.work("Report.txt"), lines));
    const std::string wide = make_wide_tree(harness.dir(), "wide", 40);
    auto& window = harness.start();
    const auto pressed = at_yield(window, 3, [&window] {
      QTest::mousePress(stop_button(window), Qt::LeftButton);
      QTest::mouseRelease(stop_button(window), Qt::LeftButton);
    });
    harness.dialogs().expect_browse(QString::fromStdString(wide));
    QVERIFY(harness.trigger("Action1"));
    QVERIFY(*pressed);
    QCOMPARE(window.action_line(), QString("Прервано пользователем."));
    QStringList expected{"create list", "start search", "save list", "open saved", "exit"};
    if (copy_lines) expected << "reload";
    expected << "settings"
             << "language"
             << "help"
             << "about"
             << "delete to trash"
             << "across";
    QCOMPARE(commands_on(window), expected);
    QVERIFY(window.mask_box()->isEnabled());
  }

  // An addition cancelled in its folder dialog gives back add folder and the exit entry, not the
  // open-saved-list entry; its tool button, which the addition left, stays on.
  void aCancelledAdditionLeavesTheOpenSavedEntryOff() {
    WindowHarness harness;
    scan_only(harness);
    QVERIFY(vr::lines::write(harness.work("Report.vrl"), {harness.dir().write("first/a.txt", "a")}));
    harness.dir().write("work/Saved/one.vrl", "/a\r\n");
    auto& window = harness.start();
    QVERIFY(harness.action("Action3")->isEnabled());
    harness.dialogs().expect_browse(std::nullopt);
    QVERIFY(harness.trigger("Action5"));
    QVERIFY(!harness.action("Action3")->isEnabled());
    QVERIFY(window.controls(Command::OpenSaved).tool->isEnabled());
    QVERIFY(harness.action("Action5")->isEnabled());
    QVERIFY(harness.action("Action14")->isEnabled());
  }

  // Removing the last rows takes the result commands away and offers the reload; the popup
  // entries stay as they were.
  void theLastRowsRemovedTakeTheResultCommands() {
    WindowHarness harness;
    scan_only(harness);
    const std::string a = harness.dir().write("t/a", "same\n");
    const std::string b = harness.dir().write("t/b", "same\n");
    QVERIFY(vr::lines::write(harness.work("Report.vrl"), {a, b}));
    auto& window = harness.start();
    QVERIFY(harness.trigger("Action2"));
    QCOMPARE(window.results_view().rowCount(), 2);
    QVERIFY(!harness.action("Action7")->isEnabled());
    window.results_view().select_row(0);
    QVERIFY(harness.trigger("Action12"));
    QCOMPARE(window.results_view().rowCount(), 0);
    for (const char* off :
         {"Action8", "Action10", "Action11", "Action12", "Action13", "Action18", "Action19"}) {
      QVERIFY2(!harness.action(off)->isEnabled(), off);
    }
    QVERIFY(harness.action("Action7")->isEnabled());
    QVERIFY(window.controls(Command::DeleteFile).popup->isEnabled());
  }
};

QTEST_MAIN(CommandStatesTest)
#include "test_command_states.moc"
