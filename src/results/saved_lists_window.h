#pragma once
// The saved-lists window: the saved lists that can be opened, with open, delete, delete all and
// close, and a tally line below the list.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/hover_hints.h"
#include "common/texts.h"

class QLabel;
class QListWidget;
class QMouseEvent;
class QPushButton;

namespace vr::results {

class SavedListsWindow : public QDialog {
  Q_OBJECT

 public:
  // Texts are read here; status writes the window's hints into the main window's status bar.
  SavedListsWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status, QWidget* parent = nullptr);

  void set_entries(const QStringList& entries);
  QStringList entries() const;
  int entry_count() const;
  // The selected entry's position and text, or none.
  std::optional<int> selected() const;
  QString selected_entry() const;
  // Selects the entry; out of range selects nothing.
  void select(int position);
  void remove_entry(int position);
  void set_tally(const QString& text);
  QString tally() const;

 signals:
  // Open (button, double click, Enter in the list) closes the window accepted: the caller opens
  // selected_entry(). Delete (button, Delete key in the list) and delete all; the receiver updates the
  // window.
  void delete_requested();
  void delete_all_requested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void open_selected();

  vr::HoverHints::StatusSetter status_;
  vr::HoverHints hints_;
  QListWidget* list_;
  QLabel* tally_;
  QPushButton* open_;
  QPushButton* delete_;
  QPushButton* delete_all_;
  QPushButton* close_;
};

}  // namespace vr::results
