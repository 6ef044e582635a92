/*
 * Builds a strip with two input fields, a folder label and a close button, and hands out what they
 * ask for through filter(). The size is parsed at each edit and kept along with whether it was
 * understood, while the text is read from its field on demand. Edits emit filter_changed, but
 * set_folder() and clear() do not, so their caller has to arrange the results itself. Closing is
 * only requested: Esc and the button emit close_requested, and the receiver decides to hide the
 * bar.
 */
#include "results/filter_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "common/elided_label.h"
#include "common/hover_hints.h"

namespace vr::results {
namespace {

// The bar's height and the widths of its fields (pixels).
constexpr int kBarHeight = 26;
constexpr int kTextWidth = 260, kSizeWidth = 80, kCloseSide = 22;
constexpr int kMargin = 4, kSpacing = 6;

QString qt_text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

FilterBar::FilterBar(QWidget* parent) : QWidget(parent) {
  setObjectName("FilterBar");
  // An explicit hide makes isHidden() true at once, so is_open() starts as false and showing the
  // parent does not bring the bar up.
  setVisible(false);
  setFixedHeight(kBarHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kMargin, 1, kMargin, 1);
  row->setSpacing(kSpacing);
  text_label_ = new QLabel(this);
  text_ = new QLineEdit(this);
  text_->setObjectName("FilterText");
  text_->setFixedWidth(kTextWidth);
  text_->setClearButtonEnabled(true);
  // The buddy lets a mnemonic in the label's text move the focus to the field.
  text_label_->setBuddy(text_);
  size_label_ = new QLabel(this);
  size_ = new QLineEdit(this);
  size_->setObjectName("FilterSize");
  size_->setFixedWidth(kSizeWidth);
  size_label_->setBuddy(size_);
  // The folder takes what room the fields leave and is elided to it, whole in its tool tip.
  folder_ = new ElidedLabel(this);
  folder_->setObjectName("FilterFolder");
  folder_->setVisible(false);
  close_ = new QToolButton(this);
  close_->setObjectName("FilterClose");
  close_->setAutoRaise(true);
  close_->setFixedSize(kCloseSide, kCloseSide);
  close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  row->addWidget(text_label_);
  row->addWidget(text_);
  row->addWidget(size_label_);
  row->addWidget(size_);
  row->addWidget(folder_, 1);
  row->addStretch();  // keeps the fields beside their labels while the folder is hidden
  row->addWidget(close_);

  connect(text_, &QLineEdit::textChanged, this, &FilterBar::filter_changed);
  connect(size_, &QLineEdit::textChanged, this, [this](const QString& typed) {
    // Text that is not a size sets the minimum to 0 and turns red, so a half-typed entry does not
    // restrict the groups.
    const auto size = size_from_text(typed.toStdString());
    size_understood_ = size.has_value();
    min_size_ = size.value_or(0);
    size_->setStyleSheet(size_understood_ ? QString() : QString("QLineEdit { color: #c00000; }"));
    emit filter_changed();
  });
  connect(close_, &QToolButton::clicked, this, &FilterBar::close_requested);
}

void FilterBar::apply_texts(const vr::Texts& texts, const std::function<void(const QString&)>& set_status) {
  // Only the pointer is kept for later set_folder() calls, so the texts must live as long as the
  // bar uses them.
  texts_ = &texts;
  text_label_->setText(qt_text(texts.text(T::FilterTextLabel)));
  size_label_->setText(qt_text(texts.text(T::FilterSizeLabel)));
  text_->setToolTip(qt_text(texts.text(T::FilterTextHint)));
  size_->setToolTip(qt_text(texts.text(T::FilterSizeHint)));
  close_->setToolTip(qt_text(texts.text(T::FilterCloseHint)));
  close_->setAccessibleName(qt_text(texts.text(T::FilterCloseHint)));
  // Words the folder label again, in the new language or for a folder set before any texts were
  // given.
  set_folder(folder_path_);
  // Made on the first call only, so that a change of language does not stack a second set of hints
  // on the same widgets.
  if (!hints_) {
    hints_ = new HoverHints(set_status, this);
    hints_->add_text(text_, texts, T::FilterTextHint);
    hints_->add_text(size_, texts, T::FilterSizeHint);
    hints_->add_text(close_, texts, T::FilterCloseHint);
    hints_->add_neutral(this);
  }
}

GroupFilter FilterBar::filter() const { return {text_->text().toStdString(), min_size_, folder_path_}; }

void FilterBar::set_folder(const std::string& folder) {
  folder_path_ = folder;
  folder_->setVisible(!folder.empty());
  // Without texts there is no caption yet; the path is already stored, and apply_texts() comes
  // back here with it.
  if (folder.empty() || !texts_) return;
  folder_->set_text(qt_text(texts_->text(T::FilterFolderLabel)) + " " + qt_text(folder));
}

// The blockers keep textChanged from reaching filter_changed. They also silence the size handler,
// so the colour, the minimum and the understood flag have to be reset by hand.
void FilterBar::clear() {
  const QSignalBlocker quiet_text(text_);
  const QSignalBlocker quiet_size(size_);
  text_->clear();
  size_->clear();
  size_->setStyleSheet(QString());
  min_size_ = 0;
  size_understood_ = true;
  set_folder({});
}

void FilterBar::focus_text() {
  text_->setFocus();
  text_->selectAll();
}

void FilterBar::set_open(bool open) {
  // Returning early keeps open_changed to real changes, so calling this on a bar already in the
  // wanted state is harmless.
  if (open == is_open()) return;
  setVisible(open);
  emit open_changed(open);
}

// Receives the keys its child fields leave unhandled. Esc stops here, as the base class would pass
// it on to the parent.
void FilterBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    emit close_requested();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace vr::results
