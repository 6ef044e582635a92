/*
 * Drives the main window through its public interface and checks what it shows: icons, enabled
 * commands, captions, menus, the clock and the state after a stop. Each test builds its own
 * WindowHarness, so no work folder or window carries over from one test to the next. Files,
 * registry values and icon themes that matter are put in place first, since harness.start() is
 * where the window takes them up; only then are its widgets and actions read. The icon theme
 * settings belong to the whole process, so the test that changes them puts them back.
 */
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <set>

#include "actions/program_icon.h"
#include "app/main_window.h"
#include "common/paths.h"
#include "common/text.h"
#include "lang/default_language.h"
#include "results/results_view.h"
#include "settings/settings_store.h"
#include "temp_dir.h"
#include "window_harness.h"

using vr::app::Command;
using vr::test::WindowHarness;

namespace {

// The heading of a copy list with no copies under it. The count of eight includes the blank line;
// a row such as "0|/a/x" added after it makes the ninth line, and startUpStates expects "reload"
// only then.
const char* kEightLines =
    "Проверялась директория:\r\n/data\r\nПоиск велся по расширению:\r\n*.*\r\n"
    "Проверено папок: 0\r\nПроверено файлов: 2\r\n\r\nНАЙДЕНЫ СЛЕДУЮЩИЕ КОПИИ:\r\n";

// How much a picture stands out on a light background: opacity times darkness (a white pixel
// still counts a little), summed over its pixels.
double ink(const QPixmap& picture) {
  // Plain ARGB32 keeps colour and opacity apart, so the two factors below can be read pixel by
  // pixel whatever format the pixmap came in.
  const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  double sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // An opaque black pixel adds 1.2, an opaque white one 0.2 and a fully transparent one 0, so
      // fading and lightening both lower the sum.
      sum += c.alphaF() * (1.2 - c.lightnessF());
    }
  }
  return sum;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // An unavailable tool button reads as such: its picture is plainly fainter than when it works,
  // whatever the colours of the theme's picture.
  void disabledToolButtonsArePlainlyFainter() {
    WindowHarness harness;
    auto& window = harness.start();
    // The cast relies on the Command values running from 0 to kCommandCount - 1 without gaps.
    for (int c = 0; c < vr::kCommandCount; ++c) {
      const auto command = static_cast<Command>(c);
      const char* name = vr::app::MainWindow::command_name(command);
      const QToolButton* tool = window.controls(command).tool;
      // A command need not have a tool button; those without one have no picture to compare.
      if (!tool) continue;
      const QIcon icon = tool->icon();
      // Both modes are taken at the same size, because ink() sums over pixels and would otherwise
      // grow with the area.
      const double on = ink(icon.pixmap(QSize(20, 20), QIcon::Normal));
      const double off = ink(icon.pixmap(QSize(20, 20), QIcon::Disabled));
      // The first condition rejects a blank picture, for which the comparison would say nothing.
      // With an ink of 100 when enabled, 49 passes when disabled and 50 fails.
      QVERIFY2(on > 0 && off < 0.5 * on, qPrintable(QString("%1: %2 against %3").arg(name).arg(off).arg(on)));
    }
  }

  // Qt Test calls startUpStates once for each row here. The "on" column is compared as an ordered
  // list, so names must stand in the order commands_on() gives them, not just be present.
  void startUpStates_data() {
    QTest::addColumn<QStringList>("files");  // relative path = contents, separated by '='
    QTest::addColumn<QStringList>("on");
    // The order is used below: mid(1) drops "create list" and mid(2) drops "exit" as well, which
    // lets a row insert its extra commands at their proper place between them.
    const QStringList always{"create list", "exit",  "settings",        "language",
                             "help",        "about", "delete to trash", "across"};
    QTest::newRow("empty work folder") << QStringList{} << always;
    QTest::newRow("file list and eight-line copy list")
        << QStringList{"Report.vrl=/a/x\r\n/a/y\r\n", QString("Report.txt=") + kEightLines}
        << (QStringList{"create list", "start search", "add folder", "save list"} + always.mid(1));
    QTest::newRow("nine-line copy list")
        << QStringList{"Report.vrl=/a/x\r\n/a/y\r\n", QString("Report.txt=") + kEightLines + "0|/a/x\r\n"}
        << (QStringList{"create list", "start search", "add folder", "save list", "exit", "reload"} +
            always.mid(2));
    // Report.vrl exists here but is empty: "save list" is still expected, while "start search" and
    // "add folder" are not, unlike in the two rows above.
    QTest::newRow("empty file list, saved list, junk store and report")
        << QStringList{"Report.vrl=", "Saved/one.vrl=/a\r\n", "Restored/Restored.dll=/a/x.bak\r\n",
                       "Restored/0000=x", "Restored.txt=report\r\n"}
        << (QStringList{"create list", "save list", "open saved", "exit", "recovery", "junk report"} +
            always.mid(2));
  }

  // The window icon is the icon theme's where the program is installed, else the program's own
  // drawing (as when it runs from its folder); the theme and its search paths are the test's own.
  void windowIconFromTheThemeElseDrawn() {
    // Search paths and theme name are global to the process; they are kept so that the end of the
    // test can restore them for the tests that follow.
    const QStringList searched = QIcon::themeSearchPaths();
    vr::test::TempDir themes;
    // The folder is still empty, so no theme can supply an icon and the first half must get the
    // drawn one.
    QIcon::setThemeSearchPaths({QString::fromStdString(themes.path())});
    {
      WindowHarness harness;
      const QIcon icon = harness.start().windowIcon();
      QVERIFY(!icon.isNull());
      QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
      QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
      // Both sides are brought to one format because QImage counts images of different formats as
      // unequal even when their pixels look the same.
      QCOMPARE(icon.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32),
               vr::actions::program_icon_picture(48).convertToFormat(QImage::Format_ARGB32));
      // Drawn when first asked for, it gives what the icon of all its pictures gives: at sizes
      // between and beyond them, disabled, and painted.
      QIcon pictures;
      for (const int side : vr::actions::kProgramIconSizes)
        pictures.addPixmap(QPixmap::fromImage(vr::actions::program_icon_picture(side)));
      for (const int side : {16, 40, 100, 300}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
          QCOMPARE(icon.actualSize(QSize(side, side), mode), pictures.actualSize(QSize(side, side), mode));
          QCOMPARE(icon.pixmap(side, mode).toImage(), pictures.pixmap(side, mode).toImage());
        }
        QImage painted(side, side, QImage::Format_ARGB32), expected = painted;
        // A new QImage has undefined pixels. Without clearing both, the parts that the icon leaves
        // unpainted could differ by chance.
        painted.fill(Qt::transparent);
        expected.fill(Qt::transparent);
        {
          // The inner block ends both painters before the images they paint on are compared.
          QPainter on_painted(&painted), on_expected(&expected);
          icon.paint(&on_painted, QRect(0, 0, side, side));
          pictures.paint(&on_expected, QRect(0, 0, side, side));
        }
        QCOMPARE(painted, expected);
      }
    }

    // The smallest theme that will do: one directory, declared in the index, holding pictures of
    // the fixed size 48.
    themes.write("hicolor/index.theme",
                 "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    // QImage::save() does not create missing folders, so this one has to exist before the picture
    // is written.
    themes.mkdir("hicolor/48x48/apps");
    QImage installed(48, 48, QImage::Format_ARGB32);
    installed.fill(Qt::red);
    QVERIFY(installed.save(QString::fromStdString(themes / "hicolor/48x48/apps/vantorel.png")));
    const QString theme = QIcon::themeName();
    QIcon::setThemeName("hicolor");
    // The paths are the same as before, but setting them again makes Qt drop what it has already
    // looked up, so the theme files written since then are found.
    QIcon::setThemeSearchPaths({QString::fromStdString(themes.path())});
    {
      WindowHarness harness;
      const QIcon icon = harness.start().windowIcon();
      // A plain red picture cannot be mistaken for the drawn icon, so its middle pixel is enough
      // to tell which source was used.
      QCOMPARE(icon.pixmap(48, 48).toImage().pixelColor(24, 24), QColor(Qt::red));
    }
    QIcon::setThemeName(theme);
    QIcon::setThemeSearchPaths(searched);
  }

  void startUpStates() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, on);
    WindowHarness harness;
    for (const QString& file : files) {
      // Only the first '=' separates path from contents; later ones are put back by the join, so
      // "a=b=c" writes "b=c" to work/a. "Report.vrl=" yields an empty second part and so an empty
      // file.
      const auto parts = file.split('=');
      harness.dir().write("work/" + parts[0].toStdString(), parts.mid(1).join('=').toStdString());
    }
    auto& window = harness.start();
    QCOMPARE(vr::test::commands_on(window), on);
  }

  void firstStartLooksAsDesigned() {
    WindowHarness harness;
    auto& window = harness.start();
    QCOMPARE(window.windowTitle(),
             QString("Vantorel [Версия 5.1 - Final Version] - программа для поиска копий файлов"));
    QCOMPARE(window.action_line(), QString("Найдено копий: 0"));
    QCOMPARE(window.mask_box()->currentText(), QString("*.*"));
    QCOMPARE(window.mask_box()->count(), 13);
    QCOMPARE(window.search_folder(), QString());
    QCOMPARE(window.elapsed_text(), QString("Нет счета"));
    QCOMPARE(window.results_view().model()->columnCount(), 7);
    QCOMPARE(window.results_view().rowCount(), 0);
    QCOMPARE(window.centralWidget()->size(), QSize(804, 545));
    // The work folder had none of these before the start, so finding them shows that start-up
    // creates them, along with an empty Restored.txt and the language file.
    for (const char* folder : {"Saved", "Restored", "Help", "Language"}) {
      QVERIFY2(vr::paths::is_directory(harness.work(folder)), folder);
    }
    QCOMPARE(vr::paths::entry_size(harness.work("Restored.txt")), std::int64_t{0});
    QVERIFY(vr::paths::usable(harness.work("Language/VR51_Rus.lvr")));

    // Menus in order, with their entries and shortcuts.
    const auto menus = window.menuBar()->actions();
    QCOMPARE(menus.size(), 4);
    QCOMPARE(menus[0]->text(), QString("Файл"));
    QCOMPARE(menus[3]->text(), QString("?"));
    // The menu is flattened to one string per entry, text and shortcut joined by a space and "|"
    // for a separator, so one comparison covers order, captions and keys.
    QStringList file_menu;
    for (QAction* entry : menus[0]->menu()->actions()) {
      file_menu << (entry->isSeparator() ? "|" : entry->text() + " " + entry->shortcut().toString());
    }
    QCOMPARE(file_menu, (QStringList{"Создать список Ctrl+C", "Начать поиск Ctrl+B", "Добавить папку Ctrl+A",
                                     "Сохранить список Ctrl+S", "Открыть список файлов Ctrl+O",
                                     "Экспорт списка копий… Ctrl+E", "|", "Выход Alt+X"}));
    QCOMPARE(menus[1]->menu()->actions().first()->text(), QString("Загрузить список копий"));
    QCOMPARE(harness.action("Action7")->shortcut().toString(), QString("F3"));
    QCOMPARE(harness.action("Action8")->shortcut().toString(), QString("F7"));
    for (const char* name : {"Action1", "Action2", "Action3", "Action4", "Action5", "Action6", "Action7",
                             "Action8", "Action9", "Action10", "Action11", "Action12", "Action13", "Action14",
                             "Action15", "Action16", "Action18", "Action19", "Action22"}) {
      QVERIFY2(window.findChild<QAction*>(name), name);
    }
    // Bottom buttons, left to right.
    QStringList bottom;
    // Buttons nested deeper in other widgets are left out. The list comes in the order of the
    // children, not of the screen, hence the sort by x before the captions are compared.
    QList<QPushButton*> buttons =
        window.centralWidget()->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    for (auto* b : buttons) bottom << b->text();
    QCOMPARE(bottom, (QStringList{"Очистить окно (F7)", "Копировать файл (F5)", "Удалить файл (Del)",
                                  "Загрузить файл (Enter)", "Свойства файла (Пробел)"}));
  }

  // A text of "&" (or with an ampersand that marks no letter) is shown as it stands, not taken for
  // the mark of a shortcut.
  // The longest counts of a cleanup (some files to the trash, others deleted for good) do not fit
  // one line before the gauge: the action line wraps onto the empty detail line and is whole there;
  // a short line or a detail line shown puts it back on its one line.
  void aLongActionLineWrapsOntoTheEmptyDetailLine() {
    WindowHarness harness;
    auto& window = harness.start();
    auto* action = window.findChild<QLabel*>("ActionLine");
    auto* detail = window.findChild<QLabel*>("DetailLine");
    auto* gauge = window.findChild<QProgressBar*>();
    QVERIFY(action && detail && gauge);
    // Taken before any long text is set, this is the one-line geometry that the label must return
    // to later.
    const QRect one_line = action->geometry();
    // Lays the text out with word wrap in the label's present room and checks that the result fits
    // and that the label still ends to the left of the gauge. It reads the geometry anew at each
    // call, so it can be used after each change.
    const auto whole_inside = [&](const QString& text) {
      const QRect room = action->contentsRect();
      const QRect needs =
          action->fontMetrics().boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
      return room.contains(needs) && action->geometry().right() < gauge->geometry().left();
    };
    for (const QString& counts :
         {QString("Обработано файлов: 12345, перемещено в корзину: 1023,99 Мб, освобождено: 1023,99 Мб, "
                  "пропущено: 12345"),
          QString("Fichiers traités : 12345, mis à la corbeille : 1023,99 Mo, libéré : 1023,99 Mo, "
                  "ignorés : 12345")}) {
      window.set_detail(QString());
      window.set_action(counts);
      QCOMPARE(window.action_line(), counts);
      // Makes sure that the text really is too wide for one line; otherwise the wrapping check
      // after it would prove nothing.
      QVERIFY(action->fontMetrics().horizontalAdvance(counts) > one_line.width());
      QVERIFY2(whole_inside(counts), qPrintable(counts));
      window.set_detail("Папка: /tmp");
      QCOMPARE(action->geometry(), one_line);
      QVERIFY(!action->geometry().intersects(detail->geometry()));
      // Clearing the detail line alone must let the long text wrap again, without another call of
      // set_action().
      window.set_detail(QString());
      QVERIFY(whole_inside(counts));
      window.set_action("Найдено копий: 0");
      QCOMPARE(action->geometry(), one_line);
    }
  }

  void ampersandsThatMarkNoLetterAreShown() {
    WindowHarness harness;
    std::string file = vr::lang::default_language_file_bytes();
    // Matches a whole line with its line breaks on both sides, so a caption that merely begins
    // with the same words is not hit. The texts are converted first because the language file is
    // in CP1251.
    const auto replace = [&file](const std::string& line, const std::string& by) {
      const std::string from = "\r\n" + vr::text::utf8_to_cp1251(line) + "\r\n";
      const std::size_t at = file.find(from);
      QVERIFY(at != std::string::npos);
      file.replace(at, from.size(), "\r\n" + vr::text::utf8_to_cp1251(by) + "\r\n");
    };
    replace("|Файл", "&");
    replace("%Выход", "%Выход & конец");
    replace("#Очистить окно (F7)", "#&Очистить окно (F7)");
    harness.dir().write("work/Language/Mine.lvr", file);
    // The registry value is what makes the window load Mine.lvr, so it has to be written before
    // the start.
    harness.registry().write_string(vr::settings::kMainKey, vr::settings::kLanguageValue,
                                    harness.work("Language/Mine.lvr"));
    auto& window = harness.start();
    // What Qt shows of a caption is its text stripped of the shortcut marks.
    QAction* file_menu = window.menuBar()->actions()[0];
    QCOMPARE(file_menu->iconText(), QString("&"));
    QCOMPARE(harness.action("Action14")->iconText(), QString("Выход & конец"));
    QAbstractButton* clear = window.controls(Command::Clear).bottom;
    QVERIFY(clear);
    // The counterpart of the two checks above: an ampersand right before a letter still marks a
    // shortcut, here Alt with the Cyrillic О.
    QCOMPARE(QKeySequence::mnemonic(clear->text()), QKeySequence(Qt::ALT | Qt::Key(U'О')));
  }

  // The clock stops at the time taken, however long ago it last ticked; a clock that does not run
  // keeps its text.
  void theClockStopsAtTheTimeTaken() {
    WindowHarness harness;
    auto& window = harness.start();
    window.start_clock();
    QCOMPARE(window.elapsed_text(), QString("00:00:00"));
    QTest::qSleep(2100);  // no event runs: the timer cannot tick
    window.stop_clock();
    // At least the two seconds slept (more on a machine that stalled the test meanwhile).
    const QString taken = window.elapsed_text();
    const QStringList parts = taken.split(':');
    QCOMPARE(parts.size(), 3);
    // Turns hh:mm:ss back into seconds, so "00:00:02" gives 2 and a longer stall is accepted too.
    QVERIFY2(parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt() >= 2, qPrintable(taken));
    // Unlike the sleep above, this wait runs the event loop for more than a second, so a timer
    // left running would get the chance to change the text.
    QTest::qWait(1100);
    QCOMPARE(window.elapsed_text(), taken);
    window.reset_clock();
    // Stopping after a reset must not write a time over the "no count" text.
    window.stop_clock();
    QCOMPARE(window.elapsed_text(), QString("Нет счета"));
  }

  // Start-up treats the two files differently: File.dll is deleted and leaves nothing to undo,
  // while an existing Restored.txt keeps its contents instead of being replaced by the empty one
  // of a first start.
  void leftoverBackupGoesAndJunkReportStays() {
    WindowHarness harness;
    harness.dir().write("work/File.dll", "/a/x\r\n");
    harness.dir().write("work/Restored.txt", "kept\r\n");
    harness.start();
    QVERIFY(!vr::paths::exists(harness.work("File.dll")));
    QCOMPARE(vr::test::read_file(harness.work("Restored.txt")), std::string("kept\r\n"));
    QVERIFY(!vr::test::command_on(harness.window(), Command::Undo));
  }

  // The exit action and closing the window are two ways out that must end with the same code, 1
  // rather than 0.
  void exitAndCloseEndWithCodeOne() {
    WindowHarness harness;
    harness.start();
    QVERIFY(harness.trigger("Action14"));
    QCOMPARE(harness.exit_code(), 1);

    WindowHarness other;
    other.start().show();
    other.window().close();
    QCOMPARE(other.exit_code(), 1);
  }

  void reactivationForgetsTheRecordedRows() {
    WindowHarness harness;
    auto& window = harness.start();
    window.show();
    // Activation is granted by the window system some time after the request. Each change is
    // waited for, so that the window really loses and regains the focus before the count is read.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.results().recorded_rows = 5;
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.results().recorded_rows, std::size_t{0});
  }

  void stopCommandRestoresTheCommands() {
    WindowHarness harness;
    // Gives the window a file list, on which the state of Action5 at the end depends.
    harness.dir().write("work/Report.vrl", "/a/x\r\n/a/y\r\n");
    auto& window = harness.start();
    QVERIFY(!harness.action("Action16")->isEnabled());
    // The action is off while no job runs, and Qt ignores trigger() on a disabled action, so the
    // test enables it by hand to reach the stop handling without a search.
    harness.action("Action16")->setEnabled(true);
    harness.action("Action16")->trigger();
    QCOMPARE(window.action_line(), QString("Прервано пользователем."));
    QCOMPARE(window.gauge(), 100);
    QCOMPARE(window.file_bar(), 100);
    QVERIFY(!harness.action("Action16")->isEnabled());
    QVERIFY(harness.action("Action5")->isEnabled());  // the file list exists
    QVERIFY(window.mask_box()->isEnabled());
  }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
