/*
 * Shrinks a button's font pixel by pixel until its caption fits.
 */
#include "common/fit_caption.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>

namespace vr {
namespace {

constexpr int kSmallestPixels = 8;

}  // namespace

void fit_caption(QAbstractButton* button) {
  if (!button) return;
  QFont font = button->font();
  // QFontInfo gives pixels even for a font set in points, where QFont::pixelSize() returns -1.
  int pixels = QFontInfo(font).pixelSize();
  const int room = button->width() - 2 * kCaptionSidePadding;
  bool smaller = false;
  while (pixels > kSmallestPixels && QFontMetrics(font).horizontalAdvance(button->text()) > room) {
    font.setPixelSize(--pixels);
    smaller = true;
  }
  if (smaller) button->setFont(font);
}

}  // namespace vr
