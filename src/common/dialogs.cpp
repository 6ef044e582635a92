#include "common/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace vr {

bool QtDialogs::ask(const QString& caption, const QString& text) {
  return QMessageBox::question(owner_, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::inform(const QString& caption, const QString& text, Icon icon) {
  if (icon == Icon::Error) {
    QMessageBox::critical(owner_, caption, text);
  } else {
    QMessageBox::information(owner_, caption, text);
  }
}

std::optional<QString> QtDialogs::browse_folder(const QString& title) {
  const QString folder =
      QFileDialog::getExistingDirectory(owner_, title, QString(), QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

std::optional<QString> QtDialogs::save_file(const QString& title, const QString& filters) {
  const QString path = QFileDialog::getSaveFileName(owner_, title, QString(), filters);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

bool QtDialogs::open_path(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtDialogs::show_error(const QString& text) { QMessageBox::critical(owner_, QString(), text); }

}  // namespace vr
