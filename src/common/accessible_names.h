#pragma once
// Names and descriptions for screen readers: every control of a window gets a name (its caption,
// else its tool tip, else for a field the caption of its label or group, else its status hint)
// and a description (its status hint, else its tool tip, else its name), where none was set by
// hand. Given again after a change of language, they follow it.

class QLabel;
class QWidget;

namespace vr {

// Names and describes every control of the window.
void name_controls(QWidget& window);

// The field is read as the caption of its buddy label, with its text as its value (a counter, a
// clock).
void read_as_value(QLabel& field);

}  // namespace vr
