#pragma once
// What every window of the program does as it opens: its name, title and fixed size, and its
// place in the middle of the screen.

#include <QSize>
#include <QString>

class QWidget;

namespace vr {

// Names the window (for tests and style sheets), gives it its title and makes its size fixed.
void frame_window(QWidget& window, const char* object_name, const QString& title, QSize size);

// A resizable window larger than its screen's free area is made as small as that (not below its
// minimum size) and centred again.
void fit_on_screen(QWidget& window);

// Centres the window on the primary screen, where there is one.
void center_on_screen(QWidget& window);

}  // namespace vr
