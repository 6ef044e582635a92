// Every window as a desktop of today shows it: readable in a light and a dark palette, named for
// screen readers, reached by Tab, inside the screen and with pictures at the device pixel ratio.
// ctest runs it at the scale factors 1, 1.5 and 2 on a screen of 1920 by 1080 pixels. With
// VANTOREL_SCREENSHOTS set to a folder, the palette test saves every window it looks at there.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "app/main_window.h"
#include "app/splash_window.h"
#include "common/own_colours.h"
#include "results/results_view.h"
#include "window_tour.h"

using vr::test::WindowTour;

namespace {

const std::string kResources = VR_RESOURCES;
const std::string kPictures = VR_PICTURES;
// The language of the windows, in the names of the saved screenshots.
QString screenshot_language = "VR51_Rus";
// A text is listed only below this value, so a ratio of exactly 4.5 passes.
constexpr double kLeastContrast = 4.5;

// Hides nothing of vr::dark_palette(): this one builds the palette to set, the qualified one tells
// whether the program takes the current palette for dark. Calls in the tests have to keep the two
// apart.
QPalette dark_palette() {
  QPalette p;
  const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, Qt::red);
  p.setColor(QPalette::Light, QColor(70, 70, 74));
  p.setColor(QPalette::Midlight, QColor(60, 60, 64));
  p.setColor(QPalette::Mid, QColor(40, 40, 42));
  p.setColor(QPalette::Dark, QColor(25, 25, 26));
  p.setColor(QPalette::Shadow, Qt::black);
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(100, 170, 255));
  // setColor without a group writes the active, inactive and disabled colours alike, so the grey
  // for disabled text has to come after the calls above or they would overwrite it.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
  }
  return p;
}

// The contrast of the text drawn in the area of the picture: its most frequent colour is the
// background, its pixel farthest from that the text.
double rendered_contrast(const QImage& picture, QRect area) {
  // Clipping keeps pixel() inside the image when a widget reaches past the window's edge. The area
  // is in device pixels, as device_area gives it.
  area &= picture.rect();
  QHash<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ++counts[picture.pixel(x, y)];
  }
  // With nothing of the area in the picture there is no text to judge; 21 lies far above the least
  // contrast, so the caller lists nothing.
  if (counts.isEmpty()) return 21;
  // Counts whole pixels of one exact colour, so the background has to be more frequent than any
  // single shade of the text. On a tie the hash order decides which colour is taken.
  const QRgb background = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
                            return a.second < b.second;
                          })->first;
  // Starting at 1, an area of one single colour stays at the bottom of the scale and is reported:
  // a label whose text is drawn in its background colour fails. Taking the best pixel lets the
  // solid core of a letter count, not its smoothed edges.
  double best = 1;
  for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it) {
    best = std::max(best, vr::contrast_ratio(QColor(background), QColor(*it)));
  }
  return best;
}

// The area of a widget in the window's picture, in device pixels.
QRect device_area(const QWidget& window, const QWidget& widget, QRect rect, qreal ratio) {
  // The rectangle comes in the widget's own coordinates, while the picture starts at the window's
  // top left corner.
  const QRect in_window(widget.mapTo(&window, rect.topLeft()), rect.size());
  // The corner is rounded up and the size down, so that a half-covered pixel at the left or top
  // edge stays out. At a ratio of 1.5, a left edge of 5 and a width of 11 cover 7.5 to 24 and
  // become the pixels 8 to 23.
  return QRect(int(std::ceil(in_window.left() * ratio)), int(std::ceil(in_window.top() * ratio)),
               int(std::floor(in_window.width() * ratio)), int(std::floor(in_window.height() * ratio)));
}

// The labels and cells of the window whose text reads at less than the least contrast.
QStringList faint_texts(QWidget& window, const QString& page) {
  // The grabbed picture has the window's size times its device pixel ratio, and pixel() counts in
  // those device pixels; hence the ratio is handed on to device_area.
  const QImage picture = window.grab().toImage();
  const qreal ratio = picture.devicePixelRatio();
  if (const QString folder = qEnvironmentVariable("VANTOREL_SCREENSHOTS"); !folder.isEmpty()) {
    QDir().mkpath(folder);
    // For the page MainWindow in Russian, dark, at scale 1.5 this gives
    // MainWindow-VR51_Rus-dark-1.5.png. Palette, language and scale are all in the name, so the
    // runs at different scale factors do not overwrite each other's pictures.
    QString name = QString("%1-%2-%3-%4.png")
                       .arg(page, screenshot_language, vr::dark_palette() ? "dark" : "light")
                       .arg(qEnvironmentVariable("QT_SCALE_FACTOR", "1"));
    // Only the file name has its # signs replaced; the folder is used as it was given.
    picture.save(QDir(folder).filePath(name.replace('#', '-')));
  }
  QStringList faint;
  const auto check = [&](const QWidget& widget, QRect rect, const QString& what) {
    const double ratio_found = rendered_contrast(picture, device_area(window, widget, rect, ratio));
    if (ratio_found < kLeastContrast)
      faint << QString("%1 %2: %3").arg(page, what).arg(ratio_found, 0, 'f', 2);
  };
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    // Labels without text have nothing to read, hidden ones are not in the picture, and disabled
    // ones are exempt because their grey is meant to be weak.
    if (label->text().trimmed().isEmpty() || !label->isVisibleTo(&window) || !label->isEnabled()) continue;
    check(*label, label->contentsRect(), label->text());
  }
  for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
    if (!view->isVisibleTo(&window) || !view->model()) continue;
    const QAbstractItemModel& model = *view->model();
    // At most the first 20 rows under the view's root are measured; a colour that appears only
    // further down goes unnoticed here.
    for (int row = 0; row < std::min(model.rowCount(view->rootIndex()), 20); ++row) {
      for (int column = 0; column < model.columnCount(view->rootIndex()); ++column) {
        const QModelIndex cell = model.index(row, column, view->rootIndex());
        // visualRect is relative to the viewport, so the cut with the viewport's rectangle leaves
        // scrolled-out cells empty, and the check below skips them.
        const QRect rect = view->visualRect(cell) & view->viewport()->rect();
        // A selected cell has the desktop's highlight colours, not the program's.
        if (model.data(cell).toString().trimmed().isEmpty() || rect.isEmpty() ||
            (view->selectionModel() && view->selectionModel()->isSelected(cell))) {
          continue;
        }
        // One pixel less on each side keeps a grid line or frame at the cell's edge from being
        // taken for the text.
        check(*view->viewport(), rect.adjusted(1, 1, -1, -1), model.data(cell).toString());
      }
    }
  }
  return faint;
}

// Roles of the elements a user acts on or reads a value from.
bool interactive(QAccessible::Role role) {
  // A role missing here is not asked for a name, but unnamed_elements still walks into its
  // children. A new kind of control needs its role added to be checked.
  switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::ProgressBar:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
      return true;
    default:
      return false;
  }
}

void unnamed_elements(QAccessibleInterface* element, const QString& page, QStringList& unnamed) {
  // An invisible element ends the walk for its whole subtree, so a page that is not shown is
  // judged only when the tour shows it.
  if (!element || !element->isValid() || element->state().invisible) return;
  if (interactive(element->role())) {
    const QString name = element->text(QAccessible::Name),
                  description = element->text(QAccessible::Description);
    QObject* object = element->object();
    // An element need not have a QObject behind it; such a one is listed with a question mark and
    // its role number in hexadecimal.
    const QString which =
        QString("%1 %2 (role %3)")
            .arg(page, object ? object->objectName() + "/" + object->metaObject()->className() : QString("?"))
            .arg(int(element->role()), 0, 16);
    // Name and description are judged separately, so one element can add two entries.
    if (name.trimmed().isEmpty()) unnamed << which + " without a name";
    // A tab of a tab bar speaks its caption; the controls describe themselves.
    if (description.trimmed().isEmpty() && element->role() != QAccessible::PageTab) {
      unnamed << which + " without a description";
    }
  }
  // The cells of a list speak their own texts; the walk stays with the controls.
  if (element->role() == QAccessible::Table || element->role() == QAccessible::Tree ||
      element->role() == QAccessible::List) {
    // The container itself has been checked above by now; only its contents are left out.
    return;
  }
  for (int child = 0; child < element->childCount(); ++child)
    unnamed_elements(element->child(child), page, unnamed);
}

// The controls the user can reach with Tab.
QList<QWidget*> tab_controls(QWidget& window) {
  QList<QWidget*> controls;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    // A widget with a focus proxy is left out because the focus lands on the proxy, which is found
    // as a widget of its own. The Tab test follows proxies in the same way, so both lists hold the
    // same widgets.
    if (widget->isWindow() || !widget->isVisibleTo(&window) || !widget->isEnabled() ||
        !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy()) {
      continue;
    }
    controls << widget;
  }
  return controls;
}

QString name_of(const QWidget* widget) {
  return widget ? QString("%1/%2").arg(widget->objectName(), widget->metaObject()->className()) : "none";
}

}  // namespace

// The tests that tour the windows gather their findings in a list and check it after the tour: a
// failing QVERIFY only returns from the function it stands in, which inside the visitor would be
// the lambda, and the tour would go on. One run thus names all findings. Style and palette belong
// to the application and outlast a test, so a test that depends on them sets them first.
class DesktopLookTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The desktop's icon themes, as a desktop session finds them.
    QIcon::setThemeSearchPaths({"/usr/share/icons"});
  }

  // Two languages by two palettes make four rows, with names such as "dark VR51_Eng.lvr".
  void everyTextReadsInBothPalettes_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("language");
    for (const char* language : {"VR51_Rus.lvr", "VR51_Eng.lvr"}) {
      QTest::addRow("light %s", language) << false << language;
      QTest::addRow("dark %s", language) << true << language;
    }
  }

  void everyTextReadsInBothPalettes() {
    QFETCH(bool, dark);
    QFETCH(QString, language);
    // Fusion draws its controls from the palette, whereas a native style may use colours of its
    // own. Style and palette are set before the tour is built, so its windows are created under
    // them.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(dark ? dark_palette() : QApplication::style()->standardPalette());
    // Ends the row early if the program judges the palette differently, for instance where the
    // style's standard palette is itself dark; otherwise a "light" row would measure dark windows.
    QCOMPARE(vr::dark_palette(), dark);
    screenshot_language = QFileInfo(language).baseName();
    WindowTour tour(kResources, kPictures, language.toStdString());
    QStringList faint;
    tour.visit_every_window(
        [&](QWidget& window, const QString& page) { faint << faint_texts(window, page); });
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join("\n")));
  }

  // The program's own colours follow the palette when it changes while the window is open.
  void ownColoursFollowAChangeOfPalette() {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette());
    WindowTour tour(kResources, kPictures);
    QWidget& results = tour.window().results_view();
    // The program's own light background for the results, compared again at the end to show that
    // the way back from dark works too.
    QCOMPARE(results.palette().color(QPalette::Base), QColor(255, 247, 234));
    QCOMPARE(results.palette().color(QPalette::Text), QColor(Qt::black));
    QApplication::setPalette(dark_palette());
    // No events are processed in between, so the view has to take its new colours during
    // setPalette itself. Lightness runs from 0 to 255; the dark palette's own base has 31 and its
    // text 230, and the bounds leave room for a tint.
    QVERIFY(results.palette().color(QPalette::Base).lightness() < 80);
    QVERIFY(results.palette().color(QPalette::Text).lightness() > 180);
    QStringList faint;
    faint << faint_texts(tour.window(), "MainWindow");
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join("\n")));
    // Also gives the tests that follow a light palette, as they set none themselves.
    QApplication::setPalette(QApplication::style()->standardPalette());
    QCOMPARE(results.palette().color(QPalette::Base), QColor(255, 247, 234));
  }

  void everyControlHasANameForScreenReaders() {
    WindowTour tour(kResources, kPictures);
    QStringList unnamed;
    tour.visit_every_window([&](QWidget& window, const QString& page) {
      unnamed_elements(QAccessible::queryAccessibleInterface(&window), page, unnamed);
    });
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join("\n")));
  }

  // The gauge and the file bar report their values, the clock its time.
  void theGaugesAndTheClockReportTheirValues() {
    WindowTour tour(kResources, kPictures);
    vr::app::MainWindow& window = tour.window();
    window.set_gauge(42);
    window.set_file_bar(7);
    const QList<QProgressBar*> bars = window.findChildren<QProgressBar*>();
    // An additional progress bar anywhere in the main window makes this fail, and the list of
    // values below would need its value too.
    QCOMPARE(bars.size(), 2);
    QList<int> reported;
    for (QProgressBar* bar : bars) {
      QAccessibleInterface* element = QAccessible::queryAccessibleInterface(bar);
      QVERIFY(element && element->valueInterface());
      reported << element->valueInterface()->currentValue().toInt();
      QVERIFY(!element->text(QAccessible::Name).isEmpty());
    }
    // findChildren promises no order that matters here, so the values are sorted. Since 42 and 7
    // differ, two bars reporting the same value would show, but not two bars that have changed
    // places.
    std::sort(reported.begin(), reported.end());
    QCOMPARE(reported, (QList<int>{7, 42}));
    window.start_clock();
    QLabel* clock = window.findChild<QLabel*>("ElapsedTime");
    QVERIFY(clock);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(clock);
    QVERIFY(element);
    QCOMPARE(element->text(QAccessible::Value), clock->text());
    // Read straight after start_clock, before a second has passed.
    QCOMPARE(element->text(QAccessible::Value), QString("00:00:00"));
    QCOMPARE(element->text(QAccessible::Name), QString("Прошло времени:"));
  }

  void tabReachesEveryControlInOrder() {
    WindowTour tour(kResources, kPictures);
    QStringList faults;
    tour.visit_every_window([&](QWidget& window, const QString& page) {
      if (window.objectName() == "SplashWindow") return;
      window.activateWindow();
      // Without an active window there is no focus widget to follow, so the page is noted as a
      // fault and not walked.
      if (!QTest::qWaitForWindowActive(&window)) {
        faults << page + " not active";
        return;
      }
      const QList<QWidget*> controls = tab_controls(window);
      if (controls.isEmpty()) return;
      // Keeps a focus the window has already set; only without one does the walk begin at the
      // first control found.
      if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != &window)
        controls.first()->setFocus();
      QList<QWidget*> reached;
      // Enough for two rounds and a little more, 12 presses for 5 controls, so the walk comes
      // round to all of them wherever it starts, and still ends if Tab gets stuck.
      for (int press = 0; press < 2 * controls.size() + 2; ++press) {
        QWidget* focused = QApplication::focusWidget();
        while (focused && focused->focusProxy()) focused = focused->focusProxy();
        // Only the first visit is kept, so the list holds the order of the first round and the
        // wrap to the start adds nothing.
        if (focused && !reached.contains(focused)) reached << focused;
        QTest::keyClick(focused ? focused : &window, Qt::Key_Tab);
      }
      // Tab reaches one button of a group of radio buttons, the arrows the others.
      const auto reached_group = [&reached](const QWidget* control) {
        const auto* radio = qobject_cast<const QRadioButton*>(control);
        if (!radio) return false;
        return std::any_of(reached.begin(), reached.end(), [radio](const QWidget* w) {
          const auto* other = qobject_cast<const QRadioButton*>(w);
          // Buttons without a QButtonGroup both give null and match by their parent alone, which
          // is how Qt makes such radio buttons exclusive.
          return other && other->parentWidget() == radio->parentWidget() && other->group() == radio->group();
        });
      };
      for (QWidget* control : controls) {
        if (!reached.contains(control) && !reached_group(control)) {
          faults << QString("%1: Tab does not reach %2").arg(page, name_of(control));
        }
      }
      // The controls of one group are reached one after the other, not between another group's.
      const auto group_of = [&window](const QWidget* w) {
        const QWidget* group = w;
        // Climbs to the nearest group box, or to the direct child of the window if there is none
        // on the way; in the latter case the result is null. With nested boxes the inner one
        // counts.
        while (group->parentWidget() && group->parentWidget() != &window &&
               !qobject_cast<const QGroupBox*>(group)) {
          group = group->parentWidget();
        }
        return qobject_cast<const QGroupBox*>(group) ? group : nullptr;
      };
      QList<const QWidget*> left;
      const QWidget* current = nullptr;
      for (const QWidget* control : reached) {
        const QWidget* group = group_of(control);
        if (group == current) continue;
        // For the order A, B, A, box A goes into the list when B begins, and the third step finds
        // it there. A control outside any box between two of A's breaks the group in the same way,
        // while such loose controls may themselves turn up at several places.
        if (group && left.contains(group)) {
          faults << QString("%1: Tab comes back into %2 at %3").arg(page, name_of(group), name_of(control));
        }
        if (current) left << current;
        current = group;
      }
    });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
  }

  void everyWindowFitsTheScreen() {
    WindowTour tour(kResources, kPictures);
    QStringList outside;
    tour.visit_every_window([&](QWidget& window, const QString& page) {
      // The available area leaves out panels and docks, and frameGeometry below includes the title
      // bar and borders.
      const QRect screen = window.screen()->availableGeometry();
      if (!screen.contains(window.frameGeometry())) {
        outside << QString("%1: %2,%3 %4x%5 outside %6x%7")
                       .arg(page)
                       .arg(window.frameGeometry().x())
                       .arg(window.frameGeometry().y())
                       .arg(window.frameGeometry().width())
                       .arg(window.frameGeometry().height())
                       .arg(screen.width())
                       .arg(screen.height());
      }
    });
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join("\n")));
  }

  // Every picture has as many pixels as the screen shows of it: none is a small bitmap blown up.
  void picturesAtTheDevicePixelRatio() {
    WindowTour tour(kResources, kPictures);
    const qreal ratio = qApp->devicePixelRatio();
    QStringList blurred;
    tour.visit_every_window([&](QWidget& window, const QString& page) {
      for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->icon().isNull() || !button->isVisibleTo(&window)) continue;
        // An icon of 16 by 16 at a ratio of 1.5 has to deliver 24 by 24 pixels; the test below
        // lets one pixel go for rounding, so 23 still passes.
        const QSize wanted = button->iconSize() * ratio;
        // QIcon does not enlarge a bitmap beyond its stored size, so a picture that is too small
        // comes back small and is found out.
        const QPixmap pixmap = button->icon().pixmap(button->iconSize(), ratio);
        if (pixmap.width() < wanted.width() - 1 || pixmap.height() < wanted.height() - 1) {
          blurred << QString("%1 %2: icon %3 px for %4")
                         .arg(page, name_of(button))
                         .arg(pixmap.width())
                         .arg(wanted.width());
        }
      }
      for (const QLabel* label : window.findChildren<QLabel*>()) {
        const QPixmap pixmap = label->pixmap();
        if (pixmap.isNull() || !label->isVisibleTo(&window)) continue;
        // A picture larger than its label is cut off, so pixels are asked for only up to the
        // label's size.
        const QSize shown = pixmap.deviceIndependentSize().toSize().boundedTo(label->size());
        // The first condition catches a picture without the screen's ratio: 96 pixels marked with
        // ratio 1 on a screen of ratio 2 are drawn 96 units wide and stretched. The 0.01 absorbs
        // inexact fractions.
        if (pixmap.devicePixelRatio() < ratio - 0.01 || pixmap.width() < (shown.width() * ratio) - 1) {
          blurred << QString("%1 %2: picture %3 px at %4 for %5 at %6")
                         .arg(page, name_of(label))
                         .arg(pixmap.width())
                         .arg(pixmap.devicePixelRatio())
                         .arg(shown.width())
                         .arg(ratio);
        }
      }
      if (auto* splash = qobject_cast<vr::app::SplashWindow*>(&window)) {
        // Measured against the full width of the window, not against a label or an icon size.
        if (splash->picture().width() < splash->width() * ratio - 1) blurred << "splash picture";
      }
    });
    QVERIFY2(blurred.isEmpty(), qPrintable(blurred.join("\n")));
  }
};

// The main() made here creates the QApplication before the first slot runs; styles, palettes and
// widgets need it.
QTEST_MAIN(DesktopLookTest)
#include "test_desktop_look.moc"
