#pragma once
// A long job (a search, a cleanup, an export) that ends while no window of the program is in
// front is told to the desktop as a notification; a click on it brings the program forward.

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <map>

namespace vr {

enum class Job { Search, Cleanup, Export };

// The desktop's notification service.
class Notifier {
 public:
  virtual ~Notifier() = default;
  // Shows the notification; clicked runs when the user clicks it.
  virtual void notify(const QString& title, const QString& body, std::function<void()> clicked) = 0;
};

// The freedesktop.org notification service (org.freedesktop.Notifications) on the session bus.
// Without a session bus or a service, nothing is shown.
class DesktopNotifier : public QObject, public Notifier {
  Q_OBJECT

 public:
  DesktopNotifier();
  void notify(const QString& title, const QString& body, std::function<void()> clicked) override;

 private slots:
  // Signals of the service (connected by name, the way QtDBus connects a bus signal).
  void action_invoked(uint id, const QString& action);
  void closed(uint id, uint reason);

 private:
  bool connected_ = false;
  std::map<uint, std::function<void()>> clicked_;
};

// Times the jobs and tells those that ran long and ended unseen.
class JobNotices {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // A job longer than this that ends unseen is told.
  static constexpr std::chrono::seconds kLongJob{10};

  explicit JobNotices(Notifier& notifier);

  // The clock the jobs are timed by (a test's own; the steady clock by default).
  void set_clock(Clock clock) { clock_ = std::move(clock); }
  void started(Job job);
  // Tells the job's end when it ran longer than kLongJob and the program is not in front;
  // returns whether it was told.
  bool ended(Job job, bool in_front, const QString& title, const QString& body,
             std::function<void()> clicked);

 private:
  Notifier& notifier_;
  Clock clock_;
  std::map<Job, std::chrono::steady_clock::time_point> started_;
};

}  // namespace vr
