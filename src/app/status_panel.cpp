#include "app/status_panel.h"

#include <algorithm>

namespace vr::app {

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
  // The bar gives the panel its width; the text never widens it.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextFormat(Qt::PlainText);
}

void StatusPanel::set_text(const QString& text) {
  whole_ = text;
  fit();
}

void StatusPanel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void StatusPanel::fit() {
  const int room = contentsRect().width() - 2 * margin() - indent();
  const QString shown = fontMetrics().elidedText(whole_, Qt::ElideMiddle, std::max(0, room));
  setText(shown);
  setToolTip(shown == whole_ ? QString() : whole_);
}

}  // namespace vr::app
