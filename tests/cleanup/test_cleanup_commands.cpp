// The cleanup commands through the real main window on small trees.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>

#include "../actions/rows_fixture.h"
#include "read_back.h"

using vr::test::qs;
using vr::test::WindowHarness;

namespace {

using Kind = vr::test::ScriptedDialogs::Kind;

struct Tree {
  std::string photo_a, photo_b, notes_a, notes_b, notes_c;
  std::vector<std::string> files() const { return {photo_a, photo_b, notes_a, notes_b, notes_c}; }
};

Tree make_tree(vr::test::TempDir& dir) {
  Tree t;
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
    const QStringList fields = qs(line).split('|');
    if (fields.size() != 4) return {qs(line)};
    out << fields[0] + "|" + QString::fromUtf8(QByteArray::fromHex(fields[1].toLatin1()));
  }
  return out;
}

QStringList shown_groups(vr::app::MainWindow& window) {
  QStringList out;
  int group = 0;
  const auto& marks = window.results().marks;
  for (std::size_t row = 0; row < static_cast<std::size_t>(window.results_view().rowCount()); ++row) {
    if (row == 0 || marks[row] != marks[row - 1]) ++group;
    out << QString::number(group) + "|" + qs(window.results_view().row_path(row));
  }
  return out;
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
    vr::test::WindowHarness with_rows;
    vr::test::start_with_results(with_rows, make_tree(with_rows.dir()).files());
    QVERIFY(with_rows.action("ActionExport")->isEnabled());
    QVERIFY(with_rows.trigger("Action8"));  // clear
    QVERIFY(!with_rows.action("ActionExport")->isEnabled());
  }

  // The groups as the view shows them, after a row was removed, in both formats.
  void exportWritesTheShownGroups() {
    for (const char* name : {"copies.csv", "copies.json"}) {
      WindowHarness harness;
      const Tree tree = make_tree(harness.dir());
      auto& window = vr::test::start_with_results(harness, tree.files());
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

  void exportCancelledOrUnwritable() {
    WindowHarness harness;
    const Tree tree = make_tree(harness.dir());
    vr::test::start_with_results(harness, tree.files());
    harness.dialogs().expect_save(std::nullopt);
    QVERIFY(harness.trigger("ActionExport"));
    QVERIFY(harness.dialogs().exhausted());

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
};

QTEST_MAIN(CleanupCommandsTest)
#include "test_cleanup_commands.moc"
