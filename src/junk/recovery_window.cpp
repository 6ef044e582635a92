#include "junk/recovery_window.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "common/caption_text.h"
#include "common/fit_caption.h"
#include "common/hover_hints.h"
#include "common/window_frame.h"

namespace vr::junk {
namespace {

// Client area; the list with the count line under it on the left, the buttons on the right.
constexpr QSize kClientSize(348, 272);
constexpr QRect kList(8, 8, 192, 226);
constexpr QRect kCountLine(8, 240, 192, 24);
// Six buttons 33 apart from 8 put the last at 173 to 199, clear of the close button at 239; a
// seventh, at 206 to 232, would still fit.
constexpr int kButtonLeft = 208, kButtonWidth = 132, kButtonHeight = 26, kButtonTop = 8, kButtonStep = 33;
// The close button stands level with the count line.
constexpr int kCloseTop = 239;

// The context menu keeps these captions in every language.
const char* const kMenuErase = "Удалить файл (Del)";
const char* const kMenuRestore = "Восстановить файл";
const char* const kMenuRemoveRow = "Убрать строку (BackSpace)";
const char* const kMenuProperties = "Свойства (Пробел)";
const char* const kMenuEraseAll = "Удалить все";
const char* const kMenuRestoreAll = "Восстановить все";

// The length is passed along, so the text is not cut at a zero byte.
QString qt_text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

// The flags ask for a title bar with only a title, which leaves the close button and Escape as the
// window's own ways out.
RecoveryWindow::RecoveryWindow(const Texts& texts, StatusSetter set_status, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      texts_(texts),
      hints_(new HoverHints(std::move(set_status), this)) {
  frame_window(*this, "RecoveryWindow", qt_text(texts_.text(T::RecoveryTitle)), kClientSize);
  hints_->add_neutral(this);

  list_ = new QListWidget(this);
  list_->setObjectName("RecoveryList");
  list_->setGeometry(kList);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setTextElideMode(Qt::ElideNone);  // long names scroll instead of being cut
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter sees key presses before the list does, so eventFilter() can claim keys the list
  // would otherwise handle itself.
  list_->installEventFilter(this);
  hints_->add_text(list_, texts_, T::RecoveryListHint);

  count_line_ = new QLineEdit(this);
  count_line_->setObjectName("CountLine");
  count_line_->setGeometry(kCountLine);
  count_line_->setReadOnly(true);

  // The order of the entries is the order of the buttons from top to bottom.
  const struct {
    const char* object_name;
    T text, hint;
    RecoveryRequest request;
  } buttons[] = {
      {"EraseButton", T::RecoveryDeleteButton, T::DeleteJunkFileHint, RecoveryRequest::erase},
      {"RestoreButton", T::RestoreButton, T::RestoreJunkFileHint, RecoveryRequest::restore},
      {"PropertiesButton", T::RecoveryPropertiesButton, T::JunkFileInfoHint, RecoveryRequest::properties},
      {"RemoveRowButton", T::RecoveryRemoveRowButton, T::RecoveryRemoveRowHint, RecoveryRequest::remove_row},
      {"EraseAllButton", T::DeleteAllButton, T::DeleteAllJunkHint, RecoveryRequest::erase_all},
      {"RestoreAllButton", T::RestoreAllButton, T::RestoreAllJunkHint, RecoveryRequest::restore_all},
  };
  int top = kButtonTop;
  for (const auto& b : buttons) {
    QPushButton* button = add_button(b.object_name, b.text, b.hint, top);
    // The request is copied into the lambda, since the table is local and gone by the time of a
    // click.
    connect(button, &QPushButton::clicked, this, [this, request = b.request] { emit requested(request); });
    top += kButtonStep;
  }
  QPushButton* close = add_button("CloseButton", T::RecoveryCloseButton, T::CloseWindow, kCloseTop);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  menu_ = new QMenu(this);
  menu_->setObjectName("RecoveryMenu");
  // The menu's erasures send the unreported requests where the buttons send erase and erase_all,
  // so the owner can tell them apart.
  add_menu_entry(kMenuErase, RecoveryRequest::erase_unreported);
  add_menu_entry(kMenuRestore, RecoveryRequest::restore);
  add_menu_entry(kMenuRemoveRow, RecoveryRequest::remove_row);
  add_menu_entry(kMenuProperties, RecoveryRequest::properties);
  menu_->addSeparator();
  add_menu_entry(kMenuEraseAll, RecoveryRequest::erase_all_unreported);
  add_menu_entry(kMenuRestoreAll, RecoveryRequest::restore_all);
  // The position comes in viewport coordinates, hence the mapping through the viewport and not the
  // list. popup() returns at once; the choice arrives later through the entry's own signal.
  connect(list_, &QListWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(list_->viewport()->mapToGlobal(at)); });

  // Qt also reports -1 when no row is current, which is no choice of the user's and is dropped.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!selecting_ && row >= 0) emit row_chosen(static_cast<std::size_t>(row));
  });
  // Pressing the row that is already current changes nothing for the signal above, so it is
  // reported here. A press on another row can emit row_chosen twice with the same number, so
  // receivers must bear repeats.
  connect(list_, &QListWidget::itemPressed, this,
          [this](QListWidgetItem* item) { emit row_chosen(static_cast<std::size_t>(list_->row(item))); });
  // A click beside the rows or Ctrl with a click leaves the row selected: the commands work on it.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    // Selecting the item raises this signal again, but the selection is then no longer empty and
    // the second call does nothing.
    if (QListWidgetItem* current = list_->currentItem(); current && list_->selectedItems().isEmpty()) {
      current->setSelected(true);
    }
  });

  // The keys in list_key() work only while the list has the focus, so it gets it from the start.
  list_->setFocus();
  center_on_screen(*this);
}

RecoveryWindow::~RecoveryWindow() = default;

QPushButton* RecoveryWindow::add_button(const char* object_name, T text, T hint, int top) {
  auto* button = new QPushButton(caption_text(texts_.text(text)), this);
  button->setObjectName(object_name);
  button->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
  fit_caption(button);
  // Enter in the window never presses a button of its own accord: one of them erases for good.
  button->setAutoDefault(false);
  hints_->add_text(button, texts_, hint);
  return button;
}

void RecoveryWindow::add_menu_entry(const char* caption, RecoveryRequest request) {
  QAction* entry = menu_->addAction(QString::fromUtf8(caption));
  connect(entry, &QAction::triggered, this, [this, request] { emit requested(request); });
}

void RecoveryWindow::set_rows(const QStringList& names) {
  // Clearing the list can change the current row, so the flag covers both steps. No row is picked
  // here; that is left to select_row().
  selecting_ = true;
  list_->clear();
  list_->addItems(names);
  selecting_ = false;
}

void RecoveryWindow::remove_row(std::size_t row) {
  selecting_ = true;
  // takeItem() hands the item over to the caller, so it must be deleted here. Qt may move the
  // current row to a neighbour, which the flag keeps quiet until the owner selects one.
  delete list_->takeItem(static_cast<int>(row));
  selecting_ = false;
}

// An absent or too large row makes no row current, so selected_row() then gives none.
void RecoveryWindow::select_row(std::optional<std::size_t> row) {
  selecting_ = true;
  if (row && static_cast<int>(*row) < list_->count()) {
    list_->setCurrentRow(static_cast<int>(*row));
  } else {
    list_->setCurrentRow(-1);
  }
  selecting_ = false;
}

void RecoveryWindow::set_count_line(const QString& text) { count_line_->setText(text); }

int RecoveryWindow::row_count() const { return list_->count(); }

QString RecoveryWindow::row_text(int row) const {
  const QListWidgetItem* item = list_->item(row);
  return item ? item->text() : QString();
}

std::optional<std::size_t> RecoveryWindow::selected_row() const {
  const int row = list_->currentRow();
  // Qt keeps the current row and the selection apart, so a row counts only when it is both.
  if (row < 0 || !list_->item(row)->isSelected()) return std::nullopt;
  return static_cast<std::size_t>(row);
}

QString RecoveryWindow::count_line() const { return count_line_->text(); }

// True means the key is used up. Enter, Delete and Space have requests of their own, apart from
// those of the buttons, while Backspace shares remove_row with its button and menu entry.
bool RecoveryWindow::list_key(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit requested(RecoveryRequest::restore_key);
      return true;
    case Qt::Key_Delete:
      emit requested(RecoveryRequest::erase_key);
      return true;
    case Qt::Key_Backspace:
      emit requested(RecoveryRequest::remove_row);
      return true;
    case Qt::Key_Space:
      emit requested(RecoveryRequest::properties_key);
      return true;
    case Qt::Key_Escape:
      reject();
      return true;
    default:
      return false;
  }
}

bool RecoveryWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries KeypadModifier and must count as plain. Combinations such as
    // Shift+Delete or Ctrl+Space are left to the list.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      // Returning true ends the event here, so neither the list nor the dialog acts on the same
      // key again.
      if (list_key(key->key())) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vr::junk
