#pragma once
// The about window: a picture filling the window and a close button.

#include <QDialog>

#include "common/hover_hints.h"

class QLabel;
class QPixmap;
class QPushButton;

namespace vr {
class Texts;
}

namespace vr::lang {

class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  AboutWindow(const vr::Texts& texts, HoverHints::StatusSetter set_status, QWidget* parent = nullptr);

  // Caption and button in the language in use; nothing is set when the table is empty.
  void apply_texts();
  // Replaces the picture the window shows.
  void set_picture(const QPixmap& picture);

  QLabel* picture() const { return picture_; }
  QPushButton* close_button() const { return close_; }

 private:
  const vr::Texts& texts_;
  QLabel* picture_ = nullptr;
  QPushButton* close_ = nullptr;
  HoverHints hints_;
};

}  // namespace vr::lang
