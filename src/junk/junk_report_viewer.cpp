#include "junk/junk_report_viewer.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "common/caption_text.h"
#include "common/hover_hints.h"
#include "common/own_colours.h"
#include "common/window_frame.h"

namespace vr::junk {
namespace {

constexpr QSize kClientSize(744, 227);
constexpr QRect kGrid(2, 2, 740, 178);
constexpr QRect kCountLabel(8, 190, 300, 20);
constexpr QRect kEraseButton(468, 188, 170, 28);
constexpr QRect kCloseButton(644, 188, 92, 28);
constexpr int kColumnWidths[] = {23, 502, 65, 65, 65};
constexpr int kColumns = 5;
// The columns share this width; the path column gives up what the others need beyond their
// widths to show their texts whole, down to its minimum.
constexpr int kGridWidth = 720, kMinPathWidth = 200;
constexpr int kRowHeight = 17;
constexpr int kFontPx = 11;
// The grid's own sky blue, with its text, in the light and the dark palette.
const Shade kSkyBlue{QColor(166, 202, 240), QColor(28, 52, 82)};
const Shade kGridText{QColor(Qt::black), QColor(232, 238, 248)};

QString qt_text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The leading spaces push the captions to the right, as the header aligns its texts to the left.
QStringList header_texts(const Texts& texts) {
  return {" №", QString(64, ' ') + qt_text(texts.text(T::DeletedPathColumn)),
          QString(3, ' ') + qt_text(texts.text(T::DeletedSizeColumn)),
          " " + qt_text(texts.text(T::DeletionDateColumn)), qt_text(texts.text(T::DeletionTimeColumn))};
}

}  // namespace

JunkReportViewer::JunkReportViewer(const Texts& texts, StatusSetter set_status, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  frame_window(*this, "JunkReportViewer", qt_text(texts.text(T::JunkReportTitle)), kClientSize);
  auto* hints = new HoverHints(std::move(set_status), this);
  hints->add_neutral(this);

  grid_ = new QTableWidget(1, kColumns, this);
  // Tab leaves the grid for the buttons instead of walking its cells.
  grid_->setTabKeyNavigation(false);
  grid_->setObjectName("ReportGrid");
  grid_->setGeometry(kGrid);
  QFont small = grid_->font();
  small.setPixelSize(kFontPx);
  grid_->setFont(small);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setWordWrap(false);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
  grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  QHeaderView* head = grid_->horizontalHeader();
  head->setFont(small);
  head->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  head->setHighlightSections(false);
  head->setSectionsClickable(false);
  head->setStretchLastSection(false);
  head->setMinimumSectionSize(kColumnWidths[0]);
  for (int c = 0; c < kColumns; ++c) grid_->setColumnWidth(c, kColumnWidths[c]);
  grid_->setHorizontalHeaderLabels(header_texts(texts));
  set_own_colours(*grid_, {{QPalette::Base, kSkyBlue}, {QPalette::Text, kGridText}});
  hints->add_neutral(grid_);
  set_row(0, {});
  fit_columns();

  count_label_ = new QLabel(this);
  count_label_->setObjectName("CountLabel");
  count_label_->setGeometry(kCountLabel);
  count_label_->setTextFormat(Qt::PlainText);
  hints->add_neutral(count_label_);

  auto* erase = new QPushButton(caption_text(texts.text(T::EraseReportButton)), this);
  erase->setObjectName("EraseButton");
  erase->setGeometry(kEraseButton);
  erase->setAutoDefault(false);
  hints->add_text(erase, texts, T::EraseReportHint);
  connect(erase, &QPushButton::clicked, this, &JunkReportViewer::erase_requested);

  auto* close = new QPushButton(caption_text(texts.text(T::JunkReportCloseButton)), this);
  close->setObjectName("CloseButton");
  close->setGeometry(kCloseButton);
  close->setAutoDefault(false);
  hints->add_text(close, texts, T::CloseWindow);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  center_on_screen(*this);
}

// Cells beyond the end of texts become blank, so an empty list clears the whole row. The grid owns
// the new items and deletes those they replace.
void JunkReportViewer::set_row(int row, const QStringList& texts) {
  for (int c = 0; c < kColumns; ++c) {
    auto* item = new QTableWidgetItem(c < texts.size() ? texts[c] : QString());
    if (c == 0) {
      // The number column stays put like the header row.
      item->setFlags(Qt::ItemIsEnabled);
      item->setBackground(grid_->palette().button());
    }
    grid_->setItem(row, c, item);
  }
}

// Three lines give three rows numbered 1 to 3; no lines give one blank row. Setting the row count
// first makes room for the items and drops rows left from a longer list.
void JunkReportViewer::set_lines(const std::vector<ReportLine>& lines) {
  grid_->setRowCount(std::max<int>(1, static_cast<int>(lines.size())));
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const ReportLine& line = lines[r];
    set_row(static_cast<int>(r), {QString::number(r + 1), qt_text(line.path), qt_text(line.size),
                                  qt_text(line.date), qt_text(line.time)});
  }
  // The one row that remains may still hold an earlier line, so it is blanked.
  if (lines.empty()) set_row(0, {});
  fit_columns();
}

// Gives the four narrow columns what they need and the path column the rest. If the size column
// needs 90 pixels and the others fit their widths, the four take 23 + 90 + 65 + 65 = 243 and the
// path gets 720 - 243 = 477. Once they take more than 520, the path stays at 200 and the columns
// together exceed kGridWidth.
void JunkReportViewer::fit_columns() {
  int others = 0;
  for (int c : {0, 2, 3, 4}) {
    // Sizing to the contents first lets a column shrink again after a report with longer texts;
    // the maximum below then restores its usual width.
    grid_->resizeColumnToContents(c);
    const int width = std::max(kColumnWidths[c], grid_->columnWidth(c));
    grid_->setColumnWidth(c, width);
    others += width;
  }
  grid_->setColumnWidth(1, std::max(kMinPathWidth, kGridWidth - others));
}

void JunkReportViewer::set_count_label(const QString& text) { count_label_->setText(text); }

// Counts grid rows, so an empty report gives 1 for its blank row.
int JunkReportViewer::data_rows() const { return grid_->rowCount(); }

// The grid returns a null item for a cell that is unset or out of range, which reads as empty text
// here.
QString JunkReportViewer::cell(int row, int column) const {
  const QTableWidgetItem* item = grid_->item(row, column);
  return item ? item->text() : QString();
}

QString JunkReportViewer::header(int column) const {
  const QTableWidgetItem* item = grid_->horizontalHeaderItem(column);
  return item ? item->text() : QString();
}

QString JunkReportViewer::count_label() const { return count_label_->text(); }

}  // namespace vr::junk
