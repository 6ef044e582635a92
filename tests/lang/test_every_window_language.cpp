// Every window of the program after the English file was applied through the language chooser:
// captions, button texts, tool tips and status hints are the English file's entries, the two
// fixed close hints stay, a silent control keeps the last hint, and the next start keeps English.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "app/main_window.h"
#include "junk/recovery_window.h"
#include "lang/about_window.h"
#include "lang/default_language.h"
#include "lang/help_window.h"
#include "lang/language_file.h"
#include "lang/language_window.h"
#include "results/results.h"
#include "results/results_view.h"
#include "settings/settings_store.h"
#include "window_harness.h"

using vr::T;
using vr::app::Command;
using vr::test::WindowHarness;

namespace {

// The registry key under which AppliedProgram stores its options before the first start, so that
// the program reads them while starting.
const char* const kOptionsKey = "\\Software\\Vantorel\\Options";
// The close hint of the deleted-file information and saved-lists windows, in every language.
const char* const kFixedCloseHint = "  Закрыть окно";

// Joins with a single slash onto the VR_RESOURCES macro, so relative is given without a leading
// one, as in "Language/VR51_Eng.lvr".
std::string shipped(const std::string& relative) { return std::string(VR_RESOURCES) + "/" + relative; }

// The shared pointer movement, onto a widget that must be shown.
void hover(QWidget* widget, QPoint at = QPoint(-1, -1)) {
  // A failed QVERIFY returns from this helper, not from the test that called it. The test is
  // marked failed and carries on without the pointer having moved, so a hint comparison after it
  // may fail as well.
  QVERIFY(widget);
  QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
  vr::test::hover(widget, at);
}

// Looks up a control by class and object name at any depth below parent. The template parameter T
// hides the text enumeration vr::T inside this function. QTest::qFail is called directly because
// the QFAIL macro contains a plain return, which a function with a result can't use. After a
// failure the result is null, and callers use it without a check of their own.
template <typename T>
T* named(const QWidget& parent, const char* name) {
  T* found = parent.findChild<T*>(name);
  if (!found) QTest::qFail(qPrintable(QString("no control %1").arg(name)), __FILE__, __LINE__);
  return found;
}

// Collects titles from nested boxes and hidden pages too. Callers test with contains, so neither
// the order of the boxes nor extra ones matter.
QStringList group_titles(const QWidget& window) {
  QStringList titles;
  for (const QGroupBox* group : window.findChildren<QGroupBox*>()) titles << group->title();
  return titles;
}

// A caption keeps at least this blank at each side of its button or header section.
constexpr int kCaptionMargin = 2;

// The window's button captions that do not fit their buttons.
QStringList cramped_buttons(const QWidget& window) {
  // Push buttons on hidden tab pages are measured as well, since there is no visibility test here.
  // Tool buttons are a different class and are not found.
  QStringList cramped;
  for (const QPushButton* button : window.findChildren<QPushButton*>()) {
    // With a caption 60 pixels wide the button needs 60 + 2 * 2 = 64: a width of 64 passes and 63
    // is reported. A button without text, such as one with just an icon, is skipped below, or it
    // would still be asked for 4 pixels.
    const int needed = QFontMetrics(button->font()).horizontalAdvance(button->text()) + 2 * kCaptionMargin;
    if (!button->text().isEmpty() && needed > button->width()) {
      cramped << QString("%1 %2: %3 > %4")
                     .arg(window.objectName(), button->text())
                     .arg(needed)
                     .arg(button->width());
    }
  }
  return cramped;
}

// The window's one-line labels, check boxes and radio buttons whose text is wider than the control.
QStringList cramped_captions(const QWidget& window) {
  QStringList cramped;
  // A caption may be broken over lines with '\n', as the long options of the settings window are,
  // so the width that counts is that of its longest line and not of the whole string.
  const auto widest_line = [](const QWidget& control, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n')) {
      widest = std::max(widest, QFontMetrics(control.font()).horizontalAdvance(line));
    }
    return widest;
  };
  // isVisibleTo asks whether the control would show when its window does, so a control hidden on
  // purpose is not reported for a text nobody sees. needed and room come from the caller because
  // labels and boxes spend their width differently. An exact fit passes.
  const auto check = [&](const QWidget& control, const QString& text, int needed, int room) {
    if (!text.isEmpty() && control.isVisibleTo(&window) && needed > room) {
      cramped << QString("%1 %2: %3 > %4").arg(window.objectName(), text).arg(needed).arg(room);
    }
  };
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    // A wrapping label moves the rest of its text to the next line, and the text of a rich label
    // contains tags that are not drawn, so the width of the raw string would say nothing about
    // either.
    if (label->wordWrap() || label->textFormat() == Qt::RichText) continue;
    // QLabel keeps its margin inside the contents rectangle, so the margin of both sides is added
    // to the text and not taken off the room.
    const int needed = widest_line(*label, label->text()) + 2 * label->margin();
    check(*label, label->text(), needed, label->contentsRect().width());
  }
  for (const QAbstractButton* box : window.findChildren<QAbstractButton*>()) {
    // The loop runs over the common base class to reach both kinds of box in one pass. Push
    // buttons are measured by cramped_buttons and have no indicator, so they are left out here.
    if (!qobject_cast<const QCheckBox*>(box) && !qobject_cast<const QRadioButton*>(box)) continue;
    const bool is_check = qobject_cast<const QCheckBox*>(box) != nullptr;
    // The mark and the gap beside it take part of the control's width, and their sizes depend on
    // the style and the kind of box. For example, a text of 80 with a mark of 16 and a gap of 6
    // needs a control at least 102 wide.
    const int indicator = box->style()->pixelMetric(
        is_check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, box);
    const int spacing = box->style()->pixelMetric(
        is_check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, box);
    check(*box, box->text(), widest_line(*box, box->text()) + indicator + spacing, box->width());
  }
  return cramped;
}

// The header captions that do not fit their sections, the header's own margins counted.
QStringList cramped_headers(const QHeaderView& header, const QString& where) {
  QStringList cramped;
  // The style's margin applies at both ends of a section. The header must already have a model,
  // since the captions are read from it.
  const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  for (int section = 0; section < header.count(); ++section) {
    const QString caption = header.model()->headerData(section, header.orientation()).toString();
    // A column that is hidden or has no width shows no caption, so it can't cut one off and would
    // otherwise be reported each time.
    if (caption.isEmpty() || header.isSectionHidden(section) || header.sectionSize(section) == 0) continue;
    const int needed = QFontMetrics(header.font()).horizontalAdvance(caption) + margins;
    if (needed > header.sectionSize(section)) {
      // Blanks around a caption are counted in the width above, as they are drawn too. They are
      // trimmed here just to keep the message readable.
      cramped << QString("%1 %2: %3 > %4")
                     .arg(where, caption.trimmed())
                     .arg(needed)
                     .arg(header.sectionSize(section));
    }
  }
  return cramped;
}

// The program on a scanned tree with copies found, junk in the store, a junk report line and a
// saved list, with a language file (English unless told) applied through the chooser.
struct AppliedProgram {
  // The order matters: the language table is loaded first, then files and options are put in
  // place, then the program starts and searches, and the language is applied last, so the rows
  // were found under the previous language. A failure here is recorded but does not end the
  // construction.
  explicit AppliedProgram(const std::string& file = "VR51_Eng.lvr") {
    // The Russian texts are the program's built-in default, so that table comes from code and no
    // language file is copied to the work folder.
    const bool shipped_file = file != "VR51_Rus.lvr";
    if (!shipped_file) {
      table = vr::lang::default_language_table();
    } else if (auto loaded = vr::lang::load_language_file(shipped("Language/" + file))) {
      table = std::move(*loaded);
      // The program gets the same bytes that the expected table was loaded from, so a difference
      // found by a test comes from how a window uses the texts and not from two different files.
      harness.dir().write("work/Language/" + file, vr::test::read_file(shipped("Language/" + file)));
    }
    if (!table.complete()) QTest::qFail("the language file is incomplete", __FILE__, __LINE__);
    harness.dir().write("work/Help/English/About.txt",
                        vr::test::read_file(shipped("Help/English/About.txt")));
    harness.registry().write_string(kOptionsKey, "MainOptions", "10111001");  // no auto-start search
    harness.registry().write_string(kOptionsKey, "Dirforcopy", harness.dir() / "copies");
    // The tree holds one junk file and two files of equal content. The equal pair makes a single
    // group of two rows with 2 * 13 = 26 bytes, numbers that the tests rely on. Changing the text
    // or adding a copy changes the expected action line and the plan summary.
    tree = harness.dir().mkdir("tree");
    harness.dir().write("tree/gone.old", "junk");
    one = harness.dir().write("tree/one.txt", "the same text");
    harness.dir().write("tree/two.txt", "the same text");
    // One report line with its fields parted by bars: path, size, date and time. The path names no
    // file in the tree, so the line stands for one already erased.
    harness.dir().write("work/Restored.txt", tree + "/erased.old|4|01.02.2026|10:11:12|\r\n");
    // A saved list is a pair of files with the same base name. The saved lists window is expected
    // to show the pair as one entry.
    harness.dir().write("work/Saved/Earlier.vrl", one + "\r\n");
    harness.dir().write("work/Saved/Earlier.txt", "\r\n");
    start();
    // The answer to the folder dialog has to be queued before Action1 is triggered, because the
    // dialog is asked for during that call. If the first action fails, the second is not tried.
    harness.dialogs().expect_browse(QString::fromStdString(tree));
    if (!harness.trigger("Action1") || !harness.trigger("Action2")) {
      QTest::qFail("no scan and search", __FILE__, __LINE__);
    }
    harness.dialogs().clear();
    apply_language();
  }

  // Also called a second time by theNextStartKeepsEnglish, with the registry and folders left as
  // the first run made them. The wait matters because hover refuses a widget that is not visible.
  void start() {
    harness.start();
    window().show();
    if (!QTest::qWaitForWindowExposed(&window())) QTest::qFail("window not exposed", __FILE__, __LINE__);
  }

  // The file stands first in the chooser's list, before the default file.
  void apply_language() {
    // The step is registered before the menu entry is triggered, since it runs while the chooser
    // is open. By the time trigger returns it must have run, and the check of exhausted below
    // catches a chooser that did not appear.
    harness.windows().expect("LanguageWindow", [this](QDialog& dialog) {
      auto& chooser = static_cast<vr::lang::LanguageWindow&>(dialog);
      QCOMPARE(chooser.name_list()->item(0)->text(), QString::fromStdString(table.name()));
      chooser.name_list()->setCurrentRow(0);
      QTest::mouseClick(chooser.apply_button(), Qt::LeftButton);
      // Once the chosen language is in force there is nothing left to apply for that row, so the
      // button has to be disabled. This shows that the click took effect.
      QVERIFY(!chooser.apply_enabled());
      chooser.reject();
    });
    window().controls(Command::Language).menu->trigger();
    if (!harness.windows().exhausted()) QTest::qFail("the chooser did not open", __FILE__, __LINE__);
  }

  vr::app::MainWindow& window() { return harness.window(); }
  // Text #n of the applied file.
  QString en(T n) const { return QString::fromStdString(table.text(n)); }
  // The status bar shows a hint with two blanks before the entry's text, so an entry reading
  // "Close" is compared as "  Close".
  QString hint(T n) const { return "  " + en(n); }
  QString status() { return window().status_text(); }

  // The status bar after the pointer moved over the control, starting from a marker text.
  QString hint_over(QWidget* control, QPoint at = QPoint(-1, -1)) {
    // The marker tells apart a control that does nothing from one that clears the bar: the first
    // leaves "before", the second leaves an empty text. A test that expects QString() therefore
    // proves that the hint was cleared. The bar belongs to the main window even when the control
    // is in a dialog.
    window().set_status("before");
    hover(control, at);
    return status();
  }

  // Runs the command; step inspects its window, which is then closed unless the step did.
  void open(Command command, const char* window_name, std::function<void(QDialog&)> step) {
    // The step is copied into the expectation, so it does not depend on the life of the argument.
    // The wait comes first because steps move the pointer over controls, which must be visible by
    // then.
    harness.windows().expect(window_name, [step](QDialog& dialog) {
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      step(dialog);
    });
    const auto& c = window().controls(command);
    QAction* menu = c.menu;
    // The menu entry is preferred and the tool button is the fallback, as not every command need
    // have both. If neither is enabled the test fails here by name, which also covers a command
    // left disabled because its data is absent.
    if (menu && menu->isEnabled()) {
      menu->trigger();
    } else if (c.tool && c.tool->isEnabled()) {
      c.tool->click();
    } else {
      QFAIL(qPrintable(QString("%1 is unavailable").arg(window_name)));
    }
    // The message lists the windows that did open, which shows whether another one came in place
    // of the expected one.
    QVERIFY2(harness.windows().exhausted(), qPrintable(harness.windows().opened().join(", ")));
  }

  WindowHarness harness;
  // The expected texts, held apart from the program's own copy, so the tests compare windows with
  // the file and not with the program's state.
  vr::lang::LanguageTable table;
  std::string tree, one;
};

}  // namespace

// Each test function builds its own AppliedProgram, so windows, registry values and files changed
// by one test do not reach the next.
class EveryWindowLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void mainWindowAndChooser() {
    AppliedProgram p;
    auto& window = p.window();
    const auto& c = [&](Command command) -> const vr::app::CommandControls& {
      return window.controls(command);
    };
    QCOMPARE(window.windowTitle(),
             "Vantorel [" + p.en(T::Version) + " 5.1 - Final Version] - " + p.en(T::ProgramPurpose));
    // The menu is picked by position, index 3 being the fourth on the bar, because its caption is
    // the very thing under test.
    QCOMPARE(window.menuBar()->actions().at(3)->text(), p.en(T::HelpMenu));
    QCOMPARE(c(Command::Help).menu->text(), p.en(T::HelpItem));
    QCOMPARE(c(Command::OpenFolder).popup->text(), p.en(T::PopupOpenFolder));
    QCOMPARE(c(Command::ExportList).menu->text(), p.en(T::ExportList));
    QCOMPARE(c(Command::RemoveExtras).menu->text(), p.en(T::RemoveExtras));
    QCOMPARE(c(Command::RemoveExtras).popup->text(), p.en(T::RemoveExtras));
    QCOMPARE(c(Command::DeleteToTrash).menu->text(), p.en(T::DeleteToTrash));
    const std::pair<QAction*, T> hinted_entries[] = {{c(Command::ExportList).menu, T::ExportListHint},
                                                     {c(Command::RemoveExtras).popup, T::RemoveExtrasHint},
                                                     {c(Command::DeleteToTrash).menu, T::DeleteToTrashHint}};
    // A menu entry is an action without a widget of its own, so hint_over can't be used and the
    // marker is set by hand.
    for (const auto& [entry, hint] : hinted_entries) {
      window.set_status("before");
      vr::test::hover_entry(entry);
      QCOMPARE(p.status(), p.hint(hint));
      // An open popup menu takes the mouse for itself, so every menu that holds the entry is
      // hidden before the next pointer movement.
      for (QObject* holder : entry->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder)) menu->hide();
      }
    }
    QCOMPARE(c(Command::DeleteFile).bottom->text(), p.en(T::DeleteFileButton));
    QCOMPARE(c(Command::StartSearch).image->toolTip(), p.en(T::StartSearchTip));
    QCOMPARE(c(Command::Undo).tool->toolTip(), p.en(T::UndoAdditionTip));
    QCOMPARE(window.mask_box()->toolTip(), p.en(T::MaskTip));
    QCOMPARE(window.findChild<QProgressBar*>()->toolTip(), p.en(T::StatisticsTip));
    QVERIFY(group_titles(window).contains(p.en(T::SearchFolderCaption)));
    QCOMPARE(window.results_view().caption(4), p.en(T::CreationDateColumn));
    // The rows found before the change stay, and the action line tells of them anew.
    QCOMPARE(window.results_view().rowCount(), 2);
    // Two rows of 13 bytes each give the 26. The expected line is built from the applied table, so
    // a line left over from before the change would not match.
    QCOMPARE(window.action_line(), QString::fromStdString(vr::results::rows_status_text(2, 26, p.table)));

    QCOMPARE(p.hint_over(c(Command::Exit).image), p.hint(T::ExitHint));
    QCOMPARE(p.hint_over(c(Command::Recovery).tool), p.hint(T::RecoveryHint));
    QCOMPARE(p.hint_over(c(Command::OpenFile).bottom), p.hint(T::OpenFileHint));
    QCOMPARE(p.hint_over(&window.results_view()), p.hint(T::ResultsViewHint));
    QCOMPARE(p.hint_over(named<QLineEdit>(window, "SearchFolder")), p.hint(T::SearchFolderHint));

    p.open(Command::Language, "LanguageWindow", [&](QDialog& dialog) {
      auto& chooser = static_cast<vr::lang::LanguageWindow&>(dialog);
      QCOMPARE(chooser.windowTitle(), p.en(T::LanguageTitle));
      QCOMPARE(chooser.apply_button()->text(), p.en(T::ApplyButton));
      QCOMPARE(chooser.close_button()->text(), p.en(T::LanguageCloseButton));
      // An empty text and not the marker: this button clears the status bar instead of leaving it
      // alone.
      QCOMPARE(p.hint_over(chooser.close_button()), QString());
    });
  }

  void settingsWindow() {
    AppliedProgram p;
    p.open(Command::Settings, "SettingsWindow", [&](QDialog& w) {
      QCOMPARE(w.windowTitle(), p.en(T::SettingsTitle));
      auto* pages = named<QTabWidget>(w, "SettingsPages");
      QCOMPARE(pages->tabText(0), p.en(T::MainPage));
      QCOMPARE(pages->tabText(1), p.en(T::OtherPage));
      QVERIFY(group_titles(w).contains(p.en(T::MiscellaneousGroup)));
      QVERIFY(group_titles(w).contains(p.en(T::CopyFolderCaption)));
      // A long caption is wrapped over two lines, its words kept.
      for (const auto& [box, text] : {std::pair{"ShowMemoryUse", T::ShowLoadingOption},
                                      std::pair{"ShowFileContent", T::ShowContentsOption},
                                      std::pair{"AutoStartSearch", T::AutoSearchOption}}) {
        QCOMPARE(named<QCheckBox>(w, box)->text().replace('\n', ' '), p.en(text));
      }
      QCOMPARE(named<QPushButton>(w, "ResetOptions")->text(), p.en(T::DefaultsButton));
      QCOMPARE(named<QPushButton>(w, "CloseSettings")->text(), p.en(T::SettingsCloseButton));
      QCOMPARE(named<QToolButton>(w, "BrowseCopyFolder")->toolTip(), p.en(T::ChooseCopyFolderHint));

      QCOMPARE(p.hint_over(named<QCheckBox>(w, "ByteCompare")), p.hint(T::ByteCompareHint));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "SaveOptions")), p.hint(T::SaveSettingsHint));
      auto* copy_folder = named<QLineEdit>(w, "CopyFolder");
      // The tool tip is emptied first, so the comparison after the hover proves that the pointer
      // movement itself sets it again.
      copy_folder->setToolTip(QString());
      QCOMPARE(p.hint_over(copy_folder), p.hint(T::CopyFolderHint));
      QCOMPARE(copy_folder->toolTip(), p.en(T::CopyFolderHint));

      // The second page has to be in front before ExcludedRemove is hovered, since controls of a
      // hidden page are not visible. Reading the captions alone would not need it.
      pages->setCurrentIndex(1);
      QCOMPARE(named<QLabel>(w, "JunkCaption")->text(), p.en(T::JunkMasksCaption));
      QCOMPARE(named<QPushButton>(w, "ExcludedAdd")->text(), p.en(T::AddMaskButton));
      QCOMPARE(named<QPushButton>(w, "JunkInvert")->text(), p.en(T::InvertAllButton));
      QCOMPARE(named<QPushButton>(w, "JunkCheckAll")->text(), p.en(T::MarkAllButton));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "ExcludedRemove")), QString());
      pages->setCurrentIndex(0);
    });
  }

  void windowsOfTheResults() {
    AppliedProgram p;
    // The file information window describes the selected row, so one is selected before the
    // command is run.
    p.window().results_view().select_row(0);
    p.open(Command::FileInfo, "FileInfoWindow", [&](QDialog& w) {
      QCOMPARE(w.windowTitle(), p.en(T::FileInfoTitle));
      QCOMPARE(named<QLabel>(w, "Title")->text(), p.en(T::FileInfoHeading));
      QCOMPARE(named<QLabel>(w, "PathCaption")->text(), p.en(T::InfoPathCaption));
      QCOMPARE(named<QLabel>(w, "TimeCaption")->text(), p.en(T::InfoTimeCaption));
      auto* previous = named<QPushButton>(w, "PreviousButton");
      auto* next = named<QPushButton>(w, "NextButton");
      QCOMPARE(previous->text(), p.en(T::PreviousButton));
      QCOMPARE(next->text(), p.en(T::NextButton));
      QCOMPARE(named<QPushButton>(w, "CloseButton")->text(), p.en(T::InfoCloseButton));
      QCOMPARE(previous->toolTip(), p.en(T::PreviousTip));
      QCOMPARE(next->toolTip(), p.en(T::NextTip));
      QCOMPARE(p.hint_over(next), p.hint(T::NextFileHint));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "CloseButton")), p.hint(T::CloseFileInfoHint));
      QCOMPARE(p.hint_over(named<QPlainTextEdit>(w, "PathBox")), p.hint(T::InfoPathHint));
    });

    p.open(Command::SaveList, "SaveNameWindow", [&](QDialog& w) {
      QCOMPARE(w.windowTitle(), p.en(T::SaveNameTitle));
      // With exactly one label in the window, the lookup without a name on the next line can't
      // pick a different one.
      QVERIFY(w.findChildren<QLabel*>().size() == 1);
      QCOMPARE(w.findChild<QLabel*>()->text(), p.en(T::SaveNamePrompt));
      QCOMPARE(named<QPushButton>(w, "SaveButton")->text(), p.en(T::SaveNameSaveButton));
      QCOMPARE(named<QPushButton>(w, "CancelButton")->text(), p.en(T::SaveNameCancelButton));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "SaveButton")), p.hint(T::SaveListButtonHint));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "CancelButton")), p.hint(T::CloseWindow));
    });

    p.open(Command::OpenSaved, "SavedListsWindow", [&](QDialog& w) {
      QCOMPARE(w.windowTitle(), p.en(T::SavedListsTitle));
      QCOMPARE(named<QListWidget>(w, "SavedListBox")->count(), 1);
      QCOMPARE(named<QPushButton>(w, "OpenButton")->text(), p.en(T::SavedListsOpenButton));
      QCOMPARE(named<QPushButton>(w, "DeleteAllButton")->text(), p.en(T::SavedListsDeleteAllButton));
      QCOMPARE(named<QPushButton>(w, "CloseButton")->text(), p.en(T::SavedListsCloseButton));
      QCOMPARE(p.hint_over(named<QListWidget>(w, "SavedListBox")), p.hint(T::SavedListBoxHint));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "DeleteButton")), p.hint(T::DeleteSavedListHintAndQuestion));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "CloseButton")), QString(kFixedCloseHint));
    });

    p.open(Command::RemoveExtras, "CleanupWindow", [&](QDialog& w) {
      QCOMPARE(w.windowTitle(), p.en(T::CleanupTitle));
      QVERIFY(group_titles(w).contains(p.en(T::KeepWhich)));
      QVERIFY(group_titles(w).contains(p.en(T::OthersWhat)));
      QCOMPARE(named<QRadioButton>(w, "Keep_shortest")->text(), p.en(T::KeepShortest));
      QCOMPARE(named<QRadioButton>(w, "Act_clone")->text(), p.en(T::ActClone));
      QCOMPARE(named<QPushButton>(w, "ChooseFolderButton")->text(), p.en(T::ChooseKeepFolder));
      QCOMPARE(named<QPushButton>(w, "StartButton")->text(), p.en(T::CleanupStart));
      QCOMPARE(named<QPushButton>(w, "CloseButton")->text(), p.en(T::CleanupClose));
      // The two equal files form one group, hence the 1. What follows the number in the summary is
      // left open.
      QVERIFY(named<QLabel>(w, "PlanSummary")->text().startsWith(p.en(T::PlanGroups) + " 1"));
      QCOMPARE(named<QTreeWidget>(w, "PlanPreview")->headerItem()->text(2), p.en(T::ColumnKept));
      QCOMPARE(named<QTreeWidget>(w, "PlanPreview")->topLevelItem(0)->text(0), p.en(T::StepTrash));
      QCOMPARE(p.hint_over(named<QRadioButton>(w, "Keep_newest")), p.hint(T::KeepRuleHint));
      QCOMPARE(p.hint_over(named<QRadioButton>(w, "Act_clone")), p.hint(T::ActCloneHint));
      // Mouse events of an item view arrive at its viewport and not at the frame around it, so the
      // pointer goes there.
      QCOMPARE(p.hint_over(named<QTreeWidget>(w, "PlanPreview")->viewport()), p.hint(T::PlanPreviewHint));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "StartButton")), p.hint(T::CleanupStartHint));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "CloseButton")), p.hint(T::CloseWindow));
      QCOMPARE(p.hint_over(named<QLabel>(w, "PlanSummary")), QString());
      QCOMPARE(cramped_buttons(w), QStringList());
    });
  }

  void junkWindows() {
    AppliedProgram p;
    // The deleted-file information window opens from the recovery window's properties button.
    p.harness.windows().expect("RecoveryWindow", [&](QDialog& w) {
      QCOMPARE(w.windowTitle(), p.en(T::RecoveryTitle));
      const std::pair<const char*, T> buttons[] = {{"EraseButton", T::RecoveryDeleteButton},
                                                   {"RestoreButton", T::RestoreButton},
                                                   {"PropertiesButton", T::RecoveryPropertiesButton},
                                                   {"RemoveRowButton", T::RecoveryRemoveRowButton},
                                                   {"EraseAllButton", T::DeleteAllButton},
                                                   {"RestoreAllButton", T::RestoreAllButton},
                                                   {"CloseButton", T::RecoveryCloseButton}};
      for (const auto& [name, text] : buttons) QCOMPARE(named<QPushButton>(w, name)->text(), p.en(text));
      QCOMPARE(p.hint_over(static_cast<vr::junk::RecoveryWindow&>(w).list()), p.hint(T::RecoveryListHint));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "RestoreAllButton")), p.hint(T::RestoreAllJunkHint));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "CloseButton")), p.hint(T::CloseWindow));
      named<QPushButton>(w, "PropertiesButton")->click();
      w.reject();
    });
    p.harness.windows().expect("DeletedFileWindow", [&](QDialog& w) {
      QCOMPARE(w.windowTitle(), p.en(T::DeletedFileTitle));
      QStringList labels;
      for (const QLabel* label : w.findChildren<QLabel*>()) labels << label->text();
      // These captions are looked for among the texts of all labels, and on failure the message
      // shows what the labels said.
      QVERIFY2(labels.contains(p.en(T::DeletedPathCaption)) && labels.contains(p.en(T::DeletedSizeCaption)),
               qPrintable(labels.join('|')));
      QCOMPARE(named<QPlainTextEdit>(w, "PathBox")->toPlainText(),
               QString::fromStdString(p.tree + "/gone.old"));
      QCOMPARE(named<QPushButton>(w, "CloseButton")->text(), p.en(T::DeletedFileCloseButton));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "CloseButton")), QString(kFixedCloseHint));
      QCOMPARE(p.hint_over(named<QLabel>(w, "SizeLabel")), QString());
    });
    QToolButton* recovery = p.window().controls(Command::Recovery).tool;
    QVERIFY(recovery->isEnabled());
    recovery->click();
    // The first window opened was the chooser used during construction, so it is skipped. The
    // parentheses keep the comma between the braces from splitting the macro's arguments.
    QCOMPARE(p.harness.windows().opened().mid(1), (QStringList{"RecoveryWindow", "DeletedFileWindow"}));
    QVERIFY(p.harness.windows().exhausted());

    p.open(Command::JunkReport, "JunkReportViewer", [&](QDialog& w) {
      QCOMPARE(w.windowTitle(), p.en(T::JunkReportTitle));
      auto* grid = named<QTableWidget>(w, "ReportGrid");
      QCOMPARE(grid->horizontalHeaderItem(4)->text(), p.en(T::DeletionTimeColumn));
      // This header is compared without the blanks around it, so padding in the caption does not
      // count as a difference.
      QCOMPARE(grid->horizontalHeaderItem(1)->text().trimmed(), p.en(T::DeletedPathColumn));
      QCOMPARE(named<QPushButton>(w, "EraseButton")->text(), p.en(T::EraseReportButton));
      QCOMPARE(named<QPushButton>(w, "CloseButton")->text(), p.en(T::JunkReportCloseButton));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "EraseButton")), p.hint(T::EraseReportHint));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "CloseButton")), p.hint(T::CloseWindow));
    });
  }

  void helpAndAbout() {
    AppliedProgram p;
    p.open(Command::Help, "HelpWindow", [&](QDialog& dialog) {
      auto& help = static_cast<vr::lang::HelpWindow&>(dialog);
      QCOMPARE(help.windowTitle(), p.en(T::HelpTitle));
      const T topics[] = {T::PurposeTopic, T::InterfaceTopic, T::SettingsTopic};
      // The topic buttons are numbered from 0 in the order of the array, so the order of its
      // entries is part of what is checked.
      for (int k = 0; k < 3; ++k) QCOMPARE(help.topic_button(k)->text(), p.en(topics[k]));
      QCOMPARE(help.close_button()->text(), p.en(T::HelpCloseButton));
      QVERIFY(!help.lines().isEmpty());
      QCOMPARE(p.hint_over(help.topic_button(2)), p.hint(T::SettingsTopicHint));
      QCOMPARE(p.hint_over(help.close_button()), p.hint(T::CloseHelpHint));
    });
    p.open(Command::About, "AboutWindow", [&](QDialog& dialog) {
      auto& about = static_cast<vr::lang::AboutWindow&>(dialog);
      QCOMPARE(about.windowTitle(), p.en(T::AboutTitle));
      QCOMPARE(about.close_button()->text(), p.en(T::AboutCloseButton));
      QCOMPARE(p.hint_over(about.close_button()), p.hint(T::CloseWindow));
    });
  }

  // The fixed close hints differ from the English T::CloseWindow that the other close buttons show.
  void theFixedCloseHintsAreNotTranslated() {
    AppliedProgram p;
    // If the English entry read the same as the fixed hint, the two comparisons at the end could
    // not tell them apart, so the difference is established first.
    QVERIFY(p.hint(T::CloseWindow) != QString(kFixedCloseHint));
    QString saved_lists_close, about_close;
    p.open(Command::OpenSaved, "SavedListsWindow",
           [&](QDialog& w) { saved_lists_close = p.hint_over(named<QPushButton>(w, "CloseButton")); });
    p.open(Command::About, "AboutWindow", [&](QDialog& dialog) {
      about_close = p.hint_over(static_cast<vr::lang::AboutWindow&>(dialog).close_button());
    });
    QCOMPARE(saved_lists_close, QString(kFixedCloseHint));
    QCOMPARE(about_close, p.hint(T::CloseWindow));
  }

  void aSilentControlKeepsTheHintBeforeIt() {
    AppliedProgram p;
    auto& window = p.window();
    // Plain hover is used throughout this test and not hint_over, whose marker would overwrite the
    // very hint that has to survive. Each pair goes first to a control with a hint and then to a
    // silent one.
    hover(window.controls(Command::CreateList).tool);
    QCOMPARE(p.status(), p.hint(T::CreateListHint));
    hover(window.mask_box(), QPoint(3, 3));
    QCOMPARE(p.status(), p.hint(T::CreateListHint));

    p.open(Command::SaveList, "SaveNameWindow", [&](QDialog& w) {
      hover(named<QPushButton>(w, "SaveButton"));
      hover(named<QComboBox>(w, "NameBox"));
      QCOMPARE(p.status(), p.hint(T::SaveListButtonHint));
    });
    p.open(Command::Settings, "SettingsWindow", [&](QDialog& w) {
      // The list of junk masks is on the second page, while the close button can be reached from
      // it too, so one page change serves both movements.
      named<QTabWidget>(w, "SettingsPages")->setCurrentIndex(1);
      hover(named<QPushButton>(w, "CloseSettings"));
      hover(named<QListWidget>(w, "JunkMasks"));
      QCOMPARE(p.status(), p.hint(T::CloseSettingsHint));
      named<QTabWidget>(w, "SettingsPages")->setCurrentIndex(0);
    });
    p.open(Command::Recovery, "RecoveryWindow", [&](QDialog& w) {
      hover(named<QPushButton>(w, "EraseButton"));
      hover(named<QLineEdit>(w, "CountLine"));
      QCOMPARE(p.status(), p.hint(T::DeleteJunkFileHint));
    });
    // Closing the window leaves the last text.
    QCOMPARE(p.status(), p.hint(T::DeleteJunkFileHint));
  }

  void everyCaptionFitsItsControl_data() {
    QTest::addColumn<QString>("file");
    // Each file name becomes a row of its own, so the test runs once per language and a failure
    // names the file. The Russian row takes the built-in table in AppliedProgram, the other three
    // load a file.
    for (const char* file : {"VR51_Rus.lvr", "VR51_Eng.lvr", "VR51_Fra.lvr", "VR51_Deu.lvr"}) {
      QTest::newRow(file) << file;
    }
  }

  void everyCaptionFitsItsControl() {
    QFETCH(QString, file);
    AppliedProgram p(file.toStdString());
    auto& window = p.window();
    // Findings from all windows are gathered in one list and judged at the end, so a single run
    // reports every cramped caption of a language and not just the first.
    QStringList cramped =
        cramped_buttons(window) + cramped_headers(*window.results_view().header(), "results");
    cramped << cramped_captions(window);
    const auto collect = [&](QDialog& w) { cramped << cramped_buttons(w) << cramped_captions(w); };
    window.results_view().select_row(0);
    const std::pair<Command, const char*> windows[] = {
        {Command::Settings, "SettingsWindow"},
        {Command::FileInfo, "FileInfoWindow"},
        {Command::SaveList, "SaveNameWindow"},
        {Command::OpenSaved, "SavedListsWindow"},
        {Command::Help, "HelpWindow"},
        {Command::About, "AboutWindow"},
        {Command::Language, "LanguageWindow"},
        {Command::RemoveExtras, "CleanupWindow"},
        {Command::WhereCopies, "OverviewWindow"},
        {Command::FolderCopies, "FolderCopiesWindow"},
    };
    for (const auto& [command, name] : windows) p.open(command, name, collect);
    p.open(Command::JunkReport, "JunkReportViewer", [&](QDialog& w) {
      collect(w);
      // Header captions are not buttons or labels, so collect misses them and the report's grid is
      // measured separately.
      cramped << cramped_headers(*named<QTableWidget>(w, "ReportGrid")->horizontalHeader(), "report");
    });
    p.harness.windows().expect("RecoveryWindow", [&](QDialog& w) {
      collect(w);
      named<QPushButton>(w, "PropertiesButton")->click();
    });
    p.harness.windows().expect("DeletedFileWindow", collect);
    window.controls(Command::Recovery).tool->click();
    // The sum is 1 for the chooser, 10 from the table above, 1 for the junk report and 2 for
    // recovery with its information window. Without this check a window that did not open would
    // add nothing to the list and pass unnoticed. A new entry in the table raises the number.
    QCOMPARE(p.harness.windows().opened().size(), 14);  // the chooser that applied the file first
    QVERIFY2(cramped.isEmpty(), qPrintable(cramped.join("; ")));
  }

  void theNextStartKeepsEnglish() {
    AppliedProgram p;
    // Starts the program again without touching the chooser, so English can come just from what
    // the first run stored.
    p.start();
    // The stored value is the full path of the file in the work folder, not the language's name.
    QCOMPARE(p.harness.registry().read_string(vr::settings::kMainKey, vr::settings::kLanguageValue),
             p.harness.work("Language/VR51_Eng.lvr"));
    // The window is fetched after the second start, so the checks below look at the new run.
    auto& window = p.window();
    QCOMPARE(window.windowTitle(),
             "Vantorel [" + p.en(T::Version) + " 5.1 - Final Version] - " + p.en(T::ProgramPurpose));
    QCOMPARE(window.controls(Command::Clear).bottom->text(), p.en(T::ClearWindowButton));
    QCOMPARE(p.hint_over(window.controls(Command::About).tool), p.hint(T::AboutHint));
    p.open(Command::Settings, "SettingsWindow", [&](QDialog& w) {
      QCOMPARE(w.windowTitle(), p.en(T::SettingsTitle));
      QCOMPARE(named<QPushButton>(w, "SaveOptions")->text(), p.en(T::SaveSettingsButton));
    });
    p.open(Command::Recovery, "RecoveryWindow", [&](QDialog& w) {
      QCOMPARE(w.windowTitle(), p.en(T::RecoveryTitle));
      QCOMPARE(p.hint_over(named<QPushButton>(w, "EraseButton")), p.hint(T::DeleteJunkFileHint));
    });
  }
};

// Supplies main with the application object that widgets need. The moc include has to follow
// because a Q_OBJECT class defined in a source file gets its generated code through it.
QTEST_MAIN(EveryWindowLanguageTest)
#include "test_every_window_language.moc"
