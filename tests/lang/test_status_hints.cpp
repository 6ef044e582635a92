// Status hints: hint, neutral and silent controls of the main window, of the language windows
// and of the cleanup window, and the hinted menu entries, on real pointer movements.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "../actions/rows_fixture.h"
#include "app/main_window.h"
#include "lang/about_window.h"
#include "lang/help_window.h"
#include "lang/language_window.h"
#include "results/results_view.h"
#include "window_harness.h"

using vr::app::Command;
using vr::test::hover;
using vr::test::WindowHarness;

namespace {

// Moves a real pointer over controls, menu entries and dialogs, and compares the text that the
// main window's status panel then holds. A control gives a hint, is neutral and empties the panel,
// or is silent and leaves the last text. Each slot starts its own harness through the helpers
// here, so no window or status text passes from one test to another. Dialogs are tested by
// handlers registered under a window name before the command that opens the window is triggered;
// they read the status from the main window, not from the dialog.
vr::app::MainWindow& shown(WindowHarness& harness) {
  auto& window = harness.start();
  window.show();
  // The helper returns a reference, so QVERIFY, which expands to a bare return, cannot be used
  // here. QTest::qFail records the failure and the code goes on.
  if (!QTest::qWaitForWindowExposed(&window)) QTest::qFail("window not exposed", __FILE__, __LINE__);
  return window;
}

template <typename T>
T* child(QWidget& parent, const char* name) {
  // Searches the whole subtree by object name and type, and gives null when nothing matches both.
  return parent.findChild<T*>(name);
}

// The label of the statistics group that shows this text.
QLabel* label_showing(QWidget& window, const QString& text) {
  // The match is on the exact text, so a caption reworded in the language table is no longer
  // found.
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->text() == text) return label;
  }
  // Null here means that no label has this text at the moment of the call, not that the caption is
  // hidden.
  return nullptr;
}

// The main window, shown, whose view holds two groups of copies.
vr::app::MainWindow& shown_with_copies(WindowHarness& harness) {
  // Equal contents make the pairs: the two photo.jpg files hold the same bytes, and so do the two
  // notes.txt files, while a photo and a note differ.
  const std::vector<std::string> files = {harness.dir().write("tree/a/photo.jpg", "jpeg bytes\n"),
                                          harness.dir().write("tree/b/photo.jpg", "jpeg bytes\n"),
                                          harness.dir().write("tree/a/notes.txt", "notes\n"),
                                          harness.dir().write("tree/b/notes.txt", "notes\n")};
  auto& window = vr::test::start_with_results(harness, files);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) QTest::qFail("window not exposed", __FILE__, __LINE__);
  // Two groups of two files make four rows. Checking this here names the cause when the search
  // found less, instead of letting a later hint check fail for it.
  if (window.results_view().rowCount() != 4) QTest::qFail("no copies found", __FILE__, __LINE__);
  return window;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, in the order of declaration. A failed check
// returns from its slot and the next slot still runs.
class StatusHintsTest : public QObject {
  Q_OBJECT

 private slots:
  void mainWindowControls() {
    WindowHarness harness;
    auto& window = shown(harness);
    // The return type is written out because a lambda without it would return a copy of the
    // controls rather than a reference to the window's own.
    const auto& c = [&](Command command) -> const vr::app::CommandControls& {
      return window.controls(command);
    };
    auto* results = &window.results_view();
    // The description goes into the failure message, since a row in a loop has no line of its own
    // to point to.
    struct Row {
      const char* what;
      QWidget* control;
      QString status;
    };
    // A null QString compares equal to an empty one, so this matches a panel that was emptied in
    // either way.
    const QString none;
    // Texts are compared whole, including the two leading spaces. Unavailable buttons are in the
    // table because their hints must show as well. The copy command has one text on its tool
    // button and another on its bottom button, so a hint belongs to the control and not to the
    // command.
    const std::vector<Row> rows = {
        {"create tool button", c(Command::CreateList).tool, "  Создать список файлов"},
        {"create image button", c(Command::CreateList).image, "  Создать список файлов"},
        {"search image button, unavailable", c(Command::StartSearch).image, "  Начать поиск копий файлов"},
        {"stop button, unavailable", c(Command::Stop).image,
         "  Остановить процесс создания списка или поиска копий файлов"},
        {"exit image button", c(Command::Exit).image, "  Выйти из программы"},
        {"neutral: the command group", window.findChild<QWidget*>("CommandGroup"), none},
        {"results view", results->viewport(), "  Окно результатов поиска"},
        {"results view header: it sorts the groups", results->header(),
         "  Щелчок по заголовку упорядочивает группы по столбцу, повторный — наоборот; "
         "правая кнопка — другие порядки"},
        {"clear bottom button", c(Command::Clear).bottom, "  Очистить окно результатов поиска"},
        {"copy tool button", c(Command::CopyFile).tool,
         "  Скопировать выделенный в окне результатов поиска файл в папку, указанную в настройках"},
        {"copy bottom button", c(Command::CopyFile).bottom,
         "  Скопировать файл в указанную в настройках директорию"},
        {"delete bottom button", c(Command::DeleteFile).bottom, "  Удалить файл"},
        {"open file bottom button", c(Command::OpenFile).bottom, "  Загрузить файл"},
        {"file information bottom button", c(Command::FileInfo).bottom, "  Посмотреть информацию о файле"},
        {"neutral: a caption label", label_showing(window, "Найдено папок:"), none},
        {"junk report tool button", c(Command::JunkReport).tool,
         "  Список мусорных файлов, удаленных ранее при сканировании"},
        {"recovery tool button", c(Command::Recovery).tool,
         "  Восстановить удаленные при сканировании мусорные файлы"},
        {"help tool button", c(Command::Help).tool, "  Вызвать справку"},
        {"neutral: window background", window.centralWidget(), none},
        {"about tool button", c(Command::About).tool, "  Информация о программе"},
        {"search folder field", child<QLineEdit>(window, "SearchFolder"),
         "  Окно, отображающее директорию текущего поиска"},
        {"neutral: tool bar background", window.findChild<QToolBar*>(), none},
    };
    for (const Row& row : rows) {
      // A known text goes in before each move. A neutral control must turn "before" into an empty
      // text; without this line, one that merely left the panel alone after another neutral row
      // would pass too.
      window.set_status("before");
      const bool background =
          row.control == window.centralWidget() || row.control == window.findChild<QToolBar*>();
      // The central widget and the tool bar hold other controls, so they get a point near their
      // right edge and top: a width of 800 gives (796, 3). The other rows pass (-1, -1).
      hover(row.control, background ? QPoint(row.control->width() - 4, 3) : QPoint(-1, -1));
      QVERIFY2(window.status_text() == row.status,
               qPrintable(QString("%1: %2").arg(row.what, window.status_text())));
    }
  }

  void aSilentControlKeepsTheLastHint() {
    WindowHarness harness;
    auto& window = shown(harness);
    QWidget* create = window.controls(Command::CreateList).tool;
    QComboBox* mask_box = window.mask_box();
    const auto bars = window.findChildren<QProgressBar*>();
    // Both entries are indexed below, so the count is checked first; a failure here leaves the
    // slot before bars[0] is read.
    QCOMPARE(bars.size(), 2);  // the gauge and the file bar
    // The element type is spelled out because the entries are pointers to different widget
    // classes, from which the compiler could not deduce a common one.
    for (QWidget* silent : std::initializer_list<QWidget*>{mask_box, mask_box->lineEdit(), bars[0], bars[1],
                                                           child<QLabel>(window, "StatusPanel")}) {
      // The hint is set anew on each pass, so a control that wipes it cannot affect the result of
      // the next one.
      hover(create);
      QCOMPARE(window.status_text(), QString("  Создать список файлов"));
      hover(silent, QPoint(3, 3));
      QCOMPARE(window.status_text(), QString("  Создать список файлов"));
      // Landing on it from outside enters the neutral groups around it too; they stay quiet.
      vr::test::land_on(silent, QPoint(3, 3));
      // The object name in the message tells which of the five controls changed the text.
      QVERIFY2(window.status_text() == QString("  Создать список файлов"), qPrintable(silent->objectName()));
    }
    // A neutral control after it empties the panel.
    hover(window.centralWidget(), QPoint(window.centralWidget()->width() - 4, 3));
    QCOMPARE(window.status_text(), QString());
  }

  // A hint longer than the status bar shows whole: elided in the middle, with the whole text as
  // the panel's tool tip; a short one is shown as it stands.
  void aLongHintShowsWhole() {
    WindowHarness harness;
    auto& window = shown(harness);
    auto* panel = child<QLabel>(window, "StatusPanel");
    QVERIFY(panel);
    // The contents rectangle leaves out the frame and margins, so this is the width in which the
    // text is drawn.
    const int room = panel->contentsRect().width();
    // Reads the panel's text and font again on each call, so the same check serves each text set
    // below.
    const auto fits = [&] { return panel->fontMetrics().horizontalAdvance(panel->text()) <= room; };

    // #259, the longest hint of the main window in Russian.
    hover(window.controls(Command::CopyFile).tool);
    // The expected hint is taken from the program's own texts and given the two leading spaces, so
    // a rewording in the table does not break this test.
    const QString hint = "  " + QString::fromStdString(harness.program().texts().text(vr::T::CopyFileHint));
    // The status text stays whole even when the panel draws a shortened one; the two are compared
    // separately from here on.
    QCOMPARE(window.status_text(), hint);
    QVERIFY(fits());
    // Whether this hint fits depends on the font and window width of the machine. Both results are
    // accepted: drawn whole, it needs no tool tip; shortened, the tool tip must hold the whole
    // hint.
    QCOMPARE(panel->toolTip(), panel->text() == hint ? QString() : hint);

    // 3 + 40 × 6 + 9 makes 252 characters, meant to be wider than the panel so that the elided
    // case is certain to be reached; the check for the ellipsis below confirms it.
    const QString path = "  /" + QString("папка/").repeated(40) + "конец.txt";
    window.set_status(path);
    QVERIFY(fits());
    // Both ends must survive, which proves that the cut is in the middle and that the file name
    // stays readable.
    QVERIFY(panel->text().startsWith("  /папка/") && panel->text().endsWith("/конец.txt"));
    // U+2026 is the single ellipsis character, not three dots.
    QVERIFY(panel->text().contains(QChar(0x2026)));
    QCOMPARE(panel->toolTip(), path);
    QCOMPARE(window.status_text(), path);

    // The header's hint fits as it stands.
    hover(window.results_view().header());
    QVERIFY(window.status_text().contains("правая кнопка"));
    QCOMPARE(panel->text(), window.status_text());

    // Follows longer texts on purpose: a short one must also clear the tool tip that an elided
    // text left behind.
    window.set_status("  Выход");
    QCOMPARE(panel->text(), QString("  Выход"));
    QCOMPARE(panel->toolTip(), QString());
  }

  void theSearchFolderShowsItsPathAsToolTip() {
    WindowHarness harness;
    auto& window = shown(harness);
    auto* field = child<QLineEdit>(window, "SearchFolder");
    // Two folders in turn show that the tool tip follows each change and is not set just once; the
    // second has a space in its name.
    for (const QString& folder : {QString("/tmp/first"), QString("/tmp/second folder")}) {
      window.set_search_folder(folder);
      hover(field);
      QCOMPARE(field->toolTip(), folder);
    }
  }

  void theLanguageWindowsHints() {
    WindowHarness harness;
    auto& window = shown(harness);
    // Handlers are only registered here. They run when the commands at the end of the slot open
    // the windows, so what they capture by reference must live until then.
    harness.windows().expect("HelpWindow", [&](QDialog& dialog) {
      auto& help = static_cast<vr::lang::HelpWindow&>(dialog);
      QVERIFY(QTest::qWaitForWindowExposed(&help));
      // Order matters in this table, as the status is not reset between rows. Each neutral row
      // comes right after a topic button, so its empty result shows that it wiped that button's
      // hint.
      const std::pair<QWidget*, QString> rows[] = {
          {help.topic_button(0), "  Назначение программы"},
          {help.text_list()->viewport(), ""},
          {help.topic_button(1), "  Здесь можно найти описание всех кнопок"},
          {help.button_panel(), ""},
          {help.topic_button(2), "  Здесь можно найти описание всех действий"},
          {help.close_button(), "  Закрыть справку"},
      };
      for (const auto& [control, status] : rows) {
        // The panel holds the topic buttons, so it gets a fixed point of its own, (70, 200).
        hover(control, control == help.button_panel() ? QPoint(70, 200) : QPoint(-1, -1));
        QCOMPARE(window.status_text(), status);
      }
      // Closes the window from inside its handler, so that the loop below can go on to the next
      // command.
      help.reject();
    });
    harness.windows().expect("AboutWindow", [&](QDialog& dialog) {
      auto& about = static_cast<vr::lang::AboutWindow&>(dialog);
      QVERIFY(QTest::qWaitForWindowExposed(&about));
      hover(about.close_button());
      QCOMPARE(window.status_text(), QString("  Закрыть окно"));
      // Hovered after the button, so the empty text proves that the picture cleared a hint that
      // was there.
      hover(about.picture(), QPoint(10, 10));
      QCOMPARE(window.status_text(), QString());
      about.reject();
    });
    harness.windows().expect("LanguageWindow", [&](QDialog& dialog) {
      auto& chooser = static_cast<vr::lang::LanguageWindow&>(dialog);
      QVERIFY(QTest::qWaitForWindowExposed(&chooser));
      // The buttons of this window are neutral too, unlike the close buttons of the help and about
      // windows.
      for (QWidget* neutral : std::initializer_list<QWidget*>{
               chooser.name_list()->viewport(), chooser.apply_button(), chooser.close_button()}) {
        // The picture of the about window left the panel empty, so without a text here these
        // checks would hold even if nothing happened.
        window.set_status("before");
        hover(neutral);
        QCOMPARE(window.status_text(), QString());
      }
      chooser.reject();
    });
    // The commands come in the order in which the handlers were registered.
    for (Command command : {Command::Help, Command::About, Command::Language}) {
      window.controls(command).menu->trigger();
    }
    // The checks for the three windows sit inside handlers, so a window that did not open would
    // skip them silently. This makes that a failure.
    QVERIFY(harness.windows().exhausted());
    // Closing a window leaves the last text.
    QCOMPARE(window.status_text(), QString());
  }

  // The entries of the cleanup show their hints; the other menu entries are silent.
  void theCleanupMenuEntriesHints() {
    WindowHarness harness;
    // The copies are needed because the entries below must be enabled, which the loop checks
    // before it hovers them.
    auto& window = shown_with_copies(harness);
    const auto& c = [&](Command command) -> const vr::app::CommandControls& {
      return window.controls(command);
    };
    const QString export_hint = "  Записать список копий в файл CSV или JSON";
    const QString extras_hint = "  Оставить в каждой группе копий один файл и убрать остальные";
    // Each entry is paired with a neighbour in its own menu, so the pointer can go from one to the
    // other while that menu is open.
    struct Row {
      const char* what;
      QAction* entry;
      QAction* silent_neighbour;  // an entry of the same menu
      QString status;
    };
    // Removing extra copies is listed twice, because its entry in the main menu and the one in the
    // popup are separate actions.
    const Row rows[] = {
        {"export", c(Command::ExportList).menu, c(Command::OpenSaved).menu, export_hint},
        {"remove extra copies", c(Command::RemoveExtras).menu, c(Command::FileInfo).menu, extras_hint},
        {"remove extra copies, popup", c(Command::RemoveExtras).popup, c(Command::FileInfo).popup,
         extras_hint},
        {"delete to the trash", c(Command::DeleteToTrash).menu, c(Command::Settings).menu,
         "  Файл, удаляемый кнопкой «Удалить файл», перемещается в корзину; без отметки он удаляется "
         "безвозвратно"},
    };
    for (const Row& row : rows) {
      // Checked first so that a disabled entry is reported by name and not as a wrong hint.
      QVERIFY2(row.entry->isEnabled() && row.silent_neighbour->isEnabled(), row.what);
      window.set_status("before");
      vr::test::hover_entry(row.entry);
      QVERIFY2(window.status_text() == row.status,
               qPrintable(QString("%1: %2").arg(row.what, window.status_text())));
      // The status is deliberately not reset before this move: the neighbour must leave the
      // entry's hint in place, where a neutral one would empty it.
      vr::test::hover_entry(row.silent_neighbour);
      QVERIFY2(window.status_text() == row.status,
               qPrintable(QString("%1, then its neighbour: %2").arg(row.what, window.status_text())));
      // Menus opened for this row are hidden before the next, which may use another menu. An
      // action can also belong to widgets that are not menus, and the cast skips those.
      for (QObject* holder : row.entry->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder)) menu->hide();
      }
    }
  }

  void theCleanupWindowHints() {
    WindowHarness harness;
    auto& window = shown_with_copies(harness);
    const QString folder = QString::fromStdString(harness.dir() / "tree/b");
    // Prepares the answer to the folder dialog that the click on ChooseFolderButton opens later,
    // so it must come before the cleanup window is triggered.
    harness.dialogs().expect_browse(folder);
    harness.windows().expect("CleanupWindow", [&](QDialog& dialog) {
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      // Looks up by name as a plain QWidget, so that radio buttons, push buttons and labels fit in
      // one table; a missing name gives null.
      const auto named = [&](const char* name) { return dialog.findChild<QWidget*>(name); };
      auto* preview = dialog.findChild<QTreeWidget*>("PlanPreview");
      // The pointer is tested before the count is read. The fixture's two groups of copies should
      // give two top-level items.
      QVERIFY(preview && preview->topLevelItemCount() == 2);
      const QString keep_hint = "  Какой файл каждой группы останется на месте";
      const QString none;
      struct Row {
        const char* what;
        QWidget* control;
        QString status;
      };
      // The five keep choices share one hint, while each action has its own. The preview is
      // hovered on both its viewport and its header, as they are separate widgets that must show
      // the same text.
      const std::vector<Row> rows = {
          {"keep the first", named("Keep_first"), keep_hint},
          {"keep the oldest", named("Keep_oldest"), keep_hint},
          {"keep the newest", named("Keep_newest"), keep_hint},
          {"keep the shortest path", named("Keep_shortest"), keep_hint},
          {"keep under the folder", named("Keep_folder"), keep_hint},
          {"choose the folder", named("ChooseFolderButton"),
           "  Выбрать папку, файлы из которой останутся на месте"},
          {"to the trash", named("Act_trash"),
           "  Переместить остальные файлы группы в корзину, откуда их можно вернуть"},
          {"delete", named("Act_delete"), "  Удалить остальные файлы группы безвозвратно, мимо корзины"},
          {"hard link", named("Act_hardlink"),
           "  Заменить остальные файлы жёсткими ссылками на оставленный: все пути остаются, место "
           "освобождается"},
          {"clone", named("Act_clone"),
           "  Заменить остальные файлы клонами оставленного, с общими блоками (Btrfs, XFS)"},
          {"preview", preview->viewport(), "  Что будет сделано: действие, файл и оставляемый файл"},
          {"preview header", preview->header(), "  Что будет сделано: действие, файл и оставляемый файл"},
          {"start", named("StartButton"), "  Сделать выбранное действие с лишними копиями"},
          {"close", named("CloseButton"), "  Закрыть окно"},
          {"neutral: the summary", named("PlanSummary"), none},
          {"neutral: the window background", &dialog, none},
          {"neutral: a group's background", named("Act_trash")->parentWidget(), none},
      };
      for (const Row& row : rows) {
        // A control missing from the window ends the handler with its description before the
        // pointer is used.
        QVERIFY2(row.control, row.what);
        window.set_status("before");
        // The dialog and the group box around the actions hold other controls, so both are hovered
        // near the right edge, away from their middle.
        const bool background = row.control == &dialog || row.control == named("Act_trash")->parentWidget();
        hover(row.control, background ? QPoint(row.control->width() - 4, 3) : QPoint(-1, -1));
        QVERIFY2(window.status_text() == row.status,
                 qPrintable(QString("%1: %2").arg(row.what, window.status_text())));
      }
      // The folder field shows its folder as its tool tip.
      static_cast<QPushButton*>(named("ChooseFolderButton"))->click();
      // Reset after the click, so the hint checked next can come only from the folder field.
      window.set_status("before");
      hover(named("KeepFolder"));
      QCOMPARE(window.status_text(), QString("  Папка, файлы из которой остаются на месте"));
      // The tool tip must be the folder that the browse dialog returned, tree/b of the test's
      // directory.
      QCOMPARE(named("KeepFolder")->toolTip(), folder);
      dialog.reject();
    });
    // The handler above has run by the time this returns, as the status checked at the end was set
    // inside it.
    QVERIFY(harness.trigger("ActionRemoveExtras"));
    // Fails if the folder dialog was expected but not opened, and prints the dialogs that were
    // recorded.
    QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
    QVERIFY(harness.windows().exhausted());
    // Closing the window leaves the last text.
    QCOMPARE(window.status_text(), QString("  Папка, файлы из которой остаются на месте"));
  }
};

// Supplies main with a QApplication and runs the slots. The class is declared in a source file, so
// its moc output has to be included here as well.
QTEST_MAIN(StatusHintsTest)
#include "test_status_hints.moc"
