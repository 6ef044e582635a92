// Sorting and filtering the groups and the copies across searched folders, through the real main
// window on small trees.
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>

#include "../actions/rows_fixture.h"
#include "../cleanup/read_back.h"
#include "common/lines.h"
#include "results/arrange_commands.h"
#include "results/filter_bar.h"

using vr::test::qs;
using vr::test::WindowHarness;

namespace {

struct Tree {
  std::string photo_a, photo_b, notes_a, notes_b, notes_c, big_a, big_b;
  std::vector<std::string> files() const {
    return {photo_a, photo_b, notes_a, notes_b, notes_c, big_a, big_b};
  }
};

// Three groups: two photos of 11 bytes, three notes of 12, two big files of 3,000 bytes.
Tree make_tree(vr::test::TempDir& dir) {
  Tree t;
  t.photo_a = dir.write("tree/a/photo.jpg", "jpeg bytes\n");
  t.photo_b = dir.write("tree/b/photo.jpg", "jpeg bytes\n");
  t.notes_a = dir.write("tree/a/notes.txt", "three times\n");
  t.notes_b = dir.write("tree/b/notes.txt", "three times\n");
  t.notes_c = dir.write("tree/c/notes.txt", "three times\n");
  t.big_a = dir.write("tree/a/big.bin", std::string(3000, 'b'));
  t.big_b = dir.write("tree/c/big.bin", std::string(3000, 'b'));
  return t;
}

// Each group the view shows as "name of its first file x its rows"; the marks alternate by group.
QStringList shown_groups(vr::app::MainWindow& window) {
  QStringList out;
  const auto& rows = window.results().rows;
  const auto shown = static_cast<std::size_t>(window.results_view().rowCount());
  std::size_t count = 0;
  for (std::size_t k = 0; k < shown; ++k) {
    const bool starts = k == 0 || rows[k].group != rows[k - 1].group;
    if (starts && k > 0 && rows[k].mark == rows[k - 1].mark)
      return {"marks do not alternate at " + qs(rows[k].path)};
    if (!starts && rows[k].mark != rows[k - 1].mark) return {"marks split a group at " + qs(rows[k].path)};
    if (starts) {
      if (count > 0) out.back() += QString::number(count);
      out << qs(std::filesystem::path(rows[k].path).filename()) + "x";
      count = 0;
    }
    ++count;
  }
  if (count > 0) out.back() += QString::number(count);
  return out;
}

void click_header(vr::app::MainWindow& window, int column) {
  QHeaderView* header = window.results_view().header();
  const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// The header's sort arrow: its column and direction, or -1 when none is shown.
std::pair<int, Qt::SortOrder> sort_arrow(vr::app::MainWindow& window) {
  const QHeaderView* header = window.results_view().header();
  if (!header->isSortIndicatorShown()) return {-1, Qt::AscendingOrder};
  return {header->sortIndicatorSection(), header->sortIndicatorOrder()};
}

QAction* header_entry(vr::app::MainWindow& window, vr::results::GroupOrder order) {
  auto* menu = window.results_view().findChild<QMenu*>("HeaderMenu");
  if (!menu) return nullptr;
  for (QAction* entry : menu->actions()) {
    if (entry->data().toInt() == static_cast<int>(order)) return entry;
  }
  return nullptr;
}

QLineEdit* field(vr::app::MainWindow& window, const char* name) {
  return window.filter_bar().findChild<QLineEdit*>(name);
}

ino_t inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

class ArrangeCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // The header sorts whole groups by a column of their first row, again for the reverse order;
  // its menu by copies, by waste and back to the search's order. The copy list and a saved list
  // keep the search's order.
  void theHeaderSortsTheGroupsAndTheFilesKeepTheSearchOrder() {
    WindowHarness harness;
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    const QStringList search_order = shown_groups(window);
    QCOMPARE(search_order.size(), 3);
    using Arrow = std::pair<int, Qt::SortOrder>;
    const Arrow no_arrow{-1, Qt::AscendingOrder};
    QCOMPARE(sort_arrow(window), no_arrow);  // the search's order
    const auto copy_list = vr::lines::read(harness.work("Report.txt"));
    QVERIFY(copy_list);

    const int size_column = 3;
    window.results_view().setColumnWidth(1, 300);
    click_header(window, size_column);
    QCOMPARE(shown_groups(window), (QStringList{"photo.jpgx2", "notes.txtx3", "big.binx2"}));
    QCOMPARE(window.results_view().columnWidth(1), 233);  // the click still sets the widths back
    QCOMPARE(sort_arrow(window), Arrow(size_column, Qt::AscendingOrder));
    click_header(window, size_column);
    QCOMPARE(shown_groups(window), (QStringList{"big.binx2", "notes.txtx3", "photo.jpgx2"}));
    QCOMPARE(sort_arrow(window), Arrow(size_column, Qt::DescendingOrder));
    click_header(window, 2);  // another column starts ascending
    QCOMPARE(sort_arrow(window), Arrow(2, Qt::AscendingOrder));

    struct Case {
      vr::results::GroupOrder order;
      QStringList groups;
    };
    using vr::results::GroupOrder;
    QStringList by_copies = search_order;  // ties keep the search's order
    by_copies.removeAll("notes.txtx3");
    by_copies.prepend("notes.txtx3");
    for (const Case& c : {Case{GroupOrder::Copies, by_copies},
                          Case{GroupOrder::Waste, {"big.binx2", "notes.txtx3", "photo.jpgx2"}},
                          Case{GroupOrder::Search, search_order}}) {
      QAction* entry = header_entry(window, c.order);
      QVERIFY(entry);
      QVERIFY(!entry->text().isEmpty());
      entry->trigger();
      QCOMPARE(shown_groups(window), c.groups);
      QCOMPARE(window.results_view().arrangement().sort.by, c.order);
      QCOMPARE(sort_arrow(window), no_arrow);  // the menu's orders are no column's
    }
    header_entry(window, GroupOrder::Waste)->trigger();
    QCOMPARE(window.results_view().current_row(), std::optional<std::size_t>(0));
    QCOMPARE(window.detail_line(), QString());  // nothing is hidden

    // Written files keep the search's order whatever the view shows: an edited list is saved in
    // it, less the row removed; the copy list stays as the search wrote it.
    vr::test::select(window, tree.notes_c);
    QVERIFY(harness.trigger("Action12"));  // remove row
    harness.windows().expect("SaveNameWindow", [](QDialog& dialog) {
      dialog.findChild<QComboBox*>("NameBox")->setEditText("sorted");
      dialog.findChild<QPushButton*>("SaveButton")->click();
    });
    QVERIFY(harness.trigger("Action4"));
    QVERIFY2(harness.windows().exhausted(), "the save-name window");
    QCOMPARE(vr::lines::read(harness.work("Report.txt")), copy_list);
    std::vector<std::string> expected;
    for (const auto& line : *copy_list) {
      if (line.find(tree.notes_c) == std::string::npos) expected.push_back(line);
    }
    QCOMPARE(expected.size(), copy_list->size() - 1);
    QCOMPARE(vr::lines::read(harness.work("Saved/sorted.txt")), std::optional(expected));

    // A new search starts in its own order.
    QVERIFY(harness.trigger("Action2"));
    QCOMPARE(shown_groups(window), search_order);
    QCOMPARE(window.results_view().arrangement().sort.by, GroupOrder::Search);
    QCOMPARE(sort_arrow(window), no_arrow);
  }

  // Ctrl+F: only the groups with a matching file stay; the export and the cleanup take those only
  // and say so; Esc shows every group again.
  void theFilterLeavesTheMatchingGroupsAndTheActsTakeThemOnly() {
    WindowHarness harness;
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    QAction* filter = harness.action("ActionFilterGroups");
    QCOMPARE(filter->shortcut().toString(), QString("Ctrl+F"));
    const int view_top = window.results_view().y();
    QVERIFY(harness.trigger("ActionFilterGroups"));
    vr::results::FilterBar& bar = window.filter_bar();
    QVERIFY(bar.is_open());
    QCOMPARE(window.results_view().y(), view_top + bar.height());  // the bar stands above the view

    struct Case {
      const char* text;
      const char* size;
      QStringList groups;
      QString detail;
    };
    for (const Case& c : {
             Case{"*.jpg", "", {"photo.jpgx2"}, "показано групп: 1 из 3"},
             Case{"PHOTO", "", {"photo.jpgx2"}, "показано групп: 1 из 3"},  // case as the masks
             Case{"*/c/*", "", {"notes.txtx3", "big.binx2"}, "показано групп: 2 из 3"},
             Case{"", "1K", {"big.binx2"}, "показано групп: 1 из 3"},
             Case{"*.txt", "1,5 к", {}, "показано групп: 0 из 3"},
             Case{"", "12", {"notes.txtx3", "big.binx2"}, "показано групп: 2 из 3"},
         }) {
      field(window, "FilterText")->setText(c.text);
      field(window, "FilterSize")->setText(c.size);
      QStringList expected = c.groups;
      QStringList shown = shown_groups(window);
      std::sort(expected.begin(), expected.end());
      std::sort(shown.begin(), shown.end());
      QVERIFY2(shown == expected, qPrintable(QString(c.text) + " " + c.size + ": " + shown.join(",")));
      QCOMPARE(window.detail_line(), c.detail);
    }

    field(window, "FilterSize")->clear();
    field(window, "FilterText")->setText("*.jpg");
    const std::string target = harness.dir() / "copies.csv";
    harness.dialogs().expect_save(qs(target));
    QVERIFY(harness.trigger("ActionExport"));
    const auto exported = vr::test::read_back(target, harness.dir() / "read_back.py");
    QCOMPARE(exported.size(), std::size_t{2});
    for (const auto& line : exported)
      QVERIFY2(line.find(QByteArray("photo.jpg").toHex().toStdString()) != std::string::npos, line.c_str());
    QCOMPARE(window.status_text(),
             "  Список копий записан в файл " + qs(target) + "  (Только показанные группы: 1 из 3)");

    harness.windows().expect("CleanupWindow", [&](QDialog& dialog) {
      QVERIFY(dialog.findChild<QLabel*>("PlanSummary")->text().contains("Только показанные группы: 1 из 3"));
      dialog.findChild<QRadioButton*>("Act_hardlink")->click();
      dialog.accept();
    });
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(inode(tree.photo_a), inode(tree.photo_b));
    QVERIFY(inode(tree.notes_a) != inode(tree.notes_b) && inode(tree.notes_b) != inode(tree.notes_c));
    QVERIFY(inode(tree.big_a) != inode(tree.big_b));

    // Esc in the bar closes it and shows what is left; so does Esc in the results.
    QTest::keyClick(field(window, "FilterText"), Qt::Key_Escape);
    QVERIFY(!bar.is_open());
    QVERIFY(harness.trigger("ActionFilterGroups"));
    field(window, "FilterText")->setText("*.jpg");
    QCOMPARE(shown_groups(window).size(), 0);  // the photos went in the cleanup
    QTest::keyClick(&window.results_view(), Qt::Key_Escape);
    QVERIFY(!bar.is_open());
    QCOMPARE(window.results_view().y(), view_top);
    QCOMPARE(shown_groups(window).size(), 2);
    QCOMPARE(window.detail_line(), QString());

    // The close button does as Esc; the folder asked for by another window filters too.
    // Without a folder the room left goes past the fields, not into their labels.
    QVERIFY(harness.trigger("ActionFilterGroups"));
    QCoreApplication::processEvents();
    QVERIFY2(field(window, "FilterSize")->geometry().right() + 100 <
                 bar.findChild<QToolButton*>("FilterClose")->x(),
             qPrintable(QString::number(field(window, "FilterSize")->geometry().right())));
    harness.program().arrange_commands().show_groups_under(harness.dir() / "tree/c");
    QVERIFY(bar.is_open());
    QCOMPARE(shown_groups(window).size(), 2);  // notes and big.bin both have a file under tree/c
    harness.program().arrange_commands().show_groups_under(harness.dir() / "tree/b");
    QCOMPARE(shown_groups(window), QStringList{"notes.txtx3"});
    // The folder takes the room the fields leave and fills it, elided in the middle so that its
    // end stays, whole in its tool tip (it was once elided to 60 pixels: "Only g…s 2024").
    auto* folder = bar.findChild<QLabel*>("FilterFolder");
    const auto check_folder = [&](const std::string& asked_for) {
      harness.program().arrange_commands().show_groups_under(asked_for);
      QCoreApplication::processEvents();
      const QString whole = "Только группы с файлом в папке " + qs(asked_for);
      const auto& metrics = folder->fontMetrics();
      const int shown = metrics.horizontalAdvance(folder->text()), room = folder->contentsRect().width();
      QVERIFY2(shown <= room && (folder->text() == whole || shown > room - 3 * metrics.maxWidth()),
               qPrintable(folder->text() + QString(" %1 of %2").arg(shown).arg(room)));
      QVERIFY2(folder->text().endsWith("tree/b"), qPrintable(folder->text()));
      QCOMPARE(folder->toolTip(), folder->text() == whole ? QString() : whole);
    };
    check_folder(harness.dir() / (std::string(150, 'd') + "/tree/b"));
    check_folder(harness.dir() / "tree/b");
    bar.findChild<QToolButton*>("FilterClose")->click();
    QVERIFY(!bar.is_open());
    QCOMPARE(shown_groups(window).size(), 2);
  }

  // A list made from two folders: the option hides the groups under one of them and counts them;
  // it is stored and holds for the next search.
  void theAcrossOptionHidesTheGroupsInOneSearchedFolder() {
    WindowHarness harness;
    const std::string card = harness.dir() / "card", backup = harness.dir() / "backup";
    harness.dir().write("card/x.txt", "twice on the card");
    harness.dir().write("card/sub/x.txt", "twice on the card");
    harness.dir().write("card/y.jpg", "on the card and in the backup");
    harness.dir().write("backup/y.jpg", "on the card and in the backup");
    auto& window = harness.start();
    QAction* across = harness.action("ActionAcross");
    QVERIFY(across->isCheckable() && !across->isChecked());
    harness.dialogs().expect_browse(qs(card));
    QVERIFY(harness.trigger("Action1"));  // create list, then the search starts by itself
    harness.dialogs().expect_browse(qs(backup));
    QVERIFY(harness.trigger("Action5"));  // add folder, and the search again
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(shown_groups(window).size(), 2);

    QVERIFY(harness.trigger("ActionAcross"));
    QVERIFY(across->isChecked());
    QCOMPARE(harness.registry().read_string(vr::test::kOptionsKey, "Across"), std::string("1"));
    QCOMPARE(shown_groups(window), QStringList{"y.jpgx2"});
    QCOMPARE(window.detail_line(), QString("скрыто групп в одной папке: 1"));
    QVERIFY(harness.trigger("Action2"));  // a new search keeps to the option
    QCOMPARE(shown_groups(window), QStringList{"y.jpgx2"});
    QCOMPARE(window.detail_line(), QString("скрыто групп в одной папке: 1"));
    QVERIFY(harness.trigger("ActionAcross"));
    QCOMPARE(shown_groups(window).size(), 2);
    QCOMPARE(window.detail_line(), QString());

    // Undo of the addition leaves one folder, which hides nothing.
    QVERIFY(harness.trigger("ActionAcross"));
    QVERIFY(harness.trigger("Action9"));
    QVERIFY(harness.trigger("Action2"));
    QCOMPARE(shown_groups(window), QStringList{"x.txtx2"});
  }

  // Files without a copy on a card and its backup: every file in no group, or only the card's
  // files not in the backup; sorted by a header click and exported as they are listed.
  void filesWithoutACopyOnACardAndItsBackup() {
    WindowHarness harness;
    const std::string card = harness.dir() / "card", backup = harness.dir() / "backup";
    const std::string backed = harness.dir().write("card/a.jpg", "backed up");
    const std::string twice = harness.dir().write("card/b.jpg", "twice on the card");
    const std::string twice_too = harness.dir().write("card/old/b.jpg", "twice on the card");
    const std::string alone = harness.dir().write("card/c.jpg", "only on the card, and longer");
    harness.dir().write("backup/a.jpg", "backed up");
    const std::string own = harness.dir().write("backup/d.jpg", "the backup's own");
    auto& window = harness.start();
    harness.dialogs().expect_browse(qs(card));
    QVERIFY(harness.trigger("Action1"));
    harness.dialogs().expect_browse(qs(backup));
    QVERIFY(harness.trigger("Action5"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(shown_groups(window).size(), 2);

    const auto listed = [](QDialog& dialog) {
      QStringList out;
      auto* list = dialog.findChild<QTreeView*>("UniqueList");
      for (int r = 0; r < list->model()->rowCount(); ++r)
        out << list->model()->index(r, 0).data().toString() + " " +
                   list->model()->index(r, 1).data().toString();
      return out;
    };
    const std::string target = harness.dir() / "unique.json";
    harness.dialogs().expect_save(qs(target));
    harness.windows().expect("UniqueFilesWindow", [&](QDialog& dialog) {
      QCOMPARE(listed(dialog), (QStringList{qs(alone) + " 28", qs(own) + " 16"}));
      QCOMPARE(dialog.findChild<QLabel*>("UniqueCount")->text(), QString("Файлов: 2, общим весом 44"));
      auto* first_only = dialog.findChild<QCheckBox*>("FirstFolderOnly");
      QVERIFY(first_only->isVisible());
      QVERIFY(first_only->text().endsWith(qs(card)));
      first_only->click();
      // In the list's order, which is the walk's: a folder's files before its subfolders'.
      QCOMPARE(listed(dialog), (QStringList{qs(twice) + " 17", qs(alone) + " 28", qs(twice_too) + " 17"}));
      // A click on the size header sorts by size, again the other way.
      auto* list = dialog.findChild<QTreeView*>("UniqueList");
      list->sortByColumn(1, Qt::DescendingOrder);
      QCOMPARE(listed(dialog).front(), qs(alone) + " 28");
      dialog.findChild<QPushButton*>("UniqueExportButton")->click();
      dialog.accept();
    });
    QVERIFY(harness.trigger("ActionUniqueFiles"));
    QVERIFY2(harness.windows().exhausted(), "the files-without-a-copy window");
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    const auto exported = vr::test::read_back(target, harness.dir() / "read_back.py");
    QCOMPARE(exported.size(), std::size_t{3});
    const auto hex = [](const std::string& path) {
      return QByteArray::fromStdString(path).toHex().toStdString();
    };
    QCOMPARE(exported[0].substr(0, exported[0].rfind('|')), "1|" + hex(alone) + "|28");
    QVERIFY2(exported[2].rfind("3|" + hex(twice_too) + "|17|", 0) == 0, exported[2].c_str());
    (void)backed;
  }
};

QTEST_MAIN(ArrangeCommandsTest)
#include "test_arrange_commands.moc"
