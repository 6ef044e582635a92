/*
 * Measures each job from start to end and hands the long ones that end out of sight to a notifier,
 * here the desktop's service on the session bus. A click handler is stored under the id that the
 * asynchronous reply brings, and the service's signals later look it up by that id to run it or
 * drop it. Replies and signals both arrive through the Qt event loop, so handlers run from there.
 */
#include "common/job_notices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace vr {
namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";
// The action a click on the notification itself invokes.
const char* const kDefaultAction = "default";

}  // namespace

DesktopNotifier::DesktopNotifier() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Both signals must connect; if either fails, connected_ stays false and notify() sends nothing.
  connected_ =
      bus.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(action_invoked(uint, QString))) &&
      bus.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(closed(uint, uint)));
}

void DesktopNotifier::notify(const QString& title, const QString& body, std::function<void()> clicked) {
  if (!connected_) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
  const QVariantMap hints{{"desktop-entry", QString("org.vantorel.Vantorel")}};
  call << QString("Vantorel") << uint(0) << QString("vantorel") << title << body
       << QStringList{kDefaultAction, title} << hints << int(-1);
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, clicked = std::move(clicked)](QDBusPendingCallWatcher* done) {
            const QDBusPendingReply<uint> reply = *done;
            // The id is known only from the reply, so the handler cannot be stored before it; a
            // failed call stores none.
            if (!reply.isError()) clicked_[reply.value()] = clicked;
            done->deleteLater();
          });
}

void DesktopNotifier::action_invoked(uint id, const QString& action) {
  const auto found = clicked_.find(id);
  if (found == clicked_.end() || action != kDefaultAction || !found->second) return;
  found->second();
}

void DesktopNotifier::closed(uint id, uint) { clicked_.erase(id); }

JobNotices::JobNotices(Notifier& notifier) : notifier_(notifier), clock_(std::chrono::steady_clock::now) {}

void JobNotices::started(Job job) { started_[job] = clock_(); }

bool JobNotices::ended(Job job, bool in_front, const QString& title, const QString& body,
                       std::function<void()> clicked) {
  const auto found = started_.find(job);
  if (found == started_.end()) return false;
  const auto took = clock_() - found->second;
  // Erased before the test below, so a second end without a new start returns false.
  started_.erase(found);
  // A job of exactly 10 s is not told; one of 11 s is, unless the program is in front.
  if (in_front || took <= kLongJob) return false;
  notifier_.notify(title, body, std::move(clicked));
  return true;
}

}  // namespace vr
