#include "common/dialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

namespace vr {
namespace {

// Qt's own file dialogs size their date column for a short American date, while the dates it shows
// are in the system locale's short form, and their places (the sidebar) for short names. When it
// is shown, laid out, the places are widened to the longest name, the date column to the widest
// date, and the dialog until every column fits. A native dialog has no such views.
class DateColumnFit : public QObject {
 public:
  explicit DateColumnFit(QFileDialog& dialog) : dialog_(dialog), view_(dialog.findChild<QTreeView*>()) {
    if (view_ && view_->header()->count() > kDateColumn) dialog.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &dialog_ && event->type() == QEvent::Show) fit();
    return false;
  }

 private:
  static constexpr int kDateColumn = 3;

  void fit() {
    fit_places();
    const QFontMetrics metrics(view_->font());
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
      const QDateTime date(QDate(2000, month, 28), QTime(23, 59, 59));
      widest =
          std::max(widest, metrics.horizontalAdvance(QLocale::system().toString(date, QLocale::ShortFormat)));
    }
    QHeaderView* header = view_->header();
    const int date_width = widest + 4 * metrics.averageCharWidth();
    if (header->sectionSize(kDateColumn) < date_width) header->resizeSection(kDateColumn, date_width);
    const int needed = header->length() +
                       view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_) +
                       2 * view_->frameWidth();
    if (needed > view_->width()) dialog_.resize(dialog_.width() + needed - view_->width(), dialog_.height());
  }

  // The places' names whole: the sidebar as wide as its widest entry, the dialog wider by as much.
  void fit_places() {
    auto* places = dialog_.findChild<QListView*>("sidebar");
    auto* splitter = dialog_.findChild<QSplitter*>("splitter");
    if (!places || !places->model() || !splitter || splitter->count() < 2) return;
    int widest = 0;
    for (int row = 0; row < places->model()->rowCount(); ++row)
      widest = std::max(widest, places->sizeHintForIndex(places->model()->index(row, 0)).width());
    QList<int> sizes = splitter->sizes();
    const int needed = widest + 2 * places->frameWidth();
    if (sizes.value(0) >= needed) return;
    dialog_.resize(dialog_.width() + needed - sizes[0], dialog_.height());
    sizes[0] = needed;
    splitter->setSizes(sizes);
  }

  QFileDialog& dialog_;
  QTreeView* view_;
};

// Runs the file dialog with its dates fitted; the path chosen, none when it was cancelled.
std::optional<QString> chosen_path(QFileDialog& dialog) {
  const DateColumnFit fit(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QString path = dialog.selectedFiles().value(0);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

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

// A box at least as wide as its caption takes in the title bar, where the window manager cuts a
// caption wider than the box (a short question under a long caption). Measured in the bold
// application font, with room for the title bar's icon and buttons.
void fit_caption(QMessageBox& box) {
  if (box.windowTitle().isEmpty()) return;
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  const int needed = metrics.horizontalAdvance(box.windowTitle()) + 6 * metrics.height();
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// Runs a box with its caption fitted; the button pressed.
QMessageBox::StandardButton run_box(QMessageBox& box) {
  fit_caption(box);
  box.exec();
  return box.standardButton(box.clickedButton());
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
  QMessageBox box(QMessageBox::Question, caption, fitted(owner_, text), QMessageBox::Yes | QMessageBox::No,
                  owner_);
  return run_box(box) == QMessageBox::Yes;
}

bool QtDialogs::ask_for_good(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Warning, caption, fitted(owner_, text), QMessageBox::Yes | QMessageBox::No,
                  owner_);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return run_box(box) == QMessageBox::Yes;
}

void QtDialogs::inform(const QString& caption, const QString& text, Icon icon) {
  QMessageBox box(icon == Icon::Error ? QMessageBox::Critical : QMessageBox::Information, caption,
                  fitted(owner_, text), QMessageBox::Ok, owner_);
  run_box(box);
}

std::optional<QString> QtDialogs::browse_folder(const QString& title) {
  QFileDialog dialog(owner_, title);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return chosen_path(dialog);
}

std::optional<QString> QtDialogs::save_file(const QString& title, const QString& filters, QString* filter) {
  QFileDialog dialog(owner_, title, QString(), filters);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  auto path = chosen_path(dialog);
  if (filter) *filter = dialog.selectedNameFilter();
  return path;
}

bool QtDialogs::open_path(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtDialogs::show_error(const QString& text) { error_box(owner_, text)->exec(); }

}  // namespace vr
