#pragma once
// The window of the removal of extra copies: which file of each group to keep, what to do with
// the others, and what that will do before anything is done. Start accepts the window; the
// caller runs the cleanup.

#include <QDialog>
#include <QString>
#include <vector>

#include "cleanup/choice_boxes.h"
#include "cleanup/cleanup_plan.h"
#include "common/hover_hints.h"
#include "common/texts.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace vr::cleanup {

class CleanupWindow : public QDialog {
  Q_OBJECT

 public:
  // One row of the preview: the act, the file it acts on, the file kept.
  struct PreviewRow {
    QString act, file, kept;
  };

  // status shows the window's status hints.
  CleanupWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status, QWidget* parent = nullptr);

  void set_choice(const CleanupChoice& choice);
  CleanupChoice choice() const;
  // The folder of the keep-under-folder rule; choosing one selects that rule.
  void set_folder(const QString& folder);

  // What the current choice will do: the summary, the first rows and, where not every step is
  // shown, a note that says so; Start is available only when something is to be done.
  void show_plan(const QString& summary, const std::vector<PreviewRow>& rows, const QString& note,
                 bool startable);
  QString summary() const;

 signals:
  // A choice changed: the receiver shows the new plan.
  void choice_changed();
  // The folder button was pressed: the receiver asks for a folder and sets it.
  void folder_requested();
  // Start was pressed: the receiver asks what must be asked and accepts the window.
  void start_requested();

 private:
  void add_status_hints(const vr::Texts& texts);
  // Start is the default button, answering Enter, only for an act that can be undone.
  void follow_permanence();

  vr::HoverHints hints_;
  ChoiceBoxes choices_;
  QLabel* summary_;
  QTreeWidget* preview_;
  QLabel* note_;
  QPushButton* start_;
  QPushButton* close_;
};

}  // namespace vr::cleanup
