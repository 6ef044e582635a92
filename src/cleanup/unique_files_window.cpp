/*
 * Shows a list of files as a sortable table in a dialog and gives them back in the order on
 * screen. show_files hands them to the model, which leaves them in place and sorts a separate row
 * order; the table and listed_files both read through that order. The last sort is remembered and
 * applied again to each new list. The check box and the export button only emit signals: the
 * window computes no files itself and shows what the next show_files brings.
 */
#include "cleanup/unique_files_window.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/caption_text.h"
#include "common/date_text.h"
#include "common/qt_paths.h"
#include "common/size_text.h"
#include "common/text.h"

namespace vr::cleanup {
namespace {

constexpr QSize kWindowSize(760, 480);
constexpr int kPathWidth = 400, kSizeWidth = 90, kDateWidth = 110;

// The values are the model's column numbers; headerData's captions follow the same order, and
// kColumns is their count.
enum Column { kPath, kSize, kDate, kTime, kColumns };

}  // namespace

// The files as a table; a sort reorders them, -1 gives back the list's order.
class UniqueFilesModel : public QAbstractTableModel {
 public:
  UniqueFilesModel(const vr::Texts& texts, QObject* parent) : QAbstractTableModel(parent), texts_(texts) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: a valid parent is a file's cell, which has no rows below it.
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    // A view row is a place in order_, not in files_: with order_ {2, 0, 1}, row 0 shows
    // files_[2].
    const ListedFile& file = files_[order_[static_cast<std::size_t>(index.row())]];
    switch (index.column()) {
      case kPath:
        return shown_path(file.path);
      case kSize:
        return QString::fromStdString(vr::size_text(file.size.value_or(-1), vr::size_units(texts_)));
      case kDate:
        // One text fills two columns: its first eight characters are the date, the rest without
        // its outer blanks the time.
        return file.modified ? QString::fromStdString(vr::text::left(vr::date_time_text(*file.modified), 8))
                             : QString();
      case kTime:
        return file.modified
                   ? QString::fromStdString(vr::text::mid(vr::date_time_text(*file.modified), 8)).trimmed()
                   : QString();
      default:
        return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const T captions[kColumns] = {T::PathColumn, T::SizeColumn, T::CreationDateColumn, T::CreationTimeColumn};
    if (section < 0 || section >= kColumns) return {};
    return QString::fromStdString(texts_.text(captions[section])).trimmed();
  }

  // Reorders order_ only. A missing size or time compares less than any value, so such files come
  // first ascending and last descending.
  void sort(int column, Qt::SortOrder order) override {
    emit layoutAboutToBeChanged();
    const bool down = order == Qt::DescendingOrder;
    const auto by = [this, column](std::size_t a, std::size_t b) {
      const ListedFile& x = files_[a];
      const ListedFile& y = files_[b];
      switch (column) {
        case kPath:
          return x.path < y.path;
        case kSize:
          return x.size < y.size;
        case kDate:
        case kTime:
          return x.modified < y.modified;
        default:
          return a < b;
      }
    };
    // Descending swaps the arguments instead of reversing the result, so equal files keep the
    // order they had. Sizes 5, 3, 5 in order 0, 1, 2 become 1, 0, 2 ascending and 0, 2, 1
    // descending.
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
      // No column chosen: the index itself is compared, which restores the list's order whatever
      // the direction.
      if (column < 0 || column >= kColumns) return a < b;
      return down ? by(b, a) : by(a, b);
    });
    sorted_ = {column, order};
    emit layoutChanged();
  }

  // order_ starts again as 0, 1, 2 and so on, so files that compare equal fall back to the new
  // list's order. The sort follows endResetModel because it sends its own layout signals.
  void set_files(std::vector<ListedFile> files) {
    beginResetModel();
    files_ = std::move(files);
    order_.resize(files_.size());
    for (std::size_t k = 0; k < order_.size(); ++k) order_[k] = k;
    endResetModel();
    sort(sorted_.first, sorted_.second);
  }
  std::vector<ListedFile> listed() const {
    std::vector<ListedFile> out;
    out.reserve(order_.size());
    for (std::size_t k : order_) out.push_back(files_[k]);
    return out;
  }

 private:
  const vr::Texts& texts_;
  std::vector<ListedFile> files_;
  // Holds each index of files_ once; its length is the row count.
  std::vector<std::size_t> order_;
  std::pair<int, Qt::SortOrder> sorted_{-1, Qt::AscendingOrder};
};

UniqueFilesWindow::UniqueFilesWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status,
                                     QWidget* parent)
    : QDialog(parent), texts_(texts), hints_(std::move(status), this) {
  const auto text = [&texts](T name) { return QString::fromStdString(texts.text(name)); };
  setObjectName("UniqueFilesWindow");
  setWindowTitle(text(T::UniqueTitle));
  resize(kWindowSize);

  first_only_ = new QCheckBox(this);
  first_only_->setObjectName("FirstFolderOnly");
  // Stays hidden until set_first_folder gets a folder.
  first_only_->setVisible(false);
  count_ = new QLabel(this);
  count_->setObjectName("UniqueCount");
  QFont bold = count_->font();
  bold.setBold(true);
  count_->setFont(bold);
  note_ = new QLabel(this);
  note_->setObjectName("UniqueNote");
  note_->setWordWrap(true);
  note_->setVisible(false);

  files_ = new UniqueFilesModel(texts, this);
  list_ = new QTreeView(this);
  list_->setObjectName("UniqueList");
  list_->setModel(files_);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  // Set before sorting is enabled, because setSortingEnabled sorts at once by the header's current
  // indicator; -1 keeps the list's order at the start.
  list_->header()->setSortIndicator(-1, Qt::AscendingOrder);
  list_->header()->setSortIndicatorShown(true);
  list_->setSortingEnabled(true);
  // A long path loses its middle, so its beginning and the file name stay readable.
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->setColumnWidth(kPath, kPathWidth);
  list_->setColumnWidth(kSize, kSizeWidth);
  list_->setColumnWidth(kDate, kDateWidth);

  export_ = new QPushButton(caption_text(text(T::UniqueExport)), this);
  export_->setObjectName("UniqueExportButton");
  // Without this, Enter would press the export button whenever it has the focus; Close remains the
  // button for Enter.
  export_->setAutoDefault(false);
  close_ = new QPushButton(caption_text(text(T::CloseButton)), this);
  close_->setObjectName("CloseButton");
  close_->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(count_, 1);
  buttons->addWidget(export_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(first_only_);
  layout->addWidget(list_, 1);
  layout->addWidget(note_);
  layout->addLayout(buttons);

  hints_.add_text(first_only_, texts, T::UniqueFirstOnlyHint);
  // In a scroll area the viewport receives the mouse events over the rows, hence the hint on it
  // and not on the view.
  hints_.add_text(list_->viewport(), texts, T::UniqueListHint);
  hints_.add_text(list_->header(), texts, T::UniqueListHint);
  hints_.add_text(export_, texts, T::UniqueExportHint);
  hints_.add_neutral(this);

  connect(first_only_, &QCheckBox::toggled, this, &UniqueFilesWindow::first_only_changed);
  connect(export_, &QPushButton::clicked, this, &UniqueFilesWindow::export_requested);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

// An empty folder hides the box but leaves its tick as it was; first_only then answers false
// because the box is hidden.
void UniqueFilesWindow::set_first_folder(const QString& folder) {
  first_only_->setVisible(!folder.isEmpty());
  first_only_->setText(caption_text(QString::fromStdString(texts_.text(T::UniqueFirstOnly)) + " " + folder));
}

bool UniqueFilesWindow::first_only() const {
  // isVisibleTo asks whether the box would show once the window does, so the answer is also right
  // before the window is opened.
  return first_only_->isVisibleTo(this) && first_only_->isChecked();
}

void UniqueFilesWindow::show_files(std::vector<ListedFile> files, const QString& count, const QString& note) {
  files_->set_files(std::move(files));
  count_->setText(count);
  note_->setText(note);
  note_->setVisible(!note.isEmpty());
  // Asked after set_files, so the count is that of the new list; an empty list cannot be exported.
  export_->setEnabled(files_->rowCount() > 0);
}

std::vector<ListedFile> UniqueFilesWindow::listed_files() const { return files_->listed(); }

}  // namespace vr::cleanup
