// Where the copies are and the folders that are copies, through the real main window on a small
// real tree: the commands' entries, the treemap's tiles, hover, zoom and the click, and the folder
// groups with their plan, export and cleanup into the trash.
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "../actions/rows_fixture.h"
#include "common/lines.h"
#include "overview/overview_window.h"
#include "overview/treemap_view.h"
#include "results/arrange_commands.h"
#include "results/filter_bar.h"

using vr::test::OwnDataFolder;
using vr::test::qs;
using vr::test::WindowHarness;

namespace {

const char* const kCleanupKey = "\\Software\\Vantorel\\Options\\Cleanup";

// Photos and their backup, the same photos under other names, an album with a copy of one song
// in a subfolder, and a file without a copy.
struct Tree {
  std::string base;
  std::vector<std::string> files;
};

Tree make_tree(vr::test::TempDir& dir) {
  Tree t;
  t.base = dir / "tree";
  const auto add = [&](const std::string& relative, char fill, std::size_t size) {
    t.files.push_back(
        dir.write("tree/" + relative, std::string(size, fill) + relative.substr(relative.size() - 5)));
  };
  for (const std::string top : {"Photos", "Backup/Photos"}) {
    t.files.push_back(dir.write("tree/" + top + "/a.jpg", std::string(3000, 'a')));
    t.files.push_back(dir.write("tree/" + top + "/b.jpg", std::string(3000, 'b')));
    t.files.push_back(dir.write("tree/" + top + "/c.jpg", std::string(3000, 'c')));
  }
  t.files.push_back(dir.write("tree/Renamed/p.jpg", std::string(3000, 'a')));
  t.files.push_back(dir.write("tree/Renamed/q.jpg", std::string(3000, 'b')));
  t.files.push_back(dir.write("tree/Renamed/r.jpg", std::string(3000, 'c')));
  t.files.push_back(dir.write("tree/Music/x.mp3", std::string(1000, 'x')));
  t.files.push_back(dir.write("tree/Music/old/x.mp3", std::string(1000, 'x')));
  add("Docs/unique.txt", 'u', 500);
  return t;
}

template <typename W>
W* child(QDialog& window, const char* name) {
  W* found = window.findChild<W*>(name);
  if (!found) QTest::qFail(qPrintable(QString("no %1").arg(name)), __FILE__, __LINE__);
  return found;
}

bool there(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The folder's tile in the map; an empty rectangle when it has none.
QRect tile_of(vr::overview::TreemapView& map, const std::string& path) {
  for (const auto& tile : map.tiles()) {
    if (!tile.own_files && map.tree()->path(tile.folder) == path)
      return map.tile_rect(tile.folder).value_or(QRect());
  }
  return {};
}

QStringList list_rows(QTreeView& list) {
  QStringList rows;
  for (int r = 0; r < list.model()->rowCount(); ++r) {
    rows << list.model()->index(r, 0).data().toString() + " | " + list.model()->index(r, 1).data().toString();
  }
  return rows;
}

}  // namespace

class OverviewCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void theEditMenuOffersBothWithTheResults() {
    WindowHarness harness;
    auto& window = harness.start();
    QMenu* edit = window.menuBar()->actions()[1]->menu();
    for (const auto& [name, caption, key] : {std::tuple{"ActionWhereCopies", "Где лежат копии…", "Ctrl+M"},
                                             std::tuple{"ActionFolderCopies", "Папки-копии…", "Ctrl+G"}}) {
      QAction* entry = harness.action(name);
      QVERIFY(edit->actions().contains(entry));
      QCOMPARE(entry->text(), QString(caption));
      QCOMPARE(entry->shortcut().toString(), QString(key));
      QVERIFY(!entry->isEnabled());
    }
    WindowHarness with_rows;
    vr::test::start_with_results(with_rows, make_tree(with_rows.dir()).files);
    QVERIFY(with_rows.action("ActionWhereCopies")->isEnabled());
    QVERIFY(with_rows.action("ActionFolderCopies")->isEnabled());
    QVERIFY(with_rows.trigger("Action8"));  // clear
    QVERIFY(!with_rows.action("ActionWhereCopies")->isEnabled());
    QVERIFY(!with_rows.action("ActionFolderCopies")->isEnabled());
  }

  // The extra copies by the stored keep rule (the shortest path stays): the backup's photos, the
  // renamed photos and the song in the album's subfolder.
  void theTreemapDrawsTheFoldersOfTheExtraCopiesInTheirShares() {
    WindowHarness harness;
    harness.registry().write_string(kCleanupKey, "Keep", "shortest");
    const Tree tree = make_tree(harness.dir());
    vr::test::start_with_results(harness, tree.files);
    bool checked = false;
    harness.windows().expect("OverviewWindow", [&](QDialog& dialog) {
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      auto& window = static_cast<vr::overview::OverviewWindow&>(dialog);
      auto* map = child<vr::overview::TreemapView>(dialog, "Treemap");
      auto* list = child<QTreeView>(dialog, "FolderList");
      QVERIFY(child<QLabel>(dialog, "ShownFolder")->text().startsWith(qs(tree.base) + "  "));
      QVERIFY(child<QLabel>(dialog, "KeepRuleNote")->text().contains("С самым коротким путём"));
      // The folders with extra copies of their own, the most bytes first.
      const QStringList rows = list_rows(*list);
      QCOMPARE(rows.size(), 3);
      // Named from the folder shown, the whole path in the tool tip.
      QCOMPARE(rows.back(), "Music/old | 1");
      QCOMPARE(QStringList(rows.mid(0, 2)).count("Backup/Photos | 3"), 1);
      QCOMPARE(QStringList(rows.mid(0, 2)).count("Renamed | 3"), 1);
      QCOMPARE(list->model()->index(2, 0).data(Qt::ToolTipRole).toString(), qs(tree.base + "/Music/old"));
      const QRect backup = tile_of(*map, tree.base + "/Backup");
      const QRect renamed = tile_of(*map, tree.base + "/Renamed");
      const QRect music = tile_of(*map, tree.base + "/Music");
      QVERIFY(!backup.isEmpty() && !renamed.isEmpty() && !music.isEmpty());
      // 9,000 bytes each against 1,000: the areas in the same share, to the pixels' rounding.
      const double ratio = double(backup.width() * backup.height()) / (music.width() * music.height());
      QVERIFY2(ratio > 7 && ratio < 11, qPrintable(QString::number(ratio)));
      // Hovering shows the folder's path and figures.
      QTest::mouseMove(map, tile_of(*map, tree.base + "/Music/old").center());
      QCOMPARE(child<QLabel>(dialog, "HoveredFolder")->text(),
               qs(tree.base + "/Music/old") + "  —  лишних копий: 1, 1000; это 100 % файлов папки");
      // Drawn again on a resize.
      dialog.resize(dialog.width() - 200, dialog.height() - 100);
      QTRY_VERIFY(tile_of(*map, tree.base + "/Backup").width() < backup.width());
      // A double click zooms into the backup, Up goes back.
      QTest::mouseDClick(map, Qt::LeftButton, {}, tile_of(*map, tree.base + "/Backup").center());
      QTRY_VERIFY(child<QLabel>(dialog, "ShownFolder")->text().startsWith(qs(tree.base + "/Backup") + "  "));
      QCOMPARE(list_rows(*list), QStringList{"Photos | 3"});
      QVERIFY(dialog.isVisible());
      auto* up = child<QPushButton>(dialog, "UpButton");
      QVERIFY(up->isEnabled());
      up->click();
      QVERIFY(child<QLabel>(dialog, "ShownFolder")->text().startsWith(qs(tree.base) + "  "));
      QVERIFY(!up->isEnabled());
      // A click chooses the album, once the time of a double click has passed.
      QTest::mouseClick(map, Qt::LeftButton, {}, tile_of(*map, tree.base + "/Music").center());
      QVERIFY(dialog.isVisible());
      QTRY_VERIFY(!dialog.isVisible());
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(window.chosen().value_or(""), tree.base + "/Music");
      checked = true;
    });
    QVERIFY(harness.trigger("ActionWhereCopies"));
    QVERIFY(checked);
    // The results show only the album's group, the filter bar naming the folder.
    auto& main = harness.window();
    QCOMPARE(main.results_view().rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
      QVERIFY(main.results_view().row_path(static_cast<std::size_t>(row)).starts_with(tree.base + "/Music/"));
    }
    QVERIFY(main.filter_bar().is_open());
    QCOMPARE(main.filter_bar().filter().folder, tree.base + "/Music");
    // Opened again, the picture follows the view: the album alone.
    harness.windows().expect("OverviewWindow", [&](QDialog& dialog) {
      QCOMPARE(list_rows(*child<QTreeView>(dialog, "FolderList")), QStringList{"old | 1"});
      dialog.reject();
    });
    QVERIFY(harness.trigger("ActionWhereCopies"));
    // Without the filter, every folder again.
    harness.program().arrange_commands().show_groups_under("");
    // Opened again, it shows the folder it showed last.
    harness.windows().expect("OverviewWindow", [&](QDialog& dialog) {
      auto* map = child<vr::overview::TreemapView>(dialog, "Treemap");
      QTest::mouseDClick(map, Qt::LeftButton, {}, map->rect().center());
      dialog.reject();
    });
    QVERIFY(harness.trigger("ActionWhereCopies"));
    harness.windows().expect("OverviewWindow", [&](QDialog& dialog) {
      QVERIFY(!child<QLabel>(dialog, "ShownFolder")->text().startsWith(qs(tree.base) + "  "));
    });
    QVERIFY(harness.trigger("ActionWhereCopies"));
    QVERIFY(harness.windows().exhausted());
  }

  void theFolderGroupsTheirPlanAndExport() {
    WindowHarness harness;
    harness.registry().write_string(kCleanupKey, "Keep", "shortest");
    const Tree tree = make_tree(harness.dir());
    vr::test::start_with_results(harness, tree.files);
    const std::string csv = harness.dir() / "folders.csv";
    harness.dialogs().expect_save(qs(csv));
    harness.windows().expect("FolderCopiesWindow", [&](QDialog& dialog) {
      dialog.show();
      QVERIFY(QTest::qWaitForWindowActive(&dialog));
      auto* groups = child<QTreeWidget>(dialog, "FolderGroups");
      // By contents: the photos, their backup and the renamed photos; the album is no copy.
      QCOMPARE(groups->topLevelItemCount(), 1);
      QTreeWidgetItem* group = groups->topLevelItem(0);
      QCOMPARE(group->text(0), QString("Группа 1: папок 3, в каждой файлов 3, 8,78 Кб"));
      QStringList folders;
      for (int f = 0; f < group->childCount(); ++f)
        folders << group->child(f)->text(0) + " | " + group->child(f)->text(3);
      folders.sort();
      QCOMPARE(folders, (QStringList{qs(tree.base + "/Backup/Photos") + " | в корзину",
                                     qs(tree.base + "/Photos") + " | остаётся",
                                     qs(tree.base + "/Renamed") + " | в корзину"}));
      QVERIFY(child<QLabel>(dialog, "PlanSummary")->text().contains("Папок уйдёт: 2"));
      // With names and layout, the renamed photos are no copy.
      child<QCheckBox>(dialog, "SameNamesBox")->click();
      QCOMPARE(groups->topLevelItem(0)->childCount(), 2);
      QVERIFY(child<QLabel>(dialog, "PlanSummary")->text().contains("Папок уйдёт: 1"));
      child<QCheckBox>(dialog, "SameNamesBox")->click();
      // Ctrl+E writes the list.
      QTest::keyClick(&dialog, Qt::Key_E, Qt::ControlModifier);
      dialog.reject();
    });
    QVERIFY(harness.trigger("ActionFolderCopies"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    const auto lines = vr::lines::read(csv).value_or(std::vector<std::string>{});
    QCOMPARE(lines.size(), std::size_t(4));
    QCOMPARE(qs(lines[0]), QString("group,folder,files,bytes"));
    QStringList rows;
    for (std::size_t i = 1; i < lines.size(); ++i) rows << qs(lines[i]);
    rows.sort();
    QCOMPARE(rows, (QStringList{"1," + qs(tree.base + "/Backup/Photos") + ",3,9000",
                                "1," + qs(tree.base + "/Photos") + ",3,9000",
                                "1," + qs(tree.base + "/Renamed") + ",3,9000"}));
  }

  void theCleanupTrashesTheOtherFoldersFilesAndRemovesTheFolders() {
    WindowHarness harness;
    const OwnDataFolder data(harness);
    harness.registry().write_string(kCleanupKey, "Keep", "shortest");
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files);
    const auto rows_before = window.results_view().rowCount();
    harness.windows().expect("FolderCopiesWindow", [&](QDialog& dialog) {
      child<QRadioButton>(dialog, "Act_trash")->click();
      child<QPushButton>(dialog, "StartButton")->click();
    });
    QVERIFY(harness.trigger("ActionFolderCopies"));
    QVERIFY(harness.windows().exhausted());
    QCOMPARE(data.trashed(),
             (QStringList{qs(tree.base + "/Backup/Photos/a.jpg"), qs(tree.base + "/Backup/Photos/b.jpg"),
                          qs(tree.base + "/Backup/Photos/c.jpg"), qs(tree.base + "/Renamed/p.jpg"),
                          qs(tree.base + "/Renamed/q.jpg"), qs(tree.base + "/Renamed/r.jpg")}));
    QVERIFY(!there(tree.base + "/Backup/Photos"));
    QVERIFY(!there(tree.base + "/Renamed"));
    QVERIFY(there(tree.base + "/Backup"));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) QVERIFY(there(tree.base + "/Photos/" + name));
    QVERIFY(there(tree.base + "/Music/old/x.mp3"));
    QCOMPARE(window.action_line(),
             QString("Обработано файлов: 6, перемещено в корзину: 17,57 Кб, пропущено: 0"));
    QVERIFY2(window.status_text().endsWith(", удалено опустевших папок: 2"),
             qPrintable(window.status_text()));
    // The rows of the files that went left the view, with the rows left alone in their groups; the
    // song's pair stays.
    QCOMPARE(window.results_view().rowCount(), rows_before - 9);
    QCOMPARE(window.results_view().rowCount(), 2);
    // Undo puts the files back from the trash, into their folders made again.
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("ActionUndoCleanup"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(window.action_line(), QString("Возвращено файлов: 6, не возвращено: 0"));
    QVERIFY(data.trashed().isEmpty());
    for (const char* name : {"/Backup/Photos/a.jpg", "/Renamed/r.jpg"}) QVERIFY(there(tree.base + name));
    QCOMPARE(window.results_view().rowCount(), rows_before);
  }

  void aDeleteForGoodIsAskedFirst() {
    WindowHarness harness;
    harness.registry().write_string(kCleanupKey, "Keep", "shortest");
    const Tree tree = make_tree(harness.dir());
    vr::test::start_with_results(harness, tree.files);
    harness.dialogs().expect_ask(false);
    harness.windows().expect("FolderCopiesWindow", [&](QDialog& dialog) {
      child<QRadioButton>(dialog, "Act_delete")->click();
      child<QPushButton>(dialog, "StartButton")->click();
      // No: the window stays open, nothing done.
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      dialog.reject();
    });
    QVERIFY(harness.trigger("ActionFolderCopies"));
    QVERIFY(harness.dialogs().exhausted());
    QVERIFY(harness.dialogs().calls().back().for_good);
    QVERIFY(harness.dialogs().calls().back().text.contains("6"));
    QVERIFY(there(tree.base + "/Backup/Photos/a.jpg"));
  }
};

QTEST_MAIN(OverviewCommandsTest)
#include "test_overview_commands.moc"
