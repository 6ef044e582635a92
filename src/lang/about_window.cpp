#include "lang/about_window.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "common/caption_text.h"
#include "common/sharp_pictures.h"
#include "common/texts.h"
#include "common/window_frame.h"

namespace vr::lang {
namespace {

constexpr QSize kClientSize(359, 503);
// At the foot, below the picture's version with a gap, as the other windows keep theirs.
constexpr QRect kCloseButton(120, 465, 120, 28);
constexpr int kCloseFontPixels = 13;

}  // namespace

AboutWindow::AboutWindow(const vr::Texts& texts, HoverHints::StatusSetter set_status, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      texts_(texts),
      hints_(std::move(set_status)) {
  setObjectName("AboutWindow");
  setFixedSize(kClientSize);
  picture_ = new QLabel(this);
  picture_->setObjectName("AboutPicture");
  picture_->setGeometry(rect());
  picture_->setAlignment(Qt::AlignCenter);
  // Created after the picture label, so it is stacked above it and stays visible and clickable.
  close_ = new QPushButton(this);
  close_->setObjectName("AboutClose");
  close_->setGeometry(kCloseButton);
  QFont font = close_->font();
  font.setPixelSize(kCloseFontPixels);
  close_->setFont(font);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  hints_.add_text(close_, texts_, T::CloseWindow);
  hints_.add_neutral(picture_);
  apply_texts();
  center_on_screen(*this);
}

void AboutWindow::apply_texts() {
  if (texts_.text(T::AboutTitle).empty() && texts_.text(T::AboutCloseButton).empty()) return;
  setWindowTitle(QString::fromStdString(texts_.text(T::AboutTitle)));
  close_->setText(caption_text(texts_.text(T::AboutCloseButton)));
}

void AboutWindow::set_picture(const QPixmap& picture) {
  picture_->setPixmap(
      fitted_picture(picture.toImage(), kClientSize, pixel_ratio(this), Qt::KeepAspectRatioByExpanding));
}

}  // namespace vr::lang
