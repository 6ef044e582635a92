/*
 * Checks that vr::caption_text leaves a mnemonic only where an ampersand stands before a letter or
 * a digit, and keeps the ampersands of the other rows visible. Each row gives a text, what a menu
 * should display of it and its Alt shortcut. Qt itself is the judge, through QAction::iconText and
 * QKeySequence::mnemonic, so the rows don't depend on how the ampersands are escaped.
 */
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
    const auto row = [](const char* name, const char* text, const char* shown, QKeySequence shortcut) {
      QTest::newRow(name) << QString(text) << QString(shown) << shortcut;
    };
    row("alone", "&", "&", {});
    row("between blanks", "Save & exit", "Save & exit", {});
    row("at the end", "R&", "R&", {});
    row("before a sign", "&-1", "&-1", {});
    row("two in a row", "a && b", "a & b", {});
    row("before a letter", "&Файл", "Файл", QKeySequence(Qt::ALT | Qt::Key(U'Ф')));
    row("before a digit", "x &2", "x 2", QKeySequence(Qt::ALT | Qt::Key_2));
    row("none", "Файл", "Файл", {});
  }
  void anAmpersandThatMarksNoLetterIsShown() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QKeySequence, shortcut);
    const QString caption = vr::caption_text(text);
    // The leading :: reaches the helper, which the fetched local of the same name hides here.
    QCOMPARE(::shown(caption), shown);
    QCOMPARE(QKeySequence::mnemonic(caption), shortcut);
    QCOMPARE(vr::caption_text(text.toStdString()), caption);
  }
};

QTEST_MAIN(CaptionTextTest)
#include "test_caption_text.moc"
