#pragma once
// The choice of a cleanup as both cleanup windows offer it: a box of keep rules (the folder of the
// folder rule right under its button) and a box of acts, one radio button each, named after the
// tables (Keep_<name>, Act_<name>) so tests and hints find them.

#include <QString>
#include <functional>

#include "cleanup/cleanup_plan.h"
#include "common/hover_hints.h"
#include "common/texts.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vr::cleanup {

class ChoiceBoxes {
 public:
  // Each rule's caption and hint entry, by the rule.
  using RuleEntry = std::function<T(const KeepRuleInfo&)>;

  ChoiceBoxes(QWidget* owner, const vr::Texts& texts, T keep_title, T act_title, const RuleEntry& caption);

  // The hints of the buttons and the folder field; the boxes themselves are neutral.
  void add_hints(vr::HoverHints& hints, const vr::Texts& texts, const RuleEntry& hint) const;

  // The setters change the widgets, not these pointers, so they are const.
  void set_choice(const CleanupChoice& choice) const;
  CleanupChoice choice() const;
  // The folder of the folder rule; setting one selects that rule.
  void set_folder(const QString& path) const;

  QGroupBox* keep_box;
  QGroupBox* act_box;
  QButtonGroup* keep;
  QButtonGroup* act;
  QLineEdit* folder;
  QPushButton* choose;

 private:
  int folder_rule_ = -1;  // the button of the rule that keeps a folder's files
};

}  // namespace vr::cleanup
