#include "junk/deleted_file_window.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/caption_text.h"
#include "common/hover_hints.h"
#include "common/window_frame.h"

namespace vr::junk {
namespace {

constexpr QSize kClientSize(392, 150);
constexpr QRect kPathCaption(10, 8, 120, 18);
constexpr QRect kPathBox(10, 28, 372, 44);
constexpr QPoint kSizeCaption(10, 82);
constexpr int kLabelHeight = 18;
// A caption of 7 characters is 7 * 9 = 63 pixels wide, so the size label starts at 10 + 63 + 8 =
// 81.
constexpr int kSizeLabelWidth = 200;
// The size caption is this wide per character, and the size label this far after it.
constexpr int kCaptionPxPerChar = 9, kSizeLabelGap = 8;
// Centred across the window: (392 - 80) / 2 = 156.
constexpr QRect kCloseButton(156, 114, 80, 26);

// The close button's hint is the program's own, the same in every language.
const char* const kCloseHint = "  Закрыть окно";

QString qt_text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

DeletedFileWindow::DeletedFileWindow(const Texts& texts, StatusSetter set_status, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  frame_window(*this, "DeletedFileWindow", qt_text(texts.text(T::DeletedFileTitle)), kClientSize);
  auto* hints = new HoverHints(std::move(set_status), this);

  auto* path_caption = new QLabel(qt_text(texts.text(T::DeletedPathCaption)), this);
  path_caption->setGeometry(kPathCaption);
  hints->add_neutral(path_caption);

  path_box_ = new QPlainTextEdit(this);
  path_box_->setObjectName("PathBox");
  path_caption->setBuddy(path_box_);
  path_box_->setGeometry(kPathBox);
  path_box_->setReadOnly(true);
  path_box_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  path_box_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

  size_caption_ = new QLabel(qt_text(texts.text(T::DeletedSizeCaption)), this);
  size_caption_->move(kSizeCaption);
  hints->add_neutral(size_caption_);

  size_label_ = new QLabel(this);
  size_label_->setObjectName("SizeLabel");
  size_label_->setTextFormat(Qt::PlainText);
  hints->add_neutral(size_label_);
  place_size_label();

  auto* close = new QPushButton(caption_text(texts.text(T::DeletedFileCloseButton)), this);
  close->setObjectName("CloseButton");
  close->setGeometry(kCloseButton);
  close->setDefault(true);
  hints->add(close, [] { return QString::fromUtf8(kCloseHint); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  center_on_screen(*this);
}

void DeletedFileWindow::set_path(const QString& path) { path_box_->setPlainText(path); }
void DeletedFileWindow::set_size(const QString& size) { size_label_->setText(size); }
QString DeletedFileWindow::path() const { return path_box_->toPlainText(); }
QString DeletedFileWindow::size() const { return size_label_->text(); }

// Works in characters, not measured text, so the result is the same for every font.
void DeletedFileWindow::place_size_label() {
  const int width = kCaptionPxPerChar * static_cast<int>(size_caption_->text().size());
  size_caption_->setGeometry(kSizeCaption.x(), kSizeCaption.y(), width, kLabelHeight);
  size_label_->setGeometry(kSizeCaption.x() + width + kSizeLabelGap, kSizeCaption.y(), kSizeLabelWidth,
                           kLabelHeight);
}

void DeletedFileWindow::showEvent(QShowEvent* event) {
  place_size_label();
  QDialog::showEvent(event);
}

}  // namespace vr::junk
