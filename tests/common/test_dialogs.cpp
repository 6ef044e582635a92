// The message boxes of the dialogs seam: a long name without a blank is elided in its middle, so
// the box stays inside the screen.
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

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
};

QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
