#include "common/dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>

namespace vr {
namespace {

// The widest text a box may show on a line: half the screen, so the box with its icon and
// margins stays well inside it.
int text_room(const QWidget* owner) {
  const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  const int width = screen ? screen->availableGeometry().width() : 1024;
  return width / 2;
}

QString fitted(const QWidget* owner, const QString& text) {
  return fit_long_words(text, QFontMetrics(QApplication::font("QMessageBox")), text_room(owner));
}

}  // namespace

QString fit_long_words(const QString& text, const QFontMetrics& metrics, int room) {
  QString out;
  // Words and the blanks between them, each kept as it is unless it is too wide.
  static const QRegularExpression pieces(QStringLiteral("\\s+|\\S+"));
  for (auto it = pieces.globalMatch(text); it.hasNext();) {
    const QString piece = it.next().captured();
    out += metrics.horizontalAdvance(piece) > room ? metrics.elidedText(piece, Qt::ElideMiddle, room) : piece;
  }
  return out;
}

std::unique_ptr<QMessageBox> error_box(QWidget* owner, const QString& text) {
  return std::make_unique<QMessageBox>(QMessageBox::Critical, QString(), fitted(owner, text), QMessageBox::Ok,
                                       owner);
}

bool QtDialogs::ask(const QString& caption, const QString& text) {
  return QMessageBox::question(owner_, caption, fitted(owner_, text), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void QtDialogs::inform(const QString& caption, const QString& text, Icon icon) {
  if (icon == Icon::Error) {
    QMessageBox::critical(owner_, caption, fitted(owner_, text));
  } else {
    QMessageBox::information(owner_, caption, fitted(owner_, text));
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

void QtDialogs::show_error(const QString& text) { error_box(owner_, text)->exec(); }

}  // namespace vr
