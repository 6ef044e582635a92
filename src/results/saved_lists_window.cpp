/*
 * Shows a list of entries with a tally line and four buttons, and leaves opening and deleting to
 * its caller. The list widget is the only store of the entries: the caller fills it, and the
 * queries read it back by position. Opening ends the dialog as accepted, so the caller reads the
 * selection afterwards; the delete commands only emit signals, and the entries stay until the
 * caller removes them. Hover hints and background mouse moves share one status setter.
 */
#include "results/saved_lists_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "common/caption_text.h"
#include "common/fit_caption.h"
#include "common/window_frame.h"

namespace vr::results {
namespace {

constexpr QPoint kDesignedPosition(300, 200);
// The parts leave an 8 pixel margin: the buttons end at 249 + 95 = 344 of 352, the tally at 245 +
// 20 = 265 of 273. The close button's bottom, 214 + 27 = 241, meets the list's, 8 + 233.
constexpr QSize kClientSize(352, 273);
constexpr QRect kList(8, 8, 233, 233);
constexpr QRect kTally(8, 245, 233, 20);
constexpr QRect kOpenButton(249, 8, 95, 27);
constexpr QRect kDeleteButton(249, 40, 95, 27);
constexpr QRect kDeleteAllButton(249, 72, 95, 27);
constexpr QRect kCloseButton(249, 214, 95, 27);

// The close button's hint is the program's own, in every language.
const char* const kCloseHint = "  Закрыть окно";

}  // namespace

// status_ takes its copy before the setter is moved into hints_; this relies on status_ being
// declared first in the class.
SavedListsWindow::SavedListsWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status,
                                   QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      status_(status),
      hints_(std::move(status), this) {
  const auto text = [&texts](T n) { return QString::fromStdString(texts.text(n)); };
  frame_window(*this, "SavedListsWindow", text(T::SavedListsTitle), kClientSize);
  move(kDesignedPosition);
  // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent could not
  // clear the hint on plain hovering.
  setMouseTracking(true);

  list_ = new QListWidget(this);
  list_->setObjectName("SavedListBox");
  list_->setGeometry(kList);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->installEventFilter(this);
  tally_ = new QLabel(this);
  tally_->setObjectName("TallyLine");
  tally_->setGeometry(kTally);
  tally_->setFrameShape(QFrame::Panel);
  tally_->setFrameShadow(QFrame::Sunken);
  tally_->setTextFormat(Qt::PlainText);
  tally_->setTextInteractionFlags(Qt::NoTextInteraction);  // nothing to highlight on a click

  open_ = new QPushButton(caption_text(text(T::SavedListsOpenButton)), this);
  open_->setObjectName("OpenButton");
  open_->setGeometry(kOpenButton);
  delete_ = new QPushButton(caption_text(text(T::SavedListsDeleteButton)), this);
  delete_->setObjectName("DeleteButton");
  delete_->setGeometry(kDeleteButton);
  delete_all_ = new QPushButton(caption_text(text(T::SavedListsDeleteAllButton)), this);
  delete_all_->setObjectName("DeleteAllButton");
  delete_all_->setGeometry(kDeleteAllButton);
  close_ = new QPushButton(caption_text(text(T::SavedListsCloseButton)), this);
  close_->setObjectName("CloseButton");
  close_->setGeometry(kCloseButton);
  for (QPushButton* button : {open_, delete_, delete_all_, close_}) fit_caption(button);

  connect(open_, &QPushButton::clicked, this, &SavedListsWindow::open_selected);
  connect(list_, &QListWidget::itemDoubleClicked, this, &SavedListsWindow::open_selected);
  connect(delete_, &QPushButton::clicked, this, &SavedListsWindow::delete_requested);
  connect(delete_all_, &QPushButton::clicked, this, &SavedListsWindow::delete_all_requested);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);

  // The hints capture finished strings by value, so they don't refer to texts after construction.
  const QString list_hint = "  " + text(T::SavedListBoxHint);
  const QString open_hint = "  " + text(T::OpenSavedListButtonHint);
  const QString delete_hint = "  " + text(T::DeleteSavedListHintAndQuestion);
  const QString delete_all_hint = "  " + text(T::DeleteAllSavedListsHintAndQuestion);
  hints_.add(list_, [list_hint] { return list_hint; });
  hints_.add(open_, [open_hint] { return open_hint; });
  hints_.add(delete_, [delete_hint] { return delete_hint; });
  hints_.add(delete_all_, [delete_all_hint] { return delete_all_hint; });
  hints_.add(close_, [] { return QString(kCloseHint); });
  // An empty hint makes the tally line as neutral as the background.
  hints_.add(tally_, [] { return QString(); });
  list_->setFocus();
}

// Clearing deletes the old items and their selection; the new entries start with none selected.
void SavedListsWindow::set_entries(const QStringList& entries) {
  list_->clear();
  list_->addItems(entries);
}

QStringList SavedListsWindow::entries() const {
  QStringList all;
  for (int i = 0; i < list_->count(); ++i) all << list_->item(i)->text();
  return all;
}

int SavedListsWindow::entry_count() const { return list_->count(); }

// The current row alone is not enough, since clearing the selection keeps it. After select(0) and
// select(-1) the current row is still 0, but its item is unselected, so the result is none.
std::optional<int> SavedListsWindow::selected() const {
  const int row = list_->currentRow();
  if (row < 0 || !list_->item(row)->isSelected()) return std::nullopt;
  return row;
}

QString SavedListsWindow::selected_entry() const {
  const auto row = selected();
  return row ? list_->item(*row)->text() : QString();
}

void SavedListsWindow::select(int position) {
  if (position < 0 || position >= list_->count()) {
    list_->clearSelection();
    return;
  }
  list_->setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
}

void SavedListsWindow::remove_entry(int position) {
  // takeItem hands the item over to the caller, hence the delete. Later entries move up: removing
  // 1 from A, B, C puts C at 1, so several removals by position should run from the highest down.
  if (position >= 0 && position < list_->count()) delete list_->takeItem(position);
}

void SavedListsWindow::set_tally(const QString& text) { tally_->setText(text); }

QString SavedListsWindow::tally() const { return tally_->text(); }

void SavedListsWindow::open_selected() {
  // With nothing selected the window stays open, so an accepted close starts from a selected
  // entry.
  if (!selected()) return;
  accept();
}

// Sees the list's keys before the list does. Returning true ends their handling, so Enter can't go
// on to the dialog and press its default button as well.
bool SavedListsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      open_selected();
      return true;
    }
    if (key == Qt::Key_Delete) {
      // Emitted even with no selection, as by the button, so the receiver has to check selected()
      // itself.
      emit delete_requested();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void SavedListsWindow::mouseMoveEvent(QMouseEvent* event) {
  status_(QString());  // the background is neutral
  QDialog::mouseMoveEvent(event);
}

}  // namespace vr::results
