#include "common/elided_label.h"

#include <algorithm>

namespace vr {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  // The layout gives the label its width; the text never widens it.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextFormat(Qt::PlainText);
}

void ElidedLabel::set_text(const QString& text) {
  whole_ = text;
  fit();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void ElidedLabel::fit() {
  const int room = contentsRect().width() - 2 * margin() - indent();
  const QString shown = fontMetrics().elidedText(whole_, Qt::ElideMiddle, std::max(0, room));
  setText(shown);
  setToolTip(shown == whole_ ? QString() : whole_);
}

}  // namespace vr
