/*
 * Stateless helpers on Qt's window geometry; fitting a window to its screen ends in the centring
 * step, but only when the size had to change.
 */
#include "common/window_frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace vr {

void frame_window(QWidget& window, const char* object_name, const QString& title, QSize size) {
  window.setObjectName(object_name);
  window.setWindowTitle(title);
  window.setFixedSize(size);
}

void fit_on_screen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  // setFixedSize leaves minimum and maximum equal, so a window set up by frame_window returns here
  // untouched.
  if (!screen || window.minimumSize() == window.maximumSize()) return;
  const int frame = window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
  const QSize room = screen->availableGeometry().size() - QSize(8, frame);
  if (window.width() <= room.width() && window.height() <= room.height()) return;
  // The minimum is applied last and so wins over the room: width 1200 with room for 1000 and a
  // minimum of 1100 becomes 1100.
  window.resize(window.size().boundedTo(room).expandedTo(window.minimumSize()));
  center_on_screen(window);
}

void center_on_screen(QWidget& window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The frame is centred, the title bar counted once the window is shown; never above the top.
    const QRect area = screen->availableGeometry();
    const QRect frame(QPoint(0, 0), window.frameGeometry().size());
    QPoint at = area.center() - frame.center();
    at.setY(std::max(at.y(), area.top()));
    window.move(at);
  }
}

}  // namespace vr
