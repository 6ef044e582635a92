#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "app/splash_window.h"
#include "app/startup.h"
#include "window_harness.h"

using vr::test::WindowHarness;

namespace {

// A box held open so long that the splash finishes while it is up.
constexpr int kHeldMs = 10000;
constexpr std::chrono::milliseconds kTick(100);

// Runs the event loop for the time given, as a modal box does while it waits for OK.
void hold_open(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  // Whatever the box reports, start-up goes on once it is dismissed: the splash that finished
  // while it was up gives way to the main window.
  void aBoxHeldOpenAtStartStillLeadsToTheMainWindow_data() {
    QTest::addColumn<QString>("file_in_the_way");
    QTest::newRow("a file where Saved should be") << "work/Saved";
    QTest::newRow("a folder where the registry file should be") << "config/registry.reg/x";
  }
  void aBoxHeldOpenAtStartStillLeadsToTheMainWindow() {
    QFETCH(QString, file_in_the_way);
    WindowHarness harness;
    harness.dir().write(file_in_the_way.toStdString(), "");
    vr::app::SplashWindow splash(kTick);
    splash.show();
    bool splash_over_while_held = false;
    harness.dialogs().expect_error([&] {
      hold_open(kHeldMs);
      splash_over_while_held = !splash.isVisible();
    });
    int shown = 0;
    vr::app::Program& program = harness.create();
    vr::app::start_after_splash(splash, program, [&] { ++shown; });
    QVERIFY(harness.dialogs().exhausted());
    QVERIFY(splash_over_while_held);
    QTRY_COMPARE(shown, 1);
    QCoreApplication::processEvents();
    QCOMPARE(shown, 1);
  }

  // Without a box the main window waits for the splash's fourth tick.
  void withoutABoxTheMainWindowComesAfterTheSplash() {
    WindowHarness harness;
    vr::app::SplashWindow splash(kTick);
    splash.show();
    int shown = 0;
    vr::app::start_after_splash(splash, harness.create(), [&] { ++shown; });
    QCOMPARE(shown, 0);
    QVERIFY(splash.isVisible());
    QTRY_COMPARE(shown, 1);
    QVERIFY(!splash.isVisible());
    QCOMPARE(splash.progress(), 100);
    QVERIFY(harness.dialogs().calls().empty());
  }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
