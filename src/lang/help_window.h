#pragma once
// The help window: a banner, the text list of the topic shown and the topic buttons.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "common/hover_hints.h"

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace vr {
class Texts;
}

namespace vr::lang {

class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  HelpWindow(const vr::Texts& texts, HoverHints::StatusSetter set_status, QWidget* parent = nullptr);

  // Caption and buttons in the language in use; nothing is set when the table is empty.
  void apply_texts();
  // Replaces every row of the text list.
  void set_lines(const QStringList& lines);
  QStringList lines() const;

  QListWidget* text_list() const { return text_list_; }
  QWidget* text_panel() const { return text_panel_; }
  QWidget* button_panel() const { return button_panel_; }
  QPushButton* topic_button(int index) const { return topics_[index]; }
  QPushButton* close_button() const { return close_; }

 signals:
  // The window is about to be shown, its panels sized; the topic file to load, by name.
  void opened();
  void topic_requested(const QString& topic_file);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void size_panels();

  const vr::Texts& texts_;
  QLabel* banner_ = nullptr;
  QWidget* text_panel_ = nullptr;
  QListWidget* text_list_ = nullptr;
  QWidget* button_panel_ = nullptr;
  QPushButton* topics_[3] = {};
  QPushButton* close_ = nullptr;
  HoverHints hints_;
};

}  // namespace vr::lang
