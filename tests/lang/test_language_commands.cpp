// The language chooser, the help and about windows and the texts they apply, through the real
// main window.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/main_window.h"
#include "common/lines.h"
#include "common/text.h"
#include "lang/about_window.h"
#include "lang/default_language.h"
#include "lang/help_window.h"
#include "lang/language_file.h"
#include "lang/language_files.h"
#include "lang/language_window.h"
#include "results/results.h"
#include "results/results_view.h"
#include "settings/settings_store.h"
#include "window_harness.h"

using vr::T;
using vr::app::Command;
using vr::lang::AboutWindow;
using vr::lang::HelpWindow;
using vr::lang::LanguageWindow;
using vr::test::hover;
using vr::test::WindowHarness;

namespace {

// QString built from a const char* reads it as UTF-8, so this source has to stay UTF-8 for the
// comparisons with Russian titles and labels to hold.
const char* const kRussianTitle = "Vantorel [Версия 5.1 - Final Version] - программа для поиска копий файлов";
const char* const kEnglishTitle =
    "Vantorel [Version 5.1 - Final Version] - a program for finding copies of files";

// VR_RESOURCES is a macro that the build has to define. The slash is added here, so relative
// starts without one.
std::string shipped(const std::string& relative) { return std::string(VR_RESOURCES) + "/" + relative; }

// Lays a shipped file into the harness's work folder under the same name.
void lay_in(WindowHarness& harness, const std::string& relative) {
  // The bytes are copied unchanged, so the file keeps the encoding it is shipped in. The tests lay
  // their files in before start(), so that they are there when the program looks for them.
  harness.dir().write("work/" + relative, vr::test::read_file(shipped(relative)));
}

// The stored setting is compared with this path as a plain string, so both must spell the folder
// and the file in exactly the same way.
std::string language_path(WindowHarness& harness, const std::string& file) {
  return harness.work("Language/" + file);
}

// Reads the setting the program has written, not the table it holds in memory. A test can so tell
// a language that was stored from one that was merely shown.
std::string stored_language(WindowHarness& harness) {
  return harness.registry().read_string(vr::settings::kMainKey, vr::settings::kLanguageValue);
}

// The default file with its entries cut to count (the name line and the structure kept) or
// with extra entries appended.
std::string default_file_with_entries(std::size_t count) {
  // Works on the raw bytes of the default file, which are in code page 1251. The filler added
  // below is ASCII, so the result reads in the same encoding.
  std::vector<std::string> lines = vr::lines::split(vr::lang::default_language_file_bytes());
  std::size_t entries = 0;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool entry = i > 0 && !lines[i].empty() && lines[i].front() != '@';
    // The counter also goes up for entries that are dropped. With 324 entries and a count of 323,
    // the last one raises it to 324 and is skipped, and the loop below then has nothing to add.
    if (entry && ++entries > count) continue;
    kept.push_back(lines[i]);
  }
  // Runs when the file has fewer entries than asked for: with a count of 330 and 324 entries in
  // the file, six are appended.
  for (; entries < count; ++entries) kept.push_back("&Extra");
  std::string bytes;
  for (const auto& line : kept) bytes += line + "\r\n";
  return bytes;
}

// Runs a command through its menu item, as a user would. Expected windows have to be queued before
// this call, since the tests check right after it that they have been opened and dealt with. A
// failed QVERIFY here leaves this helper, not the test that called it.
void run_command(WindowHarness& harness, Command command) {
  QAction* menu = harness.window().controls(command).menu;
  QVERIFY(menu && menu->isEnabled());
  menu->trigger();
}

// The names come in the order of the rows, so comparing the list also checks its sorting.
QStringList names_of(const LanguageWindow& window) {
  QStringList names;
  for (int row = 0; row < window.name_list()->count(); ++row) names << window.name_list()->item(row)->text();
  return names;
}

QString menu_title(vr::app::MainWindow& window, int index) {
  return window.menuBar()->actions().at(index)->text();
}

// A press and a double-click on the list's row.
void double_click(QListWidget* list, int row) {
  // An item view gets its mouse events through its viewport, and visualItemRect() is in viewport
  // coordinates too, so the point needs no conversion.
  QWidget* viewport = list->viewport();
  const QPoint at = list->visualItemRect(list->item(row)).center();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // sendEvent() delivers at once and leaves ownership with the caller, which an event on the stack
  // needs; postEvent() would take it over and delete it later.
  QApplication::sendEvent(viewport, &twice);
}

// Asks Qt for the label of its own Yes button, which shows whose translation of Qt's texts is
// installed. With no translation the source text "&Yes" comes back.
QString qt_yes_text() { return QCoreApplication::translate("QPlatformTheme", "&Yes"); }

}  // namespace

// The slots build their own harness, so no settings or files pass from one test to the next. The
// usual order is: lay files in, start(), queue the expected window with a handler, run the
// command, then check that nothing queued is left over. A failed QCOMPARE or QVERIFY inside a
// handler returns from the handler alone, so the code after the command still runs.
class LanguageCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // The test lays no language file in, yet after the start the setting names VR51_Rus.lvr and the
  // chooser lists it. Applying the language already in use must leave the title and the setting as
  // they were.
  void onlyTheDefaultFileIsListedAndCanBeApplied() {
    WindowHarness harness;
    auto& window = harness.start();
    const std::string default_path = language_path(harness, "VR51_Rus.lvr");
    QCOMPARE(stored_language(harness), default_path);
    // Set by the last statement of the handler, so it stays false if the window never opened or if
    // an earlier check in the handler failed.
    bool seen = false;
    harness.windows().expect("LanguageWindow", [&](QDialog& dialog) {
      // static_cast makes no check at run time, so the class named here must be the one whose name
      // was given to expect().
      auto& chooser = static_cast<LanguageWindow&>(dialog);
      QCOMPARE(chooser.windowTitle(), QString("Язык"));
      QCOMPARE(chooser.apply_button()->text(), QString("Применить"));
      QCOMPARE(chooser.close_button()->text(), QString("Закрыть"));
      QCOMPARE(names_of(chooser), QStringList{"Русский"});
      QCOMPARE(chooser.selected(), 0);
      // Apply is enabled on opening even though the selected row is the language in use. It goes
      // off after the click below.
      QVERIFY(chooser.apply_enabled());
      QTest::mouseClick(chooser.apply_button(), Qt::LeftButton);
      QVERIFY(!chooser.apply_enabled());
      seen = true;
    });
    run_command(harness, Command::Language);
    QVERIFY(seen && harness.windows().exhausted());
    QCOMPARE(window.windowTitle(), QString(kRussianTitle));
    QCOMPARE(stored_language(harness), default_path);
    QCOMPARE(window.action_line(), QString("Найдено копий: 0"));
  }

  // Russian is in use, but the chooser opens on row 0, which is English. Moving to the row of the
  // language in use turns Apply off, and moving away turns it on again.
  void selectingTheLanguageInUseDisablesApply() {
    WindowHarness harness;
    lay_in(harness, "Language/VR51_Eng.lvr");
    harness.start();
    harness.windows().expect("LanguageWindow", [&](QDialog& dialog) {
      auto& chooser = static_cast<LanguageWindow&>(dialog);
      QCOMPARE(names_of(chooser), (QStringList{"English", "Русский"}));
      QCOMPARE(chooser.selected(), 0);
      QVERIFY(chooser.apply_enabled());
      chooser.name_list()->setCurrentRow(1);
      QVERIFY(!chooser.apply_enabled());
      chooser.name_list()->setCurrentRow(0);
      QVERIFY(chooser.apply_enabled());
      // Leaves row 0, so that selecting it again below is a real change of row, and starts from a
      // disabled button, so that a button left as it is can be told from one that was enabled.
      chooser.name_list()->setCurrentRow(1);
      // Without the Main key the key is made and the button left as it is.
      QVERIFY(harness.registry().delete_key(vr::settings::kMainKey));
      chooser.name_list()->setCurrentRow(0);
      QVERIFY(harness.registry().key_exists(vr::settings::kMainKey));
      QVERIFY(!chooser.apply_enabled());
      QTest::keyClick(chooser.name_list(), Qt::Key_Escape);
      QVERIFY(!chooser.isVisible());
    });
    run_command(harness, Command::Language);
    QVERIFY(harness.windows().exhausted());
  }

  // The first three rows stand around the limit of 324 entries: one too few, just enough, and six
  // more than needed. For the rows with random bytes the entries column is not used.
  void aFileWithTooFewEntriesOrNoTextIsRefused_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("bytes");  // the file; empty: the default file cut to entries
    QTest::newRow("323 entries") << 323 << false << QByteArray();
    QTest::newRow("324 entries") << 324 << true << QByteArray();
    QTest::newRow("330 entries") << 330 << true << QByteArray();
    // 100 KB from /dev/urandom: hundreds of lines, as many entries as a language file, but not text.
    QFile urandom("/dev/urandom");
    // Unbuffered, so that QFile asks the device for no more than the read below wants.
    QVERIFY(urandom.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const QByteArray random = urandom.read(100 * 1024);
    // read() may return fewer bytes than asked for, and the rows below count on the full 100 KB to
    // have enough lines.
    QCOMPARE(random.size(), 100 * 1024);
    QTest::newRow("random bytes") << 0 << false << random;
    // The mark makes the same bytes be read as UTF-8. Without it, bytes that are not valid UTF-8
    // are read as code page 1251, so the two rows take different ways through the decoder.
    QTest::newRow("random bytes after a byte-order mark")
        << 0 << false << QByteArray("\xEF\xBB\xBF") + random;
  }

  // Applies the file from the chooser and checks both outcomes. An accepted file replaces the
  // table, the stored path and the action line; a refused one brings up a message and leaves all
  // three alone.
  void aFileWithTooFewEntriesOrNoTextIsRefused() {
    QFETCH(int, entries);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, bytes);
    WindowHarness harness;
    // Named to stand first; its name line is that of the default file.
    harness.dir().write(
        "work/Language/AAA.lvr",
        bytes.isEmpty() ? default_file_with_entries(static_cast<std::size_t>(entries)) : bytes.toStdString());
    auto& window = harness.start();
    const std::string default_path = language_path(harness, "VR51_Rus.lvr");
    // A marker text: applying a language overwrites it with the count of copies, so finding it
    // again shows that nothing was applied.
    window.set_action("before");
    // Queued for a refused file alone, and before the command, because the message comes up while
    // the chooser is still open.
    if (!accepted) harness.dialogs().expect_inform();
    harness.windows().expect("LanguageWindow", [&](QDialog& dialog) {
      auto& chooser = static_cast<LanguageWindow&>(dialog);
      QCOMPARE(chooser.selected(), 0);
      QTest::mouseClick(chooser.apply_button(), Qt::LeftButton);
      // After a refusal Apply stays enabled, while a successful change turns it off.
      QCOMPARE(chooser.apply_enabled(), !accepted);
    });
    run_command(harness, Command::Language);
    QVERIFY(harness.dialogs().exhausted());
    // Entries beyond the 324 are kept in the table, so the file with 330 gives a size of 330. A
    // refused file leaves the 324 of the default table.
    QCOMPARE(harness.program().texts().size(), accepted ? std::size_t(entries) : std::size_t(324));
    // Holds in both cases, as the accepted files carry the default texts, with any extra entries
    // coming after them.
    QCOMPARE(harness.program().texts().text(T::JunkDeletedCount),
             std::string("При сканировании удалено мусорных файлов:"));
    QCOMPARE(window.windowTitle(), QString(kRussianTitle));
    if (accepted) {
      QCOMPARE(stored_language(harness), language_path(harness, "AAA.lvr"));
      QCOMPARE(window.action_line(), QString("Найдено копий: 0"));
    } else {
      const auto& call = harness.dialogs().calls().front();
      QCOMPARE(call.caption, QString("Сообщение"));
      QCOMPARE(call.text, QString("Языковой файл поврежден"));
      QCOMPARE(stored_language(harness), default_path);
      QCOMPARE(window.action_line(), QString("before"));
    }
  }

  // Changes from Russian to English with rows already in the results, then looks at the main
  // window, at windows opened afterwards and at a second start. The rows have to be there before
  // the change, since their sizes and the action line must be written anew.
  void englishReachesEveryTextOfTheMainWindowAndTheNextStart() {
    WindowHarness harness;
    lay_in(harness, "Language/VR51_Eng.lvr");
    lay_in(harness, "Help/English/About.txt");
    auto& window = harness.start();
    QCOMPARE(window.mask_box()->toolTip(), QString("Укажите расширение по которому будет идти поиск копий"));
    // 1536 bytes are 1.5 KB, which gives the "1,50" in the size column.
    const std::string kept = harness.dir().write("tree/kept.txt", std::string(1536, 'k'));
    window.results_view().add_row(kept, "0");
    window.results_view().add_row(kept, "1");
    // The row added with "1" has its size set in by six spaces; the one added with "0" has none,
    // as the checks after the change show.
    QCOMPARE(window.results_view().cell_text(1, 3), std::string("      1,50 Кб"));
    harness.windows().expect("LanguageWindow", [&](QDialog& dialog) {
      auto& chooser = static_cast<LanguageWindow&>(dialog);
      // Row 0 is English, which sorts before "Русский", so Enter needs no selection first.
      QCOMPARE(chooser.selected(), 0);
      // Enter in the name list applies; the chooser itself speaks the new language at once.
      QTest::keyClick(chooser.name_list(), Qt::Key_Return);
      QCOMPARE(chooser.windowTitle(), QString("Language"));
      QCOMPARE(chooser.apply_button()->text(), QString("Apply"));
      QVERIFY(!chooser.apply_enabled());
      QVERIFY(chooser.isVisible());
      // Applying leaves the chooser open, so the handler has to close it for the command to end.
      chooser.reject();
    });
    run_command(harness, Command::Language);
    QVERIFY(harness.windows().exhausted());

    QCOMPARE(window.windowTitle(), QString(kEnglishTitle));
    QCOMPARE(menu_title(window, 0), QString("File"));
    QCOMPARE(menu_title(window, 1), QString("Edit"));
    QCOMPARE(menu_title(window, 2), QString("Options"));
    // The return type is spelled out because a lambda would otherwise return a copy of the
    // controls rather than a reference to them.
    const auto& c = [&](Command command) -> const vr::app::CommandControls& {
      return window.controls(command);
    };
    // Between them these checks touch the menu, the pop-up menu, the bottom buttons, the tool
    // buttons and the images, because one command has its text in several places.
    QCOMPARE(c(Command::CreateList).menu->text(), QString("Create list"));
    QCOMPARE(c(Command::Exit).menu->text(), QString("Exit"));
    QCOMPARE(c(Command::Language).menu->text(), QString("Language"));
    QCOMPARE(c(Command::Reload).menu->text(), QString("Загрузить список копий"));
    QCOMPARE(c(Command::Clear).popup->text(), QString("Clear window (F7)"));
    QCOMPARE(c(Command::FileInfo).bottom->text(), QString("File properties (Space)"));
    QCOMPARE(c(Command::CreateList).tool->toolTip(), QString("Create list"));
    QCOMPARE(c(Command::CreateList).image->toolTip(), QString("Create list"));
    QCOMPARE(c(Command::Stop).image->toolTip(), QString("Stop the search"));
    QCOMPARE(c(Command::JunkReport).tool->toolTip(),
             QString("Report of junk files removed by earlier scans"));
    QCOMPARE(window.mask_box()->toolTip(), QString("Search only the files that match this mask"));
    QCOMPARE(window.elapsed_text(), QString("Not started"));
    // The rows stay, told of and sized in the new language.
    const auto english = vr::lang::load_language_file(language_path(harness, "VR51_Eng.lvr"));
    // Must come before the lines below, which read the table through this optional.
    QVERIFY(english);
    // Both rows name the same file, so the total is 2 × 1536 = 3072 bytes.
    QCOMPARE(window.action_line(), QString::fromStdString(vr::results::rows_status_text(2, 3072, *english)));
    QVERIFY(window.action_line().startsWith(QString::fromStdString(english->text(vr::T::CopiesFound))));
    // The unit follows the language, but the decimal comma stays in English too.
    QCOMPARE(window.results_view().cell_text(0, 3), "1,50 " + english->text(vr::T::Kilobytes));
    QCOMPARE(window.results_view().cell_text(1, 3), "      1,50 " + english->text(vr::T::Kilobytes));
    const auto& view = window.results_view();
    // The leading spaces belong to the captions: 29, 27 and 5 of them before the translated words,
    // and none before the first.
    QCOMPARE(view.caption(0), QString("Drive"));
    QCOMPARE(view.caption(1), QString(29, ' ') + "Folder");
    QCOMPARE(view.caption(2), QString(27, ' ') + "File name");
    QCOMPARE(view.caption(3), QString(5, ' ') + "Size");
    QCOMPARE(window.results_view().rowCount(), 2);
    QCOMPARE(stored_language(harness), language_path(harness, "VR51_Eng.lvr"));

    window.show();
    // The hover checks need a window that is really on the screen, so the test waits until it has
    // been exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    hover(c(Command::CreateList).tool);
    QCOMPARE(window.status_text(), QString("  Create the file list"));
    hover(c(Command::Help).tool);
    QCOMPARE(window.status_text(), QString("  Open the help"));

    // The windows made after the change speak it too.
    harness.windows().expect("HelpWindow", [&](QDialog& dialog) {
      auto& help = static_cast<HelpWindow&>(dialog);
      QCOMPARE(help.windowTitle(), QString("Help"));
      QCOMPARE(help.topic_button(0)->text(), QString("Purpose"));
      QCOMPARE(help.close_button()->text(), QString("Close"));
      // Guards the next line: first() may not be called on an empty list.
      QVERIFY(!help.lines().isEmpty());
      QCOMPARE(help.lines().first(), QString("VANTOREL 5.1 - A PROGRAM FOR FINDING COPIES OF FILES"));
      hover(help.topic_button(0));
      // A hint for a button in the help window appears in the status line of the main window.
      QCOMPARE(window.status_text(), QString("  What the program is for"));
      help.reject();
    });
    harness.windows().expect("AboutWindow", [&](QDialog& dialog) {
      auto& about = static_cast<AboutWindow&>(dialog);
      QCOMPARE(about.windowTitle(), QString("About Vantorel"));
      hover(about.close_button());
      QCOMPARE(window.status_text(), QString("  Close the window"));
      about.reject();
    });
    // The commands run in the order in which their windows were queued above.
    run_command(harness, Command::Help);
    run_command(harness, Command::About);
    QVERIFY(harness.windows().exhausted());

    // A second start on the same harness finds the setting and the files the first one left, so
    // English here comes from what was stored.
    auto& again = harness.start();
    QCOMPARE(again.windowTitle(), QString(kEnglishTitle));
    QCOMPARE(again.controls(Command::Settings).menu->text(), QString("Settings"));
    QCOMPARE(again.mask_box()->toolTip(), QString("Search only the files that match this mask"));
  }

  // Goes from Russian to German, English and back to Russian in one run, each time by a
  // double-click in the list. Qt's own texts must change together with the program's table.
  void qtTextsFollowTheLanguageInUse() {
    WindowHarness harness;
    lay_in(harness, "Language/VR51_Deu.lvr");
    lay_in(harness, "Language/VR51_Eng.lvr");
    harness.start();
    QCOMPARE(qt_yes_text(), QString("&Да"));
    for (const auto& [row, yes] : {std::pair{0, "&Ja"}, std::pair{1, "&Yes"}, std::pair{2, "&Да"}}) {
      // A structured binding cannot be captured by name before C++20, so row is copied into a new
      // capture of the same name.
      harness.windows().expect("LanguageWindow", [row = row](QDialog& dialog) {
        auto& chooser = static_cast<LanguageWindow&>(dialog);
        // The double-click aims at the place of a row on the screen, so the list must be laid out
        // and shown first.
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        chooser.name_list()->setCurrentRow(row);
        double_click(chooser.name_list(), row);
        chooser.reject();
      });
      run_command(harness, Command::Language);
      QCOMPARE(harness.program().texts().name(), std::string(row == 0   ? "Deutsch"
                                                             : row == 1 ? "English"
                                                                        : "Русский"));
      // "&Yes" is also what Qt gives without a translation, so the English step shows that the
      // German one is no longer in use.
      QCOMPARE(qt_yes_text(), QString(yes));
    }
  }

  void aNewLanguageIsItsFileAndItsHelpFolder() {
    WindowHarness harness;
    // A language the program knows nothing of: its file says where its help is and which
    // language Qt's own texts speak.
    std::string italian =
        vr::lang::decode_language_bytes(vr::test::read_file(shipped("Language/VR51_Eng.lvr")));
    // Replaces the first line up to its carriage return, which relies on the shipped file ending
    // its lines with CR LF.
    italian.replace(0, italian.find('\r'), "Italiano");
    for (const auto& [from, to] : {std::pair{"HelpFolder=English", "HelpFolder=Italiano"},
                                   std::pair{"QtLanguage=en", "QtLanguage=it"}}) {
      const auto at = italian.find(from);
      // If the shipped file no longer held the setting, replace() would throw for a position of
      // npos; the check fails the test with a clear message first.
      QVERIFY(at != std::string::npos);
      // The length is that of the old text: "HelpFolder=Italiano" is one character longer than
      // what it replaces, and the rest of the file moves along.
      italian.replace(at, std::string(from).size(), to);
    }
    // The text was decoded to UTF-8 above, and the mark put in front says so to the reader.
    harness.dir().write("work/Language/VR51_Ita.lvr", "\xEF\xBB\xBF" + italian);
    harness.dir().write("work/Help/Italiano/About.txt", "\xEF\xBB\xBFGuida di Vantorel\r\n");
    harness.start();
    harness.windows().expect("LanguageWindow", [](QDialog& dialog) {
      auto& chooser = static_cast<LanguageWindow&>(dialog);
      QCOMPARE(names_of(chooser), (QStringList{"Italiano", "Русский"}));
      QTest::mouseClick(chooser.apply_button(), Qt::LeftButton);
      chooser.reject();
    });
    run_command(harness, Command::Language);
    QCOMPARE(harness.program().texts().name(), std::string("Italiano"));
    QCOMPARE(qt_yes_text(), QString("&Sì"));
    harness.windows().expect("HelpWindow", [](QDialog& dialog) {
      auto& help = static_cast<HelpWindow&>(dialog);
      // Neither the byte-order mark nor the final line end may show up: the file gives one line,
      // not two.
      QCOMPARE(help.lines(), QStringList{"Guida di Vantorel"});
      help.reject();
    });
    run_command(harness, Command::Help);
    QVERIFY(harness.windows().exhausted());
  }

  // ---- Help ------------------------------------------------------------------------------

  void helpShowsTheTopicsOfTheLanguageInUse() {
    WindowHarness harness;
    for (const char* topic : {"About.txt", "Interface.txt", "Options.txt"}) {
      lay_in(harness, std::string("Help/Russian/") + topic);
    }
    // An English topic lies beside the Russian ones, so the right lines show that the folder was
    // chosen by language.
    lay_in(harness, "Help/English/About.txt");
    harness.start();
    // The expected lines are read from the shipped files, so editing the help texts does not break
    // the comparison. A file that cannot be read gives an empty list.
    const auto russian = [](const char* topic) {
      QStringList lines;
      const auto text = vr::lang::read_help_text(shipped(std::string("Help/Russian/") + topic));
      if (text) {
        for (const auto& line : *text) lines << QString::fromStdString(line);
      }
      return lines;
    };
    harness.windows().expect("HelpWindow", [&](QDialog& dialog) {
      auto& help = static_cast<HelpWindow&>(dialog);
      QCOMPARE(help.windowTitle(), QString("Справка"));
      QCOMPARE(help.topic_button(0)->text(), QString("Назначение программы"));
      QCOMPARE(help.lines(), russian("About.txt"));
      QVERIFY(help.lines().first().startsWith("VANTOREL 5.1"));
      // The window opens with the focus on Close, not on the list of lines.
      QCOMPARE(help.focusWidget(), static_cast<QWidget*>(help.close_button()));
      QTest::mouseClick(help.topic_button(1), Qt::LeftButton);
      QCOMPARE(help.lines(), russian("Interface.txt"));
      QTest::mouseClick(help.topic_button(2), Qt::LeftButton);
      QCOMPARE(help.lines(), russian("Options.txt"));
      // The text panel is 177 pixels shorter than the window, while the button panel takes its
      // full height.
      QCOMPARE(help.text_panel()->height(), help.height() - 177);
      QCOMPARE(help.button_panel()->height(), help.height());
      QTest::keyClick(help.text_list(), Qt::Key_Escape);
      QVERIFY(!help.isVisible());
    });
    run_command(harness, Command::Help);
    QVERIFY(harness.windows().exhausted());
  }

  void helpOfAnUnknownLanguageFileIsEmpty() {
    WindowHarness harness;
    lay_in(harness, "Help/Russian/About.txt");
    // A copy of the default file under a name of the user's.
    harness.dir().write("work/Language/Mine.lvr", vr::lang::default_language_file_bytes());
    // Written before start(), which reads the setting to choose the language.
    harness.registry().write_string(vr::settings::kMainKey, vr::settings::kLanguageValue,
                                    language_path(harness, "Mine.lvr"));
    auto& window = harness.start();
    // The texts come from Mine.lvr and match the default ones, so the empty help below is not due
    // to a file that failed to load.
    QCOMPARE(window.windowTitle(), QString(kRussianTitle));
    harness.windows().expect("HelpWindow", [&](QDialog& dialog) {
      auto& help = static_cast<HelpWindow&>(dialog);
      QVERIFY(help.lines().isEmpty());
      // Button 0 is the telling one: its About.txt does lie in the Russian folder, and still
      // nothing is shown.
      for (int k = 0; k < 3; ++k) {
        QTest::mouseClick(help.topic_button(k), Qt::LeftButton);
        QVERIFY(help.lines().isEmpty());
      }
      help.reject();
    });
    run_command(harness, Command::Help);
    QVERIFY(harness.windows().exhausted());
  }

  void aMissingTopicKeepsTheOneShown() {
    WindowHarness harness;
    // One topic is in code page 1251 and the other in UTF-8 with a mark. "é" does not exist in
    // code page 1251, so it comes out right only if the mark is heeded. Interface.txt, the topic
    // of button 1, is left out on purpose of the test.
    harness.dir().write("work/Help/Russian/About.txt", vr::text::utf8_to_cp1251("О программе\r\n"));
    harness.dir().write("work/Help/Russian/Options.txt", "\xEF\xBB\xBFOptions \xC3\xA9\r\n");
    harness.start();
    int openings = 0;
    // One handler serves both openings, and openings tells them apart: the first resizes the
    // window, the second checks what came of it.
    const auto step = [&](QDialog& dialog) {
      auto& help = static_cast<HelpWindow&>(dialog);
      ++openings;
      // Every opening starts from About.txt, whatever was shown before.
      QCOMPARE(help.lines(), QStringList{"О программе"});
      QTest::mouseClick(help.topic_button(1), Qt::LeftButton);
      QCOMPARE(help.lines(), QStringList{"О программе"});
      QTest::mouseClick(help.topic_button(2), Qt::LeftButton);
      QCOMPARE(help.lines(), QStringList{"Options é"});
      QTest::mouseClick(help.topic_button(1), Qt::LeftButton);
      // The same missing topic now keeps Options.txt, so what stays is the last topic shown, not
      // the first one.
      QCOMPARE(help.lines(), QStringList{"Options é"});
      if (openings == 1) {
        help.resize(800, 600);
      } else {
        // The panels follow the height the window had when it opened.
        QCOMPARE(help.height(), 600);
        // That is 423 pixels for the window height of 600 set during the first opening.
        QCOMPARE(help.text_panel()->height(), 600 - 177);
        QCOMPARE(help.button_panel()->height(), 600);
      }
      QTest::mouseClick(help.close_button(), Qt::LeftButton);
      QVERIFY(!help.isVisible());
    };
    harness.windows().expect("HelpWindow", step);
    harness.windows().expect("HelpWindow", step);
    run_command(harness, Command::Help);
    run_command(harness, Command::Help);
    // Shows that the handler ran for both commands, since its own checks count for nothing if it
    // is never called.
    QCOMPARE(openings, 2);
  }

  // ---- About -----------------------------------------------------------------------------

  void aboutShowsItsPictureWhereThereIsOne() {
    // One pass with a picture and one without, each with a fresh harness, so the second finds no
    // file left by the first.
    for (const bool with_picture : {true, false}) {
      WindowHarness harness;
      if (with_picture) {
        // QImage::save() does not create folders, so this one has to exist first.
        harness.dir().mkdir("work/Pictures");
        QImage picture(359, 503, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(QString::fromStdString(harness.work("Pictures/About.jpg")), "JPG"));
      }
      harness.start();
      harness.windows().expect("AboutWindow", [&](QDialog& dialog) {
        auto& about = static_cast<AboutWindow&>(dialog);
        QCOMPARE(about.windowTitle(), QString("О программе..."));
        QCOMPARE(about.close_button()->text(), QString("Закрыть"));
        // The label holds a pixmap exactly when the file is there; without it the window still
        // opens and closes as usual.
        QCOMPARE(about.picture()->pixmap().isNull(), !with_picture);
        QTest::mouseClick(about.close_button(), Qt::LeftButton);
        QVERIFY(!about.isVisible());
      });
      run_command(harness, Command::About);
      QVERIFY(harness.windows().exhausted());
    }
  }
};

// Supplies main() with an application object and runs the private slots. As the Q_OBJECT class is
// declared in a .cpp file, its moc output has to be included here, after the class.
QTEST_MAIN(LanguageCommandsTest)
#include "test_language_commands.moc"
