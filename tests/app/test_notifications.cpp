// A search, a cleanup or an export that ran long and ended while the program was not in front is
// told to the desktop's notification service; a click on it brings the main window forward. The
// service is the test's own, on a private session bus of a dbus-daemon the test starts; the
// jobs are timed by a clock the test sets.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "window_tour.h"

using vr::T;
using vr::test::WindowTour;

namespace {

const std::string kResources = VR_RESOURCES;
const std::string kPictures = VR_PICTURES;
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";

// A dbus-daemon of the test's own; the session bus of this process from its start on.
class PrivateBus {
 public:
  PrivateBus() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(out[0]);
      const std::string print = "--print-address=" + std::to_string(out[1]);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", print.c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    char line[512] = {};
    if (from && fgets(line, sizeof line, from)) address_ = QString::fromLocal8Bit(line).trimmed();
    if (from) fclose(from);
    if (!address_.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toLocal8Bit());
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const QString& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  QString address_;
};

PrivateBus* private_bus = nullptr;

// The notification service: records every notification and answers with its number.
class Notifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Shown {
    uint id;
    QString app, summary, body;
    QStringList actions;
  };
  QList<Shown> shown;

 public slots:
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap&, int) {
    const uint id = uint(shown.size()) + 1;
    shown.push_back({id, app, summary, body, actions});
    return id;
  }
  QStringList GetCapabilities() { return {"actions", "body"}; }
};

}  // namespace

class NotificationsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!private_bus || private_bus->address().isEmpty())
      QSKIP("dbus-daemon is missing (Debian package dbus-daemon)");
    service_bus_ =
        std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(private_bus->address(), "service"));
    QVERIFY(service_bus_->isConnected());
    QVERIFY(service_bus_->registerService("org.freedesktop.Notifications"));
    QVERIFY(service_bus_->registerObject(kPath, &service_, QDBusConnection::ExportAllSlots));
  }

  void init() { service_.shown.clear(); }

  void aLongJobThatEndsUnseenIsTold_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("unseen");
    QTest::addColumn<bool>("told");
    QTest::newRow("search of 11 s, unseen") << "search" << 11 << true << true;
    QTest::newRow("search of 10 s, unseen") << "search" << 10 << true << false;
    QTest::newRow("search of 11 s, in front") << "search" << 11 << false << false;
    QTest::newRow("cleanup of 11 s, unseen") << "cleanup" << 11 << true << true;
    QTest::newRow("cleanup of 11 s, in front") << "cleanup" << 11 << false << false;
    QTest::newRow("export of 11 s, unseen") << "export" << 11 << true << true;
  }

  void aLongJobThatEndsUnseenIsTold() {
    QFETCH(QString, job);
    QFETCH(int, seconds);
    QFETCH(bool, unseen);
    QFETCH(bool, told);
    WindowTour tour(kResources, kPictures);
    vr::app::MainWindow& window = tour.window();
    // Each reading of the clock is the given seconds past the one before.
    auto now = std::chrono::steady_clock::now();
    window.job_notices().set_clock([&now, seconds] { return now += std::chrono::seconds(seconds); });
    QWidget elsewhere;  // another program's window, in front while the job runs
    elsewhere.setWindowTitle("elsewhere");
    elsewhere.show();
    QWidget& in_front = unseen ? elsewhere : static_cast<QWidget&>(window);
    in_front.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&in_front));

    QString summary, body;
    if (job == "search") {
      QVERIFY(tour.harness().trigger("Action2"));
      summary = QString::fromStdString(tour.harness().program().texts().text(T::SearchEnded));
      body = window.action_line();
    } else if (job == "cleanup") {
      tour.harness().windows().expect("CleanupWindow", [&in_front](QDialog& dialog) {
        dialog.accept();
        // The user turned away once the cleanup started.
        in_front.activateWindow();
      });
      QVERIFY(tour.harness().trigger("ActionRemoveExtras"));
      QVERIFY(QTest::qWaitForWindowActive(&in_front));
      summary = QString::fromStdString(tour.harness().program().texts().text(T::CleanupEnded));
      body = window.action_line();
      QVERIFY2(body.contains("1") || body.contains("2"), qPrintable(body));
    } else {
      tour.harness().dialogs().expect_save(QString::fromStdString(tour.harness().dir() / "copies.csv"));
      QVERIFY(tour.harness().trigger("ActionExport"));
      summary = QString::fromStdString(tour.harness().program().texts().text(T::ExportEnded));
      body = window.status_text().trimmed();
    }
    if (!told) {
      // A notice, were one sent, arrives within the bus's round trip.
      QTest::qWait(200);
      QCOMPARE(service_.shown.size(), 0);
      return;
    }
    QTRY_COMPARE(service_.shown.size(), 1);
    const Notifications::Shown& notice = service_.shown.first();
    QCOMPARE(notice.app, QString("Vantorel"));
    QCOMPARE(notice.summary, summary);
    QCOMPARE(notice.body, body);
    QVERIFY(!notice.body.isEmpty());
    QVERIFY(notice.actions.contains("default"));
  }

  void aClickOnTheNoticeBringsTheWindowForward() {
    WindowTour tour(kResources, kPictures);
    vr::app::MainWindow& window = tour.window();
    auto now = std::chrono::steady_clock::now();
    window.job_notices().set_clock([&now] { return now += std::chrono::seconds(30); });
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QVERIFY(tour.harness().trigger("Action2"));
    QTRY_COMPARE(service_.shown.size(), 1);
    QVERIFY(!window.isActiveWindow());
    // The service tells of a click on another notification first: nothing happens.
    click(service_.shown.first().id + 7);
    QTest::qWait(200);
    QVERIFY(!window.isActiveWindow());
    click(service_.shown.first().id);
    QTRY_VERIFY(window.isActiveWindow());
  }

 private:
  void click(uint id) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, "ActionInvoked");
    signal << id << QString("default");
    QVERIFY(service_bus_->send(signal));
  }

  Notifications service_;
  std::unique_ptr<QDBusConnection> service_bus_;
};

int main(int argc, char** argv) {
  PrivateBus bus;  // before the application, which reads the session bus's address
  private_bus = &bus;
  QApplication app(argc, argv);
  NotificationsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_notifications.moc"
