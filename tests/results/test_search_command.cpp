// Start search through the real main window: checks, rows, marks, copy list and command states.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QToolButton>

#include "app/main_window.h"
#include "app/window_progress.h"
#include "common/lines.h"
#include "common/paths.h"
#include "common/text.h"
#include "results/results_view.h"
#include "test_texts.h"
#include "window_harness.h"

using vr::app::Command;
using vr::test::lines_of;
using vr::test::WindowHarness;

namespace {

const char* kOptionsKey = "\\Software\\Vantorel\\Options";

// Called before harness.start(), so the window comes up with these values in place. Each character
// of the option string is a switch of its own: the tests turn on the sixth for byte by byte
// comparison and the second to search straight after a scan.
void set_options(WindowHarness& harness, const char* option_string) {
  harness.registry().write_string(kOptionsKey, "MainOptions", option_string);
  harness.registry().write_string(kOptionsKey, "Dirforcopy", harness.dir() / "copies");
}

// The search must keep these eight lines unchanged and append its rows after them, so the tests
// compare whole files against this list plus rows.
const std::vector<std::string> kHeader = {
    "Проверялась директория:", "/data", "Поиск велся по расширению:", "*.*", "Проверено папок: 1",
    "Проверено файлов: 9",     "",      "НАЙДЕНЫ СЛЕДУЮЩИЕ КОПИИ:"};

// Three equal texts, two equal binaries, two empty files and a near pair that differs at its end.
std::vector<std::string> make_tree(vr::test::TempDir& dir) {
  // The sizes feed the totals checked later: each text has 13 bytes and each binary 5000.
  const std::string same = "same content\n";
  const std::string binary(5000, '\x5A');
  // Tests refer to these files by index and the search ranks sets by list position, so inserting
  // an entry in the middle would change the expected rows. Here a3 is last, at index 8, although
  // it belongs to the first set.
  std::vector<std::string> list = {
      dir.write("tree/a1.txt", same),
      dir.write("tree/a2.txt", same),
      dir.write("tree/b1.bin", binary),
      dir.write("tree/b2.bin", binary),
      dir.write("tree/c1.txt", "head\n\nbody-a"),
      dir.write("tree/c2.txt", "head\n\nbody-b"),
      dir.write("tree/e1", ""),
      dir.write("tree/e2", ""),
      dir.write("tree/sub/a3.txt", same),
  };
  return list;
}

// Takes the place of a scan: it writes the file list in the order given and a copy list with a
// header but no rows.
void lay_out_lists(WindowHarness& harness, const std::vector<std::string>& files) {
  QVERIFY(vr::lines::write(harness.work("Report.vrl"), files));
  QVERIFY(vr::lines::write(harness.work("Report.txt"), kHeader));
}

// Returns the text with its leading blanks, which the checks on indented groups depend on.
QString cell(vr::app::MainWindow& window, int row, int column) {
  return QString::fromStdString(window.results_view().cell_text(static_cast<std::size_t>(row), column));
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. The tests share no state: each builds its own harness, sets the options, starts the
// window, queues the answers to expected dialogs and only then triggers a command.
class SearchCommandTest : public QObject {
  Q_OBJECT

 private slots:
  // Both ways of comparing must produce the same rows, marks, totals and copy list.
  void searchShowsGroupsInOrder_data() {
    QTest::addColumn<bool>("byte_mode");
    QTest::newRow("block by block") << false;
    QTest::newRow("byte by byte") << true;
  }

  void searchShowsGroupsInOrder() {
    QFETCH(bool, byte_mode);
    WindowHarness harness;
    set_options(harness, byte_mode ? "10111101" : "10111001");
    const auto files = make_tree(harness.dir());
    lay_out_lists(harness, files);
    auto& window = harness.start();
    // The byte by byte search asks for confirmation first. The answer has to be queued before the
    // trigger, since the question comes up while the command is running.
    if (byte_mode) harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action2"));
    // Fails if an expected dialog never appeared, and prints what was shown instead.
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    if (byte_mode) QCOMPARE(harness.dialogs().calls().front().caption, QString("Запрос"));

    // Sets in the order of their earliest file; the second file of a set comes first.
    const std::vector<std::string> rows = {files[1], files[0], files[8], files[3],
                                           files[2], files[7], files[6]};
    // The mark alternates from one set to the next: 0 for the three texts, 1 for the binaries, 0
    // again for the empty files. The near pair c1 and c2 has equal sizes but a different last
    // letter, so it gets no row.
    const std::vector<std::string> marks = {"0", "0", "0", "1", "1", "0", "0"};
    QCOMPARE(window.results().paths(), rows);
    QCOMPARE(window.results().marks(), marks);
    QCOMPARE(window.results_view().rowCount(), 7);
    QCOMPARE(cell(window, 0, 2), QString("a2.txt"));
    QCOMPARE(cell(window, 3, 2), QString("      b2.bin"));  // every second group is indented
    QCOMPARE(cell(window, 3, 1), QString("      tree"));
    QCOMPARE(cell(window, 2, 1), QString("sub"));
    // 5000 / 1024 = 4.88, written with a decimal comma.
    QCOMPARE(cell(window, 3, 3), QString("      4,88 Кб"));
    // 3 * 13 + 2 * 5000 + 2 * 0 = 10,039 bytes, and 10,039 / 1024 = 9.80.
    QCOMPARE(window.action_line(), QString("Найдено копий:  7  общим весом  9,80 Кб"));
    QCOMPARE(window.status_text(), QString::fromStdString("  " + files[1]));
    QCOMPARE(window.results().recorded_rows, std::size_t{7});

    std::vector<std::string> copy_list = kHeader;
    // The file carries the same marks and order as the window, for instance "0|" and the path of
    // a2.txt as its ninth line.
    for (std::size_t r = 0; r < rows.size(); ++r) copy_list.push_back(marks[r] + "|" + rows[r]);
    QCOMPARE(lines_of(harness.work("Report.txt")), copy_list);

    QVERIFY(harness.action("Action8")->isEnabled());   // clear results
    QVERIFY(harness.action("Action12")->isEnabled());  // remove row
    QVERIFY(!harness.action("Action7")->isEnabled());  // reload: the rows are shown
    QVERIFY(harness.action("Action1")->isEnabled());
    QVERIFY(harness.action("Action2")->isEnabled());
    QVERIFY(!harness.action("Action16")->isEnabled());
    QVERIFY(window.mask_box()->isEnabled());
    // Only the leading fields are fixed, as the seconds vary from run to run.
    QVERIFY(window.elapsed_text().startsWith("00:00:"));
  }

  // A lone pair is a special case: the window lists a before b, while the copy list records b
  // before a, the order used for larger results. No marks are kept in memory either, though the
  // file still has "0|" on both rows.
  void singleConfirmedPairShowsTheEarlierFileFirst() {
    WindowHarness harness;
    set_options(harness, "10111001");
    const std::string a = harness.dir().write("tree/a.txt", "twin\n");
    const std::string b = harness.dir().write("tree/b.txt", "twin\n");
    const std::string c = harness.dir().write("tree/c.txt", "other\n");
    // The unmatched file comes first in the list, so the pair is not found merely by sitting at
    // the start.
    lay_out_lists(harness, {c, a, b});
    auto& window = harness.start();
    QVERIFY(harness.trigger("Action2"));
    QCOMPARE(window.results_view().rowCount(), 2);
    QCOMPARE(window.results_view().row_path(0), a);
    QCOMPARE(window.results_view().row_path(1), b);
    QVERIFY(window.results().marks().empty());
    QCOMPARE(cell(window, 0, 0), QString("/"));  // the drive column without its leading blanks
    // Two files of 5 bytes make 10, shown as a plain number without the Кб unit.
    QCOMPARE(window.action_line(), QString("Найдено копий: 2  общим весом  10."));
    auto expected = kHeader;
    expected.push_back("0|" + b);
    expected.push_back("0|" + a);
    QCOMPARE(lines_of(harness.work("Report.txt")), expected);
    QCOMPARE(window.results().recorded_rows, std::size_t{2});
    QVERIFY(!harness.action("Action7")->isEnabled());
    QVERIFY(harness.action("Action11")->isEnabled());
  }

  // One row for each way a search can end before comparing anything useful. The texts @A and @B
  // stand for files whose paths are known only at run time.
  void checksBeforeTheSearch_data() {
    QTest::addColumn<QString>("file_list");  // "-" for none
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");  // empty: no message
    QTest::newRow("no file list") << "-"
                                  << "Ошибка"
                                  << "Список файлов не найден. Создайте новый.";
    QTest::newRow("empty file list") << ""
                                     << "Сообщение"
                                     << "По заданным вами запросам файлы не найдены (возможно отсутствует "
                                        "доступ). Поиск копий невозможен.";
    QTest::newRow("one line") << "/x/only\r\n"
                              << "Сообщение"
                              << "Поиск должен вестись не менее чем по 2 файлам. Поиск невозможен.";
    QTest::newRow("every file gone") << "/no/such/a\r\n/no/such/b\r\n"
                                     << "Ошибка"
                                     << "По указанным в файле Report.vrl ссылкам файлов не существует "
                                        "(возможно отсутствует доступ). Поиск "
                                        "копий невозможен.";
    // An empty last line brings no message, yet the result is zero copies even though both files
    // hold the same byte.
    QTest::newRow("last line empty") << "@A\r\n@B\r\n\r\n"
                                     << ""
                                     << "";
  }

  void checksBeforeTheSearch() {
    QFETCH(QString, file_list);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    WindowHarness harness;
    set_options(harness, "10111001");
    const std::string twin_a = harness.dir().write("t/a", "x");
    const std::string twin_b = harness.dir().write("t/b", "x");
    if (file_list != "-") {
      std::string bytes = file_list.toStdString();
      // Each placeholder is two characters long, which is the length cut out by the replacement;
      // rows without placeholders pass through unchanged.
      for (auto [mark, path] : {std::pair{"@A", twin_a}, std::pair{"@B", twin_b}}) {
        if (const auto at = bytes.find(mark); at != std::string::npos) bytes.replace(at, 2, path);
      }
      harness.dir().write("work/Report.vrl", bytes);
    }
    auto& window = harness.start();
    if (!message.isEmpty()) harness.dialogs().expect_inform();
    // Triggering a disabled QAction does nothing, so it is enabled by force to reach the checks
    // inside the command itself.
    harness.action("Action2")->setEnabled(true);
    harness.action("Action2")->trigger();
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    if (!message.isEmpty()) {
      QCOMPARE(harness.dialogs().calls().back().caption, caption);
      QCOMPARE(harness.dialogs().calls().back().text, message);
    }
    QCOMPARE(window.results_view().rowCount(), 0);
    QVERIFY(window.mask_box()->isEnabled());
    QVERIFY(!harness.action("Action16")->isEnabled());
    // The result line is checked for the empty list (0 line ends), the vanished files (2) and the
    // empty last line (3). The missing list and the one-line list (1) are left out.
    if (file_list != "-" && file_list.count("\r\n") != 1)
      QCOMPARE(window.action_line(), QString("Найдено копий: 0"));
  }

  void stopDuringTheSearchLeavesTheHeaderOnly() {
    WindowHarness harness;
    set_options(harness, "10111001");
    // Eight equal files of 16 MiB, 128 MiB in all, keep the search busy long enough to yield while
    // it can still be stopped.
    const std::string big(16 * 1024 * 1024, 'q');
    std::vector<std::string> files;
    for (int f = 0; f < 8; ++f) files.push_back(harness.dir().write("big/f" + std::to_string(f), big));
    lay_out_lists(harness, files);
    auto& window = harness.start();
    auto* stop_button = qobject_cast<QToolButton*>(window.controls(Command::Stop).image);
    bool was_busy = false;
    bool pressed = false;
    // Runs from inside the search, so it must be installed before the trigger, which returns only
    // when the search is over. The pressed flag limits it to one click, however often the search
    // yields.
    window.window_progress().on_yield([&](const std::string&) {
      if (pressed) return;
      pressed = true;
      // Sampled before the click, while the search is still running: stopping must be possible and
      // a new scan must not.
      was_busy = stop_button->isEnabled() && !harness.action("Action1")->isEnabled();
      QTest::mousePress(stop_button, Qt::LeftButton);
      QTest::mouseRelease(stop_button, Qt::LeftButton);
    });
    QVERIFY(harness.trigger("Action2"));
    // This also proves that the callback ran, since the flag starts out false.
    QVERIFY(was_busy);
    // All eight files are equal, so a partial result could easily have been written; a stopped
    // search must record none of it.
    QCOMPARE(lines_of(harness.work("Report.txt")), kHeader);
    QCOMPARE(window.results_view().rowCount(), 0);
    QCOMPARE(window.action_line(), QString("Прервано пользователем."));
    QVERIFY(harness.action("Action2")->isEnabled());
    QVERIFY(window.mask_box()->isEnabled());
  }

  // No lists are laid out here: the scan of the chosen folder has to write them, and the search
  // then starts without a second command.
  void scanWithAutoStartSearchesAtOnce() {
    WindowHarness harness;
    set_options(harness, "11111001");
    make_tree(harness.dir());
    auto& window = harness.start();
    harness.dialogs().expect_browse(QString::fromStdString(harness.dir() / "tree"));
    QVERIFY(harness.trigger("Action1"));
    QCOMPARE(window.results_view().rowCount(), 7);
    const auto copy_list = lines_of(harness.work("Report.txt"));
    // Eight header lines and seven rows.
    QCOMPARE(copy_list.size(), std::size_t{15});
    // The count is 1 although the chosen folder has sub below it, so only one of the two is
    // counted; the nine files include the empty ones.
    QCOMPARE(copy_list[4], std::string("Проверено папок: 1"));
    QCOMPARE(copy_list[5], std::string("Проверено файлов: 9"));
  }

  // Paths are never cut: a folder of 320 characters stays whole in the copy list's header, in
  // the search folder field and in the name the save window proposes from it.
  void aLongFolderIsNeverCut() {
    WindowHarness harness;
    set_options(harness, "11111001");
    // Parts of at most 101 two-byte letters, each within the name limit of 255 bytes.
    std::string folder = harness.dir() / "long";
    // Follows the final part of the path, which is the name the save window should propose.
    std::string last;
    // Lengths are in characters, not bytes. Each round adds a slash and up to 100 letters: from 50
    // characters the path grows to 151, then 252, and the last round adds a slash and 67 letters
    // to reach 320.
    while (vr::text::length(folder) < 320) {
      const std::size_t left = 320 - vr::text::length(folder);
      // With one character left, a slash would open a part with no name, so the letter extends the
      // current part instead; that is how a part can reach 101 letters, or 202 bytes.
      if (left == 1) {
        folder += "ж";
        last += "ж";
        break;
      }
      last.clear();
      for (std::size_t k = 0; k < std::min<std::size_t>(100, left - 1); ++k) last += "ж";
      folder += "/" + last;
    }
    QCOMPARE(vr::text::length(folder), std::size_t{320});
    // The harness folder writes by relative path, so its own path and the slash after it are cut
    // off.
    const std::string inside = folder.substr(harness.dir().path().size() + 1);
    harness.dir().write(inside + "/a.txt", "same");
    harness.dir().write(inside + "/b.txt", "same");
    auto& window = harness.start();
    harness.dialogs().expect_browse(QString::fromStdString(folder));
    QVERIFY(harness.trigger("Action1"));
    QCOMPARE(window.results_view().rowCount(), 2);
    QCOMPARE(lines_of(harness.work("Report.txt")).at(1), folder);
    QCOMPARE(window.search_folder(), QString::fromStdString(folder));
    QString proposed;
    // Queued before Action4 because the handler works on the window while it is open: it reads the
    // proposed name and then rejects, so nothing is saved.
    harness.windows().expect("SaveNameWindow", [&](QDialog& w) {
      proposed = w.findChild<QComboBox*>("NameBox")->currentText();
      w.reject();
    });
    QVERIFY(harness.trigger("Action4"));
    QVERIFY(harness.windows().exhausted());
    QCOMPARE(proposed, QString::fromStdString(last));
  }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc file must be included after it, or
// its meta-object would be missing at link time.
QTEST_MAIN(SearchCommandTest)
#include "test_search_command.moc"
