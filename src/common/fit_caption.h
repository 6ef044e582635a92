#pragma once
// Captions that fit their buttons: a caption wider than its button gets a smaller font, down to
// a floor, so a long translation shows whole instead of running into the frame.

class QAbstractButton;

namespace vr {

// Blank kept between a fitted caption and each side of its button.
inline constexpr int kCaptionSidePadding = 4;

// Lowers the button's font size until its caption fits its current width (not below 8 pixels).
void fit_caption(QAbstractButton* button);

}  // namespace vr
