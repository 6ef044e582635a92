/*
 * Builds a dialog of fixed layout that asks for the name of a saved list. Typed or picked text
 * ends up in the editable name box, and each change of it switches Save on or off. Pressing Save
 * only emits the name, so the dialog stays open until the receiver accepts it, and after a failed
 * save the name can be changed and tried again.
 */
#include "results/save_name_window.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "common/caption_text.h"
#include "common/window_frame.h"
#include "results/saved_lists.h"

namespace vr::results {
namespace {

// The layout is symmetric: 12 + 297 leaves 12 of the 321 free on the right, and 166 + 95 = 261
// leaves the same 60 that Save has on its left. A new width means moving the rectangles too.
constexpr QSize kClientSize(321, 105);
constexpr QRect kPrompt(12, 10, 297, 18);
constexpr QRect kNameBox(12, 32, 297, 24);
constexpr QRect kSaveButton(60, 68, 95, 27);
constexpr QRect kCancelButton(166, 68, 95, 27);
constexpr int kNameBoxLines = 10;

}  // namespace

SaveNameWindow::SaveNameWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      status_(status),
      hints_(std::move(status), this) {
  const auto text = [&texts](T n) { return QString::fromStdString(texts.text(n)); };
  frame_window(*this, "SaveNameWindow", text(T::SaveNameTitle), kClientSize);
  // Without tracking, Qt sends move events only while a mouse button is held, and mouseMoveEvent
  // could not clear a hint.
  setMouseTracking(true);

  prompt_ = new QLabel(text(T::SaveNamePrompt), this);
  prompt_->setGeometry(kPrompt);
  name_box_ = new QComboBox(this);
  prompt_->setBuddy(name_box_);
  name_box_->setObjectName("NameBox");
  name_box_->setGeometry(kNameBox);
  name_box_->setEditable(true);
  // Otherwise Enter would add the typed text to the items, and saved_names() would return it as if
  // it were saved.
  name_box_->setInsertPolicy(QComboBox::NoInsert);
  name_box_->setMaxVisibleItems(kNameBoxLines);
  // The completer would put the first saved name in place of the typed one on Enter.
  name_box_->setCompleter(nullptr);
  save_ = new QPushButton(caption_text(text(T::SaveNameSaveButton)), this);
  save_->setObjectName("SaveButton");
  save_->setGeometry(kSaveButton);
  cancel_ = new QPushButton(caption_text(text(T::SaveNameCancelButton)), this);
  cancel_->setObjectName("CancelButton");
  cancel_->setGeometry(kCancelButton);

  // Enter in the name box presses Save, the default; on a focused button it presses that one.
  save_->setDefault(true);
  save_->setAutoDefault(true);
  cancel_->setAutoDefault(true);
  connect(save_, &QPushButton::clicked, this, &SaveNameWindow::request_save);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(name_box_, &QComboBox::editTextChanged, this, &SaveNameWindow::name_edited);

  const QString save_hint = "  " + text(T::SaveListButtonHint);
  const QString close_hint = "  " + text(T::CloseWindow);
  hints_.add(prompt_, [] { return QString(); });
  hints_.add(save_, [save_hint] { return save_hint; });
  hints_.add(cancel_, [close_hint] { return close_hint; });

  center_on_screen(*this);
  name_box_->setFocus();
}

void SaveNameWindow::set_name(const QString& name) {
  name_box_->setEditText(name);
  // The box signals only a change: an empty name set in a still empty box sends nothing and would
  // leave Save enabled.
  name_edited(name);
}

void SaveNameWindow::set_saved_names(const QStringList& names) {
  // clear() also wipes the edit text, and the first item added to an empty box becomes current, so
  // the typed name is put back afterwards.
  const QString typed = name_box_->currentText();
  name_box_->clear();
  name_box_->addItems(names);
  name_box_->setEditText(typed);
}

QString SaveNameWindow::name() const { return name_box_->currentText(); }

QStringList SaveNameWindow::saved_names() const {
  QStringList names;
  for (int i = 0; i < name_box_->count(); ++i) names << name_box_->itemText(i);
  return names;
}

void SaveNameWindow::request_save() {
  const QString typed = name();
  // Checked again because Save starts out enabled and is first switched when a name is set or
  // edited.
  if (is_valid_list_name(typed.toStdString())) emit save_requested(typed);
}

// A name that would leave the Saved folder cannot be saved.
void SaveNameWindow::name_edited(const QString& name) {
  save_->setEnabled(is_valid_list_name(name.toStdString()));
}

void SaveNameWindow::mouseMoveEvent(QMouseEvent* event) {
  status_(QString());  // the background is neutral
  QDialog::mouseMoveEvent(event);
}

}  // namespace vr::results
