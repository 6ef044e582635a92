/*
 * Lays out a dialog with the choices on top, a preview table in the middle and Start and Close
 * below, and keeps no plan of its own. A click on a choice emits choice_changed; the owner works
 * out the plan and hands it back through show_plan, which fills the labels and the table and
 * enables or disables Start. Start only emits start_requested, so accepting the dialog is left to
 * the owner, while Close rejects it at once. What Enter does follows the chosen act and is settled
 * again whenever that act is set or clicked.
 */
#include "cleanup/cleanup_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/caption_text.h"

namespace vr::cleanup {
namespace {

constexpr QSize kWindowSize(760, 560);
constexpr int kActColumnWidth = 130;
constexpr int kFileColumnWidth = 300;
constexpr int kButtonWidth = 110;

}  // namespace

CleanupWindow::CleanupWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status, QWidget* parent)
    : QDialog(parent),
      hints_(std::move(status), this),
      choices_(this, texts, T::KeepWhich, T::OthersWhat,
               [](const KeepRuleInfo& rule) { return rule.caption; }) {
  const auto text = [&texts](T name) { return QString::fromStdString(texts.text(name)); };
  setObjectName("CleanupWindow");
  setWindowTitle(text(T::CleanupTitle));
  resize(kWindowSize);

  summary_ = new QLabel(this);
  summary_->setObjectName("PlanSummary");
  QFont bold = summary_->font();
  bold.setBold(true);
  summary_->setFont(bold);
  summary_->setWordWrap(true);

  preview_ = new QTreeWidget(this);
  preview_->setObjectName("PlanPreview");
  preview_->setRootIsDecorated(false);
  preview_->setSelectionMode(QAbstractItemView::NoSelection);
  preview_->setFocusPolicy(Qt::NoFocus);
  // Setting three labels gives the tree its three columns; the section widths set below need those
  // sections to exist already.
  preview_->setHeaderLabels({text(T::ColumnAct), text(T::ColumnFile), text(T::ColumnKept)});
  // A long path keeps its file name: it is cut in its middle.
  preview_->setTextElideMode(Qt::ElideMiddle);
  preview_->header()->setSectionResizeMode(QHeaderView::Interactive);
  // The kept file's column takes whatever width remains, so only the first two columns get a width
  // of their own.
  preview_->header()->setStretchLastSection(true);
  note_ = new QLabel(this);
  note_->setObjectName("PreviewNote");
  note_->setVisible(false);
  preview_->header()->resizeSection(0, kActColumnWidth);
  preview_->header()->resizeSection(1, kFileColumnWidth);

  start_ = new QPushButton(caption_text(text(T::CleanupStart)), this);
  start_->setObjectName("StartButton");
  start_->setMinimumWidth(kButtonWidth);
  close_ = new QPushButton(caption_text(text(T::CleanupClose)), this);
  close_->setObjectName("CloseButton");
  close_->setMinimumWidth(kButtonWidth);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
  // Close.
  close_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(start_);
  buttons->addWidget(close_);

  auto* choices = new QHBoxLayout;
  choices->addWidget(choices_.keep_box, 1);
  choices->addWidget(choices_.act_box, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(choices);
  layout->addWidget(summary_);
  layout->addWidget(preview_, 1);
  layout->addWidget(note_);
  layout->addLayout(buttons);

  add_status_hints(texts);
  connect(choices_.keep, &QButtonGroup::idClicked, this, &CleanupWindow::choice_changed);
  connect(choices_.act, &QButtonGroup::idClicked, this, [this] {
    // Start's default state is settled before the signal, so a receiver that shows the new plan
    // finds the window already matching the act.
    follow_permanence();
    emit choice_changed();
  });
  connect(choices_.choose, &QPushButton::clicked, this, &CleanupWindow::folder_requested);
  connect(start_, &QPushButton::clicked, this, &CleanupWindow::start_requested);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  // Needs start_ and the choice boxes, so it comes after both are built; it covers the act chosen
  // at the outset, which no click announced.
  follow_permanence();
}

void CleanupWindow::follow_permanence() {
  const bool permanent = disposal_info(choice().act).permanent;
  start_->setAutoDefault(!permanent);
  start_->setDefault(!permanent);
  // Enter in the window never starts what cannot be undone: the focus leaves Start as well.
  if (permanent) {
    // Relies on one act button being checked, as checkedButton() gives null for a group without
    // one.
    choices_.act->checkedButton()->setFocus();
  } else {
    start_->setFocus();
  }
}

void CleanupWindow::add_status_hints(const vr::Texts& texts) {
  choices_.add_hints(hints_, texts, [](const KeepRuleInfo& rule) { return rule.hint; });
  hints_.add_text(preview_, texts, T::PlanPreviewHint);
  hints_.add_text(start_, texts, T::CleanupStartHint);
  hints_.add_text(close_, texts, T::CloseWindow);
  for (QWidget* neutral : {static_cast<QWidget*>(this), static_cast<QWidget*>(summary_)})
    hints_.add_neutral(neutral);
}

// Emits no choice_changed itself, so a caller that wants the preview to match has to call
// show_plan.
void CleanupWindow::set_choice(const CleanupChoice& choice) {
  choices_.set_choice(choice);
  follow_permanence();
}

CleanupChoice CleanupWindow::choice() const { return choices_.choice(); }

void CleanupWindow::set_folder(const QString& folder) {
  choices_.set_folder(folder);
  // Setting the folder from code is not a click on a rule, so the signal that asks for a new plan
  // is sent here.
  emit choice_changed();
}

void CleanupWindow::show_plan(const QString& summary, const std::vector<PreviewRow>& rows,
                              const QString& note, bool startable) {
  summary_->setText(summary);
  note_->setText(note);
  note_->setVisible(!note.isEmpty());
  // Each call replaces the whole preview: clear() deletes the old items, and the tree takes
  // ownership of the new ones when they are added together.
  preview_->clear();
  QList<QTreeWidgetItem*> items;
  for (const PreviewRow& row : rows) items << new QTreeWidgetItem(QStringList{row.act, row.file, row.kept});
  preview_->addTopLevelItems(items);
  start_->setEnabled(startable);
}

QString CleanupWindow::summary() const { return summary_->text(); }

}  // namespace vr::cleanup
