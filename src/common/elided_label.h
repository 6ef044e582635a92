#pragma once
// A one-line label that shows a text too long for it elided in the middle, with the whole text as
// its tool tip, fitted again whenever its width changes (the status bar's panel, the filter bar's
// folder).

#include <QLabel>
#include <QString>

namespace vr {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  void set_text(const QString& text);
  // The whole text, however it is shown.
  const QString& whole_text() const { return whole_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  QString whole_;
};

}  // namespace vr
