// The save-name and saved-lists windows on their own: texts, status hints and keys.
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "lang/default_language.h"
#include "results/save_name_window.h"
#include "results/saved_lists_window.h"

using vr::results::SavedListsWindow;
using vr::results::SaveNameWindow;

namespace {

// The pointer enters the widget.
void hover(QWidget* widget) {
  // The event goes straight to the widget instead of moving a real pointer, so a window that was
  // never shown can be tested too. sendEvent returns after delivery, so a hint handler that
  // answers the enter event directly has already run.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(widget, &enter);
}

// What the status bar shows after the pointer went over each widget in turn; a silent widget
// leaves the text before it.
QStringList hints_over(QString& status, const QList<QWidget*>& widgets) {
  QStringList shown;
  for (QWidget* widget : widgets) {
    // The marker is put back before each hover, which keeps two cases apart: a widget that reports
    // an empty text yields "", while one that reports nothing leaves "before".
    status = "before";
    hover(widget);
    shown << status;
  }
  return shown;
}

}  // namespace

class SavedListWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void saveNameWindowTextsAndHints() {
    const auto texts = vr::lang::default_language_table();
    QString status;
    // The callback writes into status by reference, so status is declared first and outlives the
    // window.
    SaveNameWindow window(texts, [&status](const QString& text) { status = text; });
    QCOMPARE(window.objectName(), QString("SaveNameWindow"));
    QCOMPARE(window.windowTitle(), QString("Сохранение списка копий"));
    auto* save = window.findChild<QPushButton*>("SaveButton");
    auto* cancel = window.findChild<QPushButton*>("CancelButton");
    auto* box = window.findChild<QComboBox*>("NameBox");
    // No object name is given here, so a second QLabel in this window could change which one is
    // found.
    auto* label = window.findChild<QLabel*>();
    QCOMPARE(save->text(), QString("Сохранить"));
    QCOMPARE(cancel->text(), QString("Отмена"));
    QCOMPARE(label->text(), QString("Введите имя файла для сохранения"));
    // The label clears the status bar and so gives "", while the name box is silent and leaves
    // "before".
    QCOMPARE(hints_over(status, {save, cancel, label, box}),
             (QStringList{"  Сохранить список", "  Закрыть окно", "", "before"}));
    window.show();
    status = "before";
    // Moving the pointer needs a visible window, unlike the hovers above. The marker set just
    // before proves that the empty text comes from this move.
    QTest::mouseMove(&window, QPoint(2, 2));
    QCOMPARE(status, QString());  // the background is neutral
  }

  void saveNameWindowKeys() {
    const auto texts = vr::lang::default_language_table();
    SaveNameWindow window(texts, [](const QString&) {});
    // The name is set before the saved names, so the checks also show that filling the list does
    // not overwrite it.
    window.set_name("Rock");
    window.set_saved_names({"A", "b"});
    QCOMPARE(window.name(), QString("Rock"));
    QCOMPARE(window.saved_names(), (QStringList{"A", "b"}));
    window.show();
    QSignalSpy saved(&window, &SaveNameWindow::save_requested);
    auto* box = window.findChild<QComboBox*>("NameBox");
    QTest::keyClick(box, Qt::Key_Return);
    // Exactly one request is expected: a key handled by both the box and a default button would
    // count twice.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), QString("Rock"));
    QCOMPARE(box->count(), 2);  // Enter does not add the typed name to the list
    QVERIFY(window.isVisible());

    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    // Rejected is also the result of a dialog that has not finished yet, so it is the visibility
    // check that shows Escape closed the window.
    QCOMPARE(window.result(), int(QDialog::Rejected));
  }

  void savedListsWindowTextsAndHints() {
    const auto texts = vr::lang::default_language_table();
    QString status;
    SavedListsWindow window(texts, [&status](const QString& text) { status = text; });
    QCOMPARE(window.objectName(), QString("SavedListsWindow"));
    QCOMPARE(window.windowTitle(), QString("Открытие списка копий"));
    QStringList captions;
    // The order of this list must match the expected hints below: list box, four buttons, tally
    // line.
    QList<QWidget*> widgets{window.findChild<QListWidget*>("SavedListBox")};
    for (const char* name : {"OpenButton", "DeleteButton", "DeleteAllButton", "CloseButton"}) {
      auto* button = window.findChild<QPushButton*>(name);
      captions << button->text();
      widgets << button;
    }
    widgets << window.findChild<QLabel*>("TallyLine");
    QCOMPARE(captions, (QStringList{"Открыть", "Удалить", "Удалить все", "Закрыть"}));
    QCOMPARE(hints_over(status, widgets),
             (QStringList{"  Список сохраненных файлов", "  Открыть сохраненный список",
                          "  Удалить сохраненный список", "  Удалить все сохраненные списки",
                          "  Закрыть окно", ""}));
    window.show();
    status = "before";
    QTest::mouseMove(&window, QPoint(2, 2));
    QCOMPARE(status, QString());
  }

  // The column names and types must match the QFETCH lines of savedListsWindowKeys. Keys and
  // dialog results are enums, so they are stored as int.
  void savedListsWindowKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("deletes");
    QTest::newRow("enter opens") << int(Qt::Key_Return) << true << int(QDialog::Accepted) << 0;
    // The window stays open here, so Rejected is just the result of an unfinished dialog. The
    // row's real proof is the single delete request.
    QTest::newRow("delete asks to delete") << int(Qt::Key_Delete) << false << int(QDialog::Rejected) << 1;
    QTest::newRow("escape closes") << int(Qt::Key_Escape) << true << int(QDialog::Rejected) << 0;
  }

  void savedListsWindowKeys() {
    QFETCH(int, key);
    QFETCH(bool, closed);
    QFETCH(int, result);
    QFETCH(int, deletes);
    const auto texts = vr::lang::default_language_table();
    SavedListsWindow window(texts, [](const QString&) {});
    window.set_entries({"a.vrl", "b.vrl"});
    // Selecting the second entry makes the last check tell a kept selection from a fall back to
    // the first row.
    window.select(1);
    window.show();
    QSignalSpy deleted(&window, &SavedListsWindow::delete_requested);
    QTest::keyClick(window.findChild<QListWidget*>("SavedListBox"), Qt::Key(key));
    QCOMPARE(!window.isVisible(), closed);
    QCOMPARE(window.result(), result);
    QCOMPARE(deleted.count(), deletes);
    // The selection must still be readable after the window closes. After Delete it is unchanged
    // as well, because the key only raises a request and the entry stays.
    QCOMPARE(window.selected_entry(), QString("b.vrl"));
  }

  void savedListsWindowDoubleClickOpens() {
    const auto texts = vr::lang::default_language_table();
    SavedListsWindow window(texts, [](const QString&) {});
    window.set_entries({"a.vrl", "b.vrl"});
    window.show();
    auto* list = window.findChild<QListWidget*>("SavedListBox");
    // visualItemRect gives viewport coordinates, so the clicks below go to the viewport and not to
    // the list itself. The window is shown first so that the items have been laid out.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(window.selected_entry(), QString("b.vrl"));
  }
};

QTEST_MAIN(SavedListWindowsTest)
#include "test_saved_list_windows.moc"
