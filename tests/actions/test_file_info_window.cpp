// The file information window through the real main window: both layouts, the labels, the
// pictures, previous and next, the keys, the hints, and what it does with bad files.
#include <utime.h>

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>

#include "actions/file_info_window.h"
#include "rows_fixture.h"

using vr::test::qs;
using vr::test::WindowHarness;

namespace {

// A type picture of one colour, so a test can tell which picture the box shows.
void write_picture(WindowHarness& harness, const std::string& name, QColor colour) {
  // The folder must exist before the save, because QImage::save does not create missing folders. A
  // repeated call is harmless, since create_directories accepts a folder that is already there.
  std::filesystem::create_directories(harness.work("Pictures"));
  QImage image(96, 136, QImage::Format_RGB32);
  image.fill(colour);
  // JPG is lossy, so the colour read back can differ a little from the one filled in; near()
  // allows for that. On failure QVERIFY returns from this helper and not from the test that called
  // it.
  QVERIFY(image.save(qs(harness.work("Pictures/" + name)), "JPG"));
}

// Finds a widget of the dialog by object name and type. If there is none, the failure is recorded
// with the missing name and null is returned, so the test log tells which widget was looked for.
template <typename T>
T* child(QDialog& window, const char* name) {
  T* found = window.findChild<T*>(name);
  if (!found) QTest::qFail(qPrintable(QString("no %1").arg(name)), __FILE__, __LINE__);
  return found;
}

QString label(QDialog& window, const char* name) { return child<QLabel>(window, name)->text(); }

// Samples the centre pixel of the picture box, which is enough because write_picture() fills one
// colour. A box without a pixmap gives an invalid QColor, and near() rejects that, so a missing
// picture can't pass as black.
QColor picture_colour(QDialog& window) {
  const QPixmap pixmap = child<QLabel>(window, "PictureBox")->pixmap();
  return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

// Compares channel by channel with a tolerance below 24, to absorb the JPG loss. A red of 254
// against 255 differs by 1 and passes, while blue against red differs by 255 in two channels and
// fails.
bool near(QColor a, QColor b) {
  return a.isValid() && std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
         std::abs(a.blue() - b.blue()) < 24;
}

// Four rows: two equal data files and two equal texts, the texts three years apart.
struct Tree {
  std::string data_a, data_b, text_a, text_b;
};

Tree make_tree(WindowHarness& harness) {
  Tree t;
  // 1536 bytes are 1.5 times 1024, which gives the size label "1,50 Кб" checked later. The two
  // .dat files have the same bytes so that the search lists them as copies.
  t.data_a = harness.dir().write("tree/a/table.dat", std::string(1536, 'd'));
  t.data_b = harness.dir().write("tree/b/table.dat", std::string(1536, 'd'));
  // The extension is in capitals on purpose, so the tests show that the type is matched without
  // regard to case. In UTF-8 the text takes 12 + 1 + 8 + 1 = 22 bytes, the size expected in
  // badFilesGiveTheirMessagesOnly().
  t.text_a = harness.dir().write("tree/a/read.TXT", "Привет\nline two\n");
  t.text_b = harness.dir().write("tree/b/read.TXT", "Привет\nline two\n");
  // The second is odd: the time label is expected to read 10:20:30 for a file set to 10:20:31. The
  // fixed time goes to data_a alone, the file whose date and time labels are checked.
  const utimbuf march_2004{1078482031, 1078482031};  // 5 March 2004 10:20:31 UTC
  ::utime(t.data_a.c_str(), &march_2004);
  return t;
}

// Writes the options and the type pictures first and starts the window with its results last, so
// both are in place when the window comes up. Red stands for DAT and blue for TXT, which lets
// picture_colour() tell by colour which file was loaded.
vr::app::MainWindow& start(WindowHarness& harness, const Tree& tree, bool show_content) {
  vr::test::set_options(harness, show_content, harness.dir() / "copies");
  write_picture(harness, "DAT.jpg", Qt::red);
  write_picture(harness, "TXT.jpg", Qt::blue);
  write_picture(harness, "About.jpg", Qt::green);
  return vr::test::start_with_results(harness, {tree.data_a, tree.data_b, tree.text_a, tree.text_b});
}

}  // namespace

// The slots share no state: each builds its own harness and files. A handler for the dialog is
// queued with expect() before the command that opens it, the checks run inside the handler while
// the dialog is open, and exhausted() afterwards shows that the queued handler was used.
class FileInfoWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // With file content turned off, a .dat row must open the low layout: picture frame visible,
  // browser hidden. The sizes and positions are compared to the pixel, so a change to the layout
  // code has to be matched here.
  void pictureModeShowsTheLabelsAndTheTypePicture() {
    WindowHarness harness;
    const Tree tree = make_tree(harness);
    auto& window = start(harness, tree, false);
    QCOMPARE(window.results_view().rowCount(), 4);
    vr::test::select(window, tree.data_a);
    // Set inside the handler, because checks in a handler that did not run could not fail. It is
    // verified right after the key press.
    bool ran = false;
    harness.windows().expect("FileInfoWindow", [&](QDialog& w) {
      ran = true;
      QCOMPARE(w.windowTitle(), QString("Информация о файле"));
      QCOMPARE(w.size(), QSize(656, 192));
      QCOMPARE(child<QPlainTextEdit>(w, "PathBox")->toPlainText(), qs(tree.data_a));
      QCOMPARE(child<QPlainTextEdit>(w, "PathBox")->width(), 457);
      QCOMPARE(label(w, "SizeValue"), QString("1,50 Кб"));
      QCOMPARE(label(w, "DateValue"), QString("5 марта 2004 года"));
      QCOMPARE(label(w, "TimeValue"), QString(" 10:20:30"));
      QVERIFY(child<QWidget>(w, "PictureFrame")->isVisible());
      QVERIFY(!child<QWidget>(w, "Browser")->isVisible());
      QVERIFY(near(picture_colour(w), Qt::red));
      QCOMPARE(child<QLabel>(w, "PictureBox")->pixmap().size(), QSize(96, 136));
      QCOMPARE(w.focusWidget(), child<QWidget>(w, "NextButton"));
      // Captions 9 pixels per character, values right after them.
      auto* caption = child<QLabel>(w, "DateCaption");
      // "Дата создания:" has 14 characters, so the caption must be 9 * 14 = 126 pixels wide. The
      // date value starts 5 pixels after its caption and the time value 4 pixels after its own.
      QCOMPARE(caption->width(), 9 * int(QString("Дата создания:").size()));
      QCOMPARE(child<QLabel>(w, "DateValue")->x(), caption->x() + caption->width() + 5);
      auto* time = child<QLabel>(w, "TimeCaption");
      QCOMPARE(child<QLabel>(w, "TimeValue")->x(), time->x() + time->width() + 4);
      // 328 is half of the window's width of 656, so the title starts at x = 237.
      QCOMPARE(child<QLabel>(w, "Title")->x(), 328 - 91);
      w.reject();
    });
    // Opens the window with the space key on the results view, where the other tests use Action11,
    // so both ways in are covered.
    QTest::keyClick(&window.results_view(), Qt::Key_Space);
    QVERIFY(ran);
    QVERIFY2(harness.windows().exhausted(), "the window did not open");
    QVERIFY(harness.dialogs().calls().empty());
  }

  // Runs the same row through both values of the option. The harness is made inside the loop, so
  // the second round starts with a fresh window and its own settings.
  void typeChoiceFollowsShowFileContent() {
    for (const bool show_content : {false, true}) {
      WindowHarness harness;
      const Tree tree = make_tree(harness);
      auto& window = start(harness, tree, show_content);
      vr::test::select(window, tree.text_b);
      harness.windows().expect("FileInfoWindow", [&](QDialog& w) {
        auto* browser = child<QTextBrowser>(w, "Browser");
        if (show_content) {
          QCOMPARE(w.height(), 399);
          QCOMPARE(child<QPlainTextEdit>(w, "PathBox")->width(), 568);
          QVERIFY(browser->isVisible());
          QVERIFY(!child<QWidget>(w, "PictureFrame")->isVisible());
          QCOMPARE(browser->toPlainText(), QString("Привет\nline two\n"));
          // The browser takes the full width and ends at 152 + 207 = 359, which leaves 40 pixels
          // below it in the window of 399.
          QCOMPARE(browser->geometry(), QRect(0, 152, 656, 207));
        } else {
          QCOMPARE(w.height(), 192);
          QVERIFY(!browser->isVisible());
          QVERIFY(near(picture_colour(w), Qt::blue));  // "TXT" in capitals is the type txt
        }
        w.reject();
      });
      QVERIFY(harness.trigger("Action11"));
      QVERIFY(harness.windows().exhausted());
    }
  }

  // Walks from row 3 down to row 0 and one step up again within a single opening. After a step the
  // view's current row, the path box, the status bar and the focus must agree, since the dialog
  // moves the selection of the main window and not a copy of it.
  void nextAndPreviousStepThroughTheRowsAndStopAtTheEnds() {
    WindowHarness harness;
    const Tree tree = make_tree(harness);
    auto& window = start(harness, tree, false);
    auto& view = window.results_view();
    view.select_row(3);
    harness.windows().expect("FileInfoWindow", [&](QDialog& w) {
      auto* path = child<QPlainTextEdit>(w, "PathBox");
      auto* next = child<QPushButton>(w, "NextButton");
      auto* previous = child<QPushButton>(w, "PreviousButton");
      const auto& paths = window.results().paths();
      // Next on the last row only moves the focus.
      next->click();
      // At the last row the step is refused, but the focus goes to the other button, the one that
      // can still move. The first row mirrors this below.
      QCOMPARE(view.current_row(), std::optional<std::size_t>(3));
      QCOMPARE(path->toPlainText(), qs(paths[3]));
      QCOMPARE(w.focusWidget(), previous);
      // B, whatever the case or layout, steps back.
      QTest::keyClick(previous, Qt::Key_B);
      QCOMPARE(view.current_row(), std::optional<std::size_t>(2));
      QCOMPARE(path->toPlainText(), qs(paths[2]));
      QCOMPARE(window.status_text(), "  " + qs(paths[2]));  // the status bar follows the steps
      QCOMPARE(w.focusWidget(), previous);
      QTest::keyClick(previous, Qt::Key_B, Qt::ShiftModifier);
      // The event is built by hand because the key code and the text are both Cyrillic here:
      // 0x0418 is the capital letter and the text is the small one. Together with the Shift+B
      // before it, it takes the row from 2 to 0.
      QKeyEvent cyrillic(QEvent::KeyPress, 0x0418, Qt::NoModifier, "и");  // the letter on the B key
      QApplication::sendEvent(previous, &cyrillic);
      QCOMPARE(view.current_row(), std::optional<std::size_t>(0));
      // Previous on the first row only moves the focus.
      previous->click();
      QCOMPARE(view.current_row(), std::optional<std::size_t>(0));
      QCOMPARE(w.focusWidget(), next);
      QTest::keyClick(next, Qt::Key_N);
      QCOMPARE(view.current_row(), std::optional<std::size_t>(1));
      QCOMPARE(path->toPlainText(), qs(paths[1]));
      QCOMPARE(window.status_text(), "  " + qs(paths[1]));
      QCOMPARE(w.focusWidget(), next);
      QTest::keyClick(next, Qt::Key_Escape);
      QVERIFY(!w.isVisible());
    });
    QVERIFY(harness.trigger("Action11"));
    QVERIFY(harness.windows().exhausted());
    // QApplication::focusWidget() is null when no window of the program is active, so the main
    // window's own focus widget is used then. Either way the focus must be back on the results
    // view after the dialog closes.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget() : window.focusWidget(),
             static_cast<QWidget*>(&view));
  }

  // Sends the enter and move events directly to the widgets, so the result does not depend on
  // where the real pointer is.
  void hintsGoToTheMainStatusBar() {
    WindowHarness harness;
    const Tree tree = make_tree(harness);
    auto& window = start(harness, tree, false);
    vr::test::select(window, tree.data_b);
    harness.windows().expect("FileInfoWindow", [&](QDialog& w) {
      const std::pair<const char*, QString> hints[] = {
          {"CloseButton", "  Закрыть панель свойств файла"},
          {"NextButton", "  Перейти к свойствам следующего файла (жми \"N\")"},
          {"PreviousButton", "  Перейти к свойствам предыдущего файла (жми \"B\")"},
          {"PathBox", "  Окно для вывода пути запрошенного файла"},
          {"SizeCaption", ""},
          {"PictureBox", ""},
      };
      for (const auto& [name, hint] : hints) {
        // A marker text goes in before each event. Without it, the entries with an empty hint
        // would pass even if the event had left the status bar untouched.
        window.set_status("stale");
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(child<QWidget>(w, name), &enter);
        QCOMPARE(window.status_text(), hint);
      }
      QCOMPARE(child<QWidget>(w, "PathBox")->toolTip(), qs(tree.data_b));
      QCOMPARE(child<QWidget>(w, "NextButton")->toolTip(),
               QString("Для перехода на следующий файл жми \"N\""));
      window.set_status("stale");
      // The move is sent to the dialog itself and not to a child, and it must clear the hint left
      // in the main status bar.
      QMouseEvent move(QEvent::MouseMove, QPointF(640, 40), QPointF(640, 40), Qt::NoButton, Qt::NoButton, {});
      QApplication::sendEvent(&w, &move);
      QCOMPARE(window.status_text(), QString());
      // Escape in the path box closes the window.
      auto* path = child<QPlainTextEdit>(w, "PathBox");
      path->setFocus();
      QTest::keyClick(path, Qt::Key_Escape);
      QVERIFY(!w.isVisible());
    });
    QVERIFY(harness.trigger("Action11"));
    QVERIFY(harness.windows().exhausted());
  }

  // Two handlers are queued for two openings and are used in that order. The first moves the
  // window and closes it; the second finds it at the same place, because the row and so the layout
  // are unchanged.
  void theWindowKeepsItsPlaceBetweenOpenings() {
    WindowHarness harness;
    const Tree tree = make_tree(harness);
    auto& window = start(harness, tree, true);
    vr::test::select(window, tree.data_a);
    QPoint moved_to(37, 41);
    harness.windows().expect("FileInfoWindow", [&](QDialog& w) {
      w.move(moved_to);
      w.reject();
    });
    harness.windows().expect("FileInfoWindow", [&](QDialog& w) {
      QCOMPARE(w.pos(), moved_to);  // the same layout: no re-centring
      // Another layout re-centres the window.
      child<QPushButton>(w, "NextButton")->click();
      // The two steps go from data_a to a text row. With file content turned on, that switches
      // from the picture layout to the browser layout of height 399, and the change of layout is
      // what moves the window.
      child<QPushButton>(w, "NextButton")->click();
      QCOMPARE(w.height(), 399);
      QVERIFY(w.pos() != moved_to);
      w.reject();
    });
    QVERIFY(harness.trigger("Action11"));
    QVERIFY(harness.trigger("Action11"));
    QVERIFY(harness.windows().exhausted());
  }

  void badFilesGiveTheirMessagesOnly() {
    WindowHarness harness;
    const Tree tree = make_tree(harness);
    auto& window = start(harness, tree, false);
    // A damaged type picture, and a row whose file is gone since the search.
    std::filesystem::remove(harness.work("Pictures/TXT.jpg"));
    // The file exists under the right name but can't be decoded, which is a different case from a
    // picture that is missing.
    harness.dir().write("work/Pictures/TXT.jpg", "not a picture");
    std::filesystem::remove(tree.data_a);
    const std::size_t gone = vr::test::row_of(window, tree.data_a);
    const std::size_t damaged = vr::test::row_of(window, tree.text_b);
    // The test needs the damaged row right below the vanished one, because a single click on Next
    // has to lead from one to the other.
    QCOMPARE(damaged, gone + 1);
    window.results_view().select_row(gone);
    harness.windows().expect("FileInfoWindow", [&](QDialog& w) {
      // The picture is still chosen by type; the labels show hyphens.
      QCOMPARE(label(w, "SizeValue"), QString("         --------"));
      QCOMPARE(label(w, "DateValue"), QString("         --------"));
      QCOMPARE(label(w, "TimeValue"), QString("          --------"));
      QVERIFY(near(picture_colour(w), Qt::red));
      QVERIFY(harness.dialogs().calls().empty());
      // The damaged picture: the error box, the labels filled, the previous picture kept.
      harness.dialogs().expect_error();
      child<QPushButton>(w, "NextButton")->click();
      QVERIFY(harness.dialogs().exhausted());
      QVERIFY(harness.dialogs().calls().back().text.contains("TXT.jpg"));
      QCOMPARE(child<QPlainTextEdit>(w, "PathBox")->toPlainText(), qs(tree.text_b));
      QCOMPARE(label(w, "SizeValue"), QString("22"));
      // Red is the DAT picture of the row before. It stays because the TXT picture could not be
      // loaded.
      QVERIFY(near(picture_colour(w), Qt::red));
      w.reject();
    });
    QVERIFY(harness.trigger("Action11"));
    QVERIFY(harness.windows().exhausted());
  }

  void textsAreCutAndDecoded() {
    WindowHarness harness;
    // With its line end a line is 100 bytes, so the loop stops at 41944 lines or 4194400 bytes,
    // just past 4 MiB. The browser may show at most 512 * 1024 = 524288 characters of that, but
    // more than 1000, and from the start of the file.
    const std::string line(99, 'x');
    std::string huge;
    while (huge.size() < 4 * 1024 * 1024) huge += line + "\n";
    const std::string a = harness.dir().write("tree/a/huge.txt", huge);
    const std::string b = harness.dir().write("tree/b/huge.txt", huge);
    // These bytes are not valid UTF-8: 0xcf opens a two-byte sequence and 0xf0 can't continue it.
    // The text must therefore be read as code page 1251 to come out as expected.
    const std::string cp1251 = "\xcf\xf0\xe8\xe2\xe5\xf2\n";  // "Привет" in code page 1251
    const std::string c = harness.dir().write("tree/a/old.txt", cp1251);
    const std::string d = harness.dir().write("tree/b/old.txt", cp1251);
    vr::test::set_options(harness, true, harness.dir() / "copies");
    auto& window = vr::test::start_with_results(harness, {a, b, c, d});
    vr::test::select(window, a);
    // One click on Next must lead from the huge text to an old one, so the order of the rows is
    // checked first.
    QCOMPARE(vr::test::row_of(window, d), vr::test::row_of(window, a) + 1);
    harness.windows().expect("FileInfoWindow", [&](QDialog& w) {
      auto* browser = child<QTextBrowser>(w, "Browser");
      const QString shown = browser->toPlainText();
      QVERIFY(shown.size() > 1000);
      QVERIFY(shown.size() <= 512 * 1024);
      QVERIFY(shown.startsWith(qs(line)));
      child<QPushButton>(w, "NextButton")->click();
      QCOMPARE(browser->toPlainText(), QString("Привет\n"));
      w.reject();
    });
    QVERIFY(harness.trigger("Action11"));
    QVERIFY(harness.windows().exhausted());
  }
};

// QTEST_MAIN supplies main() and runs the private slots as tests. The .moc include must follow the
// class, because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// unit.
QTEST_MAIN(FileInfoWindowTest)
#include "test_file_info_window.moc"
