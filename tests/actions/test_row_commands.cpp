// Copy, delete, remove row, open file and folder, and the keys and clicks of the results view,
// through the real main window on small trees.
#include <sys/stat.h>

#include <QAction>
#include <QDialog>
#include <QIcon>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/window_progress.h"
#include "common/file_acts.h"
#include "real_faults.h"
#include "rows_fixture.h"

using vr::Command;
using vr::test::qs;
using vr::test::WindowHarness;

namespace {

using Kind = vr::test::ScriptedDialogs::Kind;

// Two copies of photo.jpg, two of archive.tar.gz and three of notes.txt, each set alike.
struct Tree {
  std::string photo_a, photo_b, archive_a, archive_b, notes_a, notes_b, notes_c;
  // Hands the paths to the search in a fixed order. The rows on view may be ordered differently,
  // so the tests find a row by its path with select() or row_of() and not by its place in this
  // list.
  std::vector<std::string> files() const {
    return {photo_a, photo_b, archive_a, archive_b, notes_a, notes_b, notes_c};
  }
};

// The bytes are equal within a set and differ between sets, so a search finds three groups and 7
// rows. The set of three matters: after one notes file is deleted, the other two are still copies
// of each other and keep their rows.
Tree make_tree(vr::test::TempDir& dir) {
  Tree t;
  t.photo_a = dir.write("tree/a/photo.jpg", "jpeg bytes\n");
  t.photo_b = dir.write("tree/b/photo.jpg", "jpeg bytes\n");
  t.archive_a = dir.write("tree/a/archive.tar.gz", "gz bytes\n");
  t.archive_b = dir.write("tree/b/archive.tar.gz", "gz bytes\n");
  t.notes_a = dir.write("tree/a/notes.txt", "three times\n");
  t.notes_b = dir.write("tree/b/notes.txt", "three times\n");
  t.notes_c = dir.write("tree/c/notes.txt", "three times\n");
  return t;
}

// Gives the path and creates nothing. Some tests depend on the folder being absent at the start,
// and others make it by writing files into it.
std::string copies(WindowHarness& harness) { return harness.dir() / "home/VR_Files"; }

// Returns true as soon as one of the six commands is enabled. A false result therefore proves that
// they are all off, while a true result proves no more than that one is on.
bool result_commands_on(WindowHarness& harness) {
  for (const char* name : {"Action10", "Action11", "Action12", "Action13", "Action18", "Action19"}) {
    if (harness.action(name)->isEnabled()) return true;
  }
  return false;
}

// A copy list of kPairs groups of two files, laid out under tree/a and tree/b.
constexpr int kPairs = 4000;

// Writes 8000 small files and returns the lines of a copy list that names them, after a heading of
// eight lines. The list is this long so that drawing its rows is interrupted by yields, which the
// tests use to act on a half-drawn view.
std::vector<std::string> big_copy_list(WindowHarness& harness) {
  std::vector<std::string> lines = {"Проверялась директория:",
                                    harness.dir() / "tree",
                                    "Поиск велся по расширению:",
                                    "*.*",
                                    "Проверено папок: 2",
                                    "Проверено файлов: 8000",
                                    "",
                                    "НАЙДЕНЫ СЛЕДУЮЩИЕ КОПИИ:"};
  for (int i = 0; i < kPairs; ++i) {
    // The mark is shared by the two files of a pair and flips for the next pair: 0.txt gets "0|"
    // twice, 1.txt gets "1|" twice, 2.txt gets "0|" again. Neighbouring groups can thus be told
    // apart.
    const std::string mark = i % 2 == 0 ? "0|" : "1|";
    for (const char* side : {"a", "b"}) {
      // The content is the pair's own number, so the two sides are equal and differ from the other
      // pairs.
      lines.push_back(mark +
                      harness.dir().write("tree/" + std::string(side) + "/" + std::to_string(i) + ".txt",
                                          std::to_string(i) + "\n"));
    }
  }
  return lines;
}

// Every drawn row shows the file of its path.
void verify_rows_match_paths(vr::app::MainWindow& window) {
  // Checks that the table and the list of results still have the same length and order. If a row
  // had been taken out of one of them alone during drawing, the counts would differ or the names
  // would be shifted against the paths.
  const auto& view = window.results_view();
  QCOMPARE(view.rowCount(), 2 * kPairs);
  QCOMPARE(window.results().rows.size(), std::size_t{2 * kPairs});
  // Samples rows 0, 1, 4000 and 7999 and not the whole list. A shift by one row shows at the later
  // samples even when the first rows still match.
  for (int row : {0, 1, kPairs, 2 * kPairs - 1}) {
    const std::string& path = window.results().rows[static_cast<std::size_t>(row)].path;
    QCOMPARE(QString::fromStdString(view.cell_text(row, 2)).trimmed(),
             qs(std::filesystem::path(path).filename().string()));
  }
}
}  // namespace

// Message boxes are scripted: a test queues the answers in the order the boxes will appear,
// triggers the command and then checks with exhausted() that the whole queue was used. The
// transcript of the calls goes into the failure message. Each slot has its own harness and folder
// tree.
class RowCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void copyIntoAMissingCopyFolder() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    // The folder must be missing before the command, or the test would not show that the copy
    // creates it.
    QVERIFY(!std::filesystem::exists(copies(harness)));
    vr::test::select(window, tree.photo_b);
    // One answer is queued, and the number of calls is compared with 1 below: creating the missing
    // folder must not bring up a question of its own.
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action13"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().size(), std::size_t{1});
    const auto& question = harness.dialogs().calls().front();
    QCOMPARE(question.caption, QString("Запрос"));
    QCOMPARE(question.text, "Скопировать photo.jpg  в  " + qs(copies(harness)) + "/photo.jpg?");
    QCOMPARE(vr::test::read_file(copies(harness) + "/photo.jpg"), std::string("jpeg bytes\n"));
  }

  // In the taken list, a name ending in "/" stands for a folder and others for files. The offered
  // name gets an underscore before its last extension, so archive.tar.gz becomes archive.tar_.gz.
  // If that name is taken too, another underscore follows: photo_.jpg leads to photo__.jpg.
  void copyOntoATakenNameAsksForANewName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("offered");
    QTest::newRow("photo.jpg") << "photo.jpg" << QStringList{"photo.jpg"} << "photo_.jpg";
    QTest::newRow("archive.tar.gz") << "archive.tar.gz" << QStringList{"archive.tar.gz"} << "archive.tar_.gz";
    QTest::newRow("second clash") << "photo.jpg" << QStringList{"photo.jpg", "photo_.jpg"} << "photo__.jpg";
    QTest::newRow("a folder takes the name") << "notes.txt" << QStringList{"notes.txt/"} << "notes_.txt";
  }

  // Runs the same clash twice on one window, first answered No and then Yes. The No round must
  // leave the offered name free, otherwise the second round would be offered a different one.
  void copyOntoATakenNameAsksForANewName() {
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    QFETCH(QString, offered);
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    for (const QString& existing : taken) {
      if (existing.endsWith('/')) {
        harness.dir().mkdir("home/VR_Files/" + existing.chopped(1).toStdString());
      } else {
        // The old content contains the file's own name, so a later read shows whether this very
        // file was overwritten or swapped with another.
        harness.dir().write("home/VR_Files/" + existing.toStdString(), "old " + existing.toStdString());
      }
    }
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, name == "photo.jpg"   ? tree.photo_a
                             : name == "notes.txt" ? tree.notes_a
                                                   : tree.archive_a);
    // The source is read from the selected row, so the comparison further down uses the file the
    // command really worked on.
    const std::string source = window.results().rows[*window.results_view().current_row()].path;

    // No: nothing is written.
    harness.dialogs().expect_ask(true);
    // The first answer agrees to the copy and the second turns down the new name. Two questions
    // are expected because the clash is handled after the user has agreed to copy.
    harness.dialogs().expect_ask(false);
    QVERIFY(harness.trigger("Action13"));
    QCOMPARE(harness.dialogs().calls().back().caption, QString("Запрос"));
    QCOMPARE(harness.dialogs().calls().back().text,
             "Файл уже существет. Скопировать его под именем " + offered + "?");
    QVERIFY(!std::filesystem::exists(copies(harness) + "/" + offered.toStdString()));

    // Yes: the copy goes under the new name, every taken name keeps its file.
    harness.dialogs().clear();
    // The script and the record of the first round were cleared, so exhausted() and the transcript
    // below speak of this round alone.
    harness.dialogs().expect_ask(true);
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action13"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(vr::test::read_file(copies(harness) + "/" + offered.toStdString()), vr::test::read_file(source));
    for (const QString& existing : taken) {
      if (existing.endsWith('/')) {
        // A folder that holds the name must still be a folder: the copy may neither replace it nor
        // be placed inside under the old name in its stead.
        QVERIFY(std::filesystem::is_directory(copies(harness) + "/" + existing.chopped(1).toStdString()));
      } else {
        QCOMPARE(vr::test::read_file(copies(harness) + "/" + existing.toStdString()),
                 "old " + existing.toStdString());
      }
    }
  }

  // Another program saves a file at the copy's name while the copy is written (held at the
  // instant of the last rename): that file stays, and the copy gets the rename rule and its
  // question, as a name taken before; no temporary is left in the copy folder.
  void aNameTakenDuringTheCopyGetsTheRenameRule() {
    // The copy folder is empty when the command starts, so the first check of the name finds no
    // clash. The clash arises later, and the final move has to notice it.
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.photo_a);
    const std::string theirs = copies(harness) + "/photo.jpg";
    bool saved = false;
    // The hook runs just before a finished copy is moved to its name. It acts once, because the
    // second attempt, under photo_.jpg, passes here again and must find the folder as the first
    // attempt left it.
    vr::set_before_move([&] {
      if (saved) return;
      saved = true;
      harness.dir().write("home/VR_Files/photo.jpg", "saved by another program");
    });
    harness.dialogs().expect_ask(true);
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action13"));
    // The hook is set through a free function, outside the harness, and captures local variables
    // by reference. It has to be removed before those go out of scope.
    vr::set_before_move(nullptr);
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().back().text,
             QString("Файл уже существет. Скопировать его под именем photo_.jpg?"));
    QCOMPARE(vr::test::read_file(theirs), std::string("saved by another program"));
    QCOMPARE(vr::test::read_file(copies(harness) + "/photo_.jpg"), vr::test::read_file(tree.photo_a));
    QStringList names;
    // Lists the whole folder instead of testing single names, since a leftover temporary file
    // could have any name. Sorting is needed because directory_iterator gives no fixed order.
    for (const auto& entry : std::filesystem::directory_iterator(copies(harness)))
      names << qs(entry.path().filename());
    names.sort();
    QCOMPARE(names, (QStringList{"photo.jpg", "photo_.jpg"}));
  }

  void copyAnsweredNoWritesNothing() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.notes_c);
    harness.dialogs().expect_ask(false);
    QVERIFY(harness.trigger("Action13"));
    QVERIFY(harness.dialogs().exhausted());
    // The folder itself must be missing too: nothing may be created before the question is
    // answered.
    QVERIFY(!std::filesystem::exists(copies(harness)));
  }

  void copyOfAVanishedFileShowsTheErrorBox() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.photo_a);
    // The file is removed after the search, so its row is still there and the command is still
    // offered. The question comes as usual, and the failure shows when the copy is tried.
    std::filesystem::remove(tree.photo_a);
    harness.dialogs().expect_ask(true);
    harness.dialogs().expect_inform();
    QVERIFY(harness.trigger("Action13"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    const auto& box = harness.dialogs().calls().back();
    QCOMPARE(box.caption, QString("Ошибка"));
    QCOMPARE(box.text, QString("Невозможно скопировать файл"));
    QVERIFY(box.icon == vr::Dialogs::Icon::Error);
    // A failed copy must not leave an empty or partial file under the final name.
    QVERIFY(!std::filesystem::exists(copies(harness) + "/photo.jpg"));
  }

  void copyIntoAFolderThatCannotBeMadeEndsInTheErrorBox() {
    WindowHarness harness;
    // A plain file stands where the parent of the copy folder would be, so creating the folder
    // fails for root as well, which a folder without write permission would not ensure.
    const std::string blocker = harness.dir().write("home/blocker", "a file, not a folder");
    vr::test::set_options(harness, true, blocker + "/VR_Files");
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.photo_a);
    harness.dialogs().expect_ask(true);
    harness.dialogs().expect_error();
    QVERIFY(harness.trigger("Action13"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().back().text,
             qs("Не удаётся создать файл " + blocker + "/VR_Files/photo.jpg"));
    // The file in the way must survive with its content: the copy may not clear a path for itself.
    QCOMPARE(vr::test::read_file(blocker), std::string("a file, not a folder"));
  }

  // A group needs at least two files. When one of two is deleted, the remaining file has no copy
  // any more, so both rows go and the view returns to its empty state.
  void deleteOfOneOfTwoRowsEmptiesTheView() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const std::string a = harness.dir().write("tree/a/twin.txt", "twin\n");
    // The name differs from its twin in letter case and the folder has a capital letter. The
    // question must show both as they are on disk, "Twin.TXT" and "Bb", while the two files still
    // count as copies.
    const std::string b = harness.dir().write("tree/Bb/Twin.TXT", "twin\n");
    const std::string other = harness.dir().write("tree/c/other.txt", "other\n");
    auto& window = vr::test::start_with_results(harness, {a, b, other});
    // Three files go in and two rows come out: other.txt has content of its own and is no copy.
    QCOMPARE(window.results_view().rowCount(), 2);
    vr::test::select(window, b);
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action10"));
    const auto& question = harness.dialogs().calls().back();
    QCOMPARE(question.caption, QString("Удаление файла"));
    QCOMPARE(question.text, QString("Удалить файл: Twin.TXT из папки Bb?\nФайл будет перемещён в корзину."));
    QVERIFY(!std::filesystem::exists(b));
    QVERIFY(std::filesystem::exists(a));
    QCOMPARE(window.results_view().rowCount(), 0);
    // The list behind the view is checked as well as the table, because the commands take their
    // paths from it.
    QVERIFY(window.results().rows.empty());
    QCOMPARE(window.action_line(), QString("Найдено копий: 0"));
    QCOMPARE(window.status_text(), QString());
    QVERIFY(!result_commands_on(harness));
    QVERIFY(harness.action("Action7")->isEnabled());  // the copy list exists: reload is offered
  }

  // Delete moves the file to the desktop's trash, with the .trashinfo that names where it was.
  void deleteMovesTheFileToTheTrash() {
    WindowHarness harness;
    // Gives the test a data folder of its own, so the trash can be inspected there. It is made
    // before the window starts and lives until the end of the test.
    const vr::test::OwnDataFolder data(harness);
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    QVERIFY(harness.action("ActionDeleteToTrash")->isChecked());
    QCOMPARE(harness.action("ActionDeleteToTrash")->text(), QString("Удалять в корзину"));
    vr::test::select(window, tree.notes_b);
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action10"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QVERIFY(!std::filesystem::exists(tree.notes_b));
    // trashed() is compared with the full original path, while the next check reads the bytes
    // under Trash/files. Together they show that the file was moved whole and that its former
    // place was recorded.
    QCOMPARE(data.trashed(), QStringList{qs(tree.notes_b)});
    QCOMPARE(vr::test::read_file(data.path() + "/Trash/files/notes.txt"), std::string("three times\n"));
    // One row of seven goes, since notes_a and notes_c are still copies of each other.
    QCOMPARE(window.results_view().rowCount(), 6);
  }

  // Turned off in the Options menu (and so at the next start), delete says so and deletes for good.
  void deleteToTheTrashTurnedOffDeletesForGood() {
    WindowHarness harness;
    const vr::test::OwnDataFolder data(harness);
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    QVERIFY(harness.trigger("ActionDeleteToTrash"));
    QVERIFY(!harness.action("ActionDeleteToTrash")->isChecked());
    // The change must be stored when the menu entry is triggered, and not at exit, as the program
    // is still running here.
    QCOMPARE(harness.registry().read_string("\\Software\\Vantorel\\Options", "DeleteToTrash"),
             std::string("0"));
    vr::test::select(window, tree.photo_b);
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action10"));
    // The end of the question is what tells the two kinds of deletion apart for the user, so its
    // exact wording is checked. The trash must also stay empty afterwards.
    QVERIFY(harness.dialogs().calls().back().text.endsWith("?\nФайл будет удалён безвозвратно."));
    QVERIFY(!std::filesystem::exists(tree.photo_b));
    QVERIFY(data.trashed().isEmpty());

    // The second harness has its own registry, so the value is written there by hand before
    // start(). The order matters: the window has to find the stored value when it comes up.
    WindowHarness next;
    next.registry().write_string("\\Software\\Vantorel\\Options", "DeleteToTrash", "0");
    next.start();
    QVERIFY(!next.action("ActionDeleteToTrash")->isChecked());
  }

  // Where no trash takes the file, the user is told and asked; No keeps the file and its row.
  void aFileNoTrashTakesIsDeletedForGoodOnlyOnYes() {
    WindowHarness harness;
    const vr::test::OwnDataFolder data(harness);
    vr::test::set_options(harness, true, copies(harness));
    const std::string disk = harness.dir().mkdir("tree");
    // A small file system is mounted over the still empty tree folder, so the files lie on another
    // one than the home trash. Mounting needs rights that a test run may lack; then the test is
    // skipped with the reason.
    vr::test::SmallDisk tmpfs(disk, "1m");
    if (!tmpfs.reason().empty()) QSKIP(tmpfs.reason().c_str());
    // No trash can be made at the top of that file system, and the home trash is on another one.
    harness.dir().write("tree/.Trash-" + std::to_string(::getuid()), "not a folder");
    // The files are written after the mount. Written before, they would be hidden below the mount
    // point and the search would not find them.
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.notes_c);
    harness.dialogs().expect_ask(true);
    // The first answer is for the usual delete question, the second for the offer to delete for
    // good. No to the second must leave both the file and its row, so the same command can be
    // tried again below.
    harness.dialogs().expect_ask(false);
    QVERIFY(harness.trigger("Action10"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().back().text,
             "Этот файл нельзя переместить в корзину: " + qs(tree.notes_c) + "\nУдалить его безвозвратно?");
    QVERIFY(std::filesystem::exists(tree.notes_c));
    QCOMPARE(window.results_view().rowCount(), 7);

    // Same row, now with two times Yes: the file is gone from the disk, yet the trash list is
    // still empty, which shows that it was deleted and not moved.
    harness.dialogs().expect_ask(true);
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action10"));
    QVERIFY(!std::filesystem::exists(tree.notes_c));
    QCOMPARE(window.results_view().rowCount(), 6);
    QVERIFY(data.trashed().isEmpty());
  }

  // A home trash that cannot be made (a file in its place): the file stays where it was.
  void aHomeTrashThatCannotBeMadeKeepsTheFile() {
    WindowHarness harness;
    const vr::test::OwnDataFolder data(harness);
    // A file named Trash blocks the folder of that name. Here the failure comes from the home
    // trash itself and not from a second file system.
    harness.dir().write("data/Trash", "not a folder");
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.photo_a);
    harness.dialogs().expect_ask(true);
    // The fallback may not delete on its own: the user is asked again, and No keeps the file in
    // place with its bytes unchanged.
    harness.dialogs().expect_ask(false);
    QVERIFY(harness.trigger("Action10"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QVERIFY(harness.dialogs().calls().back().text.startsWith("Этот файл нельзя переместить в корзину:"));
    QCOMPARE(vr::test::read_file(tree.photo_a), std::string("jpeg bytes\n"));
    QCOMPARE(window.results_view().rowCount(), 7);
  }

  // The counterpart of the test with two rows: in a set of three the deleted row goes alone, and
  // the commands stay on because results are left.
  void deleteOfARowAmongMoreRemovesThatRowOnly() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    QCOMPARE(window.results_view().rowCount(), 7);
    vr::test::select(window, tree.notes_b);
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action10"));
    QVERIFY(!std::filesystem::exists(tree.notes_b));
    QCOMPARE(window.results_view().rowCount(), 6);
    // For a path that has no row, row_of() is expected to give the number of rows, here 6. That is
    // one past the last valid index, 5, so the result must not be used as a row without a check.
    QCOMPARE(vr::test::row_of(window, tree.notes_b), std::size_t{6});
    QVERIFY(window.action_line().startsWith("Найдено копий:  6  общим весом"));
    QVERIFY(result_commands_on(harness));
    for (const auto& kept : {tree.notes_a, tree.notes_c, tree.photo_a, tree.photo_b}) {
      QVERIFY(std::filesystem::exists(kept));
    }
  }

  void deleteAnsweredNoKeepsFileAndRow() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.photo_a);
    harness.dialogs().expect_ask(false);
    // Uses the Delete key on the view where the tests above trigger Action10. The caption of the
    // question shows that the key leads to the same command.
    QTest::keyClick(&window.results_view(), Qt::Key_Delete);
    QVERIFY(harness.dialogs().exhausted());
    QCOMPARE(harness.dialogs().calls().back().caption, QString("Удаление файла"));
    QVERIFY(std::filesystem::exists(tree.photo_a));
    QCOMPARE(window.results_view().rowCount(), 7);
  }

  // A row of a protected folder shows a lock with a tool tip, and its file is deleted only after a
  // second, plain question; the others ask once.
  void aFileOfAProtectedFolderIsMarkedAndDeletedAfterASecondQuestion() {
    WindowHarness harness;
    const vr::test::OwnDataFolder data(harness);
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    // The protected folder is stored as the name of a value, with "1" as its content. It is
    // written before the window starts, so the rows carry their marks from the first drawing on.
    harness.registry().write_string("\\Software\\Vantorel\\Options\\Protected", harness.dir() / "tree/b",
                                    "1");
    auto& window = vr::test::start_with_results(harness, tree.files());
    auto& view = window.results_view();
    const QAbstractItemModel& model = *view.model();
    for (std::size_t row = 0; row < std::size_t(view.rowCount()); ++row) {
      // Takes the expected mark from the path alone: the three files under tree/b are protected,
      // and the four under tree/a and tree/c are not.
      const bool under_b = view.row_path(row).find("/tree/b/") != std::string::npos;
      const QModelIndex drive = model.index(int(row), 0);
      // The lock and its tool tip belong to column 0. Column 1 is checked for having no
      // decoration, so the mark can't spread over the row.
      QCOMPARE(!model.data(drive, Qt::DecorationRole).value<QIcon>().isNull(), under_b);
      QCOMPARE(model.data(drive, Qt::ToolTipRole).toString(),
               under_b ? QString("Файл в защищённой папке: удаление лишних копий его не тронет") : QString());
      QVERIFY(model.data(model.index(int(row), 1), Qt::DecorationRole).isNull());
    }
    vr::test::select(window, tree.notes_b);
    harness.dialogs().expect_ask(true);
    // The first Yes answers the ordinary question. The second question names the protected folder,
    // and No there must leave the file and all 7 rows.
    harness.dialogs().expect_ask(false);
    QVERIFY(harness.trigger("Action10"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().back().text,
             "Этот файл лежит в защищённой папке. Всё равно удалить его?\n" + qs(harness.dir() / "tree/b"));
    QVERIFY(std::filesystem::exists(tree.notes_b));
    QCOMPARE(view.rowCount(), 7);
    harness.dialogs().expect_ask(true);
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action10"));
    QVERIFY(!std::filesystem::exists(tree.notes_b));
    QCOMPARE(data.trashed(), QStringList{qs(tree.notes_b)});
    // notes_c is still there, so notes_a is not the last copy and may be deleted. The script holds
    // a single answer; a second question would not be covered by it.
    vr::test::select(window, tree.notes_a);
    harness.dialogs().expect_ask(true);  // not protected: one question
    QVERIFY(harness.trigger("Action10"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QVERIFY(!std::filesystem::exists(tree.notes_a));
  }

  void deleteOfAProtectedFileShowsTheBoxAndKeepsTheRow() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    // Made immutable before the search: a change of attributes after it is a change of the file.
    if (std::system(("chattr +i '" + tree.photo_a + "' 2>/dev/null").c_str()) != 0) {
      // Setting the immutable flag needs special rights and a file system that knows it. Where
      // chattr fails, the test is skipped and not failed.
      QSKIP("chattr +i is not available here");
    }
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.photo_a);
    // The current row is remembered so that the end of the test can show that a refused deletion
    // keeps the selection as well as the row.
    const auto row = window.results_view().current_row();
    harness.dialogs().expect_ask(true);
    harness.dialogs().expect_inform();
    // The result is deliberately not wrapped in QVERIFY: a failure would return from the test at
    // once and the immutable flag would stay on the file.
    harness.trigger("Action10");
    // The flag is cleared before the first check that could end the test, because an immutable
    // file can't be removed, not even when the temporary folder is cleaned up.
    std::system(("chattr -i '" + tree.photo_a + "'").c_str());
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    const auto& box = harness.dialogs().calls().back();
    QCOMPARE(box.caption, QString("Ошибка"));
    QCOMPARE(box.text, QString("Не могу удалить файл!!!"));
    QVERIFY(box.icon == vr::Dialogs::Icon::Error);
    QVERIFY(std::filesystem::exists(tree.photo_a));
    QCOMPARE(window.results_view().rowCount(), 7);
    QCOMPARE(window.results_view().current_row(), row);
  }

  // ---- Acts only on the file the search saw -------------------------------------------------

  // After the search t/b is swapped for a link to out, whose f.txt is no copy of anything:
  // delete, copy and file information refuse with the standard error box naming the link.
  void rowActsRefuseAFolderSwappedForALink_data() {
    // The column "asks" tells whether the command puts a question before it touches the file.
    // Delete and copy do; file information goes straight to the error box.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("asks");
    QTest::newRow("delete") << "Action10" << true;
    QTest::newRow("copy") << "Action13" << true;
    QTest::newRow("file information") << "Action11" << false;
  }

  void rowActsRefuseAFolderSwappedForALink() {
    QFETCH(QString, action);
    QFETCH(bool, asks);
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    auto& dir = harness.dir();
    const std::string a = dir.write("tree/t/a/f.txt", "same\n");
    const std::string b = dir.write("tree/t/b/f.txt", "same\n");
    // The file has the same name as the copies but other content. It gets no row, and after the
    // swap the old path of b leads to it.
    const std::string out = dir.write("tree/out/f.txt", "other\n");
    auto& window = vr::test::start_with_results(harness, {a, b, out});
    QCOMPARE(window.results_view().rowCount(), 2);
    vr::test::select(window, b);
    // Renames the folder b and puts a link to ../out in its place. The path tree/t/b/f.txt still
    // exists then, but it reaches tree/out/f.txt, so a test for existence would notice nothing.
    QCOMPARE(std::system(("mv '" + dir / "tree/t/b" + "' '" + dir / "tree/t/b.real" + "' && ln -s ../out '" +
                          dir / "tree/t/b" + "'")
                             .c_str()),
             0);

    if (asks) harness.dialogs().expect_ask(true);
    harness.dialogs().expect_error();
    QVERIFY(harness.trigger(qPrintable(action)));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    // The message names the folder that became a link, not the file: the refusal comes while the
    // path is followed, before the file itself is opened.
    QCOMPARE(harness.dialogs().calls().back().text, qs("Не удаётся открыть папку " + dir / "tree/t/b"));
    // The file behind the link must be untouched and must not turn up in the copy folder. The row
    // stays and stays selected, since nothing was done.
    QCOMPARE(vr::test::read_file(out), std::string("other\n"));
    QVERIFY(!std::filesystem::exists(copies(harness) + "/f.txt"));
    QCOMPARE(window.results_view().rowCount(), 2);
    QCOMPARE(window.results_view().current_row(), std::optional<std::size_t>(vr::test::row_of(window, b)));
  }

  // rm t/b/f.txt; echo other > t/b/f.txt after the search: another file under the row's path.
  void rowActsRefuseAReplacedFile_data() {
    // The same three commands as in the test with the link. What differs is the kind of box: a
    // changed file is reported with a message of its own, not as a folder that can't be opened.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("asks");
    QTest::newRow("delete") << "Action10" << true;
    QTest::newRow("copy") << "Action13" << true;
    QTest::newRow("file information") << "Action11" << false;
  }

  void rowActsRefuseAReplacedFile() {
    QFETCH(QString, action);
    QFETCH(bool, asks);
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const std::string a = harness.dir().write("tree/t/a/f.txt", "same\n");
    const std::string b = harness.dir().write("tree/t/b/f.txt", "same\n");
    auto& window = vr::test::start_with_results(harness, {a, b});
    vr::test::select(window, b);
    // The path and its folders stay the same and the file is a new one, with 6 bytes in place of
    // 5. The command must compare the file with what the search recorded; the name alone proves
    // nothing.
    QCOMPARE(std::system(("rm '" + b + "' && echo other > '" + b + "'").c_str()), 0);

    if (asks) harness.dialogs().expect_ask(true);
    harness.dialogs().expect_inform();
    QVERIFY(harness.trigger(qPrintable(action)));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    const auto& box = harness.dialogs().calls().back();
    QCOMPARE(box.caption, QString("Ошибка"));
    QCOMPARE(box.text, qs("Файл изменился после поиска и оставлен как есть: " + b));
    // The replacement must keep its content and must not be copied, because the user agreed to act
    // on the file the search had found.
    QCOMPARE(vr::test::read_file(b), std::string("other\n"));
    QVERIFY(!std::filesystem::exists(copies(harness) + "/f.txt"));
    QCOMPARE(window.results_view().rowCount(), 2);
  }

  // The other copies of the set vanished after the search: the last one is never deleted.
  void deleteKeepsTheLastCopyOfAGroup() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    // Two of the three copies go behind the program's back. The view still has 7 rows, so counting
    // rows would suggest that copies are left; the check has to look at the files on disk.
    std::filesystem::remove(tree.notes_b);
    std::filesystem::remove(tree.notes_c);
    vr::test::select(window, tree.notes_a);
    harness.dialogs().expect_ask(true);
    harness.dialogs().expect_inform();
    QVERIFY(harness.trigger("Action10"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().back().text,
             qs("Других неизменённых копий этого файла больше нет, последняя копия не удаляется: " +
                tree.notes_a));
    QCOMPARE(vr::test::read_file(tree.notes_a), std::string("three times\n"));
    // The refusal changes nothing on view: the rows of the two vanished files stay too.
    QCOMPARE(window.results_view().rowCount(), 7);
  }

  // No write bit in the mode: refused as rm refuses it, also for root.
  void deleteOfAFileWithoutWriteBitsShowsTheBoxAlsoForRoot() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    // The mode is changed before the search, so it is part of the recorded state and not a change
    // made afterwards. Removing a file needs write permission on its folder, not on the file, so
    // the system would allow it; the refusal has to come from a look at the mode.
    QCOMPARE(::chmod(tree.photo_a.c_str(), 0444), 0);
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.photo_a);
    harness.dialogs().expect_ask(true);
    harness.dialogs().expect_inform();
    QVERIFY(harness.trigger("Action10"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().back().text, QString("Не могу удалить файл!!!"));
    QCOMPARE(vr::test::read_file(tree.photo_a), std::string("jpeg bytes\n"));
    QCOMPARE(window.results_view().rowCount(), 7);
  }

  // A reloaded row acts on the file its path reached at the reload.
  void aReloadedRowRefusesAFileReplacedAfterTheReload() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const std::string a = harness.dir().write("tree/a/f.txt", "same\n");
    const std::string b = harness.dir().write("tree/b/f.txt", "same\n");
    // Writes the copy list by hand where the reload looks for it. Both files carry the mark "0",
    // so they form one group, and no search runs in this test.
    QVERIFY(vr::lines::write(
        harness.work("Report.txt"),
        {"Проверялась директория:", harness.dir() / "tree", "Поиск велся по расширению:", "*.*",
         "Проверено папок: 2", "Проверено файлов: 2", "", "НАЙДЕНЫ СЛЕДУЮЩИЕ КОПИИ:", "0|" + a, "0|" + b}));
    auto& window = harness.start();
    // The reload has to come before the file is replaced, since the state at the reload is what
    // the later deletion is measured against.
    QVERIFY(harness.trigger("Action7"));
    QCOMPARE(window.results_view().rowCount(), 2);
    vr::test::select(window, b);
    QCOMPARE(std::system(("rm '" + b + "' && echo other > '" + b + "'").c_str()), 0);
    harness.dialogs().expect_ask(true);
    harness.dialogs().expect_inform();
    QVERIFY(harness.trigger("Action10"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().back().text,
             qs("Файл изменился после поиска и оставлен как есть: " + b));
    QCOMPARE(vr::test::read_file(b), std::string("other\n"));
  }

  void backspaceRemovesTheRowAndLeavesTheFile() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.notes_a);
    window.set_status(qs("  " + tree.notes_a));  // as a click on the row shows it
    // Takes the row out of the list without a question and without touching the file. Compare the
    // Delete key, which asks and then removes the file itself.
    QTest::keyClick(&window.results_view(), Qt::Key_Backspace);
    QCOMPARE(window.results_view().rowCount(), 6);
    QVERIFY(std::filesystem::exists(tree.notes_a));
    QVERIFY(harness.dialogs().calls().empty());
    // The status bar shows the row now selected, not the removed one.
    const auto row = window.results_view().current_row();
    // There must be a selected row after the removal, as the next line reads through it.
    QVERIFY(row);
    QCOMPARE(window.status_text(), qs("  " + window.results().rows[*row].path));
  }

  // While a reload draws its rows the result commands are off: a row chosen with the mouse and
  // the keys of the view change nothing, so every drawn row keeps the path it shows.
  void keysOfTheViewDoNothingWhileAReloadDrawsItsRows() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    QVERIFY(vr::lines::write(harness.work("Report.txt"), big_copy_list(harness)));
    auto& window = harness.start();
    auto& view = window.results_view();

    // The user chooses a row and presses the keys at every yield while rows are drawn.
    int pressed = 0;
    window.window_progress().on_yield([&](const std::string&) {
      // Acts while the view is partly filled: more than 0 and fewer than 8000 rows. With no rows
      // there is nothing to select, and with all of them the drawing is over and the keys may work
      // again.
      if (view.rowCount() == 0 || view.rowCount() >= 2 * kPairs) return;
      view.select_row(0);
      for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(&view, key);
      }
      ++pressed;
    });
    QVERIFY(harness.trigger("Action7"));
    // The callback refers to local variables of this test, so it is removed as soon as the reload
    // has ended.
    window.window_progress().on_yield({});

    // Without this count the test would pass on a view that was drawn in one go, with no key
    // pressed at all.
    QVERIFY(pressed > 0);
    QVERIFY2(harness.dialogs().calls().empty(), qPrintable(harness.dialogs().transcript().join('\n')));
    verify_rows_match_paths(window);
    // Row 0 is the one that was selected for the Delete key, so its file is the one that would be
    // missing.
    QVERIFY(std::filesystem::exists(window.results().rows[0].path));
  }

  // Exit while a reload draws its rows over earlier results: nothing was edited, so the program
  // ends without offering to save the half-drawn list.
  void exitWhileAReloadDrawsItsRowsAsksNothing() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    QVERIFY(vr::lines::write(harness.work("Report.txt"), big_copy_list(harness)));
    auto& window = harness.start();
    QVERIFY(harness.trigger("Action7"));  // the list is loaded and its rows recorded
    // The first reload must leave 8000 recorded rows. The second reload then passes through a
    // state where fewer rows are drawn than were recorded, which could be mistaken for an edited
    // list.
    QCOMPARE(window.results().recorded_rows, std::size_t{2 * kPairs});
    QVERIFY(harness.trigger("Action8"));  // cleared: the reload is offered again
    auto& view = window.results_view();
    bool exited = false;
    window.window_progress().on_yield([&](const std::string&) {
      // Triggers Exit once, at the first yield with a half-drawn view. Without the flag, later
      // yields would trigger it again while the program is already ending.
      if (exited || view.rowCount() == 0 || view.rowCount() >= 2 * kPairs) return;
      exited = harness.trigger("Action14");
    });
    QVERIFY(harness.trigger("Action7"));  // loaded again
    window.window_progress().on_yield({});
    QVERIFY(exited);
    QCOMPARE(harness.exit_code(), 1);
    // An offer to save would be an unscripted box and would appear among the calls, so an empty
    // record proves that nothing was asked.
    QVERIFY2(harness.dialogs().calls().empty(), qPrintable(harness.dialogs().transcript().join('\n')));
  }

  // Results on view, then a saved list is opened: while its rows are drawn, the popup menu's
  // entries are off like the other result commands.
  void popupEntriesAreOffWhileAnOpenedListDrawsItsRows() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    harness.dir().mkdir("work/Saved");
    // The saved list consists of two files with the same base name: big.vrl with plain paths and
    // big.txt with the 8000 marked lines.
    QVERIFY(vr::lines::write(harness.work("Saved/big.vrl"), tree.files()));
    QVERIFY(vr::lines::write(harness.work("Saved/big.txt"), big_copy_list(harness)));
    auto& window = vr::test::start_with_results(harness, tree.files());
    auto& view = window.results_view();
    const Command entries[] = {Command::Clear,      Command::OpenFile,   Command::CopyFile,
                               Command::DeleteFile, Command::OpenFolder, Command::FileInfo};
    // The popup entry must be on before the list is opened; otherwise finding it off during the
    // drawing would prove nothing.
    QVERIFY(window.controls(Command::DeleteFile).popup->isEnabled());

    int chosen = 0;
    window.window_progress().on_yield([&](const std::string&) {
      // The size of the list tells the new results from the old. The old ones have 7 rows, which
      // also lies between 0 and 8000, so without this condition the entries would be triggered
      // while they are rightly on.
      if (window.results().rows.size() != std::size_t{2 * kPairs} || view.rowCount() == 0 ||
          view.rowCount() >= 2 * kPairs) {
        return;
      }
      view.select_row(0);
      for (Command command : entries) {
        QAction* entry = window.controls(command).popup;
        // Triggers an entry if it is enabled, as a user could. An entry left on by mistake would
        // bring up a box or remove rows, and the checks after the loading would show it.
        if (entry->isEnabled()) entry->trigger();
      }
      ++chosen;
    });
    // The handler for the list window is queued first, because Action3 opens that window and the
    // loading starts from its button.
    harness.windows().expect("SavedListsWindow",
                             [](QDialog& w) { w.findChild<QPushButton*>("OpenButton")->click(); });
    QVERIFY(harness.trigger("Action3"));
    window.window_progress().on_yield({});

    QVERIFY(chosen > 0);
    QVERIFY2(harness.dialogs().calls().empty(), qPrintable(harness.dialogs().transcript().join('\n')));
    verify_rows_match_paths(window);
    QVERIFY(window.controls(Command::DeleteFile).popup->isEnabled());  // on again once loaded
  }

  void openFileAndFolder() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.archive_b);
    auto& view = window.results_view();
    // Three ways to open follow: the Return key, Action18 and Action19. The first two pass the
    // file, the third passes its folder, tree/b.
    for (int i = 0; i < 3; ++i) harness.dialogs().expect_open();
    QTest::keyClick(&view, Qt::Key_Return);
    QVERIFY(harness.trigger("Action18"));
    QVERIFY(harness.trigger("Action19"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    const auto& calls = harness.dialogs().calls();
    QCOMPARE(calls.size(), std::size_t{3});
    QVERIFY(calls[0].kind == Kind::Open);
    QCOMPARE(calls[0].text, qs(tree.archive_b));
    QCOMPARE(calls[1].text, qs(tree.archive_b));
    QCOMPARE(calls[2].text, qs(harness.dir() / "tree/b"));

    harness.dialogs().clear();
    harness.dialogs().expect_open();
    const QRect cell = view.row_rect(*view.current_row());
    // The click goes to the viewport and not to the view, since row_rect() gives coordinates of
    // the viewport and item views take their mouse events there.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().back().text, qs(tree.archive_b));
  }

  void anOpenTheDesktopRefusesShowsTheErrorBoxNamingTheFileOrFolder() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    vr::test::select(window, tree.archive_b);
    const QString file = qs(tree.archive_b);
    const QString folder = qs(harness.dir() / "tree/b");
    const QString cannot_open_file = "Не удаётся открыть файл";
    const QString cannot_open_folder = "Не удаётся открыть папку";
    // One case holds the way to start the open, the path handed to the desktop and the error text.
    // The callables capture by reference, which is sound because they run within this function.
    struct Case {
      std::function<void()> start;
      QString opened;
      QString error;
    };
    const std::vector<Case> cases{
        {[&] { QTest::keyClick(&window.results_view(), Qt::Key_Return); }, file,
         cannot_open_file + " " + file},
        {[&] { QVERIFY(harness.trigger("Action18")); }, file, cannot_open_file + " " + file},
        {[&] { QVERIFY(harness.trigger("Action19")); }, folder, cannot_open_folder + " " + folder},
        {[&] {
           auto& view = window.results_view();
           QTest::mouseDClick(view.viewport(), Qt::LeftButton, {},
                              view.row_rect(*view.current_row()).center());
         },
         file, cannot_open_file + " " + file},
    };
    for (const auto& c : cases) {
      harness.dialogs().clear();
      // The open is scripted to fail, and the error box must follow it. Clearing the dialogs first
      // gives each case a record of exactly two calls, with the open at index 0 and the error at
      // index 1.
      harness.dialogs().expect_open(false);
      harness.dialogs().expect_error();
      c.start();
      QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
      const auto& calls = harness.dialogs().calls();
      QCOMPARE(calls.size(), std::size_t{2});
      QCOMPARE(calls[0].text, c.opened);
      QCOMPARE(calls[1].text, c.error);
    }
    QCOMPARE(window.results_view().rowCount(), 7);  // the rows stay
  }

  void upAndDownShowThePathOfTheNextRowAndStopAtTheEnds() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    auto& view = window.results_view();
    const auto& paths = window.results().paths();
    struct Step {
      std::size_t from;
      Qt::Key key;
      std::size_t shown;
    };
    // A step gives the starting row, the key and the row whose path must be shown. At the ends the
    // row stays: Up from 0 shows 0 and Down from 6 shows 6. From 3, Up shows 2 and Down shows 4.
    const Step steps[] = {{0, Qt::Key_Up, 0}, {6, Qt::Key_Down, 6}, {3, Qt::Key_Up, 2}, {3, Qt::Key_Down, 4}};
    for (const Step& step : steps) {
      view.select_row(step.from);
      // Empties the status bar before the key, so a path left from the previous step can't pass
      // for the new one.
      window.set_status(QString());
      QTest::keyClick(&view, step.key);
      QCOMPARE(window.status_text(), qs("  " + paths[step.shown]));
    }
    // With nothing selected, Down starts at row 0 and not at the row after the last current one.
    // Page Down has no path of its own to show and clears the status bar.
    view.clearSelection();
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(window.status_text(), qs("  " + paths[0]));
    QTest::keyClick(&view, Qt::Key_PageDown);
    QCOMPARE(window.status_text(), QString());
  }

  void clickShowsThePathAndWithoutACurrentRowMarksTheFirstRow() {
    WindowHarness harness;
    vr::test::set_options(harness, true, copies(harness));
    const Tree tree = make_tree(harness.dir());
    auto& window = vr::test::start_with_results(harness, tree.files());
    auto& view = window.results_view();
    const QRect third = view.row_rect(2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(view.current_row(), std::optional<std::size_t>(2));
    QCOMPARE(window.status_text(), qs("  " + window.results().rows[2].path));

    // An empty area below the rows, with no current row: the first row gets the focus mark only.
    view.clearSelection();
    // clearSelection() leaves the current index in place, so that has to be reset separately.
    // NoUpdate keeps the selection empty while the current index changes.
    view.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    const QPoint empty(20, view.viewport()->height() - 5);
    // Makes sure that the point lies below the last row. If the view were too low for its 7 rows,
    // the double click would hit a row and open a file.
    QVERIFY(!view.indexAt(empty).isValid());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, empty);
    QVERIFY(harness.dialogs().calls().empty());  // nothing opened
    // The focus mark and the selection are two things: currentIndex() gives row 0, while
    // current_row() stays empty. Commands that work on the current row thus have nothing to act on
    // after such a click.
    QCOMPARE(view.currentIndex().row(), 0);
    QVERIFY(!view.current_row());
  }
};

// Supplies main() and runs the slots; a slot whose name ends in _data feeds the rows to the test
// of the same name. The generated code is included after the class because the class is defined in
// this .cpp file.
QTEST_MAIN(RowCommandsTest)
#include "test_row_commands.moc"
