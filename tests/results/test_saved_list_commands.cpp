// Reload copy list, save list, open saved list and the keep-edits prompt through the real main
// window, with the save-name and saved-lists windows scripted.
#include <sys/mount.h>
#include <unistd.h>

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "app/main_window.h"
#include "common/lines.h"
#include "common/paths.h"
#include "results/results_view.h"
#include "results/saved_lists_window.h"
#include "test_texts.h"
#include "window_harness.h"

using vr::T;
using vr::app::Command;
using vr::test::lines_of;
using vr::test::WindowHarness;

namespace {

std::vector<std::string> header(const std::string& folder = "/data") {
  return {"Проверялась директория:", folder, "Поиск велся по расширению:", "*.*", "Проверено папок: 2",
          "Проверено файлов: 6",     "",     "НАЙДЕНЫ СЛЕДУЮЩИЕ КОПИИ:"};
}

// Files a to h of 100 bytes each under tree/; "x" and "y" name files that do not exist.
std::string file(WindowHarness& harness, char letter) {
  // Creates the file on first use and leaves an existing one as it is, so the helper can be called
  // again while expected lines are built. The fixed size makes the weights easy to check: four
  // loaded files give 400.
  const std::string path = harness.dir() / (std::string("tree/") + letter);
  if (letter < 'x' && !vr::paths::exists(path))
    harness.dir().write(std::string("tree/") + letter, std::string(100, letter));
  return path;
}

// Copy lines written as "0a 0b 1c": a mark and a file letter per line.
std::vector<std::string> copy_lines(WindowHarness& harness, const QString& shorthand) {
  // Each token needs two characters: the first becomes the mark, the second picks the file. "0a"
  // gives "0|" followed by the path of tree/a, and that file is created on the way unless its
  // letter is x or y.
  std::vector<std::string> lines;
  for (const QString& line : shorthand.split(' ', Qt::SkipEmptyParts)) {
    lines.push_back(line.left(1).toStdString() + "|" + file(harness, line.at(1).toLatin1()));
  }
  return lines;
}

std::vector<std::string> with_header(std::vector<std::string> lines, const std::string& folder = "/data") {
  auto all = header(folder);
  all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

// File list and copy list in the work folder.
void lay_out(WindowHarness& harness, const QString& shorthand, const std::string& folder = "/data") {
  // The file list names a and b whatever the shorthand says, so it has existing files even where
  // the copy list names only missing ones. A failed check here leaves this helper only, not the
  // test that called it.
  QVERIFY(vr::lines::write(harness.work("Report.vrl"), {file(harness, 'a'), file(harness, 'b')}));
  QVERIFY(vr::lines::write(harness.work("Report.txt"), with_header(copy_lines(harness, shorthand), folder)));
}

// The rows as "0a 0b 1c".
QString rows_of(vr::app::MainWindow& window) {
  // The mark comes from the results state and the letter from the path the view shows, so a view
  // and a state that drift apart give a wrong string. A row past the marks reads "?" instead of
  // indexing beyond them.
  QStringList rows;
  const auto& state = window.results();
  for (int r = 0; r < window.results_view().rowCount(); ++r) {
    const std::string path = window.results_view().row_path(static_cast<std::size_t>(r));
    const auto k = static_cast<std::size_t>(r);
    rows << QString::fromStdString((k < state.mark_count() ? std::string(1, state.rows[k].mark) : "?") +
                                   path.substr(path.size() - 1));
  }
  return rows.join(' ');
}

// Returns the texts of the recorded dialog calls in order, questions and errors as well as plain
// messages. Tests compare the whole list, so an unexpected extra box fails them too. Clear the
// dialogs first where earlier calls must not count.
QStringList informed(const WindowHarness& harness) {
  QStringList texts;
  for (const auto& call : const_cast<WindowHarness&>(harness).dialogs().calls()) texts << call.text;
  return texts;
}

// One "on" or "off" per command, in the order given, so the expected string must follow the order
// of the caller's list.
QString states(const vr::app::MainWindow& window, std::initializer_list<Command> commands) {
  QStringList on;
  for (Command command : commands) on << (vr::test::command_on(window, command) ? "on" : "off");
  return on.join(' ');
}

// Reloads the copy list laid out with the shorthand; the dialogs are cleared afterwards.
void reload(WindowHarness& harness) {
  // For tests that need loaded results as a starting point: the laid-out list must load without a
  // dialog left unanswered. Clearing the record lets a later check expect only the boxes of the
  // step under test.
  QVERIFY(harness.trigger("Action7"));
  QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
  harness.dialogs().clear();
}

// The lookup is checked before the pointer is used. On a missing button the macro reports its name
// and returns from this helper, so the calling step carries on.
void click(QDialog& window, const char* button) {
  auto* found = window.findChild<QPushButton*>(button);
  QVERIFY2(found, button);
  found->click();
}

// A save-name window step that types the name and presses Save.
vr::test::ScriptedWindows::Step save_as(const QString& name) {
  // The name is captured by value because the step runs later, when the window opens. The step
  // does not close the window itself: where the save is expected to fail, the caller must reject
  // the dialog afterwards.
  return [name](QDialog& window) {
    window.findChild<QComboBox*>("NameBox")->setEditText(name);
    click(window, "SaveButton");
  };
}

// Expected message texts, compared in full. They must match the program's wording to the letter,
// file names and full stops included.
const QString kNoCopies = "Ссылок на копии в списке копий не найдено";
const QString kNotOurs = "Загружаемый файл Report.txt не является файлом Vantorel (или поврежден).";
const QString kOldVersion =
    "Файл списка файлов Report.vrl загружен. Файл списка копий Report.txt создан более ранней версией "
    "программы "
    "или поврежден.";
const QString kNoneExist =
    "Указанных в списке файлов не существует. Возможно, нет доступа или папка(и) была(и) удалена(ы) или "
    "переименована(ы).";

}  // namespace

// Each test lays out files in a harness of its own, starts the window, queues the expected dialogs
// and windows, and only then triggers the action, because the answers are needed while the action
// runs. Here Action7 reloads, Action12 removes a row, Action4 saves, Action3 opens saved lists,
// Action8 clears, Action2 searches and Action14 exits.
class SavedListCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void reloadRepairsAndValidates_data() {
    QTest::addColumn<QString>("lines");    // copy lines: mark and file; x and y are gone
    QTest::addColumn<QString>("folder");   // header line 2
    QTest::addColumn<QString>("rows");     // rows shown: mark and file
    QTest::addColumn<QString>("message");  // empty: none
    QTest::addColumn<bool>("kept");        // the copy list stays
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("commands");  // reload, clear, create, search

    QTest::newRow("every line loaded")
        << "0a 0b 1c 1d"
        << "/data"
        << "0a 0b 1c 1d"
        << "" << true << "В загруженном списке найдено ссылок на копии: 4. Общий вес: 400"
        << "off on on on";
    // The group still has two files without x, so only the missing line is lost: five lines, four
    // loaded, one not.
    QTest::newRow("a group of three loses a file")
        << "0a 0b 0x 1c 1d"
        << "/data"
        << "0a 0b 1c 1d"
        << "" << true << "Загружено: 4, не загружено: 1 ссылок на копии. Общий вес: 400."
        << "off on on on";
    // Losing x leaves c alone, and a single file is no group, so c goes as well: two lines not
    // loaded. Group d, e would then follow a, b with the same mark 0 and merge with it, so the
    // marks after the gap flip: d and e become 1, f and g become 0.
    QTest::newRow("a group of two loses a file")
        << "0a 0b 1c 1x 0d 0e 1f 1g"
        << "/data"
        << "0a 0b 1d 1e 0f 0g"
        << "" << true << "Загружено: 6, не загружено: 2 ссылок на копии. Общий вес: 600."
        << "off on on on";
    // Marks 2 and 7 would be refused on an existing file, as the last case shows with "2b". Here
    // both files are missing, so the lines count as not loaded and the list is still accepted.
    QTest::newRow("gone lines are skipped before their mark")
        << "0a 0b 2x 7y"
        << "/data"
        << "0a 0b"
        << "" << true
        << "Загружено: 2, не загружено: 2 ссылок на копии. "
           "Общий вес: 200."
        << "off on on on";
    // No group of two remains, so there is nothing to show and the copy list is removed, without a
    // message.
    QTest::newRow("one copy line") << "0a"
                                   << "/data"
                                   << ""
                                   << "" << false << "Найдено копий: 0"
                                   << "off on on on";
    // Both files exist, but each group has one member, so the outcome is the same as for a single
    // line.
    QTest::newRow("two groups of one") << "0a 1b"
                                       << "/data"
                                       << ""
                                       << "" << false << "Найдено копий: 0"
                                       << "off on on on";
    // Unlike a list without groups, this one stays on disk: the files may only be out of reach, as
    // the message says. Reload is switched off all the same.
    QTest::newRow("every file gone") << "0x 0y"
                                     << "/data"
                                     << "" << kNoneExist << true
                                     << "В загруженном списке найдено ссылок на копии: 0"
                                     << "off off on on";
    // The folder line alone makes the list unacceptable, although both files exist and the marks
    // are good. The list stays, Reload remains on, and the action line keeps the text set when
    // loading began.
    QTest::newRow("fallback header") << "0a 0b"
                                     << "Не известно"
                                     << "" << kNotOurs << true << "Загружается список копий..."
                                     << "off on on on";
    // File b exists, so its mark is looked at, and a 2 after a 0 rejects the whole list. No row is
    // shown, not even a, and the copy list is removed.
    QTest::newRow("mark of another version") << "0a 2b"
                                             << "/data"
                                             << "" << kOldVersion << false << "Найдено копий: 0"
                                             << "off off on on";
  }

  void reloadRepairsAndValidates() {
    QFETCH(QString, lines);
    QFETCH(QString, folder);
    QFETCH(QString, rows);
    QFETCH(QString, message);
    QFETCH(bool, kept);
    QFETCH(QString, action);
    QFETCH(QString, commands);
    WindowHarness harness;
    lay_out(harness, lines, folder.toStdString());
    // Taken before the program starts, so that any rewrite by the start or by the reload would
    // show in the comparison below.
    const auto before = lines_of(harness.work("Report.txt"));
    auto& window = harness.start();
    if (!message.isEmpty()) harness.dialogs().expect_inform();
    QVERIFY(harness.trigger("Action7"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(informed(harness), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) QCOMPARE(harness.dialogs().calls().front().caption, QString("Сообщение"));

    QCOMPARE(rows_of(window), rows);
    QCOMPARE(window.action_line(), action);
    QCOMPARE(vr::paths::exists(harness.work("Report.txt")), kept);
    if (kept) QCOMPARE(lines_of(harness.work("Report.txt")), before);  // the reload never rewrites it
    QCOMPARE(states(window, {Command::Reload, Command::Clear, Command::CreateList, Command::StartSearch}),
             commands);
    QCOMPARE(window.elapsed_text(), QString("Нет счета"));
    // These values come from the list's header, not from the files laid out: the folder count is 2
    // and the file count 6 in each case that shows rows. The first row must be current after a
    // load.
    if (!rows.isEmpty()) {
      QCOMPARE(window.results().recorded_rows, static_cast<std::size_t>(window.results_view().rowCount()));
      QCOMPARE(window.results_view().current_row(), std::optional<std::size_t>(0));
      QCOMPARE(window.search_folder(), QString("/data"));
      QCOMPARE(window.folder_count(), QString("2"));
      QCOMPARE(window.file_count(), QString("6"));
    }
    // The header named /data in these cases too, but a list that gives no results must not leave
    // its folder in the search field.
    if (action == "Найдено копий: 0") QCOMPARE(window.search_folder(), QString());
  }

  // Hand-edited lines: relative ones (taken against the current folder), one with a NUL byte and a
  // path listed twice each name a file of another row; they are skipped like gone files.
  void handEditedLinesNeverShowOneFileTwice() {
    WindowHarness harness;
    // Traced through: a is named three times and counts once, so it is alone and drops out; d is
    // listed twice and drops out likewise. Only b and c remain as a pair, so two of the eight
    // lines load and six do not. The pair keeps its mark 1 although it is now the first group.
    const std::string a = file(harness, 'a'), b = file(harness, 'b'), c = file(harness, 'c');
    const std::string d = file(harness, 'd');
    QVERIFY(vr::lines::write(harness.work("Report.vrl"), {a, b}));
    QVERIFY(vr::lines::write(harness.work("Report.txt"),
                             with_header({"0|" + a, "0|a", "0|./a", "1|" + b, "1|" + c,
                                          "1|" + c + std::string(1, '\0') + "x", "0|" + d, "0|" + d})));
    // The current folder belongs to the whole process, so it is remembered here and put back right
    // after the reload. Otherwise later tests would run inside this harness's folder.
    char old_folder[4096];
    QVERIFY(::getcwd(old_folder, sizeof old_folder));
    QCOMPARE(::chdir((harness.dir() / "tree").c_str()), 0);
    auto& window = harness.start();
    reload(harness);
    QCOMPARE(::chdir(old_folder), 0);
    QCOMPARE(rows_of(window), QString("1b 1c"));
    QCOMPARE(window.action_line(), QString("Загружено: 2, не загружено: 6 ссылок на копии. Общий вес: 200."));
  }

  void savingEditedResultsReplacesBothFilesWithoutAsking() {
    WindowHarness harness;
    lay_out(harness, "0a 0b 0c 1d 1e");
    // An older pair under the same name makes this a real overwrite: with unedited results the
    // same situation brings up a question.
    harness.dir().write("work/Saved/x.vrl", "old list\r\n");
    harness.dir().write("work/Saved/x.txt", "old copies\r\n");
    auto& window = harness.start();
    reload(harness);
    window.results_view().select_row(0);
    QVERIFY(harness.trigger("Action12"));  // remove a row: the results are edited
    QCOMPARE(rows_of(window), QString("0b 0c 1d 1e"));

    harness.windows().expect("SaveNameWindow", save_as("x"));
    QVERIFY(harness.trigger("Action4"));
    QVERIFY(harness.windows().exhausted());
    QVERIFY2(harness.dialogs().calls().empty(), qPrintable(harness.dialogs().transcript().join('\n')));
    // The file list is copied as it stands, while the copy list is written from the rows now in
    // the view: the header is unchanged and the line of a is gone.
    QCOMPARE(lines_of(harness.work("Saved/x.vrl")), lines_of(harness.work("Report.vrl")));
    QCOMPARE(lines_of(harness.work("Saved/x.txt")), with_header(copy_lines(harness, "0b 0c 1d 1e")));
    QVERIFY(vr::test::command_on(window, Command::OpenSaved));
  }

  void savingUneditedResultsAsksBeforeReplacingTheFileList_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
  }

  void savingUneditedResultsAsksBeforeReplacingTheFileList() {
    QFETCH(bool, replace);
    WindowHarness harness;
    lay_out(harness, "0a 0b 1c 1d");
    harness.dir().write("work/Saved/x.vrl", "old list\r\n");
    harness.dir().write("work/Saved/x.txt", "old copies\r\n");
    harness.start();
    reload(harness);

    // The question comes up while the save-name window is still handling its Save button, so the
    // answer has to be queued before the action is triggered.
    harness.dialogs().expect_ask(replace);
    harness.windows().expect("SaveNameWindow", save_as("x"));
    QVERIFY(harness.trigger("Action4"));
    QVERIFY(harness.dialogs().exhausted());
    QCOMPARE(informed(harness), QStringList{"Файл уже существует. Заменить его?"});
    // The answer decides about the file list only. After No, x.vrl keeps its old line, while x.txt
    // is replaced by the work copy list in both cases.
    const auto list = replace ? lines_of(harness.work("Report.vrl")) : std::vector<std::string>{"old list"};
    QCOMPARE(lines_of(harness.work("Saved/x.vrl")), list);
    QCOMPARE(lines_of(harness.work("Saved/x.txt")), lines_of(harness.work("Report.txt")));

    // A new name is saved without a question.
    harness.dialogs().clear();
    harness.windows().expect("SaveNameWindow", save_as("y"));
    QVERIFY(harness.trigger("Action4"));
    QVERIFY(harness.dialogs().calls().empty());
    QCOMPARE(lines_of(harness.work("Saved/y.vrl")), lines_of(harness.work("Report.vrl")));
  }

  // The suggestion is the last part of the search folder. The root has no such part and gets a
  // word of its own, and an empty field falls back to the name of the work lists.
  void saveNameWindowSuggestsANameAndListsTheSavedNames_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("root folder") << "/"
                                 << "Диск";
    QTest::newRow("folder path") << "/home/u/Music/Rock"
                                 << "Rock";
    QTest::newRow("empty field") << ""
                                 << "Report";
  }

  void saveNameWindowSuggestsANameAndListsTheSavedNames() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    WindowHarness harness;
    lay_out(harness, "0a 0b");
    harness.dir().write("work/Saved/b.vrl", "");
    harness.dir().write("work/Saved/A.vrl", "");  // no companion: still a saved name
    harness.dir().write("work/Saved/c.txt", "");
    auto& window = harness.start();
    window.set_search_folder(folder);
    // Filled inside the step and compared after the action has ended. A failed check inside the
    // lambda would only leave the lambda, so the main comparisons stay outside it.
    QString shown;
    QStringList names;
    harness.windows().expect("SaveNameWindow", [&](QDialog& w) {
      auto* box = w.findChild<QComboBox*>("NameBox");
      shown = box->currentText();
      for (int i = 0; i < box->count(); ++i) names << box->itemText(i);
      QCOMPARE(w.windowTitle(), QString("Сохранение списка копий"));
      click(w, "CancelButton");
    });
    QVERIFY(harness.trigger("Action4"));
    QVERIFY(harness.windows().exhausted());
    QCOMPARE(shown, name);
    // The names come from the .vrl files: A is offered without a companion, and c, which has only
    // a .txt, is not.
    QCOMPARE(names, (QStringList{"A", "b"}));
    QCOMPARE(vr::paths::count_files(harness.work("Saved")), std::size_t{3});
  }

  void blankNamesAndNamesThatLeaveTheSavedFolderAreRefused() {
    WindowHarness harness;
    lay_out(harness, "0a 0b");
    harness.start();
    // Counted after the start, so that files the program creates while starting are not taken for
    // files written by a refused save.
    const std::size_t work_files = vr::paths::count_files(harness.work_dir());
    QStringList refused;
    harness.windows().expect("SaveNameWindow", [&](QDialog& w) {
      auto* box = w.findChild<QComboBox*>("NameBox");
      auto* save = w.findChild<QPushButton*>("SaveButton");
      for (const QString name : {"../up", "a/b", "..", "", " ", "  \t"}) {
        box->setEditText(name);
        if (!save->isEnabled()) refused << name;
        // Return is tried as well as the button's state, since a disabled button alone does not
        // show that the keyboard cannot save. If the window did close, the loop must not go on
        // using it.
        QTest::keyClick(box, Qt::Key_Return);
        if (!w.isVisible()) return;
      }
      // An acceptable name has to enable the button again; otherwise a button that is always
      // disabled would pass the loop above.
      box->setEditText("fine");
      QVERIFY(save->isEnabled());
      w.reject();
    });
    QVERIFY(harness.trigger("Action4"));
    QCOMPARE(refused, (QStringList{"../up", "a/b", "..", "", " ", "  \t"}));
    QCOMPARE(vr::paths::count_files(harness.work("Saved")), std::size_t{0});
    QCOMPARE(vr::paths::count_files(harness.work_dir()), work_files);
    // This is where "../up" would land when taken from the Saved folder.
    QVERIFY(!vr::paths::exists(harness.dir() / "work/up.vrl"));
    QVERIFY(harness.dialogs().calls().empty());
  }

  void saveListNeedsBothLists() {
    WindowHarness harness;
    lay_out(harness, "0a 0b");
    harness.start();
    // The lists are removed one after the other to show the order of the checks. The second time
    // both are missing, yet the single message names the file list, so that one is looked for
    // first. No save-name window is expected in either case.
    vr::paths::remove_file(harness.work("Report.txt"));
    harness.dialogs().expect_inform();
    QVERIFY(harness.trigger("Action4"));
    vr::paths::remove_file(harness.work("Report.vrl"));
    harness.dialogs().expect_inform();
    QVERIFY(harness.trigger("Action4"));
    QCOMPARE(informed(harness), (QStringList{"Файл списка копий файлов Report.txt не найден",
                                             "Файл списка файлов Report.vrl не найден"}));
  }

  void aSavedFolderThatCannotBeWrittenLosesNothing() {
    if (!vr::test::is_root()) QSKIP("needs root to mount a read-only folder");
    WindowHarness harness;
    lay_out(harness, "0a 0b");
    harness.dir().write("work/Saved/x.vrl", "old list\r\n");
    harness.start();
    const std::string saved = harness.work("Saved");
    // Permission bits do not stop root, so the folder is made read-only by a mount. Binding it
    // onto itself turns it into a mount point, which can then be remounted read-only without
    // touching the rest of the file system.
    if (mount(saved.c_str(), saved.c_str(), nullptr, MS_BIND, nullptr) != 0) QSKIP("cannot bind-mount");
    if (mount(nullptr, saved.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      // The first mount has already succeeded here and must be undone before the skip leaves the
      // test.
      umount(saved.c_str());
      QSKIP("cannot remount read-only");
    }
    bool still_open = false;
    // Two dialogs in this order: x.vrl exists, so replacing it is asked and allowed, and only then
    // does writing fail with an error.
    harness.dialogs().expect_ask(true);
    harness.dialogs().expect_error();
    harness.windows().expect("SaveNameWindow", [&](QDialog& w) {
      save_as("x")(w);
      still_open = w.isVisible();
      w.reject();
    });
    QVERIFY(harness.trigger("Action4"));
    const auto list_after = lines_of(harness.work("Saved/x.vrl"));
    // Unmounted before the checks that follow, because a failed check returns at once and would
    // leave the mount behind.
    umount(saved.c_str());
    QVERIFY(harness.dialogs().exhausted());
    QCOMPARE(harness.dialogs().calls().back().text,
             QString::fromStdString("Не удаётся создать файл " + saved + "/x.vrl"));
    QVERIFY(still_open);
    QCOMPARE(list_after, std::vector<std::string>{"old list"});
  }

  // Saved swapped for a link to another folder while the program runs: the save is refused with
  // the standard error box naming it, and nothing is written in the link's target.
  void aLinkInPlaceOfTheSavedFolderIsRefused() {
    WindowHarness harness;
    lay_out(harness, "0a 0b");
    harness.start();
    const std::string saved = harness.work("Saved");
    const std::string elsewhere = harness.dir().mkdir("elsewhere");
    // Done after the start, so the program has already run with its work folder in place and must
    // notice the link at the moment of saving.
    std::filesystem::remove_all(saved);
    QCOMPARE(::symlink(elsewhere.c_str(), saved.c_str()), 0);
    bool still_open = false;
    harness.dialogs().expect_error();
    harness.windows().expect("SaveNameWindow", [&](QDialog& w) {
      save_as("x")(w);
      still_open = w.isVisible();
      w.reject();
    });
    QVERIFY(harness.trigger("Action4"));
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QCOMPARE(harness.dialogs().calls().back().text,
             QString::fromStdString("Не удаётся создать папку " + saved));
    // A failed save leaves the window open, so the user can try again; the step then closes it by
    // rejecting.
    QVERIFY(still_open);
    QCOMPARE(vr::paths::count_files(elsewhere), std::size_t{0});
  }

  void keepEditsPromptBeforeResultsAreDiscarded_data() {
    QTest::addColumn<QString>("case_name");
    QTest::newRow("no") << "no";
    QTest::newRow("yes") << "yes";
    QTest::newRow("yes without a file list") << "no file list";
    QTest::newRow("after another window") << "other window";
    QTest::newRow("unedited") << "unedited";
  }

  void keepEditsPromptBeforeResultsAreDiscarded() {
    QFETCH(QString, case_name);
    WindowHarness harness;
    lay_out(harness, "0a 0b 0c 1d 1e");
    auto& window = harness.start();
    reload(harness);
    if (case_name != "unedited") {
      window.results_view().select_row(0);
      QVERIFY(harness.trigger("Action12"));
    }
    // Opening the save-name window is enough to drop the prompt, even if nothing is saved there:
    // the case is edited, yet no question is expected later.
    if (case_name == "other window") {
      harness.windows().expect("SaveNameWindow");  // opened and closed again
      QVERIFY(harness.trigger("Action4"));
    }
    // Removed only after the reload, since the work lists are needed to get edited results at all.
    // Answering Yes then brings a message instead of the save-name window.
    if (case_name == "no file list") vr::paths::remove_file(harness.work("Report.vrl"));
    const bool asked = case_name == "no" || case_name == "yes" || case_name == "no file list";
    if (asked) harness.dialogs().expect_ask(case_name != "no");
    if (case_name == "no file list") harness.dialogs().expect_inform();
    if (case_name == "yes") harness.windows().expect("SaveNameWindow", save_as("kept"));

    QVERIFY(harness.trigger("Action8"));  // clear results
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QVERIFY(harness.windows().exhausted());
    QStringList expected;
    if (asked) expected << "Сохранить изменения после редактирования?";
    if (case_name == "no file list")
      expected << "Файл списка файлов Report.vrl не найден. Пересохранение невозможно.";
    QCOMPARE(informed(harness), expected);
    // The results are cleared in each case, including the one where Yes was answered but saving
    // was impossible.
    QCOMPARE(window.results_view().rowCount(), 0);
    if (case_name == "yes")
      QCOMPARE(lines_of(harness.work("Saved/kept.txt")), with_header(copy_lines(harness, "0b 0c 1d 1e")));
  }

  void keepEditsPromptRunsBeforeSearchAndExit() {
    WindowHarness harness;
    lay_out(harness, "0a 0b 0c 1d 1e");
    auto& window = harness.start();
    reload(harness);
    window.results_view().select_row(0);
    QVERIFY(harness.trigger("Action12"));
    harness.dialogs().expect_ask(false);
    QVERIFY(harness.trigger("Action2"));
    QCOMPARE(harness.dialogs().calls().front().text, QString("Сохранить изменения после редактирования?"));

    // A second harness gives fresh edits for the exit, because the first one has already used up
    // its prompt on the search. No means going on without saving, so the exit takes place.
    WindowHarness other;
    lay_out(other, "0a 0b 0c 1d 1e");
    auto& second = other.start();
    reload(other);
    second.results_view().select_row(0);
    QVERIFY(other.trigger("Action12"));
    other.dialogs().expect_ask(false);
    QVERIFY(other.trigger("Action14"));
    QCOMPARE(other.exit_code(), 1);
    QVERIFY(other.dialogs().exhausted());
  }

  void openingASavedListCopiesItInPlaceAndReloadsIt() {
    WindowHarness harness;
    lay_out(harness, "0a 0b");
    harness.dir().mkdir("work/Saved");
    // The saved list differs from the work list in its files and in its folder, /saved against
    // /data, so the checks below can tell which of the two was loaded.
    QVERIFY(vr::lines::write(harness.work("Saved/b.vrl"),
                             {file(harness, 'c'), file(harness, 'd'), file(harness, 'e')}));
    QVERIFY(vr::lines::write(harness.work("Saved/b.txt"),
                             with_header(copy_lines(harness, "0c 0d 0e"), "/saved")));
    QVERIFY(vr::lines::write(harness.work("Saved/C.vrl"), std::vector<std::string>{}));
    QVERIFY(vr::lines::write(harness.work("Saved/C.txt"), header()));
    QVERIFY(vr::lines::write(harness.work("Saved/a.vrl"), std::vector<std::string>{}));  // no companion
    auto& window = harness.start();
    QStringList entries;
    QString tally, title;
    harness.windows().expect("SavedListsWindow", [&](QDialog& w) {
      // The step receives a plain dialog. The cast relies on the window name given to the script,
      // so the name and the type must be changed together.
      auto& lists = static_cast<vr::results::SavedListsWindow&>(w);
      entries = lists.entries();
      tally = lists.tally();
      title = w.windowTitle();
      QCOMPARE(lists.selected_entry(), QString("b.vrl"));
      click(w, "OpenButton");
    });
    QVERIFY(harness.trigger("Action3"));
    QVERIFY2(harness.dialogs().calls().empty(), qPrintable(harness.dialogs().transcript().join('\n')));
    // The order ignores case: by plain byte order C would come before b. The entry a.vrl is left
    // out because it has no copy list beside it.
    QCOMPARE(entries, (QStringList{"b.vrl", "C.vrl"}));
    QCOMPARE(tally, QString("    Сохраненных списков: 2"));
    QCOMPARE(title, QString("Открытие списка копий"));
    QCOMPARE(lines_of(harness.work("Report.vrl")), lines_of(harness.work("Saved/b.vrl")));
    QCOMPARE(lines_of(harness.work("Report.txt")), lines_of(harness.work("Saved/b.txt")));
    QCOMPARE(rows_of(window), QString("0c 0d 0e"));
    QCOMPARE(window.search_folder(), QString("/saved"));
    QCOMPARE(window.results().recorded_rows, std::size_t{3});  // counted after the window closed
    QVERIFY(!vr::test::command_on(window, Command::Reload));

    // A saved copy list without copy lines: T::NoCopyReferences, the work copy goes, the saved files stay.
    harness.windows().expect("SavedListsWindow", [&](QDialog& w) {
      // Index 1 is C.vrl, whose copy list has a header and no copy lines. Return in the list opens
      // it just as the button did for b.vrl.
      static_cast<vr::results::SavedListsWindow&>(w).select(1);
      QTest::keyClick(w.findChild<QListWidget*>("SavedListBox"), Qt::Key_Return);
    });
    harness.dialogs().expect_inform();
    QVERIFY(harness.trigger("Action3"));
    QCOMPARE(informed(harness), QStringList{kNoCopies});
    QVERIFY(!vr::paths::exists(harness.work("Report.txt")));
    QVERIFY(vr::paths::exists(harness.work("Saved/C.txt")));
    QCOMPARE(rows_of(window), QString("0c 0d 0e"));  // the view stays
  }

  void deletingTheLastSavedListClosesTheWindow() {
    WindowHarness harness;
    lay_out(harness, "0a 0b");
    for (const char* name : {"Saved/p.vrl", "Saved/p.txt", "Saved/q.vrl", "Saved/q.txt"})
      harness.dir().write(std::string("work/") + name, "");
    auto& window = harness.start();
    QStringList tallies, selected;
    bool closed_early = false;
    harness.windows().expect("SavedListsWindow", [&](QDialog& w) {
      auto& lists = static_cast<vr::results::SavedListsWindow&>(w);
      // Each answer is queued right before the click that needs it. No leaves p.vrl selected; Yes
      // deletes its pair and moves the selection to q.vrl, with the window still open.
      harness.dialogs().expect_ask(false);
      click(w, "DeleteButton");  // No: the entry stays
      selected << lists.selected_entry();
      harness.dialogs().expect_ask(true);
      click(w, "DeleteButton");
      tallies << lists.tally();
      selected << lists.selected_entry();
      closed_early = !w.isVisible();
      QVERIFY(vr::test::command_on(window, Command::OpenSaved));
      harness.dialogs().expect_ask(true);
      QTest::keyClick(w.findChild<QListWidget*>("SavedListBox"), Qt::Key_Delete);
    });
    QVERIFY(harness.trigger("Action3"));
    QVERIFY(harness.dialogs().exhausted());
    QVERIFY(!closed_early);
    QCOMPARE(informed(harness),
             (QStringList{"Удалить сохраненный список p.vrl", "Удалить сохраненный список p.vrl",
                          "Удалить сохраненный список q.vrl"}));
    QCOMPARE(selected, (QStringList{"p.vrl", "q.vrl"}));
    // After a deletion the tally has no leading spaces, unlike the text on opening, which starts
    // with four. The comparison is exact, so the two forms must not be mixed up.
    QCOMPARE(tallies, QStringList{"Сохраненных списков: 1"});
    QCOMPARE(vr::paths::count_files(harness.work("Saved")), std::size_t{0});
    QVERIFY(!vr::test::command_on(window, Command::OpenSaved));
  }

  void deleteAllDeletesTheListedPairs_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
  }

  void deleteAllDeletesTheListedPairs() {
    QFETCH(bool, yes);
    WindowHarness harness;
    lay_out(harness, "0a 0b");
    for (const char* name : {"Saved/p.vrl", "Saved/p.txt", "Saved/q.vrl", "Saved/q.txt", "Saved/r.vrl"}) {
      harness.dir().write(std::string("work/") + name, "");
    }
    auto& window = harness.start();
    harness.dialogs().expect_ask(yes);
    harness.windows().expect("SavedListsWindow", [&](QDialog& w) { click(w, "DeleteAllButton"); });
    QVERIFY(harness.trigger("Action3"));
    QCOMPARE(informed(harness), QStringList{"Удалить все сохраненные списки?"});
    // Of the five files, Yes deletes the two pairs and leaves r.vrl alone; No leaves all five.
    QCOMPARE(vr::paths::count_files(harness.work("Saved")),
             std::size_t{yes ? 1u : 5u});  // r.vrl was not listed
    QCOMPARE(vr::test::command_on(window, Command::OpenSaved), !yes);

    // Only a list without its companion is left: nothing to open.
    if (yes) {
      // The command was switched off by the deletion although r.vrl is still there, so the action
      // is enabled by hand to reach the message for an empty list.
      harness.action("Action3")->setEnabled(true);
      harness.dialogs().expect_inform();
      QVERIFY(harness.trigger("Action3"));
      QCOMPARE(informed(harness).last(), QString("Сохраненные списки не найдены"));
    }
  }

  void openingAsksToKeepEditsFirst() {
    WindowHarness harness;
    lay_out(harness, "0a 0b 0c 1d 1e");
    harness.dir().write("work/Saved/p.vrl", "");
    harness.dir().write("work/Saved/p.txt", "");
    auto& window = harness.start();
    reload(harness);
    window.results_view().select_row(0);
    QVERIFY(harness.trigger("Action12"));
    // The order matters: the prompt comes first, then the save-name window, then the saved lists.
    // The folder has to be read after the save, or edited.vrl would be missing from the entries.
    harness.dialogs().expect_ask(true);
    harness.windows().expect("SaveNameWindow", save_as("edited"));
    QStringList entries;
    harness.windows().expect("SavedListsWindow", [&](QDialog& w) {
      entries = static_cast<vr::results::SavedListsWindow&>(w).entries();
      click(w, "CloseButton");
    });
    QVERIFY(harness.trigger("Action3"));
    QVERIFY(harness.windows().exhausted());
    QCOMPARE(entries, (QStringList{"edited.vrl", "p.vrl"}));  // the list saved just now is offered
    // Closing the window without opening a list leaves the edited rows as they were.
    QCOMPARE(rows_of(window), QString("0b 0c 1d 1e"));
  }
};

QTEST_MAIN(SavedListCommandsTest)
#include "test_saved_list_commands.moc"
