#pragma once
// The save-name window: the name for a saved list, typed or chosen from the saved names.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "common/hover_hints.h"
#include "common/texts.h"

class QComboBox;
class QLabel;
class QMouseEvent;
class QPushButton;

namespace vr::results {

class SaveNameWindow : public QDialog {
  Q_OBJECT

 public:
  // Texts are read here; status writes the window's hints into the main window's status bar.
  SaveNameWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status, QWidget* parent = nullptr);

  void set_name(const QString& name);
  void set_saved_names(const QStringList& names);
  QString name() const;
  QStringList saved_names() const;

 signals:
  // Save or Enter in the name box, with a name that keeps the files in their folder. The
  // receiver saves and closes the window.
  void save_requested(const QString& name);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void request_save();
  void name_edited(const QString& name);

  vr::HoverHints::StatusSetter status_;
  vr::HoverHints hints_;
  QLabel* prompt_;
  QComboBox* name_box_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace vr::results
