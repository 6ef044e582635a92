#pragma once
// The recovery window: the junk files in the store by name, the count line, seven buttons and
// the list's context menu. It only shows rows and asks for commands; the caller carries them out.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>

#include "common/texts.h"

class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace vr {
class HoverHints;
}

namespace vr::junk {

// What the user asked for, and from where when the place decides the row selected afterwards.
enum class RecoveryRequest {
  restore,               // button, context menu
  restore_key,           // Enter in the list
  erase,                 // button: with a report line
  erase_key,             // Delete in the list: with a report line
  erase_unreported,      // context menu
  restore_all,           // button, context menu
  erase_all,             // button: with report lines
  erase_all_unreported,  // context menu
  remove_row,            // button, context menu, Backspace in the list
  properties,            // button, context menu: the short size text
  properties_key,        // Space in the list: the size text
};

class RecoveryWindow : public QDialog {
  Q_OBJECT

 public:
  using StatusSetter = std::function<void(const QString&)>;

  // Texts are taken from the table now; hints go to set_status while the pointer moves.
  RecoveryWindow(const Texts& texts, StatusSetter set_status, QWidget* parent = nullptr);
  ~RecoveryWindow() override;

  // The rows, by file name, in list order.
  void set_rows(const QStringList& names);
  void remove_row(std::size_t row);
  // Selects the row from the program's side (not a choice of the user); none clears it.
  void select_row(std::optional<std::size_t> row);
  void set_count_line(const QString& text);

  int row_count() const;
  QString row_text(int row) const;
  std::optional<std::size_t> selected_row() const;
  QString count_line() const;
  QListWidget* list() const { return list_; }
  QMenu* context_menu() const { return menu_; }

 signals:
  void requested(vr::junk::RecoveryRequest request);
  // The user selected this row with the mouse or the keyboard.
  void row_chosen(std::size_t row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPushButton* add_button(const char* object_name, T text, T hint, int top);
  void add_menu_entry(const char* caption, RecoveryRequest request);
  bool list_key(int key);

  const Texts& texts_;
  HoverHints* hints_ = nullptr;
  QListWidget* list_ = nullptr;
  QLineEdit* count_line_ = nullptr;
  QMenu* menu_ = nullptr;
  bool selecting_ = false;  // a selection made by the program is not the user's choice
};

}  // namespace vr::junk
