#pragma once
// The language chooser: the names of the language files with "Применить" and "Закрыть".
// The commands fill the names, decide when "Применить" is available and carry out the apply.

#include <QDialog>
#include <QStringList>

#include "common/hover_hints.h"

class QListWidget;
class QPushButton;

namespace vr {
class Texts;
}

namespace vr::lang {

class LanguageWindow : public QDialog {
  Q_OBJECT

 public:
  LanguageWindow(const vr::Texts& texts, HoverHints::StatusSetter set_status, QWidget* parent = nullptr);

  // Caption and buttons in the language in use; nothing is set when the table is empty.
  void apply_texts();
  // Shows the names; the first is selected when there is any.
  void set_names(const QStringList& names);
  // Selected entry, or -1.
  int selected() const;
  void set_apply_enabled(bool enabled);
  bool apply_enabled() const;

  QListWidget* name_list() const { return names_; }
  QPushButton* apply_button() const { return apply_; }
  QPushButton* close_button() const { return close_; }

 signals:
  // The selection moved to another entry.
  void selection_changed(int index);
  // "Применить", a double-click on a name or Enter in the name list.
  void apply_requested(int index);

 public slots:
  // Every close makes "Применить" unavailable.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void request_apply();

  const vr::Texts& texts_;
  QListWidget* names_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* close_ = nullptr;
  HoverHints hints_;
};

}  // namespace vr::lang
