// Create list, add folder and undo through the real main window.
#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>

#include "app/main_window.h"
#include "app/window_progress.h"
#include "common/lines.h"
#include "common/paths.h"
#include "real_faults.h"
#include "results/results_view.h"
#include "test_texts.h"
#include "window_harness.h"

using vr::app::Command;
using vr::test::lines_of;
using vr::test::WindowHarness;

namespace {

// Options with auto-start search off, so a scan ends with the file list.
void scan_only(WindowHarness& harness) {
  // Every caller writes these options before harness.start(). The string differs only in its
  // second character from the one in theJunkMovedIsToldAfterTheSearchThatFollows, where a search
  // does follow the walk.
  harness.registry().write_string("\\Software\\Vantorel\\Options", "MainOptions", "10111001");
  harness.registry().write_string("\\Software\\Vantorel\\Options", "Dirforcopy", harness.dir() / "copies");
}

// root: a.txt B.TXT backup.old (junk) notes.doc x.tmp, sub1/{c.txt d.dll (excluded)}, sub2/{e.txt deep/f.txt}
std::string make_tree(vr::test::TempDir& dir) {
  // Nine files in all: seven are listed, backup.old is junk and d.dll is excluded. There are three
  // folders below the root (sub1, sub2, sub2/deep). The "3" and "7" expected after a scan come
  // from here, so a new file or folder changes them.
  const std::string root = dir.mkdir("tree");
  dir.write("tree/a.txt", "alpha");
  // The upper-case name tests the order: by plain byte values "B.TXT" would come before "a.txt",
  // but the expected list has it second.
  dir.write("tree/B.TXT", "beta");
  dir.write("tree/backup.old", "junk bytes");
  dir.write("tree/notes.doc", "notes");
  dir.write("tree/x.tmp", "temporary");
  dir.write("tree/sub1/c.txt", "gamma");
  dir.write("tree/sub1/d.dll", "library");
  dir.write("tree/sub2/e.txt", "delta");
  dir.write("tree/sub2/deep/f.txt", "epsilon");
  return root;
}

// Answers come back in the order asked, so one QCOMPARE covers the whole row of commands and a
// failure names the position that differs.
QStringList on_commands(const vr::app::MainWindow& window, std::initializer_list<Command> commands) {
  QStringList on;
  for (Command command : commands) on << (vr::test::command_on(window, command) ? "on" : "off");
  return on;
}

}  // namespace

// QTest runs each private slot as a test of its own, and a slot ending in _data supplies the rows
// for the slot of the same name. Each test builds its own harness, so none depends on another
// having run. The usual order is: registry and files first, then start(), then the answers to the
// coming dialogs, then the trigger.
class ScanCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void scanWritesTheListTheHeaderAndTheStore() {
    WindowHarness harness;
    scan_only(harness);
    const std::string root = make_tree(harness.dir());
    auto& window = harness.start();
    // The answer has to be queued before the trigger, because the folder dialog is asked while the
    // trigger is still running. The checks that follow likewise rely on the walk being over when
    // trigger() returns.
    harness.dialogs().expect_browse(QString::fromStdString(root));
    QVERIFY(harness.trigger("Action1"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().front().text, QString("Выбор директории"));

    // A folder's own files come before those of its subfolders: sub2/e.txt stands ahead of
    // sub2/deep/f.txt, and the root's four files ahead of both.
    const std::vector<std::string> expected = {
        root + "/a.txt",      root + "/B.TXT",      root + "/notes.doc",      root + "/x.tmp",
        root + "/sub1/c.txt", root + "/sub2/e.txt", root + "/sub2/deep/f.txt"};
    QCOMPARE(lines_of(harness.work("Report.vrl")), expected);
    // The 8 is "/a.txt" (six bytes) plus CR and LF. lines_of gives only the split lines, so the
    // line ending is checked on the raw bytes here.
    QCOMPARE(vr::test::read_file(harness.work("Report.vrl")).substr(0, root.size() + 8), root + "/a.txt\r\n");
    // The root itself is not among the three folders, and neither the junk file nor the excluded
    // one is among the seven files.
    const std::vector<std::string> header = {
        "Проверялась директория:", root, "Поиск велся по расширению:", "*.*", "Проверено папок: 3",
        "Проверено файлов: 7",     "",   "НАЙДЕНЫ СЛЕДУЮЩИЕ КОПИИ:"};
    // Comparing the whole file also shows that no search has run: nothing follows the heading for
    // the copies.
    QCOMPARE(lines_of(harness.work("Report.txt")), header);
    QCOMPARE(window.folder_count(), QString("3"));
    QCOMPARE(window.file_count(), QString("7"));
    QCOMPARE(window.search_folder(), QString::fromStdString(root));
    QCOMPARE(window.action_line(),
             QString("Список файлов создан. При сканировании удалено мусорных файлов: 1."));
    QCOMPARE(window.gauge(), 100);

    // The junk file is in the store, not in its folder.
    QVERIFY(!vr::paths::exists(root + "/backup.old"));
    // Numbering in the store starts at 0000, and the index keeps the source path on a line of its
    // own.
    QCOMPARE(vr::test::read_file(harness.work("Restored/0000")), std::string("junk bytes"));
    QCOMPARE(lines_of(harness.work("Restored/Restored.dll")), std::vector<std::string>{root + "/backup.old"});
    QVERIFY(vr::paths::exists(root + "/sub1/d.dll"));  // excluded files stay and are not listed

    // Undo is off because nothing has been added to the list yet, and Stop is off because the walk
    // has ended.
    QCOMPARE(on_commands(window, {Command::CreateList, Command::StartSearch, Command::AddFolder,
                                  Command::SaveList, Command::Reload, Command::Undo, Command::Recovery,
                                  Command::Stop, Command::Settings, Command::Exit, Command::Help}),
             (QStringList{"on", "on", "on", "on", "off", "off", "on", "off", "on", "on", "on"}));
    QVERIFY(window.mask_box()->isEnabled());
  }

  void scanWithoutMatchLeavesNoFileList() {
    WindowHarness harness;
    scan_only(harness);
    const std::string root = make_tree(harness.dir());
    // An old list is planted so that its absence at the end proves the scan deleted it, not merely
    // that none was written.
    harness.dir().write("work/Report.vrl", "/old/list\r\n");
    auto& window = harness.start();
    window.mask_box()->setEditText("*.xyz");
    harness.dialogs().expect_browse(QString::fromStdString(root));
    harness.dialogs().expect_inform();
    QVERIFY(harness.trigger("Action1"));
    QVERIFY(harness.dialogs().exhausted());
    QCOMPARE(harness.dialogs().calls().back().text,
             QString("Файлов с указанным расширением не найдено (или нет доступа)"));
    QCOMPARE(harness.dialogs().calls().back().caption, QString("Сообщение"));
    QVERIFY(!vr::paths::exists(harness.work("Report.vrl")));
    // A scan that finds files writes eight header lines, as in the test above; without a match
    // only five are there.
    QCOMPARE(lines_of(harness.work("Report.txt")).size(), std::size_t{5});
    QCOMPARE(window.action_line(), QString("Найдено копий: 0"));
    QCOMPARE(window.file_count(), QString("0"));
    // The stop command offers the search anyway; the search then reports the missing list.
    QVERIFY(vr::test::command_on(window, Command::StartSearch));
    QVERIFY(window.mask_box()->isEnabled());
    // Action16 is the stop entry, the one fullJunkStoreEndsTheScanWithTheErrorBox triggers to
    // leave the busy state. Here the scan has ended by itself, so it is off.
    QVERIFY(!harness.action("Action16")->isEnabled());
    // The mask typed for the scan is remembered in the mask box.
    QVERIFY(window.mask_box()->findText("*.xyz") >= 0);
  }

  void stopDuringTheWalkLeavesNoFileListAndTheNextScanWorks() {
    WindowHarness harness;
    scan_only(harness);
    // One file in each of 1500 folders gives the walk plenty left to do when the click arrives,
    // and gives the second scan an exact count to reach.
    const std::string root = harness.dir().mkdir("big");
    for (int f = 0; f < 1500; ++f) {
      harness.dir().write("big/d" + std::to_string(f) + "/file.txt", "x");
    }
    auto& window = harness.start();
    auto* stop_button = qobject_cast<QToolButton*>(window.controls(Command::Stop).image);
    QVERIFY(stop_button);
    bool was_busy = false;
    bool clicked = false;
    // The click comes at the walk's first yield: a timer could fire after a fast walk had ended.
    window.window_progress().on_yield([&](const std::string&) {
      // The callback runs again at later yields; without this guard each of them would send
      // another click.
      if (clicked) return;
      clicked = true;
      // Busy: only the stop button works; the menus and their shortcuts are off.
      was_busy = !window.mask_box()->isEnabled() && stop_button->isEnabled() &&
                 !harness.action("Action1")->isEnabled() && !harness.action("Action6")->isEnabled() &&
                 !harness.action("Action14")->isEnabled();
      // The result is stored in was_busy and checked after the trigger, since a QVERIFY in here
      // would only return from the lambda and let the test go on.
      QTest::mousePress(stop_button, Qt::LeftButton);
      QTest::mouseRelease(stop_button, Qt::LeftButton);
    });
    harness.dialogs().expect_browse(QString::fromStdString(root));
    QVERIFY(harness.trigger("Action1"));
    // The callback holds references to locals of this test, which are destroyed before the harness
    // and its window, so it is taken out as soon as the first scan is over.
    window.window_progress().on_yield({});
    QVERIFY(was_busy);
    QVERIFY(!vr::paths::exists(harness.work("Report.vrl")));
    // QTRY_COMPARE keeps the event loop running, so the message may also arrive a little after
    // trigger() has returned.
    QTRY_COMPARE(window.action_line(), QString("Прервано пользователем."));
    QVERIFY(window.mask_box()->isEnabled());
    QVERIFY(!stop_button->isEnabled());

    // The same folder is scanned to the end: a stop request left over from the first scan would
    // show here as fewer than 1500 lines.
    harness.dialogs().expect_browse(QString::fromStdString(root));
    QVERIFY(harness.trigger("Action1"));
    QCOMPARE(lines_of(harness.work("Report.vrl")).size(), std::size_t{1500});
  }

  void addThenUndoGivesTheListBack() {
    WindowHarness harness;
    scan_only(harness);
    const std::string root = make_tree(harness.dir());
    const std::string more = harness.dir().mkdir("more");
    harness.dir().write("more/g.txt", "zeta");
    harness.dir().write("more/h.txt", "eta");
    auto& window = harness.start();
    harness.dialogs().expect_browse(QString::fromStdString(root));
    QVERIFY(harness.trigger("Action1"));
    // The raw bytes are kept, not the lines, so the later comparisons also catch a changed line
    // ending or a rewritten old part.
    const std::string before = vr::test::read_file(harness.work("Report.vrl"));

    harness.dialogs().expect_browse(QString::fromStdString(more));
    QVERIFY(harness.trigger("Action5"));
    const std::string after_first = vr::test::read_file(harness.work("Report.vrl"));
    // The addition goes after the old content, which stays byte for byte as it was; the new files
    // are not sorted in among the old ones.
    QCOMPARE(after_first, before + more + "/g.txt\r\n" + more + "/h.txt\r\n");
    QCOMPARE(window.action_line(), QString("Список файлов пополнен."));
    // The count is for the whole list, the seven files of the scan plus the two added.
    QCOMPARE(window.file_count(), QString("9"));
    QVERIFY(!vr::paths::exists(harness.work("Report.txt")));  // an addition drops the old results

    // A second addition of the same folder lists its files twice; undo takes back only that one.
    harness.dialogs().expect_browse(QString::fromStdString(more));
    QVERIFY(harness.trigger("Action5"));
    // Nine lines plus the same two again: an addition does not drop paths that are already listed.
    QCOMPARE(lines_of(harness.work("Report.vrl")).size(), std::size_t{11});
    QVERIFY(harness.trigger("Action9"));
    QCOMPARE(vr::test::read_file(harness.work("Report.vrl")), after_first);
    QCOMPARE(window.action_line(), QString("Добавление списка отменено"));
    QVERIFY(!vr::paths::exists(harness.work("File.dll")));
    // Undo goes back one step only. The first addition is still in the list, yet the command is
    // off and a further trigger is refused.
    QVERIFY(!harness.action("Action9")->isEnabled());
    QVERIFY(!harness.trigger("Action9"));
  }

  void fullJunkStoreEndsTheScanWithTheErrorBox() {
    WindowHarness harness;
    scan_only(harness);
    const std::string root = harness.dir().mkdir("tree");
    harness.dir().write("tree/keep.txt", "kept");
    // 256 KiB of junk against a store of 64 KiB, so the copy cannot fit and the move must fail
    // partway.
    const std::string junk(256 * 1024, 'j');
    harness.dir().write("tree/big.old", junk);
    // The folder has to exist before the small disk is mounted on it, and the mount has to be
    // there before the program starts using the store.
    const std::string store = harness.dir().mkdir("work/Restored");
    vr::test::SmallDisk disk(store, "64k");
    // A non-empty reason means the disk could not be set up; the test is then skipped, since
    // without the limit the move would succeed.
    if (!disk.reason().empty()) QSKIP(disk.reason().c_str());
    auto& window = harness.start();
    harness.dialogs().expect_browse(QString::fromStdString(root));
    harness.dialogs().expect_error();
    QVERIFY(harness.trigger("Action1"));
    disk.unmount();
    QVERIFY(harness.dialogs().exhausted());
    QCOMPARE(harness.dialogs().calls().back().text,
             QString::fromStdString("Не удаётся создать файл " + store + "/0000"));
    // Nothing lost, nothing written; the busy state waits for the stop button.
    QCOMPARE(vr::test::read_file(root + "/big.old"), junk);
    // keep.txt would have been taken, but the failed junk move ends the whole scan, so not even a
    // partial list is written.
    QVERIFY(!vr::paths::exists(harness.work("Report.vrl")));
    QVERIFY(!window.mask_box()->isEnabled());
    QVERIFY(harness.action("Action16")->isEnabled());
    harness.action("Action16")->trigger();
    QVERIFY(window.mask_box()->isEnabled());
    QVERIFY(harness.action("Action1")->isEnabled());
  }

  // A folder picked through a link (in the folder's own path) is walked, listed and shown by its
  // real path, so the rows' acts, which refuse any link on the way, work on its files; a link
  // inside the tree is still not followed.
  void aFolderPickedThroughALinkIsTakenByItsRealPath() {
    WindowHarness harness;
    scan_only(harness);
    harness.registry().write_string("\\Software\\Vantorel\\Options", "DeleteToTrash", "0");
    // The copy folder is written through its path, links and all.
    harness.registry().write_string("\\Software\\Vantorel\\Options", "Dirforcopy",
                                    harness.dir() / "link/copies");
    // The bytes equal those of the three files in the real folders, so if the walk followed
    // to-outside, this file would turn up as a fourth copy.
    const std::string outside = harness.dir().write("outside/a.txt", "same bytes");
    harness.dir().write("real/tree/a.txt", "same bytes");
    harness.dir().write("real/tree/sub/b.txt", "same bytes");
    harness.dir().write("real/more/c.txt", "same bytes");
    // canonical() needs an existing path, so it comes after the files are written. It also
    // resolves links in the temporary folder's own path, which the program's real paths would not
    // contain.
    const std::string tree = std::filesystem::canonical(harness.dir() / "real/tree");
    const std::string more = std::filesystem::canonical(harness.dir() / "real/more");
    const std::string link = harness.dir() / "link";
    QCOMPARE(::symlink((harness.dir() / "real").c_str(), link.c_str()), 0);
    QCOMPARE(::symlink((harness.dir() / "outside").c_str(), (tree + "/to-outside").c_str()), 0);
    auto& window = harness.start();

    harness.dialogs().expect_browse(QString::fromStdString(link + "/tree"));
    QVERIFY(harness.trigger("Action1"));
    QCOMPARE(window.search_folder(), QString::fromStdString(tree));
    // The closing slash is part of the case: the folder shown afterwards has neither the link nor
    // the slash.
    harness.dialogs().expect_browse(QString::fromStdString(link + "/more/"));
    QVERIFY(harness.trigger("Action5"));
    QCOMPARE(window.search_folder(), QString::fromStdString(more));
    const std::vector<std::string> listed = {tree + "/a.txt", tree + "/sub/b.txt", more + "/c.txt"};
    QCOMPARE(lines_of(harness.work("Report.vrl")), listed);

    // The search is started by hand because scan_only has switched off the one that follows a
    // walk.
    QVERIFY(harness.trigger("Action2"));
    // The test does not rely on the order of rows within a group, so a copy is sorted for the
    // comparison.
    auto rows = window.results().paths();
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, (std::vector<std::string>{more + "/c.txt", tree + "/a.txt", tree + "/sub/b.txt"}));
    const auto& paths = window.results().paths();
    // A row's number is its position in paths(), so it is looked up by path instead of being
    // assumed.
    window.results_view().select_row(std::find(paths.begin(), paths.end(), listed[0]) - paths.begin());
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action13"));
    // The copy was written through link/copies and is read back here by the real path, which shows
    // that the link in the copy folder's path was followed.
    QCOMPARE(vr::test::read_file(harness.dir() / "real/copies/a.txt"), std::string("same bytes"));
    window.results_view().select_row(std::find(paths.begin(), paths.end(), listed[1]) - paths.begin());
    harness.dialogs().expect_ask(true);
    QVERIFY(harness.trigger("Action10"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QVERIFY(!vr::paths::exists(tree + "/sub/b.txt"));
    // Three rows less the deleted one. The paths are fetched again below because the row numbers
    // found earlier no longer hold after a deletion.
    QCOMPARE(window.results().rows.size(), std::size_t{2});
    const auto paths_left = window.results().paths();
    QVERIFY(std::find(paths_left.begin(), paths_left.end(), listed[1]) == paths_left.end());
    // Neither the copied row's source nor the file behind the inner link was touched by the two
    // acts.
    QCOMPARE(vr::test::read_file(tree + "/a.txt"), std::string("same bytes"));
    QCOMPARE(vr::test::read_file(outside), std::string("same bytes"));
    QVERIFY(std::filesystem::is_symlink(link));
  }

  // Restored swapped for a link to another folder while the program runs: the scan says so once
  // with the standard error box, moves nothing and writes nothing in the link's target.
  void aLinkInPlaceOfTheStoreFolderMovesNoJunk() {
    WindowHarness harness;
    scan_only(harness);
    const std::string root = make_tree(harness.dir());
    // A second junk file in another folder, against a single queued error box: the scan must not
    // report the same store once per file.
    harness.dir().write("tree/sub1/more.old", "more junk");
    const std::string elsewhere = harness.dir().mkdir("elsewhere");
    // The start has to come before the swap, because a link that is already there is refused at
    // start-up, as the next test shows.
    harness.start();
    const std::string store = harness.work("Restored");
    // symlink() fails if the name exists, so the real folder is removed first.
    std::filesystem::remove_all(store);
    QCOMPARE(::symlink(elsewhere.c_str(), store.c_str()), 0);
    harness.dialogs().expect_browse(QString::fromStdString(root));
    harness.dialogs().expect_error();
    QVERIFY(harness.trigger("Action1"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().back().text,
             QString::fromStdString("Не удаётся открыть папку " + store));
    QCOMPARE(vr::test::read_file(root + "/backup.old"), std::string("junk bytes"));
    QCOMPARE(vr::test::read_file(root + "/sub1/more.old"), std::string("more junk"));
    QCOMPARE(vr::paths::count_files(elsewhere), std::size_t{0});
  }

  // At start-up a link there is refused the same way, naming it.
  void aLinkInPlaceOfTheStoreFolderIsRefusedAtStartUp() {
    WindowHarness harness;
    const std::string elsewhere = harness.dir().mkdir("elsewhere");
    // The work folder is made by hand because the link has to be inside it before the program
    // starts.
    harness.dir().mkdir("work");
    const std::string store = harness.work("Restored");
    QCOMPARE(::symlink(elsewhere.c_str(), store.c_str()), 0);
    // Queued before start(), since the box appears during start-up. Its text speaks of creating
    // the folder, while the scan in the test above speaks of opening it.
    harness.dialogs().expect_error();
    harness.start();
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().back().text,
             QString::fromStdString("Не удаётся создать папку " + store));
    QCOMPARE(vr::paths::count_files(elsewhere), std::size_t{0});
  }

  void ctrlCInTheMaskBoxCreatesAList() {
    WindowHarness harness;
    scan_only(harness);
    auto& window = harness.start();
    window.show();
    // Shortcuts are delivered only to an active window, so the key is sent after the window has
    // become active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.mask_box()->setFocus();
    // An empty answer stands for a cancelled dialog. That is enough, as the test only asks whether
    // the command was reached.
    harness.dialogs().expect_browse(std::nullopt);
    // A line edit normally keeps Ctrl+C for copying its own text, so the key is sent to the inner
    // editor, where the command has to win over that.
    QTest::keyClick(window.mask_box()->lineEdit(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY2(harness.dialogs().exhausted(), "Ctrl+C did not reach the create-list command");
  }

  // A folder whose name is not valid UTF-8 reaches Qt as another name; the scan refuses it rather
  // than walk the folder that other name belongs to.
  void folderNameThatQtCannotCarryIsRefused() {
    WindowHarness harness;
    scan_only(harness);
    // The byte ff cannot occur in UTF-8. Decoding puts U+FFFD in its place, which is written EF BF
    // BD when encoded again: exactly the name of the second folder.
    const std::string odd = harness.dir().mkdir("tree/p\xff");
    harness.dir().write("tree/p\xff/a.tmp", "junk");
    const std::string other = harness.dir().mkdir("tree/p\xEF\xBF\xBD");
    harness.dir().write("tree/p\xEF\xBF\xBD/b.tmp", "junk");
    harness.start();
    // decodeName does the same lossy conversion that a folder dialog's answer would have gone
    // through.
    harness.dialogs().expect_browse(QFile::decodeName(QByteArray::fromStdString(odd)));
    harness.dialogs().expect_error();
    QVERIFY(harness.trigger("Action1"));
    QVERIFY(harness.dialogs().exhausted());
    QVERIFY(harness.dialogs().calls().back().text.startsWith("Не удаётся открыть папку "));
    // Both junk files must still be there: the one in the folder meant and the one in the folder
    // its decoded name points to.
    QVERIFY(vr::paths::exists(other + "/b.tmp"));
    QVERIFY(vr::paths::exists(odd + "/a.tmp"));
    QVERIFY(!vr::paths::exists(harness.work("Report.vrl")));
  }

  // A file list that does not fit on the disk: the standard error box, never a list cut short
  // reported as written; an addition that does not fit keeps the list it was adding to.
  void fileListThatCannotBeWritten_data() {
    // Both rows run into the same full disk and the same message; they differ in what must be left
    // of the old list.
    QTest::addColumn<bool>("addition");
    QTest::newRow("create list") << false;
    QTest::newRow("add folder") << true;
  }

  void fileListThatCannotBeWritten() {
    QFETCH(bool, addition);
    WindowHarness harness;
    scan_only(harness);
    // The disk is mounted over the whole work folder, so it comes before the old list is written;
    // a list written earlier would be hidden beneath the mount.
    vr::test::SmallDisk disk(harness.work_dir(), "64k");
    if (!disk.reason().empty()) QSKIP(disk.reason().c_str());
    const std::vector<std::string> old_list = {harness.dir().write("old/entry.txt", "x")};
    QVERIFY(vr::lines::write(harness.work("Report.vrl"), old_list));
    const std::string root = harness.dir().mkdir("many");
    const std::string long_name(120, 'n');
    // Each name has at least 121 characters, so a thousand lines need more than 121,000 bytes,
    // while the disk holds 65,536. The short old list fits easily.
    for (int f = 0; f < 1000; ++f) harness.dir().write("many/" + long_name + std::to_string(f), "x");
    auto& window = harness.start();
    harness.dialogs().expect_browse(QString::fromStdString(root));
    harness.dialogs().expect_error();
    QVERIFY(harness.trigger(addition ? "Action5" : "Action1"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().back().text,
             QString::fromStdString("Не удаётся создать файл " + harness.work("Report.vrl")));
    if (addition) {
      QCOMPARE(lines_of(harness.work("Report.vrl")), old_list);
    } else {
      QVERIFY(!vr::paths::exists(harness.work("Report.vrl")));  // deleted when the scan began
    }
    QVERIFY(window.action_line() != QString("Список файлов создан."));
  }

  // A name no line file can keep is left where it is, and the scan says how many there were.
  void filesLeftAloneAreCounted() {
    WindowHarness harness;
    scan_only(harness);
    const std::string root = harness.dir().mkdir("odd");
    const std::string kept = harness.dir().write("odd/kept.txt", "k");
    // Written to a line file, this name would read back as two entries, "x" and "notes.txt". The
    // carriage return in the next name clashes with the CR LF line ending in the same way.
    harness.dir().write("odd/x\nnotes.txt", "n");
    harness.dir().write("odd/y\r.tmp", "junk");
    harness.start();
    harness.dialogs().expect_browse(QString::fromStdString(root));
    harness.dialogs().expect_inform();
    QVERIFY(harness.trigger("Action1"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    // The count takes in both kinds, a file that would have been listed and one with a junk-like
    // extension. Only the start of the text is compared, as more follows it.
    QVERIFY(harness.dialogs().calls().back().text.startsWith("Файлов оставлено на месте: 2."));
    QCOMPARE(lines_of(harness.work("Report.vrl")), std::vector<std::string>{kept});
    QVERIFY(vr::paths::exists(root + "/y\r.tmp"));
  }

  // An addition with an empty mask box walks nothing and leaves the Exit menu entry usable.
  void additionWithAnEmptyMaskKeepsExit() {
    WindowHarness harness;
    scan_only(harness);
    // An addition needs an existing list; without one the command refuses before the mask matters,
    // as addWithoutFileListRefuses shows.
    QVERIFY(vr::lines::write(harness.work("Report.vrl"), {harness.dir().write("first/a.txt", "a")}));
    const std::string more = harness.dir().mkdir("more");
    harness.dir().write("more/b.txt", "b");
    auto& window = harness.start();
    // EntryRules would let an empty mask box take every file, so the unchanged list below shows
    // that the command stops before the walk instead of relying on the mask.
    window.mask_box()->setEditText(QString());
    harness.dialogs().expect_browse(QString::fromStdString(more));
    QVERIFY(harness.trigger("Action5"));
    QVERIFY(harness.dialogs().exhausted());
    QCOMPARE(lines_of(harness.work("Report.vrl")).size(), std::size_t{1});
    QVERIFY(harness.action("Action14")->isEnabled());
  }

  void addWithoutFileListRefuses() {
    WindowHarness harness;
    scan_only(harness);
    auto& window = harness.start();
    // The entry is switched on by hand so that the command's own check for a list is reached,
    // whatever state the menu was in.
    harness.action("Action5")->setEnabled(true);
    harness.dialogs().expect_inform();
    harness.action("Action5")->trigger();
    QCOMPARE(harness.dialogs().calls().back().text,
             QString("Не найден созданный список. Пополнение списка не возможно."));
    QCOMPARE(harness.dialogs().calls().back().icon, vr::Dialogs::Icon::Error);
    QVERIFY(!vr::paths::exists(harness.work("File.dll")));
    QCOMPARE(window.action_line(), QString("Найдено копий: 0"));
  }

  // The search that a walk starts by itself writes its own lines over the walk's: afterwards the
  // detail line still tells how many junk files went into the store.
  void theJunkMovedIsToldAfterTheSearchThatFollows_data() {
    QTest::addColumn<bool>("addition");
    QTest::addColumn<bool>("copies");
    QTest::addColumn<bool>("junk");
    QTest::addColumn<QString>("action");
    // Only the start of the action line is compared. The two spaces after the number keep "2" from
    // also matching a count such as 20.
    QTest::newRow("create list, copies") << false << true << true << "Найдено копий: 2  ";
    QTest::newRow("create list, no copies") << false << false << true << "Найдено копий: 0";
    QTest::newRow("add folder, copies") << true << true << true << "Найдено копий: 2  ";
    QTest::newRow("create list, no junk") << false << true << false << "Найдено копий: 2  ";
  }
  void theJunkMovedIsToldAfterTheSearchThatFollows() {
    QFETCH(bool, addition);
    QFETCH(bool, copies);
    QFETCH(bool, junk);
    QFETCH(QString, action);
    WindowHarness harness;
    // Here the search starts by itself after the walk, unlike with scan_only, so one trigger runs
    // both.
    harness.registry().write_string("\\Software\\Vantorel\\Options", "MainOptions", "11111001");
    harness.registry().write_string("\\Software\\Vantorel\\Options", "Dirforcopy", harness.dir() / "copies");
    const std::string root = harness.dir().mkdir("tree");
    harness.dir().write("tree/a.txt", "alpha");
    // "omega" is as long as "alpha", so the rows without copies show that equal size alone does
    // not make two files copies.
    harness.dir().write("tree/b.txt", copies ? "alpha" : "omega");
    if (junk) harness.dir().write("tree/config.old", "old settings");
    if (addition) {
      // This content matches neither file in the tree, so the list that is added to brings no copy
      // of its own and the count stays at two.
      const std::string listed = harness.dir().write("listed/c.txt", "gamma");
      QVERIFY(vr::lines::write(harness.work("Report.vrl"), {listed}));
    }
    auto& window = harness.start();
    harness.dialogs().expect_browse(QString::fromStdString(root));
    QVERIFY(harness.trigger(addition ? "Action5" : "Action1"));
    QVERIFY(harness.dialogs().exhausted());
    QVERIFY(window.action_line().startsWith(action));
    QCOMPARE(window.results_view().rowCount(), copies ? 2 : 0);
    // Without junk the detail line must be empty, not a message with a count of zero.
    QCOMPARE(window.detail_line(),
             junk ? QString("При сканировании удалено мусорных файлов: 1.") : QString());
    QCOMPARE(vr::paths::exists(root + "/config.old"), false);
  }
};

// The macro supplies main() with the application object the widgets need. The class is declared in
// a .cpp file, so its generated moc code has to be included below it.
QTEST_MAIN(ScanCommandsTest)
#include "test_scan_commands.moc"
