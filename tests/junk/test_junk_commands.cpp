// The recovery window, the deleted-file information window and the junk report viewer through the
// real main window, on a junk store filled by a real scan.
#include <sys/mount.h>

#include <QAction>
#include <QEnterEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "app/main_window.h"
#include "common/lines.h"
#include "common/paths.h"
#include "junk/deleted_file_window.h"
#include "junk/junk_report_viewer.h"
#include "junk/recovery_window.h"
#include "real_faults.h"
#include "test_texts.h"
#include "window_harness.h"

using vr::app::Command;
using vr::junk::DeletedFileWindow;
using vr::junk::JunkReportViewer;
using vr::junk::RecoveryWindow;
using vr::test::lines_of;
using vr::test::qs;
using vr::test::WindowHarness;

namespace {

const char* const kOptionsKey = "\\Software\\Vantorel\\Options";

// A program whose scan moved three junk files of the tree into the store: a.old (1536 bytes),
// b.old and c.old; keep.txt is listed.
struct ScannedStore {
  // The junk files a.old, b.old, c.old and then the extra ones, each holding its name.
  explicit ScannedStore(const std::vector<std::string>& extra = {}) {
    harness.registry().write_string(kOptionsKey, "MainOptions", "10111001");  // no auto-start search
    harness.registry().write_string(kOptionsKey, "Dirforcopy", harness.dir() / "copies");
    tree = harness.dir().mkdir("tree");
    a = harness.dir().write("tree/a.old", std::string(1536, 'a'));
    b = harness.dir().write("tree/b.old", "bravo");
    c = harness.dir().write("tree/c.old", "charlie");
    for (const auto& name : extra) harness.dir().write("tree/" + name, name);
    harness.dir().write("tree/keep.txt", "kept");
    // The settings and the tree are in place before the program starts, and the answer to the
    // folder dialog is queued before the scan asks for it.
    harness.start();
    harness.dialogs().expect_browse(qs(tree));
    // qFail records the failure without leaving the constructor, so the test body still runs after
    // a scan that moved nothing.
    if (!harness.trigger("Action1") || vr::paths::exists(a))
      QTest::qFail("the scan moved no junk", __FILE__, __LINE__);
    // Drops the dialogs recorded during the scan, so that a test that checks for an empty call
    // list, or takes the first call, sees its own dialogs.
    harness.dialogs().clear();
  }
  vr::app::MainWindow& window() { return harness.window(); }
  // Path of the stored copy with number k, counted from 0 in index order: a.old is 0, b.old 1 and
  // c.old 2. The fixed zeros give a four-digit name for k from 0 to 9.
  std::string copy(int k) const { return harness.work("Restored/000" + std::to_string(k)); }
  bool recovery_on() { return vr::test::command_on(window(), Command::Recovery); }
  bool report_on() { return vr::test::command_on(window(), Command::JunkReport); }

  // Runs the recovery command; step acts on the window, which it may leave open (it is then
  // closed as by Escape).
  void recover(std::function<void(RecoveryWindow&)> step) {
    // The step has to be registered before the click, because the window opens and closes inside
    // the click. A QVERIFY that fails in the step returns from the step alone; the test function
    // then carries on with whatever its locals hold.
    harness.windows().expect("RecoveryWindow", [step](QDialog& dialog) {
      auto* recovery = qobject_cast<RecoveryWindow*>(&dialog);
      QVERIFY(recovery);
      step(*recovery);
    });
    window().controls(Command::Recovery).tool->click();
  }
  // Runs the junk report command; step acts on the viewer.
  void view_report(std::function<void(JunkReportViewer&)> step) {
    harness.windows().expect("JunkReportViewer", [step](QDialog& dialog) {
      auto* viewer = qobject_cast<JunkReportViewer*>(&dialog);
      QVERIFY(viewer);
      step(*viewer);
    });
    // trigger returns false for a disabled command, so this also requires that the report command
    // is available when the viewer is wanted.
    QVERIFY(harness.trigger("Action22"));
  }

  WindowHarness harness;
  // The paths the junk files had before the scan. Right after construction a is free again, and a
  // restore is expected to bring the file back to exactly this path.
  std::string tree, a, b, c;
};

// Copies the captions out, so a test can compare them after the window has closed.
QStringList rows_of(const RecoveryWindow& window) {
  QStringList rows;
  for (int r = 0; r < window.row_count(); ++r) rows << window.row_text(r);
  return rows;
}

// Finds the button by object name. QPushButton::click does nothing on a disabled button, so a
// wrongly disabled one shows up as a missing effect and not as a failure here.
void click(const RecoveryWindow& window, const char* button) {
  auto* found = window.findChild<QPushButton*>(button);
  QVERIFY2(found, button);
  found->click();
}

// Triggers the entry whose caption matches exactly, shortcut hint included, and fails the test if
// there is none, so a renamed caption is not passed over silently.
void menu_entry(const RecoveryWindow& window, const QString& caption) {
  for (QAction* entry : window.context_menu()->actions()) {
    if (entry->text() == caption) {
      entry->trigger();
      return;
    }
  }
  QFAIL(qPrintable("no context menu entry " + caption));
}

// The user picks the row with the mouse.
void pick(const RecoveryWindow& window, int row) {
  QListWidget* list = window.list();
  // The click goes to the viewport because visualItemRect gives coordinates of the viewport, not
  // of the list widget with its frame.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// The eight leading spaces belong to the label's text, and the comparisons are exact.
const QString kCount3 = "        Количество файлов: 3";
const QString kCount2 = "        Количество файлов: 2";

}  // namespace

// Each test builds its own program and folder, so nothing carries over between them. The checks
// follow three things on disk: the numbered copies in `Restored`, the index
// `Restored/Restored.dll` that lists their original paths, and the report `Restored.txt` of erased
// files. Restoring empties the store without a report line, while erasing may add one. Most values
// are copied into locals inside a step and compared after the window has closed.
class JunkCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void listsTheScannedJunkWithTheCountLine() {
    ScannedStore s;
    QVERIFY(s.recovery_on());
    QVERIFY(!vr::paths::exists(s.a));
    QStringList rows;
    QString count, title;
    std::optional<std::size_t> selected;
    s.recover([&](RecoveryWindow& w) {
      rows = rows_of(w);
      count = w.count_line();
      selected = w.selected_row();
      title = w.windowTitle();
    });
    QCOMPARE(rows, (QStringList{"a.old", "b.old", "c.old"}));
    QCOMPARE(count, kCount3);
    QCOMPARE(selected, std::optional<std::size_t>(0));
    QCOMPARE(title, QString("Список удаленных при сканировании файлов"));
    QVERIFY(s.harness.windows().exhausted());
  }

  void restoreToAFreePathBringsTheFileBack() {
    ScannedStore s;
    QString count;
    QStringList rows;
    s.recover([&](RecoveryWindow& w) {
      // Row 0 is selected on opening, so without a pick the button restores a.old. Afterwards row
      // 0 is selected again, but it now stands for b.old.
      click(w, "RestoreButton");
      rows = rows_of(w);
      count = w.count_line();
      QCOMPARE(w.selected_row(), std::optional<std::size_t>(0));
    });
    QVERIFY(s.harness.dialogs().calls().empty());
    QCOMPARE(vr::test::read_file(s.a), std::string(1536, 'a'));
    // The copy leaves the store with the restore, so a second restore of the same file is not
    // possible.
    QVERIFY(!vr::paths::exists(s.copy(0)));
    QCOMPARE(rows, (QStringList{"b.old", "c.old"}));
    QCOMPARE(count, kCount2);
    QVERIFY(s.recovery_on());
  }

  void restoreOntoAnOccupiedPathAnsweredNoChangesNothing() {
    ScannedStore s;
    s.harness.dir().write("tree/a.old", "the user's new a");
    // Taken before the question, so that the index can be compared as a whole: answering No must
    // not rewrite or reorder it.
    const std::string index = vr::test::read_file(s.harness.work("Restored/Restored.dll"));
    s.harness.dialogs().expect_ask(false);
    QStringList rows;
    QString count;
    s.recover([&](RecoveryWindow& w) {
      click(w, "RestoreButton");
      rows = rows_of(w);
      count = w.count_line();
      QCOMPARE(w.selected_row(), std::optional<std::size_t>(0));
    });
    QVERIFY(s.harness.dialogs().exhausted());
    const auto& question = s.harness.dialogs().calls().front();
    QCOMPARE(question.caption, QString("Сообщение"));
    QCOMPARE(question.text, "Файл " + qs(s.a) + " существует. Заменить его?");
    QCOMPARE(vr::test::read_file(s.a), std::string("the user's new a"));
    QCOMPARE(vr::test::read_file(s.copy(0)), std::string(1536, 'a'));
    QCOMPARE(vr::test::read_file(s.harness.work("Restored/Restored.dll")), index);
    QCOMPARE(rows, (QStringList{"a.old", "b.old", "c.old"}));
    QCOMPARE(count, kCount3);
  }

  // Each row names the way the last entry, c.old, is dealt with, and the number of report lines
  // that this last step adds. Restoring adds none, the erase button and Delete add one, and the
  // context menu's erase adds none.
  void emptyingTheListClosesTheWindowAndDropsTheIndex_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("report_lines");
    QTest::newRow("restore button") << "RestoreButton" << 0;
    QTest::newRow("Enter") << "Enter" << 0;
    QTest::newRow("erase button") << "EraseButton" << 1;
    QTest::newRow("Delete") << "Delete" << 1;
    QTest::newRow("context menu erase") << "Удалить файл (Del)" << 0;
  }

  void emptyingTheListClosesTheWindowAndDropsTheIndex() {
    QFETCH(QString, how);
    QFETCH(int, report_lines);
    ScannedStore s;
    // b.old's copy went from outside: a.old and c.old are listed; erasing a.old leaves c.old last.
    vr::paths::remove_file(s.copy(1));
    bool closed_by_command = false;
    QString count;
    s.recover([&](RecoveryWindow& w) {
      // An index entry without its copy is not listed, though it still takes up number 1, which is
      // why c.old remains copy 2.
      QCOMPARE(rows_of(w), (QStringList{"a.old", "c.old"}));
      click(w, "EraseButton");  // a.old: with a report line
      QVERIFY(w.isVisible());
      // The data row doubles as the instruction: two key names, then object names ending in
      // "Button", and anything else is taken as a context menu caption.
      if (how == "Enter") {
        QTest::keyClick(w.list(), Qt::Key_Return);
      } else if (how == "Delete") {
        QTest::keyClick(w.list(), Qt::Key_Delete);
      } else if (how.endsWith("Button")) {
        click(w, how.toLatin1().constData());
      } else {
        menu_entry(w, how);
      }
      // Visibility alone would not tell a close by the command from a close by Escape, which
      // rejects a dialog; the Accepted result does.
      closed_by_command = !w.isVisible() && w.result() == QDialog::Accepted;
      count = w.count_line();
    });
    QVERIFY(closed_by_command);
    QCOMPARE(count, QString("        Количество файлов: 0"));
    QVERIFY(!vr::paths::exists(s.harness.work("Restored/Restored.dll")));
    QVERIFY(!s.recovery_on());
    // c.old is back in the tree after the restore button or Enter, and gone for good after the
    // three ways of erasing. Its stored copy is gone in either case.
    QCOMPARE(vr::paths::exists(s.c), how.startsWith("Restore") || how == "Enter");
    QVERIFY(!vr::paths::exists(s.copy(2)));
    // The 1 is the line for a.old, erased by button in every data row. With the erase button the
    // total is 1 + 1 = 2, with the context menu 1 + 0 = 1.
    QCOMPARE(int(lines_of(s.harness.work("Restored.txt")).size()), 1 + report_lines);
    QVERIFY(s.report_on());
  }

  void removeRowOnTheLastRowClosesTheWindowAndTheEntryComesBack() {
    ScannedStore s;
    vr::paths::remove_file(s.copy(0));
    vr::paths::remove_file(s.copy(1));
    bool closed = false;
    s.recover([&](RecoveryWindow& w) {
      QCOMPARE(rows_of(w), QStringList{"c.old"});
      // Backspace takes the row off the list without touching the store. An empty list closes the
      // window, but the index and copy 2 stay, so the next opening shows c.old again.
      QTest::keyClick(w.list(), Qt::Key_Backspace);
      closed = !w.isVisible();
    });
    QVERIFY(closed);
    QVERIFY(vr::paths::exists(s.harness.work("Restored/Restored.dll")));
    QVERIFY(s.recovery_on());
    QStringList rows;
    s.recover([&](RecoveryWindow& w) { rows = rows_of(w); });
    QCOMPARE(rows, QStringList{"c.old"});
  }

  void rowsTakenOffTheListKeepTheirEntriesWhenTheRestIsErased() {
    ScannedStore s;
    s.recover([](RecoveryWindow& w) {
      pick(w, 1);
      click(w, "RemoveRowButton");  // b.old is only hidden
      // Erase all works on the rows still shown, here a.old and c.old. The index must survive for
      // the hidden b.old; dropping it because the list ran empty would lose that entry.
      click(w, "EraseAllButton");
    });
    QVERIFY(vr::paths::exists(s.harness.work("Restored/Restored.dll")));
    QVERIFY(s.recovery_on());
    QStringList rows;
    s.recover([&](RecoveryWindow& w) { rows = rows_of(w); });
    QCOMPARE(rows, QStringList{"b.old"});
  }

  void deleteWritesAReportLineAndTheContextMenuNone() {
    ScannedStore s;
    // No report line has been written yet, so the command is off; it must stay off after the
    // context menu's erase and come on with the first line from Delete.
    QVERIFY(!s.report_on());
    s.recover([](RecoveryWindow& w) {
      menu_entry(w, "Удалить файл (Del)");
      QCOMPARE(rows_of(w), (QStringList{"b.old", "c.old"}));
    });
    QVERIFY(lines_of(s.harness.work("Restored.txt")).empty());
    QVERIFY(!s.report_on());
    QVERIFY(!vr::paths::exists(s.copy(0)));

    s.recover([](RecoveryWindow& w) {
      QTest::keyClick(w.list(), Qt::Key_Delete);
      QCOMPARE(rows_of(w), QStringList{"c.old"});
      QCOMPARE(w.count_line(), QString("        Количество файлов: 1"));
    });
    const auto report = lines_of(s.harness.work("Restored.txt"));
    QCOMPARE(report.size(), std::size_t{1});
    // The path is escaped because its dots would otherwise match any character. The expected form
    // is path, size, date and time, each followed by a bar; "bravo" gives size 5.
    const QRegularExpression line("^" + QRegularExpression::escape(qs(s.b)) +
                                  R"(\|5\|\d\d\.\d\d\.\d{4}\|\d\d:\d\d:\d\d\|$)");
    QVERIFY2(line.match(qs(report[0])).hasMatch(), report[0].c_str());
    // Read raw, because the lines compared above come without their line ending, and this checks
    // that the file itself uses CR LF.
    QVERIFY(vr::test::read_file(s.harness.work("Restored.txt")).ends_with("|\r\n"));
    QVERIFY(s.report_on());
  }

  void eraseAllWritesOneLinePerEntryInListOrder() {
    ScannedStore s;
    bool closed = false;
    QString count;
    s.recover([&](RecoveryWindow& w) {
      // The last row is selected to show that erase all starts at the top of the list and not at
      // the selection.
      pick(w, 2);
      click(w, "EraseAllButton");
      closed = !w.isVisible();
      count = w.count_line();
    });
    QVERIFY(closed);
    QCOMPARE(count, kCount3);  // erase all leaves the count line as it was
    const auto report = lines_of(s.harness.work("Restored.txt"));
    QCOMPARE(report.size(), std::size_t{3});
    // 1536 / 1024 = 1.5, written with a decimal comma and two places. The other two are below 1024
    // bytes and appear as bare byte counts, 5 and 7.
    QVERIFY(report[0].starts_with(s.a + "|1,50 Кб|"));
    QVERIFY(report[1].starts_with(s.b + "|5|"));
    QVERIFY(report[2].starts_with(s.c + "|7|"));
    QVERIFY(!vr::paths::exists(s.harness.work("Restored/Restored.dll")));
    // Neither a copy nor the index may be left behind in the store folder.
    QCOMPARE(vr::paths::count_files(s.harness.work("Restored")), std::size_t{0});
    QVERIFY(!s.recovery_on());
    QVERIFY(s.report_on());
  }

  void restoreAllWithThreeFreePaths() {
    ScannedStore s;
    bool closed = false;
    s.recover([&](RecoveryWindow& w) {
      menu_entry(w, "Восстановить все");
      closed = !w.isVisible();
    });
    QVERIFY(closed);
    // With the paths free there is nothing to replace, so restoring must not ask anything.
    QVERIFY(s.harness.dialogs().calls().empty());
    QCOMPARE(vr::test::read_file(s.a), std::string(1536, 'a'));
    QCOMPARE(vr::test::read_file(s.b), std::string("bravo"));
    QCOMPARE(vr::test::read_file(s.c), std::string("charlie"));
    QVERIFY(!vr::paths::exists(s.harness.work("Restored/Restored.dll")));
    QVERIFY(!s.recovery_on());
    QVERIFY(lines_of(s.harness.work("Restored.txt")).empty());
  }

  // The count line follows each restored row, so a question comes with the rows still listed.
  void restoreAllCountsTheRowsLeftWhileItAsks() {
    ScannedStore s;
    s.harness.dir().write("tree/c.old", "the user's new c");
    QString count_while_asked;
    RecoveryWindow* shown = nullptr;
    // The callback runs while the question is open, inside menu_entry below, and shown is captured
    // by reference because the window does not exist yet. By then a.old and b.old are restored, so
    // 3 - 2 = 1 row is left.
    s.harness.dialogs().expect_ask(false, [&] { count_while_asked = shown->count_line(); });
    s.recover([&](RecoveryWindow& w) {
      shown = &w;
      menu_entry(w, "Восстановить все");
    });
    QVERIFY(s.harness.dialogs().exhausted());
    QCOMPARE(count_while_asked, QString("        Количество файлов: 1"));
    QCOMPARE(vr::test::read_file(s.b), std::string("bravo"));
  }

  void enterOutsideTheListPressesNoButton() {
    ScannedStore s;
    QStringList rows;
    s.recover([&](RecoveryWindow& w) {
      // Buttons in a QDialog are auto-default, so an unhandled Enter would normally press one and
      // restore or erase a file. Both Enter keys are tried, on a label and on the window itself.
      QTest::keyClick(w.findChild<QWidget*>("CountLine"), Qt::Key_Return);
      QTest::keyClick(&w, Qt::Key_Enter);
      rows = rows_of(w);
    });
    QCOMPARE(rows, (QStringList{"a.old", "b.old", "c.old"}));
    QVERIFY(vr::paths::exists(s.copy(0)));
    QVERIFY(lines_of(s.harness.work("Restored.txt")).empty());
  }

  void escapeClosesTheWindowsAndTheSelectionStays() {
    ScannedStore s;
    bool list_closes = false;
    std::optional<std::size_t> after_ctrl_click;
    s.recover([&](RecoveryWindow& w) {
      pick(w, 1);
      QListWidget* list = w.list();
      // A Ctrl click on a selected row could deselect it, which would leave the commands without a
      // row. Row 1 must remain selected.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        list->visualItemRect(list->item(1)).center());
      after_ctrl_click = w.selected_row();
      QTest::keyClick(list, Qt::Key_Escape);
      list_closes = !w.isVisible();
    });
    QVERIFY(list_closes);
    QCOMPARE(after_ctrl_click, std::optional<std::size_t>(1));
    // Erases one entry with a report line, since the viewer cannot be opened while the report is
    // empty.
    s.recover([](RecoveryWindow& w) { QTest::keyClick(w.list(), Qt::Key_Delete); });
    bool grid_closes = false;
    s.view_report([&](JunkReportViewer& v) {
      // The key is sent to the grid, not to the window, to check that the grid does not swallow
      // Escape.
      QTest::keyClick(v.findChild<QWidget*>("ReportGrid"), Qt::Key_Escape);
      grid_closes = !v.isVisible();
    });
    QVERIFY(grid_closes);
  }

  void theSavedRowPositionOutlivesTheWindow() {
    ScannedStore s({"d.old", "e.old"});
    // Row 3 is d.old out of five. The saved position is not used for the first selection of the
    // next window, which starts at row 0, but the restore button goes back to it.
    s.recover([](RecoveryWindow& w) { pick(w, 3); });  // closed by Escape
    std::optional<std::size_t> opened_on, after_enter, after_button;
    QStringList rows;
    s.recover([&](RecoveryWindow& w) {
      opened_on = w.selected_row();
      QTest::keyClick(w.list(), Qt::Key_Return);  // restores a.old, selects at its own index
      after_enter = w.selected_row();
      // After both restores c.old, d.old and e.old are left, with indexes 0 to 2, so the saved 3
      // is out of range and is limited to 2.
      click(w, "RestoreButton");  // restores b.old, then selects the saved row 3: the last is 2
      after_button = w.selected_row();
      rows = rows_of(w);
    });
    QCOMPARE(opened_on, std::optional<std::size_t>(0));
    QCOMPARE(after_enter, std::optional<std::size_t>(0));
    QCOMPARE(after_button, std::optional<std::size_t>(2));
    QCOMPARE(rows, (QStringList{"c.old", "d.old", "e.old"}));
    QVERIFY(vr::paths::exists(s.a));
    QVERIFY(vr::paths::exists(s.b));
  }

  void theUsersSelectionIsTheRowACommandWorksOn() {
    ScannedStore s;
    QStringList rows;
    std::optional<std::size_t> selected;
    s.recover([&](RecoveryWindow& w) {
      pick(w, 1);
      // The arrow key moves the selection from row 1 to row 2 without a click. The restore must
      // follow the selection; going by the clicked row would bring back b.old instead.
      QTest::keyClick(w.list(), Qt::Key_Down);  // c.old, chosen with the keyboard
      click(w, "RestoreButton");
      rows = rows_of(w);
      selected = w.selected_row();
    });
    QCOMPARE(rows, (QStringList{"a.old", "b.old"}));
    // Two rows remain, so 1 is the last valid index and row 2 no longer exists.
    QCOMPARE(selected, std::optional<std::size_t>(1));
    QVERIFY(vr::paths::exists(s.c));
    QVERIFY(!vr::paths::exists(s.a));
  }

  void propertiesShowThePathAndBothSizeForms() {
    ScannedStore s;
    QString path, from_button, from_space, title;
    // The expectations are queued in the order the windows open, the recovery window first and
    // then the two it opens from inside its step. recover() registers and clicks at once, which
    // leaves no room to queue the inner ones after it.
    s.harness.windows().expect("RecoveryWindow", [&](QDialog& dialog) {
      auto& w = *qobject_cast<RecoveryWindow*>(&dialog);
      click(w, "PropertiesButton");
      QTest::keyClick(w.list(), Qt::Key_Space);
    });
    s.harness.windows().expect("DeletedFileWindow", [&](QDialog& dialog) {
      auto& info = *qobject_cast<DeletedFileWindow*>(&dialog);
      path = info.path();
      from_button = info.size();
      title = info.windowTitle();
    });
    s.harness.windows().expect("DeletedFileWindow", [&](QDialog& dialog) {
      from_space = qobject_cast<DeletedFileWindow*>(&dialog)->size();
    });
    s.window().controls(Command::Recovery).tool->click();
    QVERIFY(s.harness.windows().exhausted());
    QCOMPARE(path, qs(s.a));
    // Both sizes come from the same 1536 bytes: the button's form drops the trailing zero, while
    // the space bar's form keeps two decimals.
    QCOMPARE(from_button, QString("1,5 Кб"));
    QCOMPARE(from_space, QString("1,50 Кб"));
    QCOMPARE(title, QString("Информация об удаленном файле"));
  }

  void propertiesOfACopyThatWentAreEmpty() {
    ScannedStore s;
    // Starts as "unset" so that an empty result proves the information window opened and reported
    // no size.
    QString size = "unset";
    s.harness.windows().expect("RecoveryWindow", [&](QDialog& dialog) {
      // Removed after the window has built its list, so the row is still there to ask about.
      vr::paths::remove_file(s.copy(0));
      click(*qobject_cast<RecoveryWindow*>(&dialog), "PropertiesButton");
    });
    s.harness.windows().expect("DeletedFileWindow", [&](QDialog& dialog) {
      size = qobject_cast<DeletedFileWindow*>(&dialog)->size();
    });
    s.window().controls(Command::Recovery).tool->click();
    QCOMPARE(size, QString());
  }

  void restoreIntoAFolderThatIsGoneShowsTheErrorAndKeepsTheRow() {
    ScannedStore s;
    const std::string tree = s.tree;
    QStringList rows;
    s.harness.dialogs().expect_error();
    s.recover([&](RecoveryWindow& w) {
      // rmdir works on an empty folder only. The scan has moved the .old files away, so keep.txt
      // is the last thing to remove.
      vr::paths::remove_file(tree + "/keep.txt");
      ::rmdir(tree.c_str());
      click(w, "RestoreButton");
      rows = rows_of(w);
    });
    QVERIFY(s.harness.dialogs().exhausted());
    QCOMPARE(s.harness.dialogs().calls().front().text, "Не удаётся создать файл " + qs(s.a));
    QCOMPARE(rows, (QStringList{"a.old", "b.old", "c.old"}));
    // The copy must outlive a failed restore, as it is the remaining copy of the user's data.
    QCOMPARE(vr::test::read_file(s.copy(0)), std::string(1536, 'a'));
  }

  void restoreOnAReadOnlyMountShowsTheErrorAndKeepsTheCopy() {
    if (!vr::test::is_root()) QSKIP("needs root to remount the tree read-only");
    ScannedStore s;
    // Binding the folder onto itself makes it a mount of its own, which can then turn read-only
    // without affecting the rest of the disk. It takes a second call, because the first bind
    // ignores the read-only flag. The scan has to be over by now, since it moves files out of this
    // tree.
    if (::mount(s.tree.c_str(), s.tree.c_str(), nullptr, MS_BIND, nullptr) != 0) QSKIP("cannot bind-mount");
    const bool read_only =
        ::mount(nullptr, s.tree.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    // One error is queued although three files are to be restored, because the first failure stops
    // the rest.
    s.harness.dialogs().expect_error();
    QStringList rows;
    if (read_only) {
      s.recover([&](RecoveryWindow& w) {
        click(w, "RestoreAllButton");
        rows = rows_of(w);
      });
    }
    ::umount2(s.tree.c_str(), MNT_DETACH);
    // QSKIP returns from the test, so it comes after the unmount; skipping earlier would leave the
    // mount over the folder.
    if (!read_only) QSKIP("cannot remount read-only");
    QVERIFY(s.harness.dialogs().exhausted());
    QCOMPARE(rows, (QStringList{"a.old", "b.old", "c.old"}));  // the error ends restore all
    QCOMPARE(vr::test::read_file(s.copy(0)), std::string(1536, 'a'));
    QVERIFY(!vr::paths::exists(s.a));
  }

  void replacingOnAFullDiskKeepsTheUsersFileAndTheCopy() {
    ScannedStore s;
    const std::string full = s.harness.dir().mkdir("full");
    // The disk holds 64 KiB, so the copy of 200 KiB below cannot fit and the replacement has to
    // fail partway.
    vr::test::SmallDisk disk(full, "64k");
    if (!disk.reason().empty()) QSKIP(disk.reason().c_str());
    // A big junk file that was moved from the small disk, and a new file of the user at its path.
    const std::string big = s.harness.dir().write("full/big.old", "x");
    const std::string stored = s.harness.dir().write("big-copy", std::string(200 * 1024, 'b'));
    const std::string index = s.harness.work("Restored/Restored.dll");
    // The index has three lines from the scan, so this one becomes entry 3 and its content belongs
    // at copy(3). Line and copy must agree in number, or the row would not be listed.
    QVERIFY(vr::lines::append(index, {big}));
    QCOMPARE(std::rename(stored.c_str(), s.copy(3).c_str()), 0);
    // The answer is Yes, so the failure comes after the user has agreed to the replacement. Even
    // then the old file must stay whole until the new one is complete.
    s.harness.dialogs().expect_ask(true);
    s.harness.dialogs().expect_error();
    QStringList rows;
    s.recover([&](RecoveryWindow& w) {
      pick(w, 3);
      click(w, "RestoreButton");
      rows = rows_of(w);
    });
    // Both values are read before the unmount, after which the small disk's files are no longer
    // reachable at this path.
    const std::string users = vr::test::read_file(big);
    const std::size_t files_on_disk = vr::paths::count_files(full);
    disk.unmount();
    QVERIFY2(s.harness.dialogs().exhausted(), qPrintable(s.harness.dialogs().transcript().join('\n')));
    QCOMPARE(users, std::string("x"));
    QCOMPARE(vr::test::read_file(s.copy(3)).size(), std::size_t{200 * 1024});
    QCOMPARE(files_on_disk, std::size_t{1});  // no partial copy left beside it
    QCOMPARE(rows.size(), 4);
  }

  void statusHintsOfTheWindows() {
    ScannedStore s;
    const std::vector<std::pair<const char*, QString>> hints = {
        {"RecoveryList", "  Окно с файлами, подлежащими восстановлению или окончательному удалению"},
        {"EraseButton", "  Окончательно удалить мусорный файл"},
        {"RestoreButton", "  Восстановить мусорный файл"},
        {"PropertiesButton", "  Посмотреть информацию о файле"},
        {"RemoveRowButton", "  Убрать выделенную в окне строку"},
        {"EraseAllButton", "  Окончательно удалить все отображенные в окне мусорные файлы"},
        {"RestoreAllButton", "  Восстановить все отображенные в окне мусорные файлы"},
        {"CloseButton", "  Закрыть окно"},
    };
    auto& main = s.window();
    const auto hover = [](QWidget* control) {
      // The enter event is sent directly to the control, so the result does not depend on where
      // the real pointer is.
      QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
      QCoreApplication::sendEvent(control, &enter);
    };
    s.recover([&](RecoveryWindow& w) {
      for (const auto& [name, text] : hints) {
        auto* control = w.findChild<QWidget*>(name);
        QVERIFY2(control, name);
        // A known text is set first, so a hint left over from the previous control cannot pass for
        // a new one. It also separates a silent control, which keeps "before", from one that
        // clears the panel.
        main.set_status("before");
        hover(control);
        QCOMPARE(main.status_text(), text);
      }
      main.set_status("before");
      hover(w.findChild<QWidget*>("CountLine"));
      QCOMPARE(main.status_text(), QString("before"));  // silent
      // Movements over the bare background, between the buttons, clear the panel.
      const QPoint gap(w.width() - 20, 220);
      // Guards the chosen point: if the layout changes and a control covers it, this fails instead
      // of the movement testing the wrong widget.
      QVERIFY(!w.childAt(gap));
      QTest::mouseMove(&w, gap);
      QCOMPARE(main.status_text(), QString());
    });
    s.harness.windows().expect(
        "RecoveryWindow", [](QDialog& w) { click(*qobject_cast<RecoveryWindow*>(&w), "PropertiesButton"); });
    s.harness.windows().expect("DeletedFileWindow", [&](QDialog& info) {
      hover(info.findChild<QWidget*>("CloseButton"));
      QCOMPARE(main.status_text(), QString("  Закрыть окно"));
      // Here the label clears the panel, unlike the count line of the recovery window, which
      // leaves the text alone.
      hover(info.findChild<QWidget*>("SizeLabel"));
      QCOMPARE(main.status_text(), QString());
    });
    main.controls(Command::Recovery).tool->click();
    s.recover([](RecoveryWindow& w) { QTest::keyClick(w.list(), Qt::Key_Delete); });
    s.view_report([&](JunkReportViewer& v) {
      hover(v.findChild<QWidget*>("EraseButton"));
      QCOMPARE(main.status_text(), QString("  Стереть старый отчет об удаленных ранее мусорных файлах"));
      hover(v.findChild<QWidget*>("CloseButton"));
      QCOMPARE(main.status_text(), QString("  Закрыть окно"));
      hover(v.findChild<QWidget*>("ReportGrid"));
      QCOMPARE(main.status_text(), QString());
    });
    QVERIFY(s.harness.windows().exhausted());
  }

  void viewerShowsTheReportNumberedWithItsCount() {
    ScannedStore s;
    s.recover([](RecoveryWindow& w) { click(w, "EraseAllButton"); });
    QVERIFY(s.report_on());
    QStringList numbers, paths, sizes, headers;
    QString count, date, title;
    int rows = 0;
    s.view_report([&](JunkReportViewer& v) {
      rows = v.data_rows();
      // The columns are number, path, size, date and time, from 0 to 4. The date and time depend
      // on the clock, so they are matched by pattern below.
      for (int r = 0; r < rows; ++r) {
        numbers << v.cell(r, 0);
        paths << v.cell(r, 1);
        sizes << v.cell(r, 2);
      }
      for (int c = 0; c < 5; ++c) headers << v.header(c);
      date = v.cell(0, 3) + " " + v.cell(0, 4);
      count = v.count_label();
      title = v.windowTitle();
    });
    QCOMPARE(rows, 3);
    QCOMPARE(numbers, (QStringList{"1", "2", "3"}));
    QCOMPARE(paths, (QStringList{qs(s.a), qs(s.b), qs(s.c)}));
    QCOMPARE(sizes, (QStringList{"1,50 Кб", "5", "7"}));
    QVERIFY2(QRegularExpression(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d$)").match(date).hasMatch(),
             qPrintable(date));
    QCOMPARE(count, QString("Всего файлов: 3"));
    QCOMPARE(title, QString("Список мусорных файлов, удаленных ранее"));
    QCOMPARE(headers, (QStringList{" №", QString(64, ' ') + "Путь удаленного файла", "   Размер",
                                   " Дата удал.", "Время удал."}));
  }

  void erasingTheReportLeavesAnEmptyFileAndDisablesTheCommand() {
    ScannedStore s;
    s.recover([](RecoveryWindow& w) { QTest::keyClick(w.list(), Qt::Key_Delete); });
    QVERIFY(s.report_on());
    bool closed = false;
    s.view_report([&](JunkReportViewer& v) {
      v.findChild<QPushButton*>("EraseButton")->click();
      closed = !v.isVisible();
    });
    QVERIFY(closed);
    // Erasing empties the report file but does not remove it; the command goes by whether there is
    // anything in it, so it is off although the file exists.
    QVERIFY(vr::paths::is_regular_file(s.harness.work("Restored.txt")));
    QCOMPARE(vr::paths::entry_size(s.harness.work("Restored.txt")), std::int64_t{0});
    QVERIFY(!s.report_on());
    QVERIFY(!s.harness.trigger("Action22"));

    // The next erase with a report line makes it available again.
    s.recover([](RecoveryWindow& w) { click(w, "EraseButton"); });
    QVERIFY(s.report_on());
  }

  void aScanThatTakesNoFileGivesTheJunkReportBack() {
    WindowHarness harness;
    harness.registry().write_string(kOptionsKey, "MainOptions", "10111001");
    // The report exists before the program starts, which makes its command available from the
    // beginning, without any erase in this session.
    harness.dir().write("work/Restored.txt", "/t/a.old|5|01.02.2026|10:11:12|\r\n");
    const std::string tree = harness.dir().mkdir("tree");
    harness.dir().write("tree/only.old", "junk");
    auto& window = harness.start();
    QVERIFY(vr::test::command_on(window, Command::JunkReport));
    harness.dialogs().expect_browse(qs(tree));
    // The tree holds a single junk file, so the scan has nothing to list and tells the user so.
    // The file is still moved to the store, which is why recovery is available at the end.
    harness.dialogs().expect_inform();  // no file taken
    QVERIFY(harness.trigger("Action1"));
    QVERIFY(harness.dialogs().exhausted());
    QVERIFY(vr::test::command_on(window, Command::JunkReport));
    QVERIFY(vr::test::command_on(window, Command::Recovery));
  }

  void brokenReportLinesFillOnlyTheirColumns() {
    WindowHarness harness;
    // The lines are, in turn, complete, without a separator, with a size alone, empty, and with a
    // bar inside the path. In the last one the bar must stay in the path, so that 7 lands in the
    // size column and not `bar.old`.
    harness.dir().write("work/Restored.txt",
                        "/t/whole.old|512|01.02.2026|10:11:12|\r\n"
                        "/t/no-separator.old\r\n"
                        "/t/size-only.old|100\r\n"
                        "\r\n"
                        "/t/with|bar.old|7|01.02.2026|10:11:13|\r\n");
    auto& window = harness.start();
    QVERIFY(vr::test::command_on(window, Command::JunkReport));
    QList<QStringList> cells;
    QString count;
    harness.windows().expect("JunkReportViewer", [&](QDialog& dialog) {
      auto& v = *qobject_cast<JunkReportViewer*>(&dialog);
      for (int r = 0; r < v.data_rows(); ++r) {
        QStringList row;
        for (int c = 0; c < 5; ++c) row << v.cell(r, c);
        cells << row;
      }
      count = v.count_label();
    });
    QVERIFY(harness.trigger("Action22"));
    // The empty line keeps its row and number, so rows match the lines of the file and the count
    // is 5, not 4.
    QCOMPARE(cells.size(), 5);
    QCOMPARE(cells[0], (QStringList{"1", "/t/whole.old", "512", "01.02.2026", "10:11:12"}));
    QCOMPARE(cells[1], (QStringList{"2", "/t/no-separator.old", "", "", ""}));
    QCOMPARE(cells[2], (QStringList{"3", "/t/size-only.old", "100", "", ""}));
    QCOMPARE(cells[3], (QStringList{"4", "", "", "", ""}));
    QCOMPARE(cells[4], (QStringList{"5", "/t/with|bar.old", "7", "01.02.2026", "10:11:13"}));
    QCOMPARE(count, QString("Всего файлов: 5"));
  }

  void missingReportShowsOneEmptyRowAndKeepsTheCountLabel() {
    ScannedStore s;
    s.recover([](RecoveryWindow& w) { QTest::keyClick(w.list(), Qt::Key_Delete); });
    // Views the one-line report once while it exists, so the label has read 1 before the file
    // goes.
    s.view_report([](JunkReportViewer&) {});
    vr::paths::remove_file(s.harness.work("Restored.txt"));
    int rows = 0;
    QString first, count;
    bool still_open = false;
    // Removing the file behind the program's back does not switch the command off, so the viewer
    // still opens, with one blank row.
    s.view_report([&](JunkReportViewer& v) {
      rows = v.data_rows();
      first = v.cell(0, 0) + v.cell(0, 1);
      count = v.count_label();
      v.findChild<QPushButton*>("EraseButton")->click();  // nothing to erase: does nothing
      still_open = v.isVisible();
    });
    QCOMPARE(rows, 1);
    QCOMPARE(first, QString());
    QCOMPARE(count, QString("Всего файлов: 1"));
    QVERIFY(still_open);
    // Erase must not create the file here, unlike erasing an existing report, which leaves an
    // empty one.
    QVERIFY(!vr::paths::exists(s.harness.work("Restored.txt")));
  }
};

// The class is declared in a .cpp file, so the generated moc code has to be included after it;
// without that include its meta-object would be undefined at link time.
QTEST_MAIN(JunkCommandsTest)
#include "test_junk_commands.moc"
