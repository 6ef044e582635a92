/*
 * Shows a fixed-size chooser with a list of names and two buttons, and reports what the user does
 * through signals, leaving the work to the receiver. A button click, a double-click or Enter in
 * the list all end in one method, which emits the selected index. Filling the list makes applying
 * available, and closing the window in any way takes that away again.
 */
#include "lang/language_window.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include "common/caption_text.h"
#include "common/texts.h"
#include "common/window_frame.h"

namespace vr::lang {
namespace {

// The rectangles are hand-placed inside this area: the list takes x 0 to 179 at full height, and
// the buttons start at 192 and end at 192 + 90 = 282, 10 short of the right edge. A change of size
// means working out all of them again.
constexpr QSize kClientSize(292, 169);
constexpr QRect kNameList(0, 0, 180, 169);
constexpr QRect kApplyButton(192, 12, 90, 27);
constexpr QRect kCloseButton(192, 130, 90, 27);

}  // namespace

LanguageWindow::LanguageWindow(const vr::Texts& texts, HoverHints::StatusSetter set_status, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      texts_(texts),
      hints_(std::move(set_status)) {
  setObjectName("LanguageWindow");
  setFixedSize(kClientSize);
  names_ = new QListWidget(this);
  names_->setObjectName("LanguageNames");
  names_->setGeometry(kNameList);
  // Key presses go to the list while it has the focus, so the dialog sees them first only through
  // this filter.
  names_->installEventFilter(this);
  apply_ = new QPushButton(this);
  apply_->setObjectName("LanguageApply");
  apply_->setGeometry(kApplyButton);
  apply_->setEnabled(false);
  close_ = new QPushButton(this);
  close_->setObjectName("LanguageClose");
  close_->setGeometry(kCloseButton);
  // Enter belongs to the name list, not to a default button.
  apply_->setAutoDefault(false);
  close_->setAutoDefault(false);

  // An emptied list reports row -1, which is no entry to pass on.
  connect(names_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) emit selection_changed(row);
  });
  connect(names_, &QListWidget::itemDoubleClicked, this, [this] { request_apply(); });
  connect(apply_, &QPushButton::clicked, this, [this] { request_apply(); });
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);

  for (QWidget* neutral : std::initializer_list<QWidget*>{this, names_, apply_, close_})
    hints_.add_neutral(neutral);
  // Needs both buttons to exist already, as it sets their captions.
  apply_texts();
  center_on_screen(*this);
}

void LanguageWindow::apply_texts() {
  // Both texts empty means that no table is loaded; the captions shown so far then stay. One of
  // them alone being empty does not stop the update.
  if (texts_.text(T::FileMenu).empty() && texts_.text(T::LanguageTitle).empty()) return;
  setWindowTitle(QString::fromStdString(texts_.text(T::LanguageTitle)));
  apply_->setText(caption_text(texts_.text(T::ApplyButton)));
  close_->setText(caption_text(texts_.text(T::LanguageCloseButton)));
}

void LanguageWindow::set_names(const QStringList& names) {
  // Keeps clear() and setCurrentRow() from emitting selection_changed while the list is refilled.
  // The caller hears nothing about row 0 becoming current and has to ask selected() for it.
  const QSignalBlocker quiet(names_);
  names_->clear();
  names_->addItems(names);
  if (!names.isEmpty()) {
    names_->setCurrentRow(0);
    apply_->setEnabled(true);
  }
}

int LanguageWindow::selected() const {
  const auto items = names_->selectedItems();
  return items.isEmpty() ? -1 : names_->row(items.front());
}

void LanguageWindow::set_apply_enabled(bool enabled) { apply_->setEnabled(enabled); }

bool LanguageWindow::apply_enabled() const { return apply_->isEnabled(); }

void LanguageWindow::done(int result) {
  // Accept, reject and the title bar's close button all arrive here. The button goes off before
  // QDialog::done() emits finished(), so a handler of that signal already finds it unavailable.
  apply_->setEnabled(false);
  QDialog::done(result);
}

void LanguageWindow::request_apply() {
  // With nothing selected no signal goes out, so receivers never get -1.
  if (const int index = selected(); index >= 0) emit apply_requested(index);
}

bool LanguageWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == names_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return is the main key and Enter the one on the keypad. Returning true ends the event here;
    // other keys, such as the arrows, go on to the list.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      request_apply();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vr::lang
