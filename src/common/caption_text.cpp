/*
 * Doubles ampersands that Qt would otherwise drop, in one pass that looks one character ahead.
 */
#include "common/caption_text.h"

namespace vr {

QString caption_text(const QString& text) {
  if (!text.contains(u'&')) return text;
  QString out;
  out.reserve(text.size() + 4);
  for (qsizetype i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] != u'&') continue;
    const bool marks = i + 1 < text.size() && (text[i + 1] == u'&' || text[i + 1].isLetterOrNumber());
    if (!marks) {
      out += u'&';
    } else if (text[i + 1] == u'&') {
      // Both characters are consumed here, so in "&&&" the third is judged alone and doubled,
      // giving "&&&&".
      out += text[++i];
    }
  }
  return out;
}

QString caption_text(const std::string& utf8) { return caption_text(QString::fromStdString(utf8)); }

}  // namespace vr
