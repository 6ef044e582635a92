/*
 * Checks the splash window: its size, its bar filling tick by tick until finished is emitted and
 * the window hides, and a grab that is not blank.
 */
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include "app/splash_window.h"

class SplashWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void fillsOverFourTicksThenFinishes() {
    vr::app::SplashWindow splash(std::chrono::milliseconds(20));
    splash.show();
    QCOMPARE(splash.size(), QSize(359, 503));
    auto* bar = splash.findChild<QProgressBar*>();
    QVERIFY(bar);
    QCOMPARE(bar->geometry(), QRect(72, 413, 217, 16));
    QSignalSpy finished(&splash, &vr::app::SplashWindow::finished);
    // valueChanged reports changes alone, so the starting 0 is recorded by hand; four ticks then
    // give 33, 66, 99 and 100.
    QList<int> seen{bar->value()};
    connect(bar, &QProgressBar::valueChanged, this, [&seen](int v) { seen << v; });
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 2000);
    QCOMPARE(seen, (QList<int>{0, 33, 66, 99, 100}));
    QVERIFY(!splash.isVisible());
  }

  void pictureIsDrawn() {
    vr::app::SplashWindow splash;
    const QImage image = splash.grab().toImage();
    // Not a blank window: the top and the middle differ in colour.
    QVERIFY(image.pixelColor(5, 5) != image.pixelColor(180, 200));
  }
};

QTEST_MAIN(SplashWindowTest)
#include "test_splash_window.moc"
