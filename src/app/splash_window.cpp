/*
 * Shows a picture with a progress bar beneath a running timer, and announces its end by a signal.
 * Each timeout advances a tick count and the bar until the closing tick hides the window. Gaining
 * activation sets the count back, so the wait then starts over.
 */
#include "app/splash_window.h"

#include <QEvent>
#include <QPainter>
#include <QProgressBar>

#include "app/artwork.h"
#include "common/sharp_pictures.h"
#include "common/window_frame.h"

namespace vr::app {
namespace {

constexpr QSize kSize(359, 503);
constexpr QRect kBar(72, 413, 217, 16);

}  // namespace

SplashWindow::SplashWindow(std::chrono::milliseconds tick, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      picture_(splash_picture(kSize.width(), kSize.height(), pixel_ratio(nullptr))) {
  setObjectName("SplashWindow");
  setFixedSize(kSize);
  bar_ = new QProgressBar(this);
  bar_->setGeometry(kBar);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  // The program's name, which the picture shows, for screen readers.
  bar_->setAccessibleName("Vantorel 5.1");
  bar_->setAccessibleDescription("Vantorel 5.1 - Final Version");
  center_on_screen(*this);
  timer_.setInterval(tick);
  connect(&timer_, &QTimer::timeout, this, &SplashWindow::tick);
  timer_.start();
}

int SplashWindow::progress() const { return bar_->value(); }

void SplashWindow::tick() {
  // Ticks one to three set the bar to 33, 66 and 99; the next one lands here. The timer stops
  // before the signal, so slots that run events cannot get a second one.
  if (ticks_ >= 3) {
    hide();
    timer_.stop();
    bar_->setValue(100);
    emit finished();
    return;
  }
  ++ticks_;
  bar_->setValue(bar_->value() + 33);
}

void SplashWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, picture_);
}

void SplashWindow::changeEvent(QEvent* event) {
  // Only the count restarts; the bar keeps its value, and QProgressBar ignores a sum above 100.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) ticks_ = 0;
  QWidget::changeEvent(event);
}

}  // namespace vr::app
