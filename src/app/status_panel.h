#pragma once
// The status bar's panel: one line that shows a text too long for it elided in the middle, with
// the whole text as its tool tip.

#include <QLabel>
#include <QString>

namespace vr::app {

class StatusPanel : public QLabel {
  Q_OBJECT

 public:
  explicit StatusPanel(QWidget* parent = nullptr);

  void set_text(const QString& text);
  // The whole text, however it is shown.
  const QString& whole_text() const { return whole_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  QString whole_;
};

}  // namespace vr::app
