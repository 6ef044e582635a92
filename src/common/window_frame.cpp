/*
 * Gives a window its fixed frame and its place on the primary screen; centring works from the
 * window's size, so the framing comes first.
 */
#include "common/window_frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vr {

void frame_window(QWidget& window, const char* object_name, const QString& title, QSize size) {
  window.setObjectName(object_name);
  window.setWindowTitle(title);
  window.setFixedSize(size);
}

void center_on_screen(QWidget& window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window.move(screen->availableGeometry().center() - window.rect().center());
  }
}

}  // namespace vr
