#include "cleanup/trash.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace vr::cleanup {

std::optional<std::string> move_to_trash(const std::string& path) {
  // Where the home trash cannot be made, Qt moves the file into files/ of the current folder
  // instead: the home trash is made first, and a file that ends up elsewhere is put back.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty() || !QDir().mkpath(data + "/Trash/files") || !QDir().mkpath(data + "/Trash/info")) {
    return std::nullopt;
  }
  const QString original = QFile::decodeName(path.c_str());
  QString in_trash;
  if (!QFile::moveToTrash(original, &in_trash)) return std::nullopt;
  if (!QDir::isAbsolutePath(in_trash)) {
    QFile::rename(in_trash, original);
    return std::nullopt;
  }
  return QFile::encodeName(in_trash).toStdString();
}

vr::results::RowResult<bool> trash_row_file(const vr::results::ResultsState& state, std::size_t row) {
  using vr::results::RowError;
  using vr::results::RowFault;
  auto opened = vr::results::open_row_file(state, row);
  if (!opened) {
    if (opened.error().fault == RowFault::gone) return true;
    return opened.error();
  }
  const std::string& path = state.rows[row].path;
  if (write_protected(opened.value())) return RowError{RowFault::write_protected, path, 0};
  if (!vr::results::kept_copy(state, row)) return RowError{RowFault::last_copy, path, 0};
  return trash_opened(opened.value());
}

bool trash_opened(const OpenedFile& file) {
  struct stat st {};
  if (::fstatat(file.place.folder.get(), file.place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode) || identity_of(st) != file.identity()) {
    return false;
  }
  return move_to_trash(file.place.path).has_value();
}

}  // namespace vr::cleanup
