// The dialogs seam: in a message box a long name without a blank is elided in its middle, so the
// box stays inside the screen; the file dialogs show whole dates, every column and whole places.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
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
    // The limit of 300 pixels holds for each word, not for the whole text: the sentence before the
    // name is kept in full, and only the 410-character name is cut.
    const QString fitted = vr::fit_long_words("Не удаётся создать файл " + name, metrics, 300);
    QVERIFY(fitted.startsWith("Не удаётся создать файл /tmp/aaa"));
    QVERIFY(fitted.endsWith("aZ.txt"));
    QVERIFY(fitted.contains(QChar(0x2026)));
    // The last piece between blanks is the elided name, so only its width is measured.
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

  // A short question under a long caption: the box is wide enough for the caption in a title bar
  // that holds an icon and three buttons too, each about a line high (Qt's own allowance of 50
  // pixels left it cut under openbox).
  void aBoxIsAsWideAsItsCaption_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("ask") << 0;
    QTest::newRow("ask for good") << 1;
    QTest::newRow("inform") << 2;
    QTest::newRow("error") << 3;
  }

  void aBoxIsAsWideAsItsCaption() {
    QFETCH(int, kind);
    const QString caption = "Отменить последнюю очистку и вернуть файлы на их места";
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // An icon and three buttons take four line heights, and the fifth is slack for the gaps. With
    // a line of 20 pixels the box must be more than 100 pixels wider than its caption. Bold is
    // measured because it usually runs wider than the regular weight.
    const int needed = metrics.horizontalAdvance(caption) + 5 * metrics.height();
    vr::QtDialogs dialogs;
    // Stays like this if the timer finds no message box, so the last comparison fails with a
    // reason instead of passing unnoticed.
    QString seen = "no box";
    // Queued before the call that blocks: the timer fires inside the event loop of the box itself,
    // measures it there and closes it with done(0), so that the call below can return.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen = box->windowTitle() == caption && box->width() > needed
                 ? "fits"
                 : QString("%1 wide for a caption of %2").arg(box->width()).arg(needed);
      box->done(0);
    });
    switch (kind) {
      case 0:
        dialogs.ask(caption, "Да?");
        break;
      case 1:
        dialogs.ask_for_good(caption, "Да?");
        break;
      case 2:
        dialogs.inform(caption, "Да.", vr::Dialogs::Icon::Information);
        break;
      default:
        dialogs.inform(caption, "Да.", vr::Dialogs::Icon::Error);
        break;
    }
    QCOMPARE(seen, QString("fits"));
  }

  void theFileDialogsShowWholeDatesAndEveryColumn_data() {
    QTest::addColumn<bool>("saving");
    QTest::newRow("folder") << false;
    QTest::newRow("save") << true;
  }

  void theFileDialogsShowWholeDatesAndEveryColumn() {
    QFETCH(bool, saving);
    // A home folder of a long name stands among the places.
    QTemporaryDir temporary;
    const QString home = temporary.path() + "/a home folder of quite a long name";
    QVERIFY(QDir().mkpath(home));
    // The environment belongs to the whole process, so the old HOME is put back once the dialog
    // has closed; otherwise later tests would start from a folder that is deleted with the
    // temporary one.
    const QByteArray home_before = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    vr::QtDialogs dialogs;
    QString seen;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      // Measured while the dialog is still open and laid out. The reject that follows ends the
      // blocking call, which then has to give no value, as the check of chosen expects.
      seen = dialog ? fit_of(*dialog) : "no file dialog";
      if (dialog) dialog->reject();
    });
    const bool chosen =
        (saving ? dialogs.save_file("Save", "*.txt") : dialogs.browse_folder("Folder")).has_value();
    qputenv("HOME", home_before);
    QVERIFY(!chosen);
    QCOMPARE(seen, QString("fits"));
  }

 private:
  // Gives "fits", or the first misfit in words with its numbers, so a failed comparison says which
  // part was too narrow and by how much.
  static QString fit_of(const QFileDialog& dialog) {
    const auto* view = dialog.findChild<QTreeView*>();
    if (!view) return "no detail view";
    // "sidebar" is the object name that Qt's own file dialog gives its list of places; a native
    // dialog would have no such child.
    const auto* places = dialog.findChild<QListView*>("sidebar");
    if (!places || !places->model()) return "no places";
    for (int row = 0; row < places->model()->rowCount(); ++row) {
      const QModelIndex place = places->model()->index(row, 0);
      if (places->sizeHintForIndex(place).width() > places->viewport()->width()) {
        return QString("place %1 %2 wide in %3")
            .arg(place.data().toString())
            .arg(places->sizeHintForIndex(place).width())
            .arg(places->viewport()->width());
      }
    }
    const QFontMetrics metrics(view->font());
    // Day, month and hour all have two digits here, so the short format comes out about as long as
    // it can be. A date such as 1 February could fit a column that cuts this one.
    const QString date =
        QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
    // In Qt's file system model the columns are name, size, type and date, so index 3 is the date.
    const int column = view->header()->sectionSize(3);
    if (column < metrics.horizontalAdvance(date)) {
      return QString("date column %1 for a date of %2").arg(column).arg(metrics.horizontalAdvance(date));
    }
    // Columns that are together wider than the viewport would leave the last of them reachable
    // only by scrolling sideways.
    if (view->header()->length() > view->viewport()->width()) {
      return QString("columns %1 wide in %2").arg(view->header()->length()).arg(view->viewport()->width());
    }
    return "fits";
  }
};

QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
