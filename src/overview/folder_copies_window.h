#pragma once
// The window of the folders that are copies: the groups of folders, the biggest first, with what
// the chosen rule does to each folder; the keep rules and the acts of the removal of extra copies
// for folders; the export of the list (Ctrl+E). Start accepts the window; the caller runs the
// cleanup.

#include <QDialog>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "cleanup/choice_boxes.h"
#include "cleanup/cleanup_plan.h"
#include "common/hover_hints.h"
#include "common/texts.h"
#include "overview/folder_copies.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vr::overview {

// The caption of each keep rule for a folder, by kKeepRules' rules.
struct FolderRuleCaption {
  cleanup::KeepRule rule;
  T caption;
};
inline constexpr auto kFolderRuleCaptions = std::to_array<FolderRuleCaption>({
    {cleanup::KeepRule::FirstRow, T::FolderKeepFirst},
    {cleanup::KeepRule::Oldest, T::FolderKeepOldest},
    {cleanup::KeepRule::Newest, T::FolderKeepNewest},
    {cleanup::KeepRule::ShortestPath, T::FolderKeepShortest},
    {cleanup::KeepRule::UnderFolder, T::FolderKeepUnder},
});

class FolderCopiesWindow : public QDialog {
  Q_OBJECT

 public:
  // status shows the window's status hints.
  FolderCopiesWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status, QWidget* parent = nullptr);

  bool same_names() const;
  void set_same_names(bool on);
  void set_choice(const cleanup::CleanupChoice& choice);
  cleanup::CleanupChoice choice() const;
  void set_folder(const QString& folder);

  // The groups of the tree; message: why there are none.
  void show_groups(const FolderTree& tree, const std::vector<FolderGroup>& groups, const QString& message);
  // What the choice does: the summary, a note, for each group what becomes of each folder, and
  // whether Start has anything to do.
  void show_plan(const QString& summary, const QString& note, const std::vector<std::vector<QString>>& fates,
                 bool startable);
  QString summary() const;
  QTreeWidget* groups() const { return groups_; }

 signals:
  void match_changed();
  void choice_changed();
  void folder_requested();
  void export_requested();
  void start_requested();

 private:
  void add_status_hints(const vr::Texts& texts);

  const vr::Texts& texts_;
  vr::HoverHints hints_;
  QCheckBox* same_names_;
  QTreeWidget* groups_;
  // Made after the list, so Tab goes from the list to the choice.
  std::optional<cleanup::ChoiceBoxes> choices_;
  QLabel* summary_;
  QLabel* note_;
  QPushButton* export_;
  QPushButton* start_;
  QPushButton* close_;
};

}  // namespace vr::overview
