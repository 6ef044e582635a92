#include <QAction>
#include <QKeySequence>
#include <QTest>

#include "common/caption_text.h"

namespace {

// What a menu shows of a caption, as Qt reads its ampersands.
QString shown(const QString& caption) {
  QAction action;
  action.setText(caption);
  return action.iconText();
}

}  // namespace

class CaptionTextTest : public QObject {
  Q_OBJECT

 private slots:
  void anAmpersandThatMarksNoLetterIsShown_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("alone") << "&" << "&" << QKeySequence();
    QTest::newRow("between blanks") << "Save & exit" << "Save & exit" << QKeySequence();
    QTest::newRow("at the end") << "R&" << "R&" << QKeySequence();
    QTest::newRow("before a sign") << "&-1" << "&-1" << QKeySequence();
    QTest::newRow("two in a row") << "a && b" << "a & b" << QKeySequence();
    QTest::newRow("before a letter") << "&Файл" << "Файл" << QKeySequence(Qt::ALT | Qt::Key(U'Ф'));
    QTest::newRow("before a digit") << "x &2" << "x 2" << QKeySequence(Qt::ALT | Qt::Key_2);
    QTest::newRow("none") << "Файл" << "Файл" << QKeySequence();
  }
  void anAmpersandThatMarksNoLetterIsShown() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QKeySequence, shortcut);
    const QString caption = vr::caption_text(text);
    QCOMPARE(::shown(caption), shown);
    QCOMPARE(QKeySequence::mnemonic(caption), shortcut);
    QCOMPARE(vr::caption_text(text.toStdString()), caption);
  }
};

QTEST_MAIN(CaptionTextTest)
#include "test_caption_text.moc"
