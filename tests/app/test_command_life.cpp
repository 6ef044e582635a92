// The life of a long command in the real main window: the stop button pressed, held and released
// in separate event passes, the close box in the middle of a command, command shortcuts with the
// focus in any field, and the view's state after clear results and remove row.
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "app/window_progress.h"
#include "common/lines.h"
#include "common/paths.h"
#include "results/results_view.h"
#include "window_harness.h"

using vr::Command;
using vr::T;
using vr::test::WindowHarness;

namespace {

const char* kOptionsKey = "\\Software\\Vantorel\\Options";

// Options: auto-start search on or off, nothing else that asks.
void set_options(WindowHarness& harness, bool auto_search) {
  harness.registry().write_string(kOptionsKey, "MainOptions", auto_search ? "11111001" : "10111001");
  harness.registry().write_string(kOptionsKey, "Dirforcopy", harness.dir() / "copies");
}

// A tree of that many folders: the walk yields at each of them.
std::string make_wide_tree(vr::test::TempDir& dir, const std::string& name, int folders) {
  const std::string root = dir.mkdir(name);
  for (int f = 0; f < folders; ++f) dir.write(name + "/d" + std::to_string(f) + "/file.txt", "x");
  return root;
}

// Equal files of a few blocks each.
std::vector<std::string> make_equal_files(vr::test::TempDir& dir, int count) {
  const std::string bytes(256 << 10, 'q');
  std::vector<std::string> files;
  for (int f = 0; f < count; ++f) files.push_back(dir.write("equal/f" + std::to_string(f), bytes));
  return files;
}

// Pairs of equal small files, every pair with other contents.
std::vector<std::string> make_pairs(vr::test::TempDir& dir, int pairs) {
  std::vector<std::string> files;
  for (int p = 0; p < pairs; ++p) {
    const std::string bytes = "pair " + std::to_string(p) + "\n";
    files.push_back(dir.write("pairs/a" + std::to_string(p), bytes));
    files.push_back(dir.write("pairs/b" + std::to_string(p), bytes));
  }
  return files;
}

QToolButton* stop_button(vr::app::MainWindow& window) {
  return qobject_cast<QToolButton*>(window.controls(Command::Stop).image);
}

// Does what once, at the command's n-th yield (counting from 1) where the action line begins with
// one of the actions (any action when none is given); the returned flag says whether it was done.
std::shared_ptr<bool> at_yield(vr::app::MainWindow& window, int n, std::function<void()> what,
                               std::vector<std::string> actions = {}) {
  auto done = std::make_shared<bool>(false);
  window.window_progress().on_yield([done, n, what = std::move(what), actions = std::move(actions),
                                     seen = 0](const std::string& now) mutable {
    const bool named =
        actions.empty() ||
        std::any_of(actions.begin(), actions.end(), [&](const std::string& a) { return now.starts_with(a); });
    if (*done || !named || ++seen < n) return;
    *done = true;
    what();
  });
  return done;
}

// Presses the stop button at the command's third yield; the release is left to the test.
std::shared_ptr<bool> press_stop_at_yield(vr::app::MainWindow& window) {
  return at_yield(window, 3, [&window] { QTest::mousePress(stop_button(window), Qt::LeftButton); });
}

const QString kStopped = "Прервано пользователем.";

}  // namespace

class CommandLifeTest : public QObject {
  Q_OBJECT

 private slots:
  // The press stops the command; the command ends while the button is held; the release, in a
  // later event pass, runs the stop command, which gives every command back.
  void stopPressHeldAndReleasedLater_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("scan") << "scan";
    QTest::newRow("addition") << "addition";
    QTest::newRow("search") << "search";
  }

  void stopPressHeldAndReleasedLater() {
    QFETCH(QString, command);
    WindowHarness harness;
    set_options(harness, false);
    const std::string wide = make_wide_tree(harness.dir(), "wide", 40);
    if (command == "addition") {
      QVERIFY(vr::lines::write(harness.work("Report.vrl"), {harness.dir().write("first/a.txt", "a")}));
    } else if (command == "search") {
      QVERIFY(vr::lines::write(harness.work("Report.vrl"), make_equal_files(harness.dir(), 8)));
    }
    auto& window = harness.start();
    const auto pressed = press_stop_at_yield(window);
    if (command == "scan") {
      harness.dialogs().expect_browse(QString::fromStdString(wide));
      QVERIFY(harness.trigger("Action1"));
    } else if (command == "addition") {
      harness.dialogs().expect_browse(QString::fromStdString(wide));
      QVERIFY(harness.trigger("Action5"));
      QCOMPARE(vr::lines::read(harness.work("Report.vrl"))->size(), std::size_t{1});
    } else {
      QVERIFY(harness.trigger("Action2"));
    }
    QVERIFY(harness.dialogs().exhausted());
    QVERIFY(*pressed);
    // Still held, in a later event pass: the stop command has not run, the commands stay held.
    QCoreApplication::processEvents();
    QVERIFY(stop_button(window)->isDown());
    QVERIFY(stop_button(window)->isEnabled());
    QVERIFY(window.action_line() != kStopped);
    for (const char* held : {"Action1", "Action2", "Action6"})
      QVERIFY2(!harness.action(held)->isEnabled(), held);
    QVERIFY(!window.mask_box()->isEnabled() || command == "addition");

    const int reached = window.gauge();
    QTest::mouseRelease(stop_button(window), Qt::LeftButton);
    QCoreApplication::processEvents();

    QCOMPARE(window.action_line(), kStopped);
    // The gauge shows how far the run got, not a full run.
    QCOMPARE(window.gauge(), reached);
    if (command != "search") QVERIFY(reached < 100);
    QVERIFY(!stop_button(window)->isEnabled());
    QVERIFY(harness.action("Action1")->isEnabled());
    QVERIFY(harness.action("Action14")->isEnabled());
    QVERIFY(harness.action("Action6")->isEnabled());
    if (command != "scan") QVERIFY(harness.action("Action5")->isEnabled());
    QVERIFY(window.mask_box()->isEnabled());
  }

  // A command that makes the stop button unavailable while it is held (it ended on its own) does
  // not run the stop command: the mouse button's release does.
  void stopButtonTakenAwayUnderThePressWaitsForTheRelease() {
    WindowHarness harness;
    set_options(harness, false);
    auto& window = harness.start();
    window.set_on(Command::Stop, vr::kImageButton, true);
    QTest::mousePress(stop_button(window), Qt::LeftButton);
    window.set_on(Command::Stop, vr::kImageButton, false);
    QCoreApplication::processEvents();
    QVERIFY(window.action_line() != kStopped);
    QTest::mouseRelease(stop_button(window), Qt::LeftButton);
    QCOMPARE(window.action_line(), kStopped);
    window.set_action("after");
    QTest::mouseClick(window.results_view().viewport(), Qt::LeftButton);  // no second stop
    QCOMPARE(window.action_line(), QString("after"));
  }

  // A press and a release that land in one event pass inside the search: the stop command runs
  // once the search has ended, so nothing the search does on its way out undoes it, and the gauge
  // shows how far the search got.
  void stopClickInsideTheComparisonKeepsTheGaugeReached() {
    WindowHarness harness;
    set_options(harness, false);
    QVERIFY(vr::lines::write(harness.work("Report.vrl"), make_equal_files(harness.dir(), 8)));
    auto& window = harness.start();
    const auto clicked = at_yield(window, 1,
                                  [&window] {
                                    QTest::mousePress(stop_button(window), Qt::LeftButton);
                                    QTest::mouseRelease(stop_button(window), Qt::LeftButton);
                                  },
                                  // The contents stage: files left to check, or (when no yield came before
                                  // every file was looked at) the copies checked on.
                                  {harness.program().texts().text(T::SearchingCopies),
                                   harness.program().texts().text(T::CheckingCopies)});
    QVERIFY(harness.trigger("Action2"));
    QVERIFY(*clicked);
    QCOMPARE(window.action_line(), kStopped);
    QVERIFY(window.gauge() < 100);
    QCOMPARE(window.results_view().rowCount(), 0);
  }

  // The close box during a scan that would start the search: the walk ends at its next yield,
  // no list is written, no search starts, and the process ends with code 1.
  void closeBoxDuringTheScanEndsEverything() {
    WindowHarness harness;
    set_options(harness, true);
    const std::string wide = make_wide_tree(harness.dir(), "wide", 40);
    auto& window = harness.start();
    window.show();
    const auto closed = at_yield(window, 3, [&window] { window.close(); });
    harness.dialogs().expect_browse(QString::fromStdString(wide));
    QVERIFY(harness.trigger("Action1"));
    QVERIFY(*closed);
    QCOMPARE(harness.exit_code(), 1);
    QVERIFY(!vr::paths::exists(harness.work("Report.vrl")));
    QCOMPARE(window.results_view().rowCount(), 0);
    QVERIFY(harness.dialogs().exhausted());
  }

  // The close box at any yield of the search's last stage ends the search with nothing new shown
  // (no rows, no message) and the process with code 1; so does a close that the window system
  // queued during the stage and no yield has run the events for yet.
  void closeAtAnyYieldOfTheLastStageShowsNothingNew() {
    const std::string preparing = "Производятся преобразования для удобства редактирования копий ...";
    const auto search_closed_at = [&](int n, bool queued) {
      WindowHarness harness;
      set_options(harness, false);
      QVERIFY(vr::lines::write(harness.work("Report.vrl"), make_pairs(harness.dir(), 700)));
      auto& window = harness.start();
      const auto closed = at_yield(window, n,
                                   [&window, queued] {
                                     if (queued) {
                                       QCoreApplication::postEvent(&window, new QCloseEvent);
                                     } else {
                                       window.close();
                                     }
                                   },
                                   {preparing});
      QVERIFY(harness.trigger("Action2"));
      QVERIFY2(*closed, "the stage has fewer yields");
      const QString at = QString("close at yield %1%2").arg(n).arg(queued ? ", queued" : "");
      QVERIFY2(harness.exit_code() == 1, qPrintable(at));
      QVERIFY2(window.results_view().rowCount() == 0, qPrintable(at));
      QVERIFY2(harness.dialogs().calls().empty(), qPrintable(harness.dialogs().transcript().join('\n')));
    };
    int yields = 0;  // of the stage, in a search that is not closed
    {
      WindowHarness harness;
      set_options(harness, false);
      QVERIFY(vr::lines::write(harness.work("Report.vrl"), make_pairs(harness.dir(), 700)));
      auto& window = harness.start();
      window.window_progress().on_yield([&](const std::string& action) { yields += action == preparing; });
      QVERIFY(harness.trigger("Action2"));
      QCOMPARE(window.results_view().rowCount(), 1400);
    }
    QVERIFY(yields >= 4);
    for (int n = 1; n <= yields; ++n) search_closed_at(n, false);
    search_closed_at(1, true);
  }

  // A close or a stop while the search reads a long file list (the window runs its events between
  // the list's blocks) ends the search before its engine starts: no message about the listed files
  // (none exists); a close ends the process with code 1, a stop's release gives the commands back.
  void closeOrStopWhileTheFileListIsReadEndsTheSearchAtOnce_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("close") << true;
    QTest::newRow("stop") << false;
  }

  void closeOrStopWhileTheFileListIsReadEndsTheSearchAtOnce() {
    QFETCH(bool, close);
    WindowHarness harness;
    set_options(harness, false);
    std::vector<std::string> listed;
    for (int k = 0; k < 20000; ++k) listed.push_back(harness.dir() / ("gone/file" + std::to_string(k)));
    QVERIFY(vr::lines::write(harness.work("Report.vrl"), listed));
    auto& window = harness.start();
    const auto given = at_yield(window, 2,
                                [&window, close] {
                                  if (close) {
                                    window.close();
                                  } else {
                                    QTest::mouseClick(stop_button(window), Qt::LeftButton);
                                  }
                                },
                                {"Найдено копий: 0"});
    QVERIFY(harness.trigger("Action2"));
    QVERIFY(*given);
    QVERIFY2(harness.dialogs().calls().empty(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(window.results_view().rowCount(), 0);
    if (close) {
      QCOMPARE(harness.exit_code(), 1);
    } else {
      QCOMPARE(window.action_line(), kStopped);
      QVERIFY(harness.action("Action2")->isEnabled());
    }
  }

  // Exit during an addition: the same, the file list stays as it was.
  void exitDuringTheAdditionEndsEverything() {
    WindowHarness harness;
    set_options(harness, true);
    const std::string wide = make_wide_tree(harness.dir(), "wide", 40);
    const std::string first = harness.dir().write("first/a.txt", "a");
    QVERIFY(vr::lines::write(harness.work("Report.vrl"), {first}));
    auto& window = harness.start();
    auto* exit_button = window.controls(Command::Exit).image;
    const auto exited = at_yield(window, 3, [exit_button] { exit_button->click(); });
    harness.dialogs().expect_browse(QString::fromStdString(wide));
    QVERIFY(harness.trigger("Action5"));
    QVERIFY(*exited);
    QCOMPARE(harness.exit_code(), 1);
    QCOMPARE(*vr::lines::read(harness.work("Report.vrl")), std::vector<std::string>{first});
  }

  // Ctrl+C creates a list and Ctrl+A adds a folder wherever the focus is.
  void commandShortcutsWinInEveryField_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("search folder") << "SearchFolder";
    QTest::newRow("mask box") << "MaskBox";
    QTest::newRow("results view") << "ResultsView";
  }

  void commandShortcutsWinInEveryField() {
    QFETCH(QString, field);
    WindowHarness harness;
    set_options(harness, false);
    QVERIFY(vr::lines::write(harness.work("Report.vrl"), {harness.dir().write("first/a.txt", "a")}));
    auto& window = harness.start();
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* target = window.findChild<QWidget*>(field);
    QVERIFY(target);
    target->setFocus();
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    harness.dialogs().expect_browse(std::nullopt);
    QTest::keyClick(focused, Qt::Key_C, Qt::ControlModifier);
    harness.dialogs().expect_browse(std::nullopt);
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().size(), std::size_t{2});
  }

  // The mask is used and remembered as typed, not as the list's entry that differs in case.
  void maskBoxKeepsTheTypedCase() {
    WindowHarness harness;
    set_options(harness, false);
    auto& window = harness.start();
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(window.mask_box()->findText("*.txt", Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0);
    window.mask_box()->lineEdit()->setFocus();
    window.mask_box()->lineEdit()->selectAll();
    QTest::keyClicks(window.mask_box()->lineEdit(), "*.TXT");
    window.findChild<QWidget*>("SearchFolder")->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(window.mask_box()->currentText(), QString("*.TXT"));
  }

  // A stop while the found rows enter the view, at the first or the second batch's yield: the
  // rows of the batches filled so far are shown, with their texts and their sizes counted, and
  // nothing after them.
  void stopWhileTheRowsEnterTheViewKeepsTheBatchesFilled_data() {
    QTest::addColumn<int>("batch");
    QTest::addColumn<int>("rows");
    QTest::newRow("first batch") << 1 << 1024;
    QTest::newRow("second batch") << 2 << 1400;
  }

  void stopWhileTheRowsEnterTheViewKeepsTheBatchesFilled() {
    QFETCH(int, batch);
    QFETCH(int, rows);
    WindowHarness harness;
    set_options(harness, false);
    QVERIFY(vr::lines::write(harness.work("Report.vrl"), make_pairs(harness.dir(), 700)));
    auto& window = harness.start();
    const vr::Texts& texts = harness.program().texts();
    const std::string filling = texts.text(T::CopiesFound) + "  ";
    auto stopped = std::make_shared<bool>(false);
    window.window_progress().on_yield(
        [&window, stopped, filling, batch, seen = 0](const std::string& now) mutable {
          if (*stopped || now.rfind(filling, 0) != 0 || ++seen < batch) return;
          *stopped = true;
          QTest::mousePress(stop_button(window), Qt::LeftButton);
          QTest::mouseRelease(stop_button(window), Qt::LeftButton);
        });
    QVERIFY(harness.trigger("Action2"));
    QVERIFY(*stopped);
    QCOMPARE(window.action_line(), kStopped);
    const auto& view = window.results_view();
    const auto& state = window.results();
    QCOMPARE(view.rowCount(), rows);
    QCOMPARE(state.rows.size(), std::size_t{1400});
    std::int64_t total = 0;
    for (int r = 0; r < rows; ++r) {
      const auto row = static_cast<std::size_t>(r);
      QCOMPARE(view.row_path(row), state.rows[row].path);
      const vr::results::RowTexts expected =
          vr::results::row_texts(state.rows[row].path, std::string(1, state.rows[row].mark), texts);
      for (int c = 0; c < vr::results::kColumnCount; ++c) {
        QCOMPARE(view.cell_text(row, c), expected.columns[static_cast<std::size_t>(c)]);
      }
      total += expected.size;
    }
    QCOMPARE(state.copies_total, total);
    QVERIFY(view.cell_text(static_cast<std::size_t>(rows), 2).empty());
  }

  // After a search that shows rows: the popup entries are on; remove row and clear results keep
  // the view, the status bar and the commands consistent.
  void rowsShownThenRemovedThenCleared() {
    WindowHarness harness;
    set_options(harness, false);
    const std::string same = "same\n";
    QVERIFY(vr::lines::write(harness.work("Report.vrl"),
                             {harness.dir().write("t/a1", same), harness.dir().write("t/a2", same),
                              harness.dir().write("t/a3", same), harness.dir().write("t/b1", "other file"),
                              harness.dir().write("t/b2", "other file")}));
    auto& window = harness.start();
    QVERIFY(harness.trigger("Action2"));
    QCOMPARE(window.results_view().rowCount(), 5);
    for (Command command : {Command::Clear, Command::OpenFile, Command::CopyFile, Command::DeleteFile,
                            Command::OpenFolder, Command::FileInfo}) {
      QVERIFY2(window.controls(command).popup->isEnabled(), "popup entry off after a search with rows");
    }
    QVERIFY(!window.status_text().isEmpty());

    // A group of three loses one row; a group of two goes whole.
    window.results_view().select_row(0);
    QVERIFY(harness.trigger("Action12"));
    QCOMPARE(window.results_view().rowCount(), 4);
    window.results_view().select_row(3);
    QVERIFY(harness.trigger("Action12"));
    QCOMPARE(window.results_view().rowCount(), 2);
    QVERIFY(window.action_line().startsWith("Найдено копий:"));

    harness.dialogs().expect_ask(false);  // keep the edits? no
    QVERIFY(harness.trigger("Action8"));
    QVERIFY(harness.dialogs().exhausted());
    QCOMPARE(window.results_view().rowCount(), 0);
    QCOMPARE(window.action_line(),
             QString::fromStdString(harness.program().texts().text(T::CopiesFoundZero)));
    QVERIFY(window.status_text().isEmpty());
    QVERIFY(!harness.action("Action8")->isEnabled());
    QVERIFY(!harness.action("Action12")->isEnabled());
    QVERIFY(!window.controls(Command::CopyFile).popup->isEnabled());
    QVERIFY(harness.action("Action7")->isEnabled());
  }
};

QTEST_MAIN(CommandLifeTest)
#include "test_command_life.moc"
