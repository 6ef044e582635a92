#pragma once
// Paths between Qt's texts and the file system's bytes.

#include <QString>
#include <optional>
#include <string>

namespace vr {

// The file system's bytes of a path that a Qt control gave; none when the text cannot stand for
// exactly one path (a name that was not valid in the file name encoding).
std::optional<std::string> exact_path(const QString& path);
// A path's bytes as Qt's text, for display.
QString shown_path(const std::string& path);

}  // namespace vr
