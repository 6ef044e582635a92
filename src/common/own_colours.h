#pragma once
// Colours the program sets itself: each background comes with its text colour, in a light form
// (the program's own look) and a dark form for a dark palette, and follows a change of the
// application's palette.

#include <QColor>
#include <QPalette>
#include <utility>
#include <vector>

class QWidget;

namespace vr {

// One colour in its two forms.
struct Shade {
  QColor light;
  QColor dark;
};

// Whether the application's palette is dark: its window colour darker than its text.
bool dark_palette();

// The roles of the widget's palette in the form that fits the application's palette, set again
// whenever that palette changes.
void set_own_colours(QWidget& widget, std::vector<std::pair<QPalette::ColorRole, Shade>> roles);

// The contrast ratio of two colours as the accessibility guidelines define it (1 to 21).
double contrast_ratio(const QColor& a, const QColor& b);

}  // namespace vr
