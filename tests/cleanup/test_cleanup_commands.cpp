// The cleanup commands through the real main window on small trees.
#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <map>
#include <set>

#include "../actions/rows_fixture.h"
#include "app/window_progress.h"
#include "cleanup/cleanup_window.h"
#include "common/lines.h"
#include "common/size_text.h"
#include "lang/default_language.h"
#include "read_back.h"
#include "real_faults.h"

using vr::Command;
using vr::test::firsts_and_others;
using vr::test::OwnDataFolder;
using vr::test::qs;
using vr::test::WindowHarness;

namespace {

using Kind = vr::test::ScriptedDialogs::Kind;

// Five files in two groups of equal contents: two photos of 11 bytes and three notes of 12.
// Keeping one file of each group frees 11 + 2 * 12 = 35 bytes, the figure several tests below
// expect.
struct Tree {
  std::string photo_a, photo_b, notes_a, notes_b, notes_c;
  std::vector<std::string> files() const { return {photo_a, photo_b, notes_a, notes_b, notes_c}; }
};

Tree make_tree(vr::test::TempDir& dir) {
  Tree t;
  // The comma in the name makes the CSV export quote the path; written without quotes it would be
  // read back as five fields and not four.
  t.photo_a = dir.write("tree/a/photo, 1.jpg", "jpeg bytes\n");
  t.photo_b = dir.write("tree/b/photo, 1.jpg", "jpeg bytes\n");
  t.notes_a = dir.write("tree/a/notes.txt", "three times\n");
  t.notes_b = dir.write("tree/b/notes.txt", "three times\n");
  t.notes_c = dir.write("tree/c/notes.txt", "three times\n");
  return t;
}

// "group|path" of each line read back.
QStringList groups_and_paths(const std::vector<std::string>& lines) {
  QStringList out;
  for (const auto& line : lines) {
    // Paths arrive as hex, so a | or a line break in a name cannot upset the split.
    const QStringList fields = qs(line).split('|');
    // A line without four fields is Python's error or a stray message; returning it alone puts it
    // into the failure text of the comparison.
    if (fields.size() != 4) return {qs(line)};
    out << fields[0] + "|" + QString::fromUtf8(QByteArray::fromHex(fields[1].toLatin1()));
  }
  return out;
}

QStringList shown_groups(vr::app::MainWindow& window) {
  QStringList out;
  int group = 0;
  const auto& marks = window.results().marks();
  for (std::size_t row = 0; row < static_cast<std::size_t>(window.results_view().rowCount()); ++row) {
    // A single pair is shown without marks.
    if (row == 0 || (row < marks.size() && marks[row] != marks[row - 1])) ++group;
    out << QString::number(group) + "|" + qs(window.results_view().row_path(row));
  }
  return out;
}

template <typename W>
W* child(QDialog& window, const char* name) {
  W* found = window.findChild<W*>(name);
  // QVERIFY returns from its function without a value and so cannot stand here; qFail records the
  // missing name as a failure of the running test.
  if (!found) QTest::qFail(qPrintable(QString("no %1").arg(name)), __FILE__, __LINE__);
  return found;
}

// Columns of the preview: what is done, the file it is done to, and the file kept for it.
QStringList preview_rows(QDialog& window) {
  QStringList rows;
  auto* preview = child<QTreeWidget>(window, "PlanPreview");
  for (int i = 0; i < preview->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = preview->topLevelItem(i);
    rows << item->text(0) + " | " + item->text(1) + " | " + item->text(2);
  }
  return rows;
}

}  // namespace

class CleanupCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void exportFollowsTheResultCommands() {
    WindowHarness harness;
    auto& window = harness.start();
    QAction* export_entry = harness.action("ActionExport");
    QCOMPARE(export_entry->shortcut().toString(), QString("Ctrl+E"));
    QCOMPARE(export_entry->text(), QString("Экспорт списка копий…"));
    QVERIFY(!export_entry->isEnabled());
    QVERIFY(window.menuBar()->actions()[0]->menu()->actions().contains(export_entry));
    // A fresh window has no rows and so no export; the second harness starts with results, and
    // clearing them turns the entry off again.
    vr::test::WindowHarness with_rows;
    vr::test::start_with_results(with_rows, make_tree(with_rows.dir()).files());
    QVERIFY(with_rows.action("ActionExport")->isEnabled());
    QVERIFY(with_rows.trigger("Action8"));  // clear
    QVERIFY(!with_rows.action("ActionExport")->isEnabled());
  }

  // The groups as the view shows them, after a row was removed, in both formats.
  void exportWritesTheShownGroups() {
    // The name's ending is all that differs between the rounds, so it has to pick the format;
    // read_back chooses its parser by it too.
    for (const char* name : {"copies.csv", "copies.json"}) {
      WindowHarness harness;
      const Tree tree = make_tree(harness.dir());
      auto& window = vr::test::start_with_results(harness, tree.files());
      // Dropping one of the three notes leaves both groups with two rows, hence the four lines
      // expected below.
      vr::test::select(window, tree.notes_b);
      QVERIFY(harness.trigger("Action12"));  // remove row: the view differs from the search
      const std::string target = harness.dir() / name;
      harness.dialogs().expect_save(qs(target));
      QVERIFY(harness.trigger("ActionExport"));
      QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
      QCOMPARE(harness.dialogs().calls().back().text, QString("Экспорт списка копий…"));
      const QStringList expected = shown_groups(window);
      QCOMPARE(expected.size(), 4);
      QCOMPARE(groups_and_paths(vr::test::read_back(target, harness.dir() / "read_back.py")), expected);
      QCOMPARE(window.status_text(), "  Список копий записан в файл " + qs(target));
    }
  }

  // The file type chosen decides the format; a name typed without a suffix gets the type's.
  void exportTheFileTypeChosenDecides() {
    struct Case {
      const char* typed;
      const char* filter;
      const char* written;
    };
    for (const Case& c :
         {Case{"copies", "JSON (*.json)", "copies.json"}, Case{"copies", "CSV (*.csv)", "copies.csv"},
          Case{"list.txt", "JSON (*.json)", "list.txt"}}) {
      WindowHarness harness;
      const Tree tree = make_tree(harness.dir());
      auto& window = vr::test::start_with_results(harness, tree.files());
      harness.dialogs().expect_save(qs(harness.dir() / c.typed), c.filter);
      QVERIFY(harness.trigger("ActionExport"));
      QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
      const std::string written = harness.dir() / c.written;
      const std::string text = vr::test::read_file(written);
      QVERIFY2(QString(c.filter).startsWith("JSON") ? text.rfind("[", 0) == 0 : text.rfind("group,", 0) == 0,
               text.c_str());
      QCOMPARE(window.status_text(), "  Список копий записан в файл " + qs(written));
    }
  }

  void exportCancelledOrUnwritable() {
    WindowHarness harness;
    const Tree tree = make_tree(harness.dir());
    vr::test::start_with_results(harness, tree.files());
    harness.dialogs().expect_save(std::nullopt);
    QVERIFY(harness.trigger("ActionExport"));
    QVERIFY(harness.dialogs().exhausted());

    // The folder missing does not exist, so the write fails and the error box has to name the
    // path.
    const std::string target = harness.dir() / "missing/copies.csv";
    harness.dialogs().expect_save(qs(target));
    harness.dialogs().expect_inform();
    QVERIFY(harness.trigger("ActionExport"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    const auto& box = harness.dialogs().calls().back();
    QCOMPARE(box.caption, QString("Ошибка"));
    QCOMPARE(box.text, "Не удаётся записать список копий в файл " + qs(target));
    QVERIFY(box.icon == vr::Dialogs::Icon::Error);
    QVERIFY(!std::filesystem::exists(target));
  }

  // ---- Remove extra copies ----------------------------------------------------------------

  void removeExtrasWindowShowsThePlanAndRemembersTheChoice() {
    WindowHarness harness;
    const Tree tree = make_tree(harness.dir());
    vr::test::start_with_results(harness, tree.files());
    QCOMPARE(harness.action("ActionRemoveExtras")->shortcut().toString(), QString("Ctrl+D"));
    QCOMPARE(harness.window().controls(vr::Command::RemoveExtras).popup->text(),
             QString("Удалить лишние копии…"));
    QStringList first_plan, newest_plan;
    harness.windows().expect("CleanupWindow", [&](QDialog& window) {
      QCOMPARE(window.windowTitle(), QString("Удаление лишних копий"));
      QCOMPARE(window.focusWidget(), child<QPushButton>(window, "StartButton"));
      QVERIFY(child<QRadioButton>(window, "Keep_first")->isChecked());
      QVERIFY(child<QRadioButton>(window, "Act_trash")->isChecked());
      // To the trash the bytes are moved; they are freed once the trash is emptied.
      QCOMPARE(child<QLabel>(window, "PlanSummary")->text(),
               QString("Групп: 2    Файлов: 3    Переместится в корзину: 35"));
      first_plan = preview_rows(window);
      child<QRadioButton>(window, "Keep_shortest")->click();
      child<QRadioButton>(window, "Act_hardlink")->click();
      newest_plan = preview_rows(window);
      QTest::keyClick(&window, Qt::Key_Escape);
      QCOMPARE(window.result(), int(QDialog::Rejected));
    });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QVERIFY(harness.windows().exhausted());
    // The first row of each group is kept: the plan follows the view's order.
    const auto& paths = harness.window().results().paths();
    const auto& marks = harness.window().results().marks();
    QStringList expected_plan;
    std::size_t first = 0;
    for (std::size_t row = 1; row < paths.size(); ++row) {
      if (marks[row] != marks[row - 1]) {
        first = row;
        continue;
      }
      expected_plan << "в корзину | " + qs(paths[row]) + " | " + qs(paths[first]);
    }
    QCOMPARE(expected_plan.size(), 3);
    QCOMPARE(first_plan, expected_plan);
    QCOMPARE(newest_plan.size(), 3);
    QVERIFY2(newest_plan[0].startsWith("жёсткая ссылка | "), qPrintable(newest_plan[0]));
    for (const auto& path : tree.files()) QVERIFY(std::filesystem::exists(path));

    // The choices come back at the next opening; a folder picked selects its rule.
    harness.dialogs().expect_browse(qs(harness.dir() / "tree/b"));
    harness.windows().expect("CleanupWindow", [&](QDialog& window) {
      QVERIFY(child<QRadioButton>(window, "Keep_shortest")->isChecked());
      QVERIFY(child<QRadioButton>(window, "Act_hardlink")->isChecked());
      child<QPushButton>(window, "ChooseFolderButton")->click();
      QVERIFY(child<QRadioButton>(window, "Keep_folder")->isChecked());
      // tree/b holds one file of each group: the others go.
      const QStringList rows = preview_rows(window);
      QCOMPARE(rows.size(), 3);
      QVERIFY2(rows[0].endsWith(" | " + qs(tree.photo_b)), qPrintable(rows[0]));
      window.reject();
    });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.registry().read_string("\\Software\\Vantorel\\Options\\Cleanup", "Keep"),
             std::string("folder"));
    QCOMPARE(harness.registry().read_string("\\Software\\Vantorel\\Options\\Cleanup", "Folder"),
             harness.dir() / "tree/b");
  }

  // Enter at once keeps the first row of each group and moves the others to the desktop's trash,
  // where a file manager finds them with their original paths.
  void enterAtOnceMovesTheOthersToTheTrash() {
    WindowHarness harness;
    const OwnDataFolder data(harness);
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    const auto [firsts, others] = firsts_and_others(window);
    harness.windows().expect("CleanupWindow", [](QDialog& dialog) {
      dialog.show();
      QTest::keyClick(&dialog, Qt::Key_Return);
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QVERIFY(harness.windows().exhausted());
    QStringList expected;
    for (const auto& path : others) expected << qs(path);
    expected.sort();
    QCOMPARE(expected.size(), 3);
    QCOMPARE(data.trashed(), expected);
    for (const auto& path : others) QVERIFY(!std::filesystem::exists(path));
    for (const auto& path : firsts) QVERIFY(std::filesystem::exists(path));
    // The groups left with one row went: the view is empty.
    QCOMPARE(window.results_view().rowCount(), 0);
    QCOMPARE(window.action_line(), QString("Обработано файлов: 3, перемещено в корзину: 35, пропущено: 0"));
    QVERIFY(!harness.action("ActionRemoveExtras")->isEnabled());
    // A header line for the run, then one line per file with the act's fixed keyword.
    const auto log = vr::lines::read(harness.work("Cleanup.txt"));
    QVERIFY(log);
    QCOMPARE(log->size(), std::size_t{4});
    QVERIFY2(qs((*log)[0]).contains("\trun\tkeep=first\tact=trash\tgroups=2\tfiles=3\tbytes=35"),
             (*log)[0].c_str());
    QVERIFY2(
        qs((*log)[1]).contains("\ttrash\t" + qs(others.front()) + "\t11\t" + qs(firsts.front()) + "\ttrash="),
        (*log)[1].c_str());
  }

  // Undo the last cleanup (Ctrl+Shift+D), asked first: the files come back from the trash and
  // their rows into the view as they were, each still the file the search saw; then the undo is
  // not offered again. After a hard-link cleanup the copies become files of their own.
  void undoTheLastCleanupBringsTheFilesAndTheRowsBack() {
    for (const char* act : {"Act_trash", "Act_hardlink"}) {
      WindowHarness harness;
      const OwnDataFolder data(harness);
      const Tree tree = make_tree(harness.dir());
      auto& window = vr::test::start_with_results(harness, tree.files());
      QAction* undo = harness.action("ActionUndoCleanup");
      QCOMPARE(undo->shortcut().toString(), QString("Ctrl+Shift+D"));
      QVERIFY(!undo->isEnabled());
      const auto rows_before = window.results().paths();
      const auto [firsts, others] = firsts_and_others(window);
      harness.windows().expect("CleanupWindow", [act](QDialog& dialog) {
        child<QRadioButton>(dialog, act)->click();
        dialog.accept();
      });
      QVERIFY(harness.trigger("ActionRemoveExtras"));
      QCOMPARE(window.results_view().rowCount(), 0);
      QVERIFY(undo->isEnabled());

      harness.dialogs().expect_ask(false);
      QVERIFY(harness.trigger("ActionUndoCleanup"));
      QCOMPARE(harness.dialogs().calls().back().text, QString("Вернуть на свои места файлов: 3?"));
      QCOMPARE(window.results_view().rowCount(), 0);  // No leaves everything as it is
      harness.dialogs().expect_ask(true);
      QVERIFY(harness.trigger("ActionUndoCleanup"));
      QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
      QCOMPARE(window.action_line(), QString("Возвращено файлов: 3, не возвращено: 0"));
      QCOMPARE(window.results().paths(), rows_before);
      QCOMPARE(window.results_view().rowCount(), 5);
      QVERIFY(data.trashed().isEmpty());
      struct stat a {
      }, b{};
      for (std::size_t k = 0; k < others.size(); ++k) {
        QVERIFY(::stat(others[k].c_str(), &b) == 0);
        for (const auto& first : firsts) {
          QVERIFY(::stat(first.c_str(), &a) == 0);
          QVERIFY2(a.st_ino != b.st_ino, others[k].c_str());
        }
      }
      QVERIFY(!undo->isEnabled());
      QVERIFY(harness.action("ActionRemoveExtras")->isEnabled());
      // The rows act again: each file is still the one seen, so a second cleanup does them all.
      harness.windows().expect("CleanupWindow", [](QDialog& dialog) {
        child<QRadioButton>(dialog, "Act_trash")->click();
        dialog.accept();
      });
      QVERIFY(harness.trigger("ActionRemoveExtras"));
      QVERIFY2(window.action_line().startsWith("Обработано файлов: 3,"), qPrintable(window.action_line()));
    }
  }

  // Delete on a row to the trash is logged as a run of one file: the undo puts it back, and its
  // row with it, as the view stood: from a group of three, from a pair (both rows went) and from a
  // view of the last pair (it was emptied).
  void undoTakesBackADeleteToTheTrash() {
    for (const bool last_pair : {false, true}) {
      for (const bool from_pair : {false, true}) {
        if (last_pair && !from_pair) continue;
        WindowHarness harness;
        const OwnDataFolder data(harness);
        const Tree tree = make_tree(harness.dir());
        const std::vector<std::string> files =
            last_pair ? std::vector<std::string>{tree.photo_a, tree.photo_b} : tree.files();
        auto& window = vr::test::start_with_results(harness, files);
        const QStringList rows_before = shown_groups(window);
        const auto reload_on = [&window] {
          return std::pair(window.is_on(vr::Command::Reload, vr::kMenuEntry),
                           window.is_on(vr::Command::Reload, vr::kToolButton));
        };
        const auto reload_before = reload_on();
        const std::string& gone = from_pair ? tree.photo_b : tree.notes_b;
        vr::test::select(window, gone);
        harness.dialogs().expect_ask(true);
        QVERIFY(harness.trigger("Action10"));
        QVERIFY(!std::filesystem::exists(gone));
        QCOMPARE(data.trashed(), QStringList{qs(gone)});
        QCOMPARE(window.results_view().rowCount(), rows_before.size() - (from_pair ? 2 : 1));
        QVERIFY(harness.action("ActionUndoCleanup")->isEnabled());
        harness.dialogs().expect_ask(true);
        QVERIFY(harness.trigger("ActionUndoCleanup"));
        QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
        QCOMPARE(vr::test::read_file(gone),
                 from_pair ? std::string("jpeg bytes\n") : std::string("three times\n"));
        QVERIFY(data.trashed().isEmpty());
        QCOMPARE(window.action_line(), QString("Возвращено файлов: 1, не возвращено: 0"));
        QVERIFY(!harness.action("ActionUndoCleanup")->isEnabled());
        QCOMPARE(shown_groups(window), rows_before);
        // The reload entries as with the rows of before, also where the emptied view offered them.
        QCOMPARE(reload_on(), reload_before);
        QVERIFY(harness.action("Action10")->isEnabled());
      }
    }
  }

  // A new search after the delete: the undo puts the file back but leaves the search's rows.
  void undoOfADeleteKeepsTheRowsOfALaterSearch() {
    WindowHarness harness;
    const OwnDataFolder data(harness);
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.notes_b);
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action10"));
    harness.dialogs().expect_ask(false);  // the edited list is not saved
    QVERIFY(harness.trigger("Action2"));  // search again
    const QStringList searched = shown_groups(window);
    QVERIFY(!searched.join('\n').contains(qs(tree.notes_b)));
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("ActionUndoCleanup"));
    QCOMPARE(vr::test::read_file(tree.notes_b), std::string("three times\n"));
    QCOMPARE(shown_groups(window), searched);
  }

  // The figures show what happened: a cleanup that took two seconds ends with them on the clock,
  // however long ago the clock last ticked, and the gauge full; a stopped one keeps the gauge where
  // it reached.
  void theClockAndTheGaugeAfterACleanup_data() {
    QTest::addColumn<bool>("stopped");
    QTest::newRow("to its end") << false;
    QTest::newRow("stopped at its second file") << true;
  }
  void theClockAndTheGaugeAfterACleanup() {
    QFETCH(bool, stopped);
    WindowHarness harness;
    const OwnDataFolder data(harness);
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    int yields = 0;
    int reached = -1;
    auto* stop = window.controls(vr::app::Command::Stop).image;
    window.window_progress().on_yield([&](const std::string&) {
      ++yields;
      if (stopped && yields == 2) {
        reached = window.window_progress().gauge();
        QTest::mousePress(stop, Qt::LeftButton);
        QTest::mouseRelease(stop, Qt::LeftButton);
      } else if (!stopped) {
        // Held without letting events run: the clock's timer cannot tick meanwhile.
        QTest::qSleep(700);
      }
    });
    harness.windows().expect("CleanupWindow", [](QDialog& dialog) { dialog.accept(); });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QCoreApplication::processEvents();
    window.window_progress().on_yield({});
    QVERIFY(harness.windows().exhausted());
    if (stopped) {
      QCOMPARE(window.action_line(), QString("Прервано пользователем."));
      QVERIFY(reached >= 0 && reached < 100);
      QCOMPARE(window.gauge(), reached);
    } else {
      QCOMPARE(yields, 3);
      const QStringList clock = window.elapsed_text().split(':');
      QCOMPARE(clock.size(), 3);
      QVERIFY2(clock[2].toInt() >= 2, qPrintable(window.elapsed_text()));
      QCOMPARE(window.gauge(), 100);
    }
  }

  // Hard links keep every path: each copy becomes another name of the file kept.
  void hardLinksKeepEveryPath() {
    WindowHarness harness;
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    const auto [firsts, others] = firsts_and_others(window);
    harness.windows().expect("CleanupWindow", [](QDialog& dialog) {
      child<QRadioButton>(dialog, "Act_hardlink")->click();
      child<QPushButton>(dialog, "StartButton")->click();
    });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QCOMPARE(window.action_line(), QString("Обработано файлов: 3, освобождено: 35, пропущено: 0"));
    const auto inode = [](const std::string& path) {
      struct stat st {};
      return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    for (const auto& path : tree.files()) QVERIFY(std::filesystem::exists(path));
    QCOMPARE(inode(tree.photo_a), inode(tree.photo_b));
    QCOMPARE(inode(tree.notes_a), inode(tree.notes_b));
    QCOMPARE(inode(tree.notes_a), inode(tree.notes_c));
    QCOMPARE(vr::test::read_file(tree.notes_c), std::string("three times\n"));
    const auto log = vr::lines::read(harness.work("Cleanup.txt"));
    QVERIFY(log);
    QCOMPARE(log->size(), std::size_t{4});
    QVERIFY2(qs(log->back()).contains("\thardlink\t"), log->back().c_str());
  }

  // A copy edited after the search, its size kept, then the copy list reloaded (F3): the group is
  // no group of copies any more. Every act compares each pair byte for byte first and leaves both
  // files of a pair that differ, saying why; the photos, still equal, are acted on.
  void aReloadedListIsComparedBeforeTheAct() {
    for (const char* act : {"Act_hardlink", "Act_delete", "Act_trash"}) {
      WindowHarness harness;
      const Tree tree = make_tree(harness.dir());
      auto& window = vr::test::start_with_results(harness, tree.files());
      QVERIFY(harness.trigger("Action8"));                       // clear
      harness.dir().write("tree/b/notes.txt", "three, once\n");  // same size, other bytes
      QVERIFY(harness.trigger("Action7"));                       // reload the copy list
      QCOMPARE(window.results_view().rowCount(), 5);
      harness.windows().expect("CleanupWindow", [&](QDialog& dialog) {
        child<QRadioButton>(dialog, act)->click();
        dialog.accept();
      });
      if (std::string(act) == "Act_delete") harness.dialogs().expect_ask(true);
      QVERIFY(harness.trigger("ActionRemoveExtras"));
      QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
      QVERIFY2(window.action_line().startsWith("Обработано файлов: 1, "), qPrintable(window.action_line()));
      QVERIFY2(window.action_line().endsWith("пропущено: 2"), qPrintable(window.action_line()));
      QVERIFY2(window.status_text().endsWith("пропущено: 2 (больше не равны: 2)"),
               qPrintable(window.status_text()));
      QCOMPARE(vr::test::read_file(tree.notes_b), std::string("three, once\n"));
      std::set<ino_t> inodes;
      for (const auto& notes : {tree.notes_a, tree.notes_b, tree.notes_c}) {
        struct stat st {};
        QVERIFY(::stat(notes.c_str(), &st) == 0);
        inodes.insert(st.st_ino);
      }
      QCOMPARE(inodes.size(), std::size_t{3});
      QCOMPARE(vr::test::read_file(tree.notes_a), std::string("three times\n"));
      QCOMPARE(vr::test::read_file(tree.notes_c), std::string("three times\n"));
    }
  }

  // Files of a protected folder are never taken away or replaced, by any keep rule and any act: in
  // a group with protected files the file kept is a protected one, the others go, and a group of
  // protected files only stays whole and is counted.
  void protectedFilesStayWhateverTheRuleAndTheAct() {
    for (const auto& rule : vr::cleanup::kKeepRules) {
      for (const auto& act : vr::cleanup::kDisposals) {
        const QString name = QString::fromUtf8(rule.name.data(), qsizetype(rule.name.size())) + "/" +
                             QString::fromUtf8(act.name.data(), qsizetype(act.name.size()));
        WindowHarness harness;
        const OwnDataFolder data(harness);
        // Photos: one protected copy among three; notes: both copies protected; the keep folder
        // holds one file of each group.
        const std::string safe = harness.dir().mkdir("tree/safe");
        const std::vector<std::string> photos = {harness.dir().write("tree/keep/p.jpg", "photo\n"),
                                                 harness.dir().write("tree/safe/p.jpg", "photo\n"),
                                                 harness.dir().write("tree/x/p.jpg", "photo\n")};
        const std::vector<std::string> notes = {harness.dir().write("tree/safe/a/n.txt", "notes\n"),
                                                harness.dir().write("tree/safe/b/n.txt", "notes\n")};
        std::vector<std::string> files = photos;
        files.insert(files.end(), notes.begin(), notes.end());
        harness.registry().write_string("\\Software\\Vantorel\\Options\\Protected", safe, "1");
        harness.registry().write_string("\\Software\\Vantorel\\Options\\Cleanup", "Folder",
                                        harness.dir() / "tree/keep");
        struct Seen {
          ino_t inode;
          std::string bytes;
        };
        std::map<std::string, Seen> before;
        for (const auto& path : {photos[1], notes[0], notes[1]}) {
          struct stat st {};
          QVERIFY(::stat(path.c_str(), &st) == 0);
          before[path] = {st.st_ino, vr::test::read_file(path)};
        }
        vr::test::start_with_results(harness, files);
        QStringList summary;
        harness.windows().expect("CleanupWindow", [&](QDialog& dialog) {
          child<QRadioButton>(dialog, ("Keep_" + std::string(rule.name)).c_str())->click();
          child<QRadioButton>(dialog, ("Act_" + std::string(act.name)).c_str())->click();
          summary = child<QLabel>(dialog, "PlanSummary")->text().split('\n');
          dialog.accept();
        });
        if (act.permanent) harness.dialogs().expect_ask(true);
        QVERIFY(harness.trigger("ActionRemoveExtras"));
        QVERIFY2(harness.dialogs().exhausted(), qPrintable(name + harness.dialogs().transcript().join('\n')));
        // The notes' second file and, where the rule alone would not keep it, the protected photo;
        // the keep folder rule leaves the notes out, having no file of them under its folder.
        const QStringList counted =
            rule.needs_folder ? QStringList{"Защищённые папки: не тронуто файлов 1, групп целиком 0"}
                              : QStringList{"Защищённые папки: не тронуто файлов 1, групп целиком 1",
                                            "Защищённые папки: не тронуто файлов 2, групп целиком 1"};
        QVERIFY2(std::any_of(counted.begin(), counted.end(),
                             [&](const QString& c) { return summary.contains(c); }),
                 qPrintable(name + ": " + summary.join(" / ")));
        // The files left for their folders are counted as such after the run.
        const QString left = summary.filter("Защищённые папки: не тронуто файлов ")
                                 .value(0)
                                 .section(QChar(0x20), 5, 5)
                                 .chopped(1);
        QVERIFY(!left.isEmpty());
        QVERIFY2(harness.window().status_text().contains("в защищённых папках: " + left + ")"),
                 qPrintable(name + ": " + harness.window().status_text()));
        for (const auto& [path, seen] : before) {
          struct stat st {};
          QVERIFY2(::stat(path.c_str(), &st) == 0, qPrintable(name + " " + qs(path)));
          QCOMPARE(st.st_ino, seen.inode);
          QCOMPARE(vr::test::read_file(path), seen.bytes);
        }
        // The kept file of the photos is the protected one, but for the keep folder, whose file stays
        // as well; tree/x/p.jpg goes (or is replaced) where the act can be done.
        const bool takes_away =
            act.value == vr::cleanup::Disposal::Trash || act.value == vr::cleanup::Disposal::Delete;
        QVERIFY2(std::filesystem::exists(photos[0]) == (rule.needs_folder || !takes_away), qPrintable(name));
        QVERIFY2(std::filesystem::exists(photos[2]) == !takes_away, qPrintable(name));
        for (const QString& trashed : data.trashed()) {
          QVERIFY2(!trashed.startsWith(qs(safe)), qPrintable(name + " trashed " + trashed));
        }
      }
    }
  }

  // Delete for good: Start is not the default button, Enter starts nothing, and Start asks first
  // with the count and the size, No being the default answer; No leaves everything as it is.
  void deleteForGoodIsAskedFirstAndNeverByEnter() {
    WindowHarness harness;
    const Tree tree = make_tree(harness.dir());
    vr::test::start_with_results(harness, tree.files());
    int asked = 0;
    harness.dialogs().expect_ask(false);
    harness.dialogs().expect_ask(true);
    harness.windows().expect("CleanupWindow", [&](QDialog& dialog) {
      dialog.show();
      child<QRadioButton>(dialog, "Act_delete")->click();
      auto* start = child<QPushButton>(dialog, "StartButton");
      QVERIFY(!start->isDefault());
      QVERIFY(dialog.focusWidget() != start);
      QTest::keyClick(&dialog, Qt::Key_Return);
      QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
      QVERIFY2(dialog.isVisible() && harness.dialogs().calls().empty(), "Enter started nothing");
      // Trash: Start is the default again; delete once more.
      child<QRadioButton>(dialog, "Act_trash")->click();
      QVERIFY(start->isDefault());
      child<QRadioButton>(dialog, "Act_delete")->click();
      QVERIFY(!start->isDefault());
      start->click();  // No: the window stays
      ++asked;
      QVERIFY(dialog.isVisible());
      for (const auto& path : tree.files()) QVERIFY(std::filesystem::exists(path));
      start->click();  // Yes
      ++asked;
      QVERIFY(!dialog.isVisible());
    });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(asked, 2);
    const auto& calls = harness.dialogs().calls();
    QCOMPARE(calls.size(), std::size_t{2});
    for (const auto& call : calls) {
      QVERIFY(call.for_good);
      QCOMPARE(call.caption, QString("Удаление лишних копий"));
      QCOMPARE(call.text, QString("Удалить безвозвратно файлов: 3 (35)? Это нельзя отменить."));
    }
    QCOMPARE(harness.window().action_line(), QString("Обработано файлов: 3, освобождено: 35, пропущено: 0"));
    const std::string trash = harness.dir() / "home/.local/share/Trash/files";
    QVERIFY2(!std::filesystem::exists(trash) || std::filesystem::is_empty(trash),
             "nothing went to the trash");
  }

  // "All files in the folder": without a folder Start is off and the window asks for one; with a
  // folder, groups without a file in it are left as they are and counted.
  void theFolderRuleLeavesGroupsWithoutAFileInTheFolder() {
    WindowHarness harness;
    const Tree tree = make_tree(harness.dir());
    const std::string lone_a = harness.dir().write("tree/d/lone.txt", "only in d and e\n");
    const std::string lone_b = harness.dir().write("tree/e/lone.txt", "only in d and e\n");
    std::vector<std::string> files = tree.files();
    files.insert(files.end(), {lone_a, lone_b});
    vr::test::start_with_results(harness, files);
    harness.dialogs().expect_browse(qs(harness.dir() / "tree/a"));
    harness.windows().expect("CleanupWindow", [&](QDialog& dialog) {
      child<QRadioButton>(dialog, "Keep_folder")->click();
      QCOMPARE(child<QLabel>(dialog, "PlanSummary")->text(),
               QString("Выберите папку, файлы которой оставить"));
      QVERIFY(!child<QPushButton>(dialog, "StartButton")->isEnabled());
      QVERIFY(preview_rows(dialog).isEmpty());
      child<QPushButton>(dialog, "ChooseFolderButton")->click();
      QCOMPARE(child<QLabel>(dialog, "PlanSummary")->text(),
               QString("Групп: 2    Файлов: 3    Переместится в корзину: 35\n"
                       "Групп без файла в этой папке: 1, они оставлены как есть"));
      QVERIFY(child<QPushButton>(dialog, "StartButton")->isEnabled());
      child<QPushButton>(dialog, "StartButton")->click();
    });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    for (const auto& path : {tree.photo_a, tree.notes_a, lone_a, lone_b})
      QVERIFY(std::filesystem::exists(path));
    for (const auto& path : {tree.photo_b, tree.notes_b, tree.notes_c})
      QVERIFY(!std::filesystem::exists(path));
  }

  // More steps than the preview holds: it says how many it shows; paths are cut in their middle,
  // the columns and the window can be resized.
  void thePreviewSaysWhatItShows() {
    WindowHarness harness;
    std::vector<std::string> files;
    for (int i = 0; i < 230; ++i) {
      const std::string bytes = "pair " + std::to_string(i) + "\n";
      files.push_back(harness.dir().write("tree/a/" + std::to_string(i) + ".txt", bytes));
      files.push_back(harness.dir().write("tree/b/" + std::to_string(i) + ".txt", bytes));
    }
    vr::test::start_with_results(harness, files);
    harness.windows().expect("CleanupWindow", [&](QDialog& dialog) {
      QCOMPARE(preview_rows(dialog).size(), 200);
      auto* note = child<QLabel>(dialog, "PreviewNote");
      QVERIFY(!note->isHidden());
      QCOMPARE(note->text(), QString("Показаны первые 200 из 230"));
      auto* preview = child<QTreeWidget>(dialog, "PlanPreview");
      QCOMPARE(preview->textElideMode(), Qt::ElideMiddle);
      QCOMPARE(preview->header()->sectionResizeMode(1), QHeaderView::Interactive);
      QVERIFY(dialog.minimumSize() != dialog.maximumSize());
      dialog.reject();
    });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QVERIFY(harness.windows().exhausted());
  }

  // A clone is tried on the first pair before Start: where the file system shares no blocks (the
  // test's folder is on ext4 or tmpfs), the window says so.
  void aCloneWithoutBlockSharingIsToldBeforeStart() {
    WindowHarness harness;
    const Tree tree = make_tree(harness.dir());
    vr::test::start_with_results(harness, tree.files());
    harness.windows().expect("CleanupWindow", [&](QDialog& dialog) {
      child<QRadioButton>(dialog, "Act_clone")->click();
      QCOMPARE(
          child<QLabel>(dialog, "PlanSummary")->text(),
          QString("Групп: 2    Файлов: 3    Освободится: 35\n"
                  "Эта файловая система не умеет делить блоки между файлами: клон здесь сделать нельзя."));
      dialog.reject();
    });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QVERIFY(harness.windows().exhausted());
    for (const auto& path : tree.files()) QVERIFY(std::filesystem::exists(path));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(harness.dir() / "tree")) {
      QVERIFY2(entry.path().filename().string().rfind(".vr-", 0) != 0, "the tried clone is removed");
    }
  }

  // The space freed, in the window and in the action line after the run, in the size column's units.
  void theSpaceFreedIsShownInUnits() {
    struct Case {
      std::size_t file_size, copies;
      QString summary, action_line;
    };
    const Case cases[] = {
        {1536, 2, "Групп: 1    Файлов: 1    Освободится: 1,50 Кб",
         "Обработано файлов: 1, освобождено: 1,50 Кб, пропущено: 0"},
        {768 * 1024, 3, "Групп: 1    Файлов: 2    Освободится: 1,50 Мб",
         "Обработано файлов: 2, освобождено: 1,50 Мб, пропущено: 0"},
    };
    for (const Case& c : cases) {
      WindowHarness harness;
      std::vector<std::string> files;
      for (std::size_t i = 0; i < c.copies; ++i) {
        files.push_back(
            harness.dir().write("tree/" + std::to_string(i) + "/big.bin", std::string(c.file_size, 'x')));
      }
      auto& window = vr::test::start_with_results(harness, files);
      QCOMPARE(window.results_view().rowCount(), int(c.copies));
      harness.windows().expect("CleanupWindow", [&](QDialog& dialog) {
        QCOMPARE(child<QLabel>(dialog, "PlanSummary")->text(),
                 QString(c.summary).replace("Освободится:", "Переместится в корзину:"));
        child<QRadioButton>(dialog, "Act_hardlink")->click();
        QCOMPARE(child<QLabel>(dialog, "PlanSummary")->text(), c.summary);
        dialog.accept();
      });
      QVERIFY(harness.trigger("ActionRemoveExtras"));
      QVERIFY(harness.windows().exhausted());
      QCOMPARE(window.action_line(), c.action_line);
      QCOMPARE(window.status_text(), "  " + c.action_line);
    }
  }

  // The commands after a cleanup: where rows are left, every command as the search left it (the
  // reload entries, put aside while the cleanup ran, come back off); where none are, the commands on
  // the rows go and the reload of the copy list, which keeps every row, is offered. Open saved list,
  // which the search's stop command offered, comes back only with a saved list to open.
  void theCommandsAfterACleanupFollowTheRowsLeft_data() {
    QTest::addColumn<bool>("rows_left");
    QTest::addColumn<bool>("saved_list");
    QTest::newRow("a changed file keeps its group") << true << false;
    QTest::newRow("every group done, a saved list") << false << true;
  }

  void theCommandsAfterACleanupFollowTheRowsLeft() {
    QFETCH(bool, rows_left);
    QFETCH(bool, saved_list);
    WindowHarness harness;
    const OwnDataFolder data(harness);
    const Tree tree = make_tree(harness.dir());
    if (saved_list) harness.dir().write("work/Saved/one.vrl", tree.photo_a + "\r\n");
    auto& window = vr::test::start_with_results(harness, tree.files());
    const QStringList searched = vr::test::commands_on(window);
    QVERIFY(searched.contains("remove extras") && searched.contains("open saved") &&
            !searched.contains("reload"));
    QVERIFY(!window.controls(Command::Reload).tool->isEnabled());
    if (rows_left) {
      const std::string changed = firsts_and_others(window).second.back();
      harness.dir().write(changed.substr(harness.dir().path().size() + 1), "three times?\n");
    }
    harness.windows().expect("CleanupWindow", [](QDialog& dialog) { dialog.accept(); });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QCOMPARE(window.results_view().rowCount(), rows_left ? 2 : 0);

    QStringList expected = searched;
    if (!saved_list) expected.removeOne("open saved");
    if (!rows_left) {
      for (const char* gone : {"clear", "open file", "open folder", "copy file", "delete file", "remove row",
                               "file info", "export list", "remove extras", "where copies are",
                               "folders that are copies", "filter groups", "files without a copy"}) {
        QVERIFY2(expected.removeOne(gone), gone);
      }
      expected.insert(expected.indexOf("exit") + 1, "reload");
    }
    // What the cleanup moved to the trash can be taken back now.
    expected.insert(expected.indexOf(rows_left ? "where copies are" : "across"), "undo cleanup");
    QCOMPARE(vr::test::commands_on(window).join(", "), expected.join(", "));
    QCOMPARE(window.controls(Command::Reload).tool->isEnabled(), !rows_left);
    QCOMPARE(window.controls(Command::DeleteFile).popup->isEnabled(), rows_left);
    QCOMPARE(window.controls(Command::FileInfo).bottom->isEnabled(), rows_left);
    QCOMPARE(window.controls(Command::Help).tool->isEnabled(), true);
    QVERIFY(!window.controls(Command::Stop).image->isEnabled());
    QVERIFY(window.mask_box()->isEnabled());
  }

  // Rows that stay keep their groups; the keep-edits prompt knows the view was edited.
  void rowsActedOnLeaveTheViewAndTheEditIsKnown() {
    WindowHarness harness;
    const OwnDataFolder data(harness);
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    const auto [firsts, others] = firsts_and_others(window);
    // The last other of the notes changed since the search: it is skipped and its group keeps two rows.
    const std::string changed = others.back();
    QVERIFY(changed.find("notes") != std::string::npos);
    harness.dir().write(changed.substr(harness.dir().path().size() + 1), "three times?\n");
    harness.windows().expect("CleanupWindow", [](QDialog& dialog) { dialog.accept(); });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QCOMPARE(window.action_line(), QString("Обработано файлов: 2, перемещено в корзину: 23, пропущено: 1"));
    QCOMPARE(window.status_text(),
             QString("  Обработано файлов: 2, перемещено в корзину: 23, пропущено: 1 (изменились: 1)"));
    QCOMPARE(window.results().paths(), (std::vector<std::string>{firsts.back(), changed}));
    QCOMPARE(window.results_view().rowCount(), 2);
    QCOMPARE(window.results_view().row_path(1), changed);
    QVERIFY(harness.action("ActionRemoveExtras")->isEnabled());
    QVERIFY(std::filesystem::exists(changed));
    QVERIFY2(vr::test::read_file(harness.work("Report.txt")).find(others.front()) != std::string::npos,
             "the copy list is not rewritten");
    harness.dialogs().expect_ask(false);
    QVERIFY(harness.trigger("Action8"));  // clear: the keep-edits prompt asks
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
  }

  // A result of more rows than the view shows: the export and the cleanup take every group the
  // search found, the view shows the first rows and, after the cleanup, what is left.
  void exportAndCleanupPastTheRowLimitTakeEveryGroup() {
    WindowHarness harness;
    const vr::lang::LanguageTable russian = vr::lang::default_language_table();
    constexpr std::size_t kPairs = vr::results::kViewRows / 2 + 40;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t k = 0; k < kPairs; ++k) {
      const std::string bytes = "pair " + std::to_string(100000 + k);
      const std::string thousand = std::to_string(k / 1000) + "/";
      pairs.emplace_back(harness.dir().write("tree/a" + thousand + std::to_string(k), bytes),
                         harness.dir().write("tree/b" + thousand + std::to_string(k), bytes));
      files.push_back(pairs.back().first);
      files.push_back(pairs.back().second);
    }
    harness.dialogs().expect_inform();  // the row limit's box
    auto& window = vr::test::start_with_results(harness, files);
    QCOMPARE(harness.dialogs().calls().front().text,
             QString::fromStdString(vr::results::rows_cut_text(vr::results::kViewRows, 2 * kPairs, russian)));
    QCOMPARE(std::size_t(window.results_view().rowCount()), vr::results::kViewRows);
    QCOMPARE(window.results().rows.size(), 2 * kPairs);
    // The copy list holds the rows shown, as before.
    const auto copy_list = vr::lines::read(harness.work("Report.txt"));
    QVERIFY(copy_list);
    QCOMPARE(copy_list->size(), 8 + vr::results::kViewRows);

    const std::string target = harness.dir() / "copies.csv";
    harness.dialogs().expect_save(qs(target));
    QVERIFY(harness.trigger("ActionExport"));
    const auto exported = vr::test::read_back(target, harness.dir() / "read_back.py");
    QCOMPARE(exported.size(), 2 * kPairs);
    QVERIFY2(exported.back().rfind(std::to_string(kPairs) + "|", 0) == 0, exported.back().c_str());

    harness.windows().expect("CleanupWindow", [&](QDialog& dialog) {
      QCOMPARE(child<QLabel>(dialog, "PlanSummary")->text().left(30),
               QString("Групп: %1    Файлов: %1 ").arg(kPairs).left(30));
      child<QRadioButton>(dialog, "Act_hardlink")->click();
      dialog.accept();
    });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    const auto inode = [](const std::string& path) {
      struct stat st {};
      return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    std::size_t linked = 0;
    for (const auto& [a, b] : pairs) linked += inode(a) != 0 && inode(a) == inode(b) ? 1 : 0;
    QVERIFY2(linked == kPairs, qPrintable(QString::number(linked) + ": " + window.action_line()));
    QCOMPARE(window.action_line(),
             QString("Обработано файлов: %1, освобождено: ").arg(kPairs) +
                 QString::fromStdString(vr::size_text(std::int64_t(kPairs) * 11, vr::size_units(russian))) +
                 ", пропущено: 0");
    QCOMPARE(window.results_view().rowCount(), 0);
    QVERIFY(window.results().rows.empty());
  }

  // After a cleanup of some groups, the rows that were past the limit come into the view.
  void theViewFillsUpAfterACleanup() {
    WindowHarness harness;
    constexpr std::size_t kPairs = vr::results::kViewRows / 2 + 40;
    std::vector<std::string> files;
    for (std::size_t k = 0; k < kPairs; ++k) {
      const std::string bytes = "pair " + std::to_string(100000 + k);
      const std::string thousand = std::to_string(k / 1000) + "/";
      files.push_back(harness.dir().write("tree/a" + thousand + std::to_string(k), bytes));
      files.push_back(harness.dir().write("tree/b" + thousand + std::to_string(k), bytes));
    }
    harness.dialogs().expect_inform();  // the row limit's box
    auto& window = vr::test::start_with_results(harness, files);
    QCOMPARE(std::size_t(window.results_view().rowCount()), vr::results::kViewRows);
    const std::string last = window.results().rows.back().path;
    QVERIFY(window.results_view().row_path(vr::results::kViewRows - 1) != last);
    // Keep the files under tree/a0: only its thousand pairs are acted on, the others are left.
    harness.dialogs().expect_browse(qs(harness.dir() / "tree/a0"));
    harness.windows().expect("CleanupWindow", [&](QDialog& dialog) {
      child<QRadioButton>(dialog, "Act_hardlink")->click();
      child<QPushButton>(dialog, "ChooseFolderButton")->click();
      dialog.accept();
    });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(window.action_line().left(26), QString("Обработано файлов: 1000, о"));
    QCOMPARE(window.results().rows.size(), 2 * kPairs - 2000);
    QCOMPARE(std::size_t(window.results_view().rowCount()), 2 * kPairs - 2000);
    QCOMPARE(window.results_view().row_path(2 * kPairs - 2001), last);
  }
};

QTEST_MAIN(CleanupCommandsTest)
#include "test_cleanup_commands.moc"
