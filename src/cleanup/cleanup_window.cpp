#include "cleanup/cleanup_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/caption_text.h"
#include "common/qt_paths.h"

namespace vr::cleanup {
namespace {

constexpr QSize kWindowSize(760, 560);
constexpr int kActColumnWidth = 130;
constexpr int kFileColumnWidth = 300;
constexpr int kButtonWidth = 110;

QString object_name(const char* prefix, std::string_view name) {
  return prefix + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

CleanupWindow::CleanupWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status, QWidget* parent)
    : QDialog(parent), hints_(std::move(status), this) {
  const auto text = [&texts](T name) { return QString::fromStdString(texts.text(name)); };
  setObjectName("CleanupWindow");
  setWindowTitle(text(T::CleanupTitle));
  resize(kWindowSize);

  auto* keep_box = new QGroupBox(caption_text(text(T::KeepWhich)), this);
  auto* keep_layout = new QVBoxLayout(keep_box);
  keep_ = new QButtonGroup(this);
  for (std::size_t i = 0; i < kKeepRules.size(); ++i) {
    auto* button = new QRadioButton(caption_text(text(kKeepRules[i].caption)), keep_box);
    button->setObjectName(object_name("Keep_", kKeepRules[i].name));
    keep_->addButton(button, static_cast<int>(i));
    keep_layout->addWidget(button);
    // The folder of a rule that needs one is chosen right under its button.
    if (kKeepRules[i].needs_folder) folder_rule_ = static_cast<int>(i);
  }
  folder_ = new QLineEdit(keep_box);
  folder_->setObjectName("KeepFolder");
  folder_->setReadOnly(true);
  choose_ = new QPushButton(caption_text(text(T::ChooseKeepFolder)), keep_box);
  choose_->setObjectName("ChooseFolderButton");
  choose_->setAutoDefault(false);
  auto* folder_row = new QHBoxLayout;
  folder_row->addWidget(folder_, 1);
  folder_row->addWidget(choose_);
  keep_layout->addLayout(folder_row);

  auto* act_box = new QGroupBox(caption_text(text(T::OthersWhat)), this);
  auto* act_layout = new QVBoxLayout(act_box);
  act_ = new QButtonGroup(this);
  for (std::size_t i = 0; i < kDisposals.size(); ++i) {
    auto* button = new QRadioButton(caption_text(text(kDisposals[i].caption)), act_box);
    button->setObjectName(object_name("Act_", kDisposals[i].name));
    act_->addButton(button, static_cast<int>(i));
    act_layout->addWidget(button);
  }
  act_layout->addStretch(1);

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
  preview_->setHeaderLabels({text(T::ColumnAct), text(T::ColumnFile), text(T::ColumnKept)});
  // A long path keeps its file name: it is cut in its middle.
  preview_->setTextElideMode(Qt::ElideMiddle);
  preview_->header()->setSectionResizeMode(QHeaderView::Interactive);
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
  close_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(start_);
  buttons->addWidget(close_);

  auto* choices = new QHBoxLayout;
  choices->addWidget(keep_box, 1);
  choices->addWidget(act_box, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(choices);
  layout->addWidget(summary_);
  layout->addWidget(preview_, 1);
  layout->addWidget(note_);
  layout->addLayout(buttons);

  add_status_hints(texts, keep_box, act_box);
  keep_->button(0)->setChecked(true);
  act_->button(0)->setChecked(true);
  connect(keep_, &QButtonGroup::idClicked, this, &CleanupWindow::choice_changed);
  connect(act_, &QButtonGroup::idClicked, this, [this] {
    follow_permanence();
    emit choice_changed();
  });
  connect(choose_, &QPushButton::clicked, this, &CleanupWindow::folder_requested);
  connect(start_, &QPushButton::clicked, this, &CleanupWindow::start_requested);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  follow_permanence();
}

void CleanupWindow::follow_permanence() {
  const bool permanent = disposal_info(choice().act).permanent;
  start_->setAutoDefault(!permanent);
  start_->setDefault(!permanent);
  // Enter in the window never starts what cannot be undone: the focus leaves Start as well.
  if (permanent) {
    act_->checkedButton()->setFocus();
  } else {
    start_->setFocus();
  }
}

void CleanupWindow::add_status_hints(const vr::Texts& texts, QWidget* keep_box, QWidget* act_box) {
  for (std::size_t i = 0; i < kKeepRules.size(); ++i)
    hints_.add_text(keep_->button(static_cast<int>(i)), texts, kKeepRules[i].hint);
  for (std::size_t i = 0; i < kDisposals.size(); ++i)
    hints_.add_text(act_->button(static_cast<int>(i)), texts, kDisposals[i].hint);
  hints_.add(folder_, [this, &texts] {
    folder_->setToolTip(folder_->text());
    return vr::HoverHints::hint_text(texts, T::KeepFolderHint);
  });
  hints_.add_text(choose_, texts, T::ChooseKeepFolderHint);
  hints_.add_text(preview_, texts, T::PlanPreviewHint);
  hints_.add_text(start_, texts, T::CleanupStartHint);
  hints_.add_text(close_, texts, T::CloseWindow);
  for (QWidget* neutral : {static_cast<QWidget*>(this), keep_box, act_box, static_cast<QWidget*>(summary_)}) {
    hints_.add_neutral(neutral);
  }
}

void CleanupWindow::set_choice(const CleanupChoice& choice) {
  for (std::size_t i = 0; i < kKeepRules.size(); ++i) {
    if (kKeepRules[i].value == choice.keep) keep_->button(static_cast<int>(i))->setChecked(true);
  }
  for (std::size_t i = 0; i < kDisposals.size(); ++i) {
    if (kDisposals[i].value == choice.act) act_->button(static_cast<int>(i))->setChecked(true);
  }
  folder_->setText(vr::shown_path(choice.folder));
  follow_permanence();
}

CleanupChoice CleanupWindow::choice() const {
  CleanupChoice choice;
  choice.keep = kKeepRules[static_cast<std::size_t>(std::max(0, keep_->checkedId()))].value;
  choice.act = kDisposals[static_cast<std::size_t>(std::max(0, act_->checkedId()))].value;
  choice.folder = vr::exact_path(folder_->text()).value_or(std::string());
  return choice;
}

void CleanupWindow::set_folder(const QString& folder) {
  folder_->setText(folder);
  if (folder_rule_ >= 0) keep_->button(folder_rule_)->setChecked(true);
  emit choice_changed();
}

void CleanupWindow::show_plan(const QString& summary, const std::vector<PreviewRow>& rows,
                              const QString& note, bool startable) {
  summary_->setText(summary);
  note_->setText(note);
  note_->setVisible(!note.isEmpty());
  preview_->clear();
  QList<QTreeWidgetItem*> items;
  for (const PreviewRow& row : rows) items << new QTreeWidgetItem(QStringList{row.act, row.file, row.kept});
  preview_->addTopLevelItems(items);
  start_->setEnabled(startable);
}

QString CleanupWindow::summary() const { return summary_->text(); }

}  // namespace vr::cleanup
