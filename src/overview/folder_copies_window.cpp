/*
 * Builds the dialog that lists groups of copied folders and passes what the user does on as
 * signals. The constructor makes and connects the widgets; show_groups then fills the list, and
 * show_plan writes the fates into the rows that show_groups made, so it has to come after it. The
 * window works out no plan itself: a changed box or rule only emits a signal, and new content
 * comes in through those two methods. The texts are held by reference and must outlive the window.
 */
#include "overview/folder_copies_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/caption_text.h"
#include "common/qt_paths.h"
#include "common/size_text.h"

namespace vr::overview {
namespace {

constexpr QSize kWindowSize(860, 640);
constexpr int kFolderColumnWidth = 470;
constexpr int kFilesColumnWidth = 70;
constexpr int kSizeColumnWidth = 90;
constexpr int kButtonWidth = 110;
// The last value is the number of columns, so a column added before it is counted without further
// change.
enum GroupColumn { kFolder, kFiles, kSize, kFate, kGroupColumns };

QString text_of(const vr::Texts& texts, T name) { return QString::fromStdString(texts.text(name)); }

// A rule without an entry in the table gets the first caption, so there is always a text to show.
T folder_caption(cleanup::KeepRule rule) {
  for (const FolderRuleCaption& c : kFolderRuleCaptions) {
    if (c.rule == rule) return c.caption;
  }
  return kFolderRuleCaptions.front().caption;
}

}  // namespace

FolderCopiesWindow::FolderCopiesWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status,
                                       QWidget* parent)
    : QDialog(parent), texts_(texts), hints_(std::move(status), this) {
  const auto text = [&texts](T name) { return text_of(texts, name); };
  setObjectName("FolderCopiesWindow");
  setWindowTitle(text(T::FolderCopiesTitle));
  resize(kWindowSize);

  same_names_ = new QCheckBox(caption_text(text(T::FolderCopiesSameNames)), this);
  same_names_->setObjectName("SameNamesBox");

  groups_ = new QTreeWidget(this);
  groups_->setObjectName("FolderGroups");
  groups_->setColumnCount(kGroupColumns);
  groups_->setHeaderLabels({text(T::OverviewFolderColumn), text(T::FolderFilesColumn),
                            text(T::OverviewSizeColumn), text(T::FolderFateColumn)});
  // The fate column gets no width of its own: as the last section of a tree's header it takes the
  // space that is left.
  groups_->header()->resizeSection(kFolder, kFolderColumnWidth);
  groups_->header()->resizeSection(kFiles, kFilesColumnWidth);
  groups_->header()->resizeSection(kSize, kSizeColumnWidth);
  // Cutting a long path in the middle keeps both its start and the folder's own name in sight; the
  // tooltip has it whole.
  groups_->setTextElideMode(Qt::ElideMiddle);
  groups_->setSelectionMode(QAbstractItemView::SingleSelection);
  groups_->setUniformRowHeights(true);

  // The optional is empty until here, so everything below and every method that reaches through
  // choices_ relies on this step.
  choices_.emplace(this, texts, T::KeepWhichFolder, T::FolderOthersWhat,
                   [](const cleanup::KeepRuleInfo& rule) { return folder_caption(rule.value); });

  summary_ = new QLabel(this);
  summary_->setObjectName("PlanSummary");
  // With plain text, characters that look like markup are shown as they are; a label would
  // otherwise guess the format.
  summary_->setTextFormat(Qt::PlainText);
  QFont bold = summary_->font();
  bold.setBold(true);
  summary_->setFont(bold);
  note_ = new QLabel(this);
  note_->setObjectName("PlanNote");
  note_->setTextFormat(Qt::PlainText);
  note_->setWordWrap(true);

  export_ = new QPushButton(caption_text(text(T::FolderExport)), this);
  export_->setObjectName("ExportButton");
  // A push button in a dialog is auto-default, so Enter pressed elsewhere could trigger it. It is
  // turned off here and for the two buttons below, so that a stray Enter does not start a cleanup.
  export_->setAutoDefault(false);
  auto* export_key = new QAction(this);
  export_key->setShortcut(QKeySequence("Ctrl+E"));
  // Added to the window and not to the button, the shortcut works wherever the focus is inside the
  // dialog.
  addAction(export_key);
  start_ = new QPushButton(caption_text(text(T::CleanupStart)), this);
  start_->setObjectName("StartButton");
  start_->setMinimumWidth(kButtonWidth);
  start_->setAutoDefault(false);
  close_ = new QPushButton(caption_text(text(T::CleanupClose)), this);
  close_->setObjectName("CloseButton");
  close_->setMinimumWidth(kButtonWidth);
  close_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(export_);
  buttons->addStretch(1);
  buttons->addWidget(start_);
  buttons->addWidget(close_);

  auto* choices = new QHBoxLayout;
  choices->addWidget(choices_->keep_box, 1);
  choices->addWidget(choices_->act_box, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(same_names_);
  layout->addWidget(groups_, 1);
  layout->addLayout(choices);
  layout->addWidget(summary_);
  layout->addWidget(note_);
  layout->addLayout(buttons);

  add_status_hints(texts);
  connect(same_names_, &QCheckBox::toggled, this, &FolderCopiesWindow::match_changed);
  // idClicked follows a click and not a button checked by code.
  connect(choices_->keep, &QButtonGroup::idClicked, this, &FolderCopiesWindow::choice_changed);
  connect(choices_->act, &QButtonGroup::idClicked, this, &FolderCopiesWindow::choice_changed);
  connect(choices_->choose, &QPushButton::clicked, this, &FolderCopiesWindow::folder_requested);
  connect(export_, &QPushButton::clicked, this, &FolderCopiesWindow::export_requested);
  connect(export_key, &QAction::triggered, this, &FolderCopiesWindow::export_requested);
  // Start only emits its signal and leaves closing to whoever handles it, while Close rejects the
  // dialog directly.
  connect(start_, &QPushButton::clicked, this, &FolderCopiesWindow::start_requested);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  groups_->setFocus();
}

void FolderCopiesWindow::add_status_hints(const vr::Texts& texts) {
  hints_.add_text(same_names_, texts, T::FolderCopiesSameNamesHint);
  hints_.add_text(groups_, texts, T::FolderCopiesListHint);
  choices_->add_hints(hints_, texts, [](const cleanup::KeepRuleInfo&) { return T::FolderKeepRuleHint; });
  hints_.add_text(export_, texts, T::FolderExportHint);
  hints_.add_text(start_, texts, T::FolderStartHint);
  hints_.add_text(close_, texts, T::CloseWindow);
  // The casts give the braced list a single element type, which cannot be deduced from pointers to
  // different classes.
  for (QWidget* neutral :
       {static_cast<QWidget*>(this), static_cast<QWidget*>(summary_), static_cast<QWidget*>(note_)})
    hints_.add_neutral(neutral);
}

bool FolderCopiesWindow::same_names() const { return same_names_->isChecked(); }

void FolderCopiesWindow::set_same_names(bool on) {
  // Without the blocker, setChecked would emit toggled and so match_changed, as if the user had
  // changed the box.
  const QSignalBlocker quiet(same_names_);
  same_names_->setChecked(on);
}

void FolderCopiesWindow::set_choice(const cleanup::CleanupChoice& choice) { choices_->set_choice(choice); }

cleanup::CleanupChoice FolderCopiesWindow::choice() const { return choices_->choice(); }

// Unlike set_same_names this does emit, even for an unchanged folder, so a handler of
// choice_changed must not call it unconditionally.
void FolderCopiesWindow::set_folder(const QString& folder) {
  choices_->set_folder(folder);
  emit choice_changed();
}

void FolderCopiesWindow::show_groups(const FolderTree& tree, const std::vector<FolderGroup>& groups,
                                     const QString& message) {
  // Deletes the old rows, so no item pointer may be kept across a call.
  groups_->clear();
  const vr::SizeUnits units = vr::size_units(texts_);
  if (groups.empty()) {
    // The message is a top-level row without children, which is how show_plan tells it from a
    // group. It is enabled but not selectable.
    auto* item = new QTreeWidgetItem(groups_, QStringList{message});
    item->setFirstColumnSpanned(true);
    item->setFlags(Qt::ItemIsEnabled);
    return;
  }
  QList<QTreeWidgetItem*> items;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const FolderGroup& group = groups[g];
    const QString size = QString::fromStdString(vr::size_text(group.bytes, units));
    // Each arg fills the lowest numbered marker left, so the order counts: the first group, with 3
    // folders of 12 files, passes 1, 3, 12 and the size.
    auto* head = new QTreeWidgetItem(QStringList{text_of(texts_, T::FolderCopiesGroup)
                                                     .arg(g + 1)
                                                     .arg(group.folders.size())
                                                     .arg(group.files)
                                                     .arg(size)});
    for (std::uint32_t k : group.folders) {
      // The folders of a group share its file count and size. The fate column stays blank until
      // show_plan.
      auto* item = new QTreeWidgetItem(
          head, QStringList{shown_path(tree.path(k)), QString::number(group.files), size});
      item->setToolTip(kFolder, shown_path(tree.path(k)));
      item->setTextAlignment(kFiles, Qt::AlignRight | Qt::AlignVCenter);
      item->setTextAlignment(kSize, Qt::AlignRight | Qt::AlignVCenter);
    }
    items << head;
  }
  groups_->addTopLevelItems(items);
  // Spanning takes effect only for an item that is already in a tree, hence after
  // addTopLevelItems.
  for (QTreeWidgetItem* head : items) head->setFirstColumnSpanned(true);
  groups_->expandAll();
}

// Fates are matched by position: fates[g][f] belongs to folder f of group g, in the order given to
// show_groups. Both loops stop at the shorter side, so a row without a fate keeps the text it had.
void FolderCopiesWindow::show_plan(const QString& summary, const QString& note,
                                   const std::vector<std::vector<QString>>& fates, bool startable) {
  summary_->setText(summary);
  note_->setText(note);
  for (int g = 0; g < groups_->topLevelItemCount() && static_cast<std::size_t>(g) < fates.size(); ++g) {
    QTreeWidgetItem* head = groups_->topLevelItem(g);
    const auto& fate = fates[static_cast<std::size_t>(g)];
    for (int f = 0; f < head->childCount() && static_cast<std::size_t>(f) < fate.size(); ++f) {
      head->child(f)->setText(kFate, fate[static_cast<std::size_t>(f)]);
    }
  }
  start_->setEnabled(startable);
  // The message row alone gives one top-level item with no children, so export is off; a real
  // group has at least two.
  export_->setEnabled(groups_->topLevelItemCount() > 0 && groups_->topLevelItem(0)->childCount() > 0);
}

QString FolderCopiesWindow::summary() const { return summary_->text(); }

}  // namespace vr::overview
