#pragma once
// Texts of the table as captions of menus, buttons, check boxes, groups and tabs, where Qt reads
// an ampersand as the mark of a shortcut letter.

#include <QString>
#include <string>

namespace vr {

// The text with every ampersand that marks no letter or digit (a text "&" alone, one before a
// blank or a sign, one at the end) doubled, so the control shows it as itself; "&&" and an
// ampersand before a letter keep their meaning.
QString caption_text(const QString& text);
QString caption_text(const std::string& utf8);

}  // namespace vr
