// The settings window through its command: options and bottom buttons, copy folder, mask lists,
// keys, status hints, and what the next start reads back.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "app/main_window.h"
#include "common/paths.h"
#include "real_faults.h"
#include "settings/settings_store.h"
#include "window_harness.h"

using vr::test::WindowHarness;

namespace {

// Options and the copy folder are values directly under this key. The mask lists live in the two
// subkeys below, where the mask text is the value name and the check state is its data, for
// example "*.vxd" = "0" for an unchecked entry.
const char* kOptionsKey = "\\Software\\Vantorel\\Options";
const char* kExcludedKey = "\\Software\\Vantorel\\Options\\UnIncoming";
const char* kJunkKey = "\\Software\\Vantorel\\Options\\MopRas";

template <class T>
T* control(QDialog& window, const char* name) {
  // findChild searches the whole widget tree, so a control on a page that is not showing is found
  // as well. A missing or renamed control, or one of another type, ends the whole run through
  // qFatal, so callers can use the result without a null check. QVERIFY would not fit here,
  // because it expands to a plain return and this function returns a pointer.
  auto* found = window.findChild<T*>(name);
  if (!found) qFatal("the settings window has no control %s", name);
  return found;
}

QCheckBox* box(QDialog& w, const char* name) { return control<QCheckBox>(w, name); }
QPushButton* button(QDialog& w, const char* name) { return control<QPushButton>(w, name); }
QListWidget* list(QDialog& w, const char* name) { return control<QListWidget>(w, name); }
QLineEdit* edit(QDialog& w, const char* name) { return control<QLineEdit>(w, name); }

// Pages count from 0. Controls on another page are hidden and cannot be clicked or focused like a
// user would, so switch before acting on them.
void show_page(QDialog& w, int page) { control<QTabWidget>(w, "SettingsPages")->setCurrentIndex(page); }

// Clicks the middle of the button, the default of mouseClick. The overload is chosen by the static
// type: passing a check box as QAbstractButton* would end up here and click its centre instead of
// its mark.
void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
// On the check mark: a box takes clicks on its mark and its text only.
void click(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

// Goes through real key events, so the field reports user edits, which setText would not do. The
// old text is selected and deleted first; otherwise the new text would be added to it.
void type_into(QLineEdit* field, const QString& text) {
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

// The six boxes from top to bottom, and the option string positions they stand for.
const char* const kBoxes[] = {"ShowMemoryUse",   "ShowScannedPaths", "CreateJunkReport",
                              "ShowFileContent", "ByteCompare",      "AutoStartSearch"};

// The boxes as an option string ("1"/"0" in the order of the stored string, then "01").
QString boxes_as_option_string(QDialog& w) {
  QString out;
  // The order is that of the stored string, not the order on screen: AutoStartSearch is the lowest
  // box but the second character. With everything checked except ByteCompare the result is
  // "11111001".
  for (const char* name : {"ShowMemoryUse", "AutoStartSearch", "ShowScannedPaths", "CreateJunkReport",
                           "ShowFileContent", "ByteCompare"}) {
    out += box(w, name)->isChecked() ? '1' : '0';
  }
  // The last two characters have no box and are constant here, so a comparison with a stored
  // string can match only if that string ends in "01".
  return out + "01";
}

QString buttons_on(QDialog& w) {
  QString out;
  // One character per button in this order: reset, mark all, save, close. "1101" therefore means
  // that only saving is disabled, "1011" only mark all, and "0111" only reset.
  for (const char* name : {"ResetOptions", "MarkAllOptions", "SaveOptions", "CloseSettings"}) {
    out += button(w, name)->isEnabled() ? '1' : '0';
  }
  return out;
}

// Takes the list by value, so the settings the caller passes in keep their own order. Entries are
// ordered by text alone; the check state takes part in the later comparison but not in the
// sorting.
std::vector<vr::MaskEntry> sorted(std::vector<vr::MaskEntry> masks) {
  std::sort(masks.begin(), masks.end(), [](const auto& a, const auto& b) { return a.text < b.text; });
  return masks;
}

// Options as given and a copy folder, stored before start-up.
void store_options(WindowHarness& harness, const char* option_string, const std::string& copy_folder) {
  // The folder is written before the options. The first test relies on this order to see that both
  // values are written anew.
  harness.registry().write_string(kOptionsKey, "Dirforcopy", copy_folder);
  harness.registry().write_string(kOptionsKey, "MainOptions", option_string);
}

// Opens the window with its command; the step acts on it and normally closes it.
void open_settings(WindowHarness& harness, std::function<void(QDialog&)> step) {
  // The step has to be registered before the command is triggered. Afterwards both queues must be
  // empty: the window really opened, and each dialog announced for this opening was shown. A
  // failing check inside the step returns from the step alone, skipping its remaining lines and
  // its closing click, and the test function itself goes on after this call.
  harness.windows().expect("SettingsWindow", std::move(step));
  QVERIFY(harness.trigger("Action6"));
  QVERIFY(harness.windows().exhausted());
  QVERIFY2(harness.dialogs().exhausted(), qPrintable(harness.dialogs().transcript().join('\n')));
}

// The pointer moves onto the control.
void hover(QWidget* control) {
  // Moving the pointer alone may not yield an enter event at once, so one is also sent directly.
  // sendEvent delivers it before returning, and the status text can be checked on the next line.
  QTest::mouseMove(control);
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), control->mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(control, &enter);
}

}  // namespace

// Qt Test runs each private slot as a separate test. Each one builds its own WindowHarness,
// prepares the registry if it needs special values, calls start() and then opens the window
// through open_settings, so no test depends on what another one stored.
class SettingsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Three openings: closing without an edit stores, closing straight after a save does not store
  // again, and the third opening shows what the registry then holds.
  void closingWithoutAChangeStoresTheOptionsButNotAgainAfterSave() {
    WindowHarness harness;
    store_options(harness, "10101001", "/copies");
    // A marker for the order of values. Before start-up the key lists "Dirforcopy", "MainOptions",
    // "Extra"; overwriting values in place would keep that order, while deleting and writing them
    // again moves both behind "Extra".
    harness.registry().write_string(kOptionsKey, "Extra", "x");
    harness.start();

    open_settings(harness, [&](QDialog& w) {
      QCOMPARE(boxes_as_option_string(w), QString("10101001"));
      QCOMPARE(edit(w, "CopyFolder")->text(), QString("/copies"));
      QCOMPARE(buttons_on(w), QString("1111"));
      click(button(w, "CloseSettings"));
      QVERIFY(!w.isVisible());
      QCOMPARE(w.result(), int(QDialog::Accepted));
    });
    // Stored again: both values were deleted and written anew, so they follow the other value.
    QCOMPARE(harness.registry().value_names(kOptionsKey),
             (std::vector<std::string>{"Extra", "MainOptions", "Dirforcopy"}));
    QCOMPARE(harness.registry().read_string(kOptionsKey, "MainOptions"), std::string("10101001"));
    QCOMPARE(harness.registry().read_string(kOptionsKey, "Dirforcopy"), std::string("/copies"));

    open_settings(harness, [&](QDialog& w) {
      click(button(w, "SaveOptions"));
      // Saving disables its own button, and that state is what tells the two kinds of closing
      // apart in this test.
      QCOMPARE(buttons_on(w), QString("1101"));
      // Changed behind the window's back: a second store on closing would overwrite it.
      harness.registry().write_string(kOptionsKey, "MainOptions", "00000001");
      click(button(w, "CloseSettings"));
      QVERIFY(!w.isVisible());
    });
    // The value planted after the save is still there, so closing did not write the boxes, which
    // stood at "10101001".
    QCOMPARE(harness.registry().read_string(kOptionsKey, "MainOptions"), std::string("00000001"));

    // The next opening enables "Сохранить" again and shows the stored options.
    open_settings(harness, [&](QDialog& w) {
      QVERIFY(button(w, "SaveOptions")->isEnabled());
      QCOMPARE(boxes_as_option_string(w), QString("00000001"));
      click(button(w, "CloseSettings"));
    });
  }

  void markAllWithEveryBoxCheckedStillStoresAndSwapsTheButtons() {
    WindowHarness harness;
    store_options(harness, "11111101", "/copies");
    harness.start();
    open_settings(harness, [&](QDialog& w) {
      QCOMPARE(boxes_as_option_string(w), QString("11111101"));
      QCOMPARE(buttons_on(w), QString("1111"));
      // The boxes already match the stored string, so a store would leave no trace. Planting a
      // different value makes the write by the mark-all button visible.
      harness.registry().write_string(kOptionsKey, "MainOptions", "00000000");
      click(button(w, "MarkAllOptions"));
      QCOMPARE(harness.registry().read_string(kOptionsKey, "MainOptions"), std::string("11111101"));
      // The pressed button is disabled and its counterpart stays available.
      QCOMPARE(buttons_on(w), QString("1011"));
      click(button(w, "CloseSettings"));
    });
    // The buttons keep their state to the next opening; unchecking a box offers both again.
    open_settings(harness, [&](QDialog& w) {
      QCOMPARE(buttons_on(w), QString("1011"));
      click(box(w, "ByteCompare"));
      QCOMPARE(buttons_on(w), QString("1111"));
      click(button(w, "ResetOptions"));
      // Reset returns to the default options, which are all boxes except ByteCompare. The click
      // before had already produced the same boxes, yet both buttons were enabled until reset was
      // pressed.
      QCOMPARE(boxes_as_option_string(w), QString("11111001"));
      QCOMPARE(buttons_on(w), QString("0111"));
      QCOMPARE(harness.registry().read_string(kOptionsKey, "MainOptions"), std::string("11111001"));
      // Reset puts the default folder into the field but stores the options alone: the registry
      // keeps "/copies" at this point.
      QCOMPARE(edit(w, "CopyFolder")->text(), QString::fromStdString(harness.dir() / "home/VR_Files"));
      QCOMPARE(harness.registry().read_string(kOptionsKey, "Dirforcopy"), std::string("/copies"));
      click(box(w, "ByteCompare"));
      QCOMPARE(buttons_on(w), QString("1111"));
      // The copy folder field is one of the controls from which Escape closes the window.
      QTest::keyClick(edit(w, "CopyFolder"), Qt::Key_Escape);
    });
  }

  void aRegistryThatCannotBeWrittenIsReportedOnceAndTheWindowWorksOn() {
    if (!vr::test::is_root()) QSKIP("a read-only bind mount needs root");
    WindowHarness harness;
    store_options(harness, "10000001", "/copies");
    harness.start();
    const std::string config = harness.dir() / "config";
    // The file's content before the mount is the reference for showing that no later store reached
    // it.
    const std::string stored = vr::test::read_file(harness.registry().file_path());
    // Makes the directory of the registry file read-only from here on. The object is declared
    // after the harness and is therefore destroyed before it.
    vr::test::ReadOnlyBind read_only(config, config);
    QVERIFY(read_only.mounted());
    // One error is announced although two stores fail: the one by mark all and the one by save. A
    // second message would show up in the count of calls below.
    harness.dialogs().expect_error();
    open_settings(harness, [&](QDialog& w) {
      click(button(w, "MarkAllOptions"));
      // The boxes change even though the store behind them failed.
      QCOMPARE(boxes_as_option_string(w), QString("11111101"));
      click(box(w, "ByteCompare"));
      click(button(w, "SaveOptions"));
      click(button(w, "CloseSettings"));
    });
    const auto& calls = harness.dialogs().calls();
    QCOMPARE(calls.size(), std::size_t{1});
    QCOMPARE(calls[0].text,
             QString::fromStdString("Не удаётся создать файл " + harness.registry().file_path()));
    QCOMPARE(vr::test::read_file(harness.registry().file_path()), stored);
    // The next opening shows what was saved, not what the file still holds.
    open_settings(harness, [&](QDialog& w) {
      // All boxes were marked and ByteCompare was then unchecked, hence "11111001" rather than the
      // "10000001" that the file still contains.
      QCOMPARE(boxes_as_option_string(w), QString("11111001"));
      click(button(w, "CloseSettings"));
    });
  }

  void escapeClosesOnlyFromTheControlsThatTakeIt() {
    // Each case names the control that has the focus, the page on which it can be reached, and
    // whether Escape must close the window from there. The bottom buttons are tried on both pages,
    // because they stay in view when the page changes.
    const struct {
      const char* name;
      int page;
      bool closes;
    } cases[] = {
        {"CreateJunkReport", 0, true}, {"ShowFileContent", 0, true},   {"ByteCompare", 0, false},
        {"ShowMemoryUse", 0, false},   {"ShowScannedPaths", 0, false}, {"AutoStartSearch", 0, false},
        {"CopyFolder", 0, true},       {"BrowseCopyFolder", 0, false}, {"ResetOptions", 0, true},
        {"MarkAllOptions", 1, true},   {"SaveOptions", 0, true},       {"CloseSettings", 1, true},
        {"ExcludedMasks", 1, true},    {"JunkMasks", 1, true},         {"ExcludedMaskEdit", 1, true},
        {"JunkAdd", 1, true},          {"ExcludedRemove", 1, true},    {"JunkDefaults", 1, true},
        {"ExcludedCheckAll", 1, true}, {"JunkInvert", 1, true},        {"SettingsPages", 1, false},
    };
    WindowHarness harness;
    store_options(harness, "11111001", "/copies");
    harness.start();
    for (const auto& c : cases) {
      open_settings(harness, [&](QDialog& w) {
        show_page(w, c.page);
        auto* target = control<QWidget>(w, c.name);
        target->setFocus();
        // Makes sure the focus really arrived, at the control or at the widget it hands its focus
        // to. Otherwise the key would go to some other control and the case could pass or fail for
        // the wrong reason.
        QCOMPARE(w.focusWidget(), target->focusProxy() ? target->focusProxy() : target);
        QTest::keyClick(w.focusWidget(), Qt::Key_Escape);
        // Visible and closing must be opposites. The control's name is the failure message, since
        // the table runs through a single check.
        QVERIFY2(w.isVisible() != c.closes, c.name);
        // Where Escape was ignored the window is closed by its button, so that the next case can
        // open it again.
        if (w.isVisible()) click(button(w, "CloseSettings"));
      });
    }
  }

  void enterPressesTheFocusedButtonAndNothingElse() {
    WindowHarness harness;
    store_options(harness, "11111001", "/copies");
    harness.start();
    open_settings(harness, [&](QDialog& w) {
      // No default button: Enter on a box or the copy folder does nothing (no mask is added).
      for (const QPushButton* b : w.findChildren<QPushButton*>())
        QVERIFY2(!b->isDefault(), qPrintable(b->objectName()));
      // In this window Enter must neither close it, nor toggle the box, nor reach an add button;
      // the three checks on visibility, boxes and list length cover that.
      for (const char* name : {"ByteCompare", "CopyFolder"}) {
        control<QWidget>(w, name)->setFocus();
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        QVERIFY2(w.isVisible(), name);
      }
      QCOMPARE(boxes_as_option_string(w), QString("11111001"));
      QCOMPARE(list(w, "ExcludedMasks")->count(), 37);
      button(w, "MarkAllOptions")->setFocus();
      // Return on the main keyboard is used here and Enter on the keypad for the closing button
      // below, as Qt reports them as two different keys.
      QTest::keyClick(button(w, "MarkAllOptions"), Qt::Key_Return);
      QCOMPARE(boxes_as_option_string(w), QString("11111101"));
      QCOMPARE(buttons_on(w), QString("1011"));
      button(w, "CloseSettings")->setFocus();
      QTest::keyClick(button(w, "CloseSettings"), Qt::Key_Enter);
      QVERIFY(!w.isVisible());
    });
  }

  void escapeLeavesTheShownOptionsInForceUntilTheNextOpening() {
    WindowHarness harness;
    store_options(harness, "11111001", "/copies");
    harness.start();
    open_settings(harness, [&](QDialog& w) {
      click(box(w, "AutoStartSearch"));
      type_into(edit(w, "CopyFolder"), "/typed");
      // Escape is sent from a box that is known to close the window; from AutoStartSearch, clicked
      // just before, it would be ignored.
      box(w, "ShowFileContent")->setFocus();
      QTest::keyClick(box(w, "ShowFileContent"), Qt::Key_Escape);
      QVERIFY(!w.isVisible());
    });
    // Leaving by Escape writes nothing to the registry, yet the program already works with the
    // edited values, as the next checks on the settings in force show.
    QCOMPARE(harness.registry().read_string(kOptionsKey, "MainOptions"), std::string("11111001"));
    const auto& in_force = harness.program().settings().settings();
    QVERIFY(!in_force.auto_start_search);
    QCOMPARE(in_force.copy_folder, std::string("/typed"));
    open_settings(harness, [&](QDialog& w) {
      QCOMPARE(boxes_as_option_string(w), QString("11111001"));
      QCOMPARE(edit(w, "CopyFolder")->text(), QString("/copies"));
      click(button(w, "CloseSettings"));
    });
    // Opening the window loaded the stored string again, where the second character is "1", so the
    // edit abandoned by Escape is gone from the program too.
    QVERIFY(harness.program().settings().settings().auto_start_search);
  }

  void aBareExtensionIsNormalisedAndADottedOneKeepsItsCase() {
    WindowHarness harness;
    harness.start();
    open_settings(harness, [&](QDialog& w) {
      show_page(w, 1);
      QLineEdit* field = edit(w, "JunkMaskEdit");
      QCOMPARE(field->text(), QString("*.bak"));
      QCOMPARE(edit(w, "ExcludedMaskEdit")->text(), QString("*.mp3"));

      // Dialog answers have to be queued before the action that raises the dialog, here the Return
      // key in the field.
      harness.dialogs().expect_inform();
      type_into(field, "TMP");
      QTest::keyClick(field, Qt::Key_Return);
      // A bare "TMP" gets the "*." prefix and lower case, which makes it equal to the existing
      // first entry "*.tmp". It is therefore refused with a message and the list stays at 15.
      QCOMPARE(field->text(), QString("*.tmp"));
      QCOMPARE(harness.dialogs().calls().back().caption, QString("Сообщение"));
      QCOMPARE(harness.dialogs().calls().back().text, QString("Расширение уже добавлено."));
      QCOMPARE(list(w, "JunkMasks")->count(), 15);
      QVERIFY(w.isVisible());

      // Text already written as a mask is taken as typed. The list compares with case, so "*.TMP"
      // counts as new, is appended at row 15, checked and selected.
      type_into(field, "*.TMP");
      click(button(w, "JunkAdd"));
      QListWidget* masks = list(w, "JunkMasks");
      QCOMPARE(masks->count(), 16);
      QCOMPARE(masks->item(15)->text(), QString("*.TMP"));
      QCOMPARE(masks->item(15)->checkState(), Qt::Checked);
      QCOMPARE(masks->currentRow(), 15);
      QCOMPARE(masks->item(0)->text(), QString("*.tmp"));
      // One stored value for both spellings.
      QCOMPARE(harness.registry().value_names(kJunkKey).size(), std::size_t{15});
      QCOMPARE(harness.registry().read_string(kJunkKey, "*.tmp"), std::string("1"));

      harness.dialogs().expect_inform();
      // An empty field gives a message of its own and adds nothing.
      field->clear();
      click(button(w, "JunkAdd"));
      QCOMPARE(harness.dialogs().calls().back().text,
               QString("Укажите расширение, которое хотите добавить."));
      QCOMPARE(masks->count(), 16);
      click(button(w, "CloseSettings"));
    });
  }

  void removeAsksAndSelectsTheEntryNowAtThePosition() {
    WindowHarness harness;
    harness.start();
    open_settings(harness, [&](QDialog& w) {
      show_page(w, 1);
      QListWidget* masks = list(w, "ExcludedMasks");
      QCOMPARE(masks->count(), 37);

      // Row 36 is the last of the 37 default entries, "*.ini". The first answer is No, which must
      // leave the list as it was.
      masks->setCurrentRow(36);
      harness.dialogs().expect_ask(false);
      click(button(w, "ExcludedRemove"));
      QCOMPARE(harness.dialogs().calls().back().caption, QString("Запрос"));
      QCOMPARE(harness.dialogs().calls().back().text, QString("Убрать из списка отмеченное расширение?"));
      QCOMPARE(masks->count(), 37);

      harness.dialogs().expect_ask(true);
      click(button(w, "ExcludedRemove"));
      QCOMPARE(masks->count(), 36);
      // No entry follows the removed last one, so the selection falls back to the new last row,
      // 35.
      QCOMPARE(masks->currentRow(), 35);
      QCOMPARE(masks->currentItem()->text(), QString("*.wav"));
      QVERIFY(!harness.registry().value_exists(kExcludedKey, "*.ini"));

      // Delete in the list; with no entry selected the first one goes.
      masks->setCurrentRow(-1);
      harness.dialogs().expect_ask(true);
      masks->setFocus();
      QTest::keyClick(masks, Qt::Key_Delete);
      QCOMPARE(masks->count(), 35);
      QCOMPARE(masks->currentRow(), 0);
      QCOMPARE(masks->currentItem()->text(), QString("*.vxd"));

      masks->setCurrentRow(10);
      // The entry below the one about to go. After row 10 is removed it moves up from row 11 to
      // row 10 and must be the selected one.
      const QString eleventh = masks->item(11)->text();
      harness.dialogs().expect_ask(true);
      QTest::keyClick(masks, Qt::Key_Delete);
      QCOMPARE(masks->currentItem()->text(), eleventh);

      while (masks->count() > 0) {
        // Each removal asks again, so one answer is queued per key press. The selection moves on
        // by itself, which lets the loop empty the list without choosing a row.
        harness.dialogs().expect_ask(true);
        QTest::keyClick(masks, Qt::Key_Delete);
      }
      QVERIFY(harness.registry().value_names(kExcludedKey).empty());
      // An empty list: nothing is asked.
      click(button(w, "ExcludedRemove"));
      QTest::keyClick(masks, Qt::Key_Delete);
      QVERIFY(w.isVisible());
      click(button(w, "CloseSettings"));
    });
  }

  void checkMarksAndListButtonsWriteThrough() {
    WindowHarness harness;
    harness.start();
    open_settings(harness, [&](QDialog& w) {
      show_page(w, 1);
      QListWidget* masks = list(w, "ExcludedMasks");
      // A click on the check mark of the second entry.
      QStyleOptionViewItem option;
      // The style computes where the check mark is drawn, so the click does not depend on a fixed
      // pixel offset. The features must announce a check indicator, or the style reserves no room
      // for it.
      option.initFrom(masks);
      option.rect = masks->visualItemRect(masks->item(1));
      option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
      const QRect mark =
          masks->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, masks);
      // The click goes to the viewport, because item rectangles are given in its coordinates and
      // it is the widget that receives the mouse in a list.
      QTest::mouseClick(masks->viewport(), Qt::LeftButton, {}, mark.center());
      QCOMPARE(masks->item(1)->checkState(), Qt::Unchecked);
      QCOMPARE(masks->currentRow(), 1);
      // The registry is read while the window is still open and nothing was saved: changes to the
      // mask lists are stored at once.
      QCOMPARE(harness.registry().read_string(kExcludedKey, "*.vxd"), std::string("0"));

      // Inverting flips each entry from its present state: the second, just unchecked, comes back,
      // the first goes to "0", and "*.ini", unchecked by default, becomes "1".
      click(button(w, "ExcludedInvert"));
      QCOMPARE(masks->item(1)->checkState(), Qt::Checked);
      QCOMPARE(masks->item(0)->checkState(), Qt::Unchecked);
      QCOMPARE(harness.registry().read_string(kExcludedKey, "*.dll"), std::string("0"));
      QCOMPARE(harness.registry().read_string(kExcludedKey, "*.ini"), std::string("1"));

      click(button(w, "ExcludedCheckAll"));
      for (int i = 0; i < masks->count(); ++i) QCOMPARE(masks->item(i)->checkState(), Qt::Checked);
      // Goes through the stored names as well as the list rows, so a value left at "0" in the
      // registry would be noticed even if the list looked right.
      for (const auto& name : harness.registry().value_names(kExcludedKey)) {
        QCOMPARE(harness.registry().read_string(kExcludedKey, name), std::string("1"));
      }

      type_into(edit(w, "ExcludedMaskEdit"), "xyz");
      click(button(w, "ExcludedAdd"));
      QCOMPARE(masks->count(), 38);
      // Replaces the list shown with the 37 defaults, including their check marks: entry 7 is
      // unchecked again although all entries were checked a moment ago.
      click(button(w, "ExcludedDefaults"));
      QCOMPARE(masks->count(), 37);
      QCOMPARE(masks->item(0)->checkState(), Qt::Checked);
      QCOMPARE(masks->item(7)->checkState(), Qt::Unchecked);
      QCOMPARE(harness.registry().read_string(kExcludedKey, "*.chm"), std::string("0"));
      // The user's mask stays stored; the junk list was not touched.
      QCOMPARE(harness.registry().read_string(kExcludedKey, "*.xyz"), std::string("1"));
      QCOMPARE(list(w, "JunkMasks")->count(), 15);
      click(button(w, "CloseSettings"));
    });
  }

  void browsingChoosesTheCopyFolderAndRemovesTheOldOneWhenEmpty() {
    WindowHarness harness;
    const std::string old_folder = harness.dir().mkdir("old");
    store_options(harness, "11111001", old_folder);
    harness.start();
    // This path does not exist yet, nor does its parent, so the program has to create both.
    const std::string picked = harness.dir() / "picked/copies";
    open_settings(harness, [&](QDialog& w) {
      // An empty answer stands for a cancelled folder dialog: field and old folder must stay as
      // they are.
      harness.dialogs().expect_browse(std::nullopt);
      click(control<QToolButton>(w, "BrowseCopyFolder"));
      QCOMPARE(harness.dialogs().calls().back().text,
               QString("Выбор папки, куда будут скопированы файлы после нажатия F5..."));
      QCOMPARE(edit(w, "CopyFolder")->text(), QString::fromStdString(old_folder));
      QVERIFY(vr::paths::is_directory(old_folder));

      harness.dialogs().expect_browse(QString::fromStdString(picked));
      click(control<QToolButton>(w, "BrowseCopyFolder"));
      QCOMPARE(edit(w, "CopyFolder")->text(), QString::fromStdString(picked));
      // Choosing a folder stores it immediately, without a save. The name is spelled differently
      // here than in the other reads of the same value, which works because value names are
      // matched without regard to case.
      QCOMPARE(harness.registry().read_string(kOptionsKey, "DirForCopy"), picked);
      QVERIFY(vr::paths::is_directory(picked));
      QVERIFY(!vr::paths::exists(old_folder));

      // An old folder that holds a file stays.
      harness.dir().write("picked/copies/kept.txt", "data");
      // Going back to the first folder makes the picked one the old folder. It now holds kept.txt
      // and must survive, whereas the empty one was deleted on the previous change.
      harness.dialogs().expect_browse(QString::fromStdString(old_folder));
      click(control<QToolButton>(w, "BrowseCopyFolder"));
      QCOMPARE(vr::test::read_file(picked + "/kept.txt"), std::string("data"));
      QCOMPARE(harness.registry().read_string(kOptionsKey, "Dirforcopy"), old_folder);
      click(button(w, "CloseSettings"));
    });
  }

  void theNextStartReadsBackWhatWasSaved() {
    WindowHarness first;
    first.start();
    const std::string folder = first.dir() / "mine";
    open_settings(first, [&](QDialog& w) {
      // This start had nothing stored, so the boxes begin at the defaults "11111001". Flipping the
      // first, second and sixth characters gives the "00111101" expected below.
      click(box(w, "ShowMemoryUse"));
      click(box(w, "AutoStartSearch"));
      click(box(w, "ByteCompare"));
      type_into(edit(w, "CopyFolder"), QString::fromStdString(folder));
      show_page(w, 1);
      type_into(edit(w, "ExcludedMaskEdit"), "psd");
      click(button(w, "ExcludedAdd"));
      list(w, "JunkMasks")->item(1)->setCheckState(Qt::Checked);  // "*.bak"
      click(button(w, "SaveOptions"));
      click(button(w, "CloseSettings"));
    });
    // A reference into the first program's settings, so the first harness has to stay alive until
    // the comparisons are done.
    const auto& saved = first.program().settings().settings();
    QCOMPARE(first.registry().read_string(kOptionsKey, "MainOptions"), std::string("00111101"));

    WindowHarness next;
    // A restart is imitated by a second harness that gets a copy of the first one's registry file.
    // The copy must be in place before start(), which reads it.
    next.dir().write("config/registry.reg", vr::test::read_file(first.registry().file_path()));
    next.start();
    const auto& read = next.program().settings().settings();
    // The casts limit the comparison to the Options part of the settings. The junk masks are
    // compared separately, because their order may differ between the two.
    QVERIFY(static_cast<const vr::settings::Options&>(read) ==
            static_cast<const vr::settings::Options&>(saved));
    QCOMPARE(read.copy_folder, folder);
    QVERIFY(read.excluded_masks == saved.excluded_masks);
    // The junk defaults were stored with "*.diz" before "*.pif", the order the next start lists.
    QVERIFY(sorted(read.junk_masks) == sorted(saved.junk_masks));
    QCOMPARE(read.excluded_masks.back().text, std::string("*.psd"));
    open_settings(next, [&](QDialog& w) {
      QCOMPARE(boxes_as_option_string(w), QString("00111101"));
      QCOMPARE(edit(w, "CopyFolder")->text(), QString::fromStdString(folder));
      // Its value was written anew, so the next start lists it last.
      QListWidget* junk = list(w, "JunkMasks");
      QCOMPARE(junk->item(junk->count() - 1)->text(), QString("*.bak"));
      QCOMPARE(junk->item(junk->count() - 1)->checkState(), Qt::Checked);
      click(button(w, "CloseSettings"));
    });
  }

  void thePageAndTheMaskEditsAreShownAgainAtTheNextOpening() {
    WindowHarness harness;
    harness.start();
    open_settings(harness, [&](QDialog& w) {
      QCOMPARE(control<QTabWidget>(w, "SettingsPages")->currentIndex(), 0);
      show_page(w, 1);
      edit(w, "ExcludedMaskEdit")->setText("*.iso");
      click(button(w, "CloseSettings"));
    });
    open_settings(harness, [&](QDialog& w) {
      QCOMPARE(control<QTabWidget>(w, "SettingsPages")->currentIndex(), 1);
      QCOMPARE(edit(w, "ExcludedMaskEdit")->text(), QString("*.iso"));
      // This field was not touched and still shows the text it had at the first opening.
      QCOMPARE(edit(w, "JunkMaskEdit")->text(), QString("*.bak"));
      click(button(w, "CloseSettings"));
    });
  }

  void statusHintsOfTheWindow() {
    WindowHarness harness;
    // The hints appear in the status line of the main window, not in the settings window, so both
    // are needed here.
    auto& window = harness.start();
    open_settings(harness, [&](QDialog& w) {
      const struct {
        const char* name;
        int page;
        const char* status;
      } cases[] = {
          {"ShowMemoryUse", 0, "  Показывать загрузку оперативной памяти при поиске копий файлов"},
          {"ByteCompare", 0, "  Может занять много времени, но обеспечит 100% результат поиска"},
          {"AutoStartSearch", 0,
           "  Начинать автоматически поиск копий после создания списка файлов без запроса"},
          {"ResetOptions", 0, "  Установить настройки по умолчанию"},
          {"MarkAllOptions", 0, "  Отметить все флажки"},
          {"SaveOptions", 0, "  Сохранить настройки"},
          {"CloseSettings", 0, "  Закрыть панель настроек программы"},
          {"CopyFolder", 0, "  Директория, в которую будут скопированы запрошенные пользователем файлы"},
          {"BrowseCopyFolder", 0, "  Выбор папки, куда будут скопированы файлы после нажатия F5..."},
          {"JunkMaskEdit", 1, ""},
          {"ExcludedInvert", 1, ""},
      };
      for (const auto& c : cases) {
        show_page(w, c.page);
        // A known text is set before each case. Without it, a control that sends no hint could
        // pass on what the case before left behind; for the two cases with an empty status it
        // shows that entering clears the line.
        window.set_status("before");
        hover(control<QWidget>(w, c.name));
        QCOMPARE(window.status_text(), QString(c.status));
      }
      // The tool tip is the status hint without its two leading spaces. Index 7 is the CopyFolder
      // row, so inserting a case above it shifts this check to another text.
      QCOMPARE(edit(w, "CopyFolder")->toolTip(), QString(cases[7].status).mid(2));
      // The lists and the option group are silent: the last hint stays.
      show_page(w, 1);
      // Leaves a known hint in the status line; the widgets entered next must not replace or clear
      // it.
      hover(button(w, "CloseSettings"));
      for (QWidget* silent :
           {static_cast<QWidget*>(list(w, "JunkMasks")), list(w, "ExcludedMasks")->viewport(),
            static_cast<QWidget*>(control<QTabWidget>(w, "SettingsPages"))}) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), silent->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(silent, &enter);
      }
      QCOMPARE(window.status_text(), QString("  Закрыть панель настроек программы"));
      // Also when the pointer lands straight on a list: Qt then enters the neutral group around it.
      for (const char* silent : {"JunkMasks", "ExcludedMasks"}) {
        vr::test::land_on(list(w, silent)->viewport(), QPoint(20, 20));
        QCOMPARE(window.status_text(), QString("  Закрыть панель настроек программы"));
      }
      click(button(w, "CloseSettings"));
    });
  }

  // The protected folders: added through the folder dialog, each stored as "<path>"="1", removed
  // after a question (also by Delete in the list), and listed again at the next start.
  void protectedFoldersAreAddedRemovedAndStored() {
    WindowHarness harness;
    const std::string photos = harness.dir().mkdir("Фото");
    const std::string card = harness.dir().mkdir("card");
    const std::string backup = harness.dir().mkdir("backup");
    const char* const key = "\\Software\\Vantorel\\Options\\Protected";
    harness.start();
    for (const std::string& folder : {photos, card, backup})
      harness.dialogs().expect_browse(QString::fromStdString(folder));
    harness.dialogs().expect_browse(std::nullopt);  // cancelled: nothing changes
    // The answers are used up in the order they are queued: three folders, a cancelled dialog,
    // then No and Yes for the two removals.
    harness.dialogs().expect_ask(false);
    harness.dialogs().expect_ask(true);
    open_settings(harness, [&](QDialog& w) {
      show_page(w, 2);
      QListWidget* folders = list(w, "ProtectedFolders");
      QCOMPARE(folders->count(), 0);
      // With an empty list there is nothing to remove, and the button is disabled.
      QVERIFY(!button(w, "RemoveProtected")->isEnabled());
      // Four clicks but three entries: the fourth meets the cancelled dialog. The folder added
      // last is the selected one.
      for (int k = 0; k < 4; ++k) click(button(w, "AddProtected"));
      QCOMPARE(folders->count(), 3);
      QCOMPARE(folders->currentItem()->text(), QString::fromStdString(backup));
      // Row 1 is the "card" folder. It is still selected after the No, so the Delete key below
      // asks about the same folder, and "backup" then moves up into row 1.
      folders->setCurrentRow(1);
      click(button(w, "RemoveProtected"));  // No
      QCOMPARE(folders->count(), 3);
      folders->setFocus();
      QTest::keyClick(folders, Qt::Key_Delete);  // Yes
      QCOMPARE(folders->count(), 2);
      QCOMPARE(folders->currentItem()->text(), QString::fromStdString(backup));
      click(button(w, "CloseSettings"));
    });
    // Calls 0 to 3 are the folder dialogs, so index 4 is the first question, which has to name the
    // selected folder.
    QCOMPARE(harness.dialogs().calls()[4].text, "Снять защиту с папки " + QString::fromStdString(card) + "?");
    QCOMPARE(harness.registry().value_names(key), (std::vector<std::string>{photos, backup}));
    QCOMPARE(harness.registry().read_string(key, photos), std::string("1"));

    WindowHarness next;
    next.dir().write("config/registry.reg", vr::test::read_file(harness.registry().file_path()));
    next.start();
    QCOMPARE(next.program().settings().settings().protected_folders,
             (std::vector<std::string>{photos, backup}));
    open_settings(next, [&](QDialog& w) {
      QCOMPARE(list(w, "ProtectedFolders")->count(), 2);
      QCOMPARE(list(w, "ProtectedFolders")->item(0)->text(), QString::fromStdString(photos));
      w.reject();
    });
  }

  void textsComeFromTheTableAndFitTheirControls() {
    WindowHarness harness;
    harness.start();
    open_settings(harness, [&](QDialog& w) {
      QCOMPARE(w.windowTitle(), QString("Настройки"));
      QCOMPARE(w.size(), QSize(461, 256));
      auto* tabs = control<QTabWidget>(w, "SettingsPages");
      QCOMPARE(tabs->tabText(0), QString("Основные"));
      QCOMPARE(tabs->tabText(1), QString("Другие"));
      // The label is broken into lines by hand to fit the box; the breaks are turned into spaces
      // in a copy, so the check does not depend on where they are.
      QCOMPARE(box(w, "ShowFileContent")->text().replace('\n', ' '),
               QString("Отображать содержимое файла при просмотре его свойств (картинки, текст...)"));
      QCOMPARE(control<QLabel>(w, "JunkCaption")->text(), QString("Удалять при сканировании мусорные файлы"));
      QCOMPARE(button(w, "ExcludedInvert")->text(), QString("Инвертировать все"));
      QCOMPARE(button(w, "CloseSettings")->text(), QString("Закрыть"));

      QCOMPARE(tabs->tabText(2), QString("Защита"));
      // Widgets on hidden pages are skipped by the visibility test below, so each page has to be
      // shown in turn to be measured.
      for (int page = 0; page < tabs->count(); ++page) {
        show_page(w, page);
        for (QWidget* c : w.findChildren<QWidget*>()) {
          // Separate windows are left out because their geometry is in screen coordinates and
          // cannot be compared with a parent's rectangle.
          if (!c->isVisible() || !c->parentWidget() || c->isWindow()) continue;
          const QString name = c->objectName().isEmpty() ? c->metaObject()->className() : c->objectName();
          QVERIFY2(c->parentWidget()->rect().contains(c->geometry()),
                   qPrintable(name + " leaves its parent"));
          if (auto* b = qobject_cast<QCheckBox*>(c)) {
            QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(name + " cuts its text"));
          }
          if (auto* b = qobject_cast<QPushButton*>(c)) {
            // The 6 pixels leave some room beside the text for the button's border.
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 6 <= b->width(),
                     qPrintable(name + " cuts its text"));
          }
          if (auto* label = qobject_cast<QLabel*>(c)) {
            // Asks how high the text becomes when wrapped to the label's actual width; more than
            // the label's height would cut off the last lines.
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                     qPrintable(name + " cuts its text"));
          }
        }
      }
      for (const char* name : kBoxes) {
        QCheckBox* b = box(w, name);
        // The size call takes line breaks into account, so a label of two lines counts with its
        // full height. The box must hold the text or the mark, whichever is taller.
        const int text_height = b->fontMetrics().size(0, b->text()).height();
        const int mark_height = b->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, b);
        QVERIFY2(std::max(text_height, mark_height) <= b->height(), name);
      }
      click(button(w, "CloseSettings"));
    });
  }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(SettingsWindowTest)
#include "test_settings_window.moc"
