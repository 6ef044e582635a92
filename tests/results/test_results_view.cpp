/*
 * Drives a ResultsView widget the way a search window would and checks what its cells, header,
 * records and signals show afterwards. Rows enter one at a time through add_row, or as a batch:
 * record stores them and draw_rows then shows the next ones. Removal takes three steps in order:
 * select a row, plan the removal from the view's state, and apply that plan. The texts come from a
 * small fake table, so expected cells can be written out, and a counting wrapper tells how many
 * cell texts were made.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>
#include <map>
#include <string>
#include <vector>

#include "results/results_view.h"
#include "temp_dir.h"

using vr::results::ResultsView;

namespace {

// Knows nine entries, 158 to 166. The prefix marks which table a text came from: with "#", entry
// 158 gives "#Кб".
class FakeTexts : public vr::Texts {
 public:
  explicit FakeTexts(std::string prefix = {}) : prefix_(std::move(prefix)) {}
  // The map is built on the first call and shared by all instances, so the prefix is added at each
  // lookup. An unknown number gives an empty string without the prefix.
  std::string text(int n) const override {
    static const std::map<int, std::string> table = {{158, "Кб"},
                                                     {159, "Мб"},
                                                     {160, "Гб"},
                                                     {161, "Диск"},
                                                     {162, "Папка"},
                                                     {163, "Имя файла"},
                                                     {164, "Размер"},
                                                     {165, "Дата создания"},
                                                     {166, "Время создания"}};
    const auto it = table.find(n);
    return it == table.end() ? std::string() : prefix_ + it->second;
  }

 private:
  std::string prefix_;
};

// The texts, counting every entry asked for.
class CountingTexts : public vr::Texts {
 public:
  explicit CountingTexts(const vr::Texts& texts) : texts_(texts) {}
  std::string text(int n) const override {
    ++count;
    return texts_.text(n);
  }
  // Mutable because text() is const. Tests set it back to 0 just before the phase they measure.
  mutable int count = 0;

 private:
  // Held by reference, so the wrapped table must outlive this object.
  const vr::Texts& texts_;
};

QString caption(const ResultsView& view, int column) { return view.caption(column); }

// Stops at rowCount, so records that are stored but not yet drawn are left out.
std::vector<std::string> paths_of(const ResultsView& view) {
  std::vector<std::string> out;
  for (int r = 0; r < view.rowCount(); ++r) out.push_back(view.row_path(static_cast<std::size_t>(r)));
  return out;
}

}  // namespace

// Qt Test runs each private slot as one test. A new test needs its declaration here, or it
// compiles to nothing that runs.
class TestResultsView : public QObject {
  Q_OBJECT

 private slots:
  void reset_sets_captions_widths_and_empties_rows_only();
  void language_change_keeps_rows();
  void header_click_restores_widths_and_keeps_order();
  void rows_are_added_in_order_and_counted();
  void removing_a_pair_redraws_later_rows();
  void view_of_two_rows_empties();
  void popup_request_carries_the_global_position();
  void thirty_thousand_rows();
  void indented_size_keeps_its_unit();

 private:
  // Outlives the views, which are local to each test and ask for texts as long as they paint.
  FakeTexts texts_;
};

void TestResultsView::reset_sets_captions_widths_and_empties_rows_only() {
  ResultsView view;
  view.reset_view(texts_);
  view.record(vr::results::make_rows({"/a", "/b"}, {"0", "0"}), true);
  // Only one of the two records is drawn, so the count of 2 after the reset covers a drawn and an
  // undrawn one.
  view.draw_rows(1);
  view.reset_view(texts_);

  QCOMPARE(view.rowCount(), 0);
  QCOMPARE(view.state().rows.size(), std::size_t{2});  // the records outlive a reset
  QCOMPARE(view.model()->columnCount(), 7);
  QCOMPARE(caption(view, 0), QString("Диск"));
  QCOMPARE(caption(view, 1), QString(29, ' ') + "Папка");
  QCOMPARE(caption(view, 2), QString(27, ' ') + "Имя файла");
  QCOMPARE(caption(view, 3), QString("     Размер"));
  QCOMPARE(caption(view, 4), QString("Дата создания"));
  QCOMPARE(caption(view, 5), QString("Время создания"));
  QCOMPARE(caption(view, 6), QString());
  const int widths[] = {40, 233, 233, 80, 90, 100};
  for (int c = 0; c < 6; ++c) QCOMPARE(view.columnWidth(c), widths[c]);
  QVERIFY(view.isColumnHidden(6));
  QVERIFY(!view.isSortingEnabled());
  QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
  QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
  QCOMPARE(view.palette().color(QPalette::Base), QColor(255, 247, 234));
  QVERIFY(!view.current_row());
}

void TestResultsView::language_change_keeps_rows() {
  vr::test::TempDir dir;
  const auto file = dir.write("x", std::string(2048, 'x'));
  ResultsView view;
  view.reset_view(texts_);
  view.add_row(file, "0");
  const FakeTexts other("#");
  // A width unlike the default, to show that set_headers also puts the widths back (233 again
  // below).
  view.setColumnWidth(2, 500);
  view.set_headers(other);
  QCOMPARE(view.rowCount(), 1);
  QCOMPARE(caption(view, 0), QString("#Диск"));
  QCOMPARE(view.columnWidth(2), 233);
  // The rows shown and the rows drawn after the change use the new table's units.
  view.add_row(file, "0");
  // 2048 bytes are 2,00 units of 1024. Row 0 was added under the old table, so its "#" shows that
  // the unit is looked up anew.
  QCOMPARE(view.cell_text(0, 3), std::string("2,00 #Кб"));
  QCOMPARE(view.cell_text(1, 3), std::string("2,00 #Кб"));
}

void TestResultsView::header_click_restores_widths_and_keeps_order() {
  ResultsView view;
  view.reset_view(texts_);
  view.resize(900, 300);
  // The order is sorted neither by folder nor by name, in either direction, so a click that sorted
  // the rows would be noticed.
  for (const char* path : {"/z/b", "/a/c", "/m/a"}) view.add_row(path, "0");
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));

  view.setColumnWidth(1, 400);
  view.setColumnWidth(4, 20);
  QHeaderView* head = view.header();
  // Taken after the widths change, because column 1 at 400 pushes column 2 to x = 440. The click
  // at 450 still lies inside the 900 pixel window.
  const QPoint on_name_caption(head->sectionViewportPosition(2) + 10, head->height() / 2);
  QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, on_name_caption);

  QCOMPARE(view.columnWidth(1), 233);
  QCOMPARE(view.columnWidth(4), 90);
  QVERIFY(view.isColumnHidden(6));
  QCOMPARE(paths_of(view), (std::vector<std::string>{"/z/b", "/a/c", "/m/a"}));
  // The columns must not have been moved either: the third place still holds column 2.
  QCOMPARE(head->logicalIndex(2), 2);
}

void TestResultsView::rows_are_added_in_order_and_counted() {
  vr::test::TempDir dir;
  const auto big = dir.write("Дом/Б.TXT", std::string(1536, 'b'));
  const auto small = dir.write("Дом/а.txt", "aaa");
  const auto gone = dir / "gone";
  ResultsView view;
  view.reset_view(texts_);

  QCOMPARE(view.add_row(big, "0"), std::int64_t{1536});
  QCOMPARE(view.add_row(small, "1"), std::int64_t{3});
  // A missing file gives -1 as its size, yet still gets a row.
  QCOMPARE(view.add_row(gone, "0"), std::int64_t{-1});
  QCOMPARE(paths_of(view), (std::vector<std::string>{big, small, gone}));
  QCOMPARE(view.cell_text(0, 1), std::string("Дом"));
  QCOMPARE(view.cell_text(0, 2), std::string("Б.TXT"));
  QCOMPARE(view.cell_text(0, 3), std::string("1,50 Кб"));
  QCOMPARE(view.cell_text(1, 1), std::string("      Дом"));
  QCOMPARE(view.cell_text(2, 3), std::string("???"));
  QCOMPARE(view.state().copies_total, std::int64_t{1536 + 3});  // a missing file weighs nothing
  // The rows drawn are the records.
  QCOMPARE(view.state().paths(), (std::vector<std::string>{big, small, gone}));

  // The single pair's rows: the drive column is the bare mount point.
  view.add_pair_row(small);
  // A pair row lacks the three blanks before the mount point. Row 1 has mark "1", but the mark
  // does not indent this column, so the two can be compared.
  QCOMPARE("   " + view.cell_text(3, 0), view.cell_text(1, 0));

  // The batch form draws the same rows as one by one.
  ResultsView batch;
  batch.reset_view(texts_);
  // Two marks for three rows: the row without one is drawn as mark "0", which matches how the
  // first view added it.
  batch.record(vr::results::make_rows({big, small, gone}, {"0", "1"}), true);
  // 1536 + 3, with the missing file adding 0 and not its -1.
  QCOMPARE(batch.draw_rows(3), std::int64_t{1539});
  QCOMPARE(batch.rowCount(), 3);
  for (std::size_t r = 0; r < 3; ++r) {
    for (int c = 0; c < 7; ++c) QCOMPARE(batch.cell_text(r, c), view.cell_text(r, c));
  }
}

void TestResultsView::removing_a_pair_redraws_later_rows() {
  vr::test::TempDir dir;
  std::vector<std::string> paths;
  for (int k = 0; k < 6; ++k) paths.push_back(dir.write("F/f" + std::to_string(k), "12"));
  ResultsView view;
  view.reset_view(texts_);
  view.record(vr::results::make_rows(paths, {"0", "0", "1", "1", "0", "0"}), true);
  view.draw_rows(paths.size());
  view.select_row(2);
  QCOMPARE(view.current_row(), std::optional<std::size_t>{2});

  // The plan holds row positions, so it must be made from the state as it is now and applied
  // before anything else changes the rows. Row 2 belongs to the pair 2, 3, so both go and the old
  // rows 4 and 5 swap "0" for "1".
  view.apply(vr::results::plan_row_removal(view.state(), view.rowCount(), view.current_row()));

  QCOMPARE(paths_of(view), (std::vector<std::string>{paths[0], paths[1], paths[4], paths[5]}));
  QCOMPARE(view.state().paths(), paths_of(view));
  QCOMPARE(view.state().marks(), (std::vector<std::string>{"0", "0", "1", "1"}));
  QCOMPARE(view.cell_text(1, 2), std::string("f1"));
  QCOMPARE(view.cell_text(2, 2), std::string("      f4"));  // re-indented by the new mark
  QCOMPARE(view.cell_text(3, 3), std::string("      2"));
  QCOMPARE(view.cell_text(2, 0), view.cell_text(0, 0));  // the drive column is not indented
  QCOMPARE(view.current_row(), std::optional<std::size_t>{2});
  // Still six files of 2 bytes, although four rows remain: a removal leaves the total alone.
  QCOMPARE(view.state().copies_total, std::int64_t{12});

  // A three-row group at the end loses its last row; the new last row is selected.
  view.record(vr::results::make_rows(view.state().paths(), {"0", "1", "1", "1"}), true);
  // The rows drawn before record do not count towards these four, so one removal leaves 3.
  view.draw_rows(4);
  view.select_row(3);
  view.apply(vr::results::plan_row_removal(view.state(), view.rowCount(), view.current_row()));
  QCOMPARE(view.rowCount(), 3);
  QCOMPARE(view.current_row(), std::optional<std::size_t>{2});
}

void TestResultsView::view_of_two_rows_empties() {
  ResultsView view;
  view.reset_view(texts_);
  view.record(vr::results::pair_rows("/b", "/a"), false);  // the single pair: no marks
  view.draw_rows(2);
  // Without a current row the plan would remove nothing.
  view.select_row(0);
  // Kept in a variable so that view_empty can be checked before the plan is applied.
  const auto removal = vr::results::plan_row_removal(view.state(), view.rowCount(), view.current_row());
  QVERIFY(removal.view_empty);
  view.apply(removal);
  QCOMPARE(view.rowCount(), 0);
  QVERIFY(view.state().rows.empty());
  QVERIFY(!view.current_row());
}

void TestResultsView::popup_request_carries_the_global_position() {
  ResultsView view;
  view.reset_view(texts_);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  QSignalSpy spy(&view, &ResultsView::popup_requested);
  const QPoint local(15, 12);
  // Carries the viewport position and the screen position. The signal must pass on the second,
  // since a menu is placed in screen coordinates.
  QContextMenuEvent event(QContextMenuEvent::Mouse, local, view.viewport()->mapToGlobal(local));
  // sendEvent delivers at once, so the spy can be read without waiting. It must already be
  // connected by then.
  QApplication::sendEvent(view.viewport(), &event);
  QCOMPARE(spy.count(), 1);
  QCOMPARE(spy.first().first().toPoint(), view.viewport()->mapToGlobal(local));
}

// Tens of thousands of rows cost no text each: a cell's text is made when the view paints it, so
// adding 30,000 rows one by one, with the search's yields, and removing a pair above all of them
// make the texts of the rows in sight only. (The window benchmark times a search that shows them.)
void TestResultsView::thirty_thousand_rows() {
  constexpr int kRows = 30000;
  // Declared before the view so that it is destroyed after it.
  CountingTexts counted(texts_);
  ResultsView view;
  view.reset_view(counted);
  view.resize(900, 400);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  std::vector<std::string> paths;
  std::vector<std::string> marks;
  for (int r = 0; r < kRows; ++r) {
    paths.push_back("/no/such/folder/f" + std::to_string(r));
    // Pairs with alternating marks: 0 0 1 1 0 0 and so on. Row 29999 gives 14999, which is odd, so
    // it has mark "1" and is drawn indented.
    marks.emplace_back(r / 2 % 2 ? "1" : "0");
  }
  view.record(vr::results::make_rows(paths, marks), true);
  // Drops the texts already asked for by the reset and the first painting.
  counted.count = 0;
  for (int r = 0; r < kRows; ++r) {
    view.draw_rows(1);
    if (r % 500 == 0) QCoreApplication::processEvents();  // the search yields while it draws
  }
  QCoreApplication::processEvents();
  QCOMPARE(view.rowCount(), kRows);
  QCOMPARE(view.row_path(kRows - 1), "/no/such/folder/f" + std::to_string(kRows - 1));
  QCOMPARE(view.cell_text(kRows - 1, 2), std::string("      f29999"));
  QCOMPARE(view.state().copies_total, std::int64_t{0});
  // Each size cell made asks for the three unit texts: the rows in sight at each of the 60 yields
  // were made (some 5,400 texts), far from a cell of every row (90,000).
  const int in_sight = view.viewport()->height() / view.sizeHintForRow(0) + 1;
  QVERIFY2(counted.count <= kRows, qPrintable(QString::number(counted.count)));
  // Guards the upper limit: a view that never painted would pass it with 0.
  QVERIFY(counted.count > 0);

  // Removing the first pair flips every later row's mark, down to the last.
  view.select_row(1);
  counted.count = 0;
  view.apply(vr::results::plan_row_removal(view.state(), view.rowCount(), view.current_row()));
  QCoreApplication::processEvents();
  // Three unit texts for a size cell, with room for each row in sight to be made three times. The
  // limit does not grow with the number of rows.
  QVERIFY2(counted.count <= 3 * 3 * in_sight, qPrintable(QString::number(counted.count)));
  QCOMPARE(view.rowCount(), kRows - 2);
  QCOMPARE(view.row_path(0), std::string("/no/such/folder/f2"));
  // Both now carry mark "0"; the last row was drawn indented before.
  QCOMPARE(view.cell_text(0, 2), std::string("f2"));
  // 29998 rows remain, so the last index is 29997; f29999 moved up by two.
  QCOMPARE(view.cell_text(kRows - 3, 2), std::string("f29999"));
  const std::vector<std::string> after = view.state().marks();
  // The old row k + 2 had the opposite mark of this pattern at k, so the pattern starting at "0"
  // again proves that the marks were flipped.
  for (std::size_t k = 0; k < after.size(); ++k) QCOMPARE(after[k], std::string(k / 2 % 2 ? "1" : "0"));
}

void TestResultsView::indented_size_keeps_its_unit() {
  vr::test::TempDir dir;
  // 209142 / 1024 = 204,24. With the six blanks of mark "1" this makes a long text for a column 80
  // pixels wide.
  const std::string path = dir.write("F/big", std::string(209142, 'x'));  // 204,24 Кб
  ResultsView view;
  view.reset_view(texts_);
  view.add_row(path, "1");
  const QString cell = QString::fromStdString(view.cell_text(0, 3));
  QCOMPARE(cell, QString("      204,24 Кб"));
  const QFontMetrics metrics(view.font());
  const int room = view.columnWidth(3) - 8;
  const QString shown = vr::results::fitted_size_text(cell, metrics, room);
  // Pixel widths depend on the font, so the test measures the text instead of expecting a fixed
  // number of blanks. Whatever is cut to make it fit, the number and its unit must stay whole.
  QVERIFY2(metrics.horizontalAdvance(shown) <= room, qPrintable(shown));
  QVERIFY(shown.endsWith("204,24 Кб"));
  // A text that fits is shown whole.
  QCOMPARE(vr::results::fitted_size_text("      2", metrics, room), QString("      2"));
}

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestResultsView)
#include "test_results_view.moc"
