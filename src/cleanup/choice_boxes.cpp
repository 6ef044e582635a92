/*
 * Builds two groups of radio buttons from the kKeepRules and kDisposals tables and turns the
 * user's selection into a CleanupChoice and back. The widgets themselves hold the state:
 * set_choice writes a choice into them, and choice() reads it out again when asked. Both
 * directions rest on one convention set up in the constructor, that a button's id is its index in
 * the table.
 */
#include "cleanup/choice_boxes.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/caption_text.h"
#include "common/qt_paths.h"

namespace vr::cleanup {
namespace {

QString object_name(const char* prefix, std::string_view name) {
  return prefix + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

ChoiceBoxes::ChoiceBoxes(QWidget* owner, const vr::Texts& texts, T keep_title, T act_title,
                         const RuleEntry& caption) {
  const auto text = [&texts](T name) { return caption_text(QString::fromStdString(texts.text(name))); };
  keep_box = new QGroupBox(text(keep_title), owner);
  auto* keep_layout = new QVBoxLayout(keep_box);
  keep = new QButtonGroup(owner);
  for (std::size_t i = 0; i < kKeepRules.size(); ++i) {
    auto* button = new QRadioButton(text(caption(kKeepRules[i])), keep_box);
    button->setObjectName(object_name("Keep_", kKeepRules[i].name));
    // The id is the table index, so choice() can use checkedId() directly as a subscript and
    // set_choice can find a button by its loop counter.
    keep->addButton(button, static_cast<int>(i));
    keep_layout->addWidget(button);
    if (kKeepRules[i].needs_folder) folder_rule_ = static_cast<int>(i);
  }
  folder = new QLineEdit(keep_box);
  folder->setObjectName("KeepFolder");
  folder->setReadOnly(true);
  choose = new QPushButton(text(T::ChooseKeepFolder), keep_box);
  choose->setObjectName("ChooseFolderButton");
  // In a dialog an auto-default push button can be pressed by the Enter key; turning that off
  // keeps Enter from opening the folder choice.
  choose->setAutoDefault(false);
  auto* folder_row = new QHBoxLayout;
  folder_row->addWidget(folder, 1);
  folder_row->addWidget(choose);
  keep_layout->addLayout(folder_row);

  act_box = new QGroupBox(text(act_title), owner);
  auto* act_layout = new QVBoxLayout(act_box);
  act = new QButtonGroup(owner);
  for (std::size_t i = 0; i < kDisposals.size(); ++i) {
    auto* button = new QRadioButton(text(kDisposals[i].caption), act_box);
    button->setObjectName(object_name("Act_", kDisposals[i].name));
    act->addButton(button, static_cast<int>(i));
    act_layout->addWidget(button);
  }
  act_layout->addStretch(1);
  // One button of each group is checked from the start. A set_choice whose value is in neither
  // table therefore leaves an earlier selection standing.
  keep->button(0)->setChecked(true);
  act->button(0)->setChecked(true);
}

void ChoiceBoxes::add_hints(vr::HoverHints& hints, const vr::Texts& texts, const RuleEntry& hint) const {
  for (std::size_t i = 0; i < kKeepRules.size(); ++i)
    hints.add_text(keep->button(static_cast<int>(i)), texts, hint(kKeepRules[i]));
  for (std::size_t i = 0; i < kDisposals.size(); ++i)
    hints.add_text(act->button(static_cast<int>(i)), texts, kDisposals[i].hint);
  QLineEdit* field = folder;
  // The callback keeps a reference to texts, so texts must outlive the hints. It copies the
  // field's current text into the tool tip each time it runs.
  hints.add(field, [field, &texts] {
    field->setToolTip(field->text());
    return vr::HoverHints::hint_text(texts, T::KeepFolderHint);
  });
  hints.add_text(choose, texts, T::ChooseKeepFolderHint);
  hints.add_neutral(keep_box);
  hints.add_neutral(act_box);
}

void ChoiceBoxes::set_choice(const CleanupChoice& choice) const {
  for (std::size_t i = 0; i < kKeepRules.size(); ++i) {
    if (kKeepRules[i].value == choice.keep) keep->button(static_cast<int>(i))->setChecked(true);
  }
  for (std::size_t i = 0; i < kDisposals.size(); ++i) {
    if (kDisposals[i].value == choice.act) act->button(static_cast<int>(i))->setChecked(true);
  }
  folder->setText(vr::shown_path(choice.folder));
}

CleanupChoice ChoiceBoxes::choice() const {
  CleanupChoice choice;
  // checkedId() is -1 when no button is checked; the clamp to 0 then yields the first table entry
  // instead of an index out of range.
  choice.keep = kKeepRules[static_cast<std::size_t>(std::max(0, keep->checkedId()))].value;
  choice.act = kDisposals[static_cast<std::size_t>(std::max(0, act->checkedId()))].value;
  // Text that exact_path cannot turn into a path gives an empty folder.
  choice.folder = vr::exact_path(folder->text()).value_or(std::string());
  return choice;
}

void ChoiceBoxes::set_folder(const QString& path) const {
  folder->setText(path);
  // folder_rule_ is still -1 when no rule in the table needs a folder, and then just the text
  // changes.
  if (folder_rule_ >= 0) keep->button(folder_rule_)->setChecked(true);
}

}  // namespace vr::cleanup
