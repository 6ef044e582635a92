#pragma once
// The borderless start-up window: a picture and a bar that fills over four timer ticks.

#include <QTimer>
#include <QWidget>
#include <chrono>

class QProgressBar;

namespace vr::app {

class SplashWindow : public QWidget {
  Q_OBJECT

 public:
  // One tick a second; tests pass a shorter one.
  explicit SplashWindow(std::chrono::milliseconds tick = std::chrono::seconds(1), QWidget* parent = nullptr);
  int progress() const;
  int ticks() const { return ticks_; }
  const QPixmap& picture() const { return picture_; }

 signals:
  // The fourth tick: the main window is due.
  void finished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void tick();

  QPixmap picture_;
  QProgressBar* bar_;
  QTimer timer_;
  int ticks_ = 0;
};

}  // namespace vr::app
