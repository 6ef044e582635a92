/*
 * Converts paths between Qt text and bytes through QFile's file name encoding, refusing text that
 * does not come back unchanged from the round trip.
 */
#include "common/qt_paths.h"

#include <QFile>

namespace vr {

std::optional<std::string> exact_path(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  // A replacement character can stand for bytes lost in decoding, so it is refused even if it
  // would survive the round trip.
  if (path.contains(QChar::ReplacementCharacter) || QFile::decodeName(bytes) != path) return std::nullopt;
  return bytes.toStdString();
}

QString shown_path(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace vr
