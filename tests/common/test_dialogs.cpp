// The dialogs seam: in a message box a long name without a blank is elided in its middle, so the
// box stays inside the screen; the folder dialog shows whole dates and every column.
#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "common/dialogs.h"

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void longWordsAreElidedInTheMiddleAndTheRestStays() {
    const QFontMetrics metrics(QApplication::font());
    const QString name = "/tmp/" + QString(400, 'a') + "Z.txt";
    const QString fitted = vr::fit_long_words("Не удаётся создать файл " + name, metrics, 300);
    QVERIFY(fitted.startsWith("Не удаётся создать файл /tmp/aaa"));
    QVERIFY(fitted.endsWith("aZ.txt"));
    QVERIFY(fitted.contains(QChar(0x2026)));
    QVERIFY(metrics.horizontalAdvance(fitted.section(' ', -1)) <= 300);
    // Short words, blanks and line breaks stay as they are.
    QCOMPARE(vr::fit_long_words("a  b\nc", metrics, 300), QString("a  b\nc"));
  }

  void theErrorBoxOfALongNameFitsTheScreen() {
    const QString name = "/tmp/" + QString(2000, 'x') + ".txt";
    const auto box = vr::error_box(nullptr, "Не удаётся создать файл " + name);
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    QVERIFY2(box->sizeHint().width() <= screen,
             qPrintable(QString("%1 wide on a screen of %2").arg(box->sizeHint().width()).arg(screen)));
    QVERIFY(box->text().endsWith("xxx.txt"));
  }

  void theFolderDialogShowsWholeDatesAndEveryColumn() {
    vr::QtDialogs dialogs;
    QString seen;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      auto* view = dialog ? dialog->findChild<QTreeView*>() : nullptr;
      if (!view) {
        seen = "no folder dialog with a detail view";
      } else {
        const QFontMetrics metrics(view->font());
        const QString date = QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)),
                                                        QLocale::ShortFormat);
        const int column = view->header()->sectionSize(3);
        const int room = view->viewport()->width();
        if (column < metrics.horizontalAdvance(date)) {
          seen = QString("date column %1 for a date of %2").arg(column).arg(metrics.horizontalAdvance(date));
        } else if (view->header()->length() > room) {
          seen = QString("columns %1 wide in %2").arg(view->header()->length()).arg(room);
        } else {
          seen = "fits";
        }
      }
      if (dialog) dialog->reject();
    });
    QVERIFY(!dialogs.browse_folder("Folder").has_value());
    QCOMPARE(seen, QString("fits"));
  }
};

QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
