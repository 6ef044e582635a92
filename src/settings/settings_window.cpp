/*
 * Builds and runs a settings dialog of three tab pages and a row of bottom buttons, working on
 * state that lives in the SettingsEditor. User actions call the editor, and the show_ methods read
 * its state back into the widgets. The constructor builds the widgets, registers the hover hints
 * and then fills in the state, an order the later steps need because they use pointers set by the
 * earlier ones. A row number in a list doubles as the index into the editor's list, so a list is
 * refilled from the editor after entries are added or removed. Both mask lists share one set of
 * methods that take a MaskPanel.
 */
#include "settings/settings_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include "common/caption_text.h"
#include "common/fit_caption.h"
#include "common/hover_hints.h"
#include "common/own_colours.h"
#include "common/qt_paths.h"
#include "common/text.h"
#include "common/window_frame.h"

namespace vr::settings {
namespace {

// Client area, the tab control and the bottom buttons (left, top, width, height).
constexpr QSize kClientSize(461, 256);
// Set in pixels like the fixed rectangles around it, so the text keeps its proportion to them
// whatever the system's point size.
constexpr int kFontPixels = 11;
constexpr QRect kTabs(4, 4, 453, 214);
// Slot n starts at 4 + n * 114, so the four buttons stand at 4, 118, 232 and 346, and the last
// ends at 457, level with the right edge of the tabs.
constexpr int kBottomLeft = 4, kBottomTop = 224, kBottomWidth = 111, kBottomHeight = 26, kBottomStep = 114;

// Page 1, inside the tab page. A box text too long for one line takes two.
constexpr QRect kOptionsGroup(4, 2, 439, 127);
// Seven lines fit into the group: 18 + 7 * 15 = 123 of its 127 pixels. With six boxes, just one of
// them can take a second line before the last is cut off.
constexpr int kOptionLeft = 8, kOptionTop = 18, kOptionWidth = 426, kOptionLineHeight = 15;
constexpr QRect kCopyGroup(4, 131, 439, 50);
constexpr QRect kCopyFolder(8, 18, 396, 24);
constexpr QRect kBrowse(408, 17, 26, 26);

// Page 2: two groups side by side; inside each the same layout, the caption on top.
constexpr int kMaskGroupLefts[2] = {4, 225};
// The left group ends at 4 + 218 = 222, three pixels before the second starts at 225. That one
// ends at 443, in line with the groups of the other pages.
constexpr int kMaskGroupTop = 2, kMaskGroupWidth = 218, kMaskGroupHeight = 180;
constexpr QRect kMaskCaption(6, 3, 206, 28);
constexpr QRect kMaskList(6, 34, 84, 140);
constexpr QRect kMaskEdit(94, 34, 50, 24);
constexpr QRect kAddButton(146, 34, 66, 24);
// The four buttons stand at 62, 90, 118 and 146. The last ends at 170, inside the group height of
// 180, so a fifth would not fit.
constexpr int kListButtonLeft = 94, kListButtonTop = 62, kListButtonWidth = 118, kListButtonHeight = 24,
              kListButtonStep = 28;

// Page 3: the protected folders, their caption on top, the buttons beside the list.
constexpr QRect kProtectionGroup(4, 2, 439, 180);
constexpr QRect kProtectionCaption(6, 3, 427, 28);
constexpr QRect kProtectedList(6, 34, 290, 140);
constexpr QRect kAddProtected(302, 34, 131, 24), kRemoveProtected(302, 62, 131, 24);

// The six boxes from top to bottom: option, text, status hint, whether Esc closes the window.
struct OptionRow {
  // Also picks the slot in option_boxes_, through index_of.
  Option option;
  const char* object_name;
  T text;
  T hint;
  // Read by escape_closes while this row's box has the focus.
  bool esc_closes;
};
// The row order sets only the order on screen, as boxes are stored by option and not by row. An
// option without a row would leave a null pointer in option_boxes_, which show_options would then
// use.
constexpr OptionRow kOptionRows[] = {
    {Option::ShowMemoryUse, "ShowMemoryUse", T::ShowLoadingOption, T::ShowLoadingHint, false},
    {Option::ShowScannedPaths, "ShowScannedPaths", T::ShowScannedPathsOption, T::ShowScannedPathsHint, false},
    {Option::CreateJunkReport, "CreateJunkReport", T::JunkReportOption, T::JunkReportOptionHint, true},
    {Option::ShowFileContent, "ShowFileContent", T::ShowContentsOption, T::ShowContentsHint, true},
    {Option::ByteCompare, "ByteCompare", T::ByteCompareOption, T::ByteCompareHint, false},
    {Option::AutoStartSearch, "AutoStartSearch", T::AutoSearchOption, T::AutoSearchHint, false},
};

// The enum value is used directly as an array index, so it must stay within the six slots of
// option_boxes_.
std::size_t index_of(Option option) { return static_cast<std::size_t>(option); }

// The parent owns the button and deletes it. fit_caption runs last, when the caption and the
// geometry are both in place.
QPushButton* push_button(QWidget* parent, const QString& name, QRect geometry, const QString& caption) {
  auto* button = new QPushButton(caption_text(caption), parent);
  // No button is the window's default: Enter belongs to the focused control.
  button->setAutoDefault(false);
  button->setObjectName(name);
  button->setGeometry(geometry);
  fit_caption(button);
  return button;
}

// Joins the two parts, so "Excluded" and "Group" give "ExcludedGroup", the name that the style
// sheet in build_masks_page selects by. Changing either part breaks that match.
QString object_name(const char* list_name, const char* control) { return QString(list_name) + control; }

// Breaks the text into lines at blanks so that each line fits the width where it can.
QString wrapped(const QString& text, const QFontMetrics& metrics, int width) {
  // Fills lines greedily, since a check box does not wrap its own text. If "one two" fits and "one
  // two three" does not, "one two" is closed and "three" opens the next line.
  QStringList lines;
  QString line;
  for (const QString& word : text.split(' ')) {
    const QString longer = line.isEmpty() ? word : line + ' ' + word;
    // The test for an empty line keeps a single word wider than the limit from producing a blank
    // line before it. Such a word stays whole and sticks out.
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  // The last line is still open when the loop ends. Empty text also arrives here as one empty
  // line, so the caller counts at least one line.
  lines << line;
  return lines.join('\n');
}

}  // namespace

// Leaves out the list, the group and the caption. add_hints and escape_closes both go through this
// array, so a control added here gets its hover entry and its Esc behaviour together.
std::array<QWidget*, 6> SettingsWindow::MaskPanel::edit_and_buttons() const {
  return {edit, add, remove, defaults, check_all, invert};
}

// The environment is copied, but the editor is kept by reference and must outlive the window.
SettingsWindow::SettingsWindow(const CommandEnv& env, SettingsEditor& editor, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), env_(env), editor_(editor) {
  frame_window(*this, "SettingsWindow", text(T::SettingsTitle), kClientSize);
  // The font must be set before the pages are built, because build_options_page measures the
  // option texts with the font its boxes inherit and breaks the lines accordingly.
  QFont small = font();
  small.setPixelSize(kFontPixels);
  setFont(small);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("SettingsPages");
  tabs_->setGeometry(kTabs);
  // The pages start without a parent; addTab hands them to the tab widget, which then owns them.
  auto* options_page = new QWidget;
  auto* masks_page = new QWidget;
  auto* protection_page = new QWidget;
  tabs_->addTab(options_page, caption_text(text(T::MainPage)));
  tabs_->addTab(masks_page, caption_text(text(T::OtherPage)));
  tabs_->addTab(protection_page, caption_text(text(T::ProtectedPage)));
  build_options_page(options_page);
  build_masks_page(masks_page);
  build_protection_page(protection_page);
  build_bottom_buttons();
  // Has to follow all the build steps, since it registers the widget pointers they set.
  add_hints();

  show_options();
  show_masks(excluded_, -1);
  show_masks(junk_, -1);
  show_protected(-1);
  center_on_screen(*this);
}

QString SettingsWindow::text(T n) const { return env_.text(n); }

// ---- Building the window -------------------------------------------------------------------

void SettingsWindow::build_options_page(QWidget* page) {
  options_group_ = new QGroupBox(caption_text(text(T::MiscellaneousGroup)), page);
  options_group_->setGeometry(kOptionsGroup);
  int top = kOptionTop;
  for (const OptionRow& row : kOptionRows) {
    auto* box = new QCheckBox(options_group_);
    box->setObjectName(row.object_name);
    // What is left for the text beside the check mark, less four spare pixels. With an indicator
    // of 13 and a spacing of 6 pixels it would be 426 - 13 - 6 - 4 = 403.
    const int text_width = kOptionWidth - box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) -
                           box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) - 4;
    box->setText(wrapped(caption_text(text(row.text)), box->fontMetrics(), text_width));
    // The height follows the line breaks put in by wrapped: no break gives 15 pixels, one break
    // gives 30. The next box starts right below, so a long text pushes the rest down.
    const int height = static_cast<int>(box->text().count('\n') + 1) * kOptionLineHeight;
    box->setGeometry(kOptionLeft, top, kOptionWidth, height);
    top += height;
    option_boxes_[index_of(row.option)] = box;
    const Option option = row.option;
    connect(box, &QCheckBox::toggled, this, [this, option](bool on) { option_toggled(option, on); });
  }

  copy_group_ = new QGroupBox(caption_text(text(T::CopyFolderCaption)), page);
  copy_group_->setGeometry(kCopyGroup);
  copy_folder_ = new QLineEdit(copy_group_);
  copy_folder_->setObjectName("CopyFolder");
  copy_folder_->setGeometry(kCopyFolder);
  // textEdited reports only what the user types. The setText calls in show_options and
  // browse_copy_folder do not raise it, so showing a folder does not write it back to the editor.
  connect(copy_folder_, &QLineEdit::textEdited, this, [this](const QString& typed) {
    editor_.edit_copy_folder(typed.toStdString());
    show_buttons();
  });
  browse_ = new QToolButton(copy_group_);
  browse_->setObjectName("BrowseCopyFolder");
  browse_->setGeometry(kBrowse);
  browse_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  browse_->setToolTip(text(T::ChooseCopyFolderHint));
  connect(browse_, &QToolButton::clicked, this, &SettingsWindow::browse_copy_folder);
}

void SettingsWindow::build_masks_page(QWidget* page) {
  // Both panels must be built first, because the captions and style sheets below use the pointers
  // that build_mask_panel fills in.
  build_mask_panel(page, excluded_, "Excluded", kMaskGroupLefts[0]);
  build_mask_panel(page, junk_, "Junk", kMaskGroupLefts[1]);
  excluded_.caption->setText(text(T::ExcludedMasksCaption));
  junk_.caption->setText(text(T::JunkMasksCaption));
  // The frames: red for the files never listed, blue for the junk.
  // An unchecked mask box gets a frame of its own, so it stands out plainly on the list: dark on
  // the white list, light on the list of a dark palette.
  const QString plain_unchecked =
      dark_palette()
          ? " QListWidget::indicator:unchecked { border: 1px solid #a0a0a0; background: palette(base); }"
          : " QListWidget::indicator:unchecked { border: 1px solid #5a5a5a; background: white; }";
  // The name selector keeps the coloured frame on this one group box, while the indicator rule
  // reaches the list inside it. The palette is looked at just once, when the page is built.
  excluded_.group->setStyleSheet("QGroupBox#ExcludedGroup { border: 1px solid red; }" + plain_unchecked);
  junk_.group->setStyleSheet("QGroupBox#JunkGroup { border: 1px solid blue; }" + plain_unchecked);
}

void SettingsWindow::build_protection_page(QWidget* page) {
  protection_group_ = new QGroupBox(page);
  protection_group_->setObjectName("ProtectionGroup");
  protection_group_->setGeometry(kProtectionGroup);
  protection_caption_ = new QLabel(text(T::ProtectedCaption), protection_group_);
  protection_caption_->setObjectName("ProtectionCaption");
  protection_caption_->setGeometry(kProtectionCaption);
  protection_caption_->setWordWrap(true);
  protected_ = new QListWidget(protection_group_);
  protected_->setObjectName("ProtectedFolders");
  protected_->setGeometry(kProtectedList);
  // Lets eventFilter see the Delete key before the list itself handles it.
  protected_->installEventFilter(this);
  add_protected_ = push_button(protection_group_, "AddProtected", kAddProtected, text(T::ProtectedAdd));
  remove_protected_ =
      push_button(protection_group_, "RemoveProtected", kRemoveProtected, text(T::ProtectedRemove));
  connect(add_protected_, &QPushButton::clicked, this, &SettingsWindow::add_protected_folder);
  connect(remove_protected_, &QPushButton::clicked, this, &SettingsWindow::remove_protected_folder);
}

// The name is the prefix of the object names, which must differ between the two panels. The panel
// has to be a member of the window, as its address is kept by the connections.
void SettingsWindow::build_mask_panel(QWidget* page, MaskPanel& panel, const char* name, int left) {
  panel.group = new QGroupBox(page);
  panel.group->setObjectName(object_name(name, "Group"));
  panel.group->setGeometry(left, kMaskGroupTop, kMaskGroupWidth, kMaskGroupHeight);
  panel.caption = new QLabel(panel.group);
  panel.caption->setObjectName(object_name(name, "Caption"));
  panel.caption->setGeometry(kMaskCaption);
  panel.caption->setWordWrap(true);
  panel.masks = new QListWidget(panel.group);
  panel.masks->setObjectName(object_name(name, "Masks"));
  panel.masks->setGeometry(kMaskList);
  panel.masks->installEventFilter(this);
  panel.edit = new QLineEdit(panel.group);
  panel.edit->setObjectName(object_name(name, "MaskEdit"));
  panel.edit->setGeometry(kMaskEdit);
  panel.add = push_button(panel.group, object_name(name, "Add"), kAddButton, text(T::AddMaskButton));
  const QRect button(kListButtonLeft, kListButtonTop, kListButtonWidth, kListButtonHeight);
  // Moves the first button down by whole steps: below(3) lands at 62 + 3 * 28 = 146.
  const auto below = [&](int steps) { return button.translated(0, steps * kListButtonStep); };
  panel.remove = push_button(panel.group, object_name(name, "Remove"), below(0), text(T::RemoveMaskButton));
  panel.defaults = push_button(panel.group, object_name(name, "Defaults"), below(1), text(T::DefaultsButton));
  panel.check_all = push_button(panel.group, object_name(name, "CheckAll"), below(2), text(T::MarkAllButton));
  panel.invert = push_button(panel.group, object_name(name, "Invert"), below(3), text(T::InvertAllButton));
  connect_mask_panel(panel);
}

void SettingsWindow::connect_mask_panel(MaskPanel& panel) {
  // The handlers outlive this call, so they capture a pointer to the panel by value. It stays
  // valid because the panel is a member of the window that receives the signals.
  MaskPanel* p = &panel;
  connect(panel.add, &QPushButton::clicked, this, [this, p] { add_mask(*p); });
  connect(panel.edit, &QLineEdit::returnPressed, this, [this, p] { add_mask(*p); });
  connect(panel.remove, &QPushButton::clicked, this, [this, p] { remove_mask(*p); });
  // itemChanged also fires when code sets a check state, which is why show_masks blocks the list's
  // signals while it fills it.
  connect(panel.masks, &QListWidget::itemChanged, this,
          [this, p](QListWidgetItem* item) { mask_check_changed(*p, item); });
  connect(panel.defaults, &QPushButton::clicked, this, [this, p] { reset_masks(*p); });
  connect(panel.check_all, &QPushButton::clicked, this, [this, p] { check_all_masks(*p); });
  connect(panel.invert, &QPushButton::clicked, this, [this, p] { invert_masks(*p); });
}

void SettingsWindow::build_bottom_buttons() {
  const auto place = [&](const char* name, int slot, T caption) {
    return push_button(this, name,
                       QRect(kBottomLeft + slot * kBottomStep, kBottomTop, kBottomWidth, kBottomHeight),
                       text(caption));
  };
  reset_ = place("ResetOptions", 0, T::DefaultsButton);
  mark_all_ = place("MarkAllOptions", 1, T::MarkAllButton);
  save_ = place("SaveOptions", 2, T::SaveSettingsButton);
  close_ = place("CloseSettings", 3, T::SettingsCloseButton);
  connect(reset_, &QPushButton::clicked, this, &SettingsWindow::reset_options);
  connect(mark_all_, &QPushButton::clicked, this, &SettingsWindow::mark_all_options);
  connect(save_, &QPushButton::clicked, this, &SettingsWindow::save_options);
  connect(close_, &QPushButton::clicked, this, &SettingsWindow::close_window);
}

void SettingsWindow::add_hints() {
  MainView& view = env_.view;
  hints_ = new HoverHints([&view](const QString& hint) { view.set_status(hint); }, this);
  // Makes a function instead of a string, so the text is looked up each time the function is
  // called and not once when the window is built.
  const auto hint = [this](T n) { return [this, n] { return "  " + text(n); }; };
  const auto neutral = [] { return QString(); };
  for (const OptionRow& row : kOptionRows) hints_->add(option_boxes_[index_of(row.option)], hint(row.hint));
  hints_->add(reset_, hint(T::DefaultsHint));
  hints_->add(mark_all_, hint(T::MarkAllHint));
  hints_->add(save_, hint(T::SaveSettingsHint));
  hints_->add(close_, hint(T::CloseSettingsHint));
  // Fetching this hint also renews the tooltip, so both show the same current text. The browse
  // button below does likewise.
  hints_->add(copy_folder_, [this] {
    copy_folder_->setToolTip(text(T::CopyFolderHint));
    return "  " + text(T::CopyFolderHint);
  });
  hints_->add(browse_, [this] {
    browse_->setToolTip(text(T::ChooseCopyFolderHint));
    return "  " + text(T::ChooseCopyFolderHint);
  });
  hints_->add(this, neutral);
  hints_->add(copy_group_, neutral);
  hints_->add(protected_, hint(T::ProtectedListHint));
  hints_->add(add_protected_, hint(T::ProtectedAddHint));
  hints_->add(remove_protected_, hint(T::ProtectedRemoveHint));
  hints_->add(protection_group_, neutral);
  hints_->add(protection_caption_, neutral);
  for (const MaskPanel* panel : {&excluded_, &junk_}) {
    hints_->add(panel->group, neutral);
    hints_->add(panel->caption, neutral);
    for (QWidget* control : panel->edit_and_buttons()) hints_->add(control, neutral);
  }
}

// ---- Showing the state ---------------------------------------------------------------------

void SettingsWindow::show_options() {
  for (const Option option : kEveryOption) {
    QCheckBox* box = option_boxes_[index_of(option)];
    // Without the blocker, each box that changes here would run option_toggled and write back to
    // the editor in the middle of the refresh.
    const QSignalBlocker quiet(box);
    box->setChecked(editor_.option(option));
  }
  copy_folder_->setText(QString::fromStdString(editor_.settings().copy_folder));
  show_buttons();
}

void SettingsWindow::show_buttons() {
  // The editor decides which buttons are usable; the window only copies its flags. Handlers that
  // can change them call this after the editor call.
  const BottomButtons& buttons = editor_.buttons();
  reset_->setEnabled(buttons.reset);
  mark_all_->setEnabled(buttons.mark_all);
  save_->setEnabled(buttons.save);
}

void SettingsWindow::show_masks(const MaskPanel& panel, int selected) {
  // Setting the check states below would otherwise raise itemChanged and send the entries back to
  // the editor through mask_check_changed.
  const QSignalBlocker quiet(panel.masks);
  panel.masks->clear();
  for (const MaskEntry& entry : editor_.masks(panel.list)) {
    // Passing the list as parent appends the item and gives the list ownership. Rows thus follow
    // the editor's order, which the other methods rely on when they pass a row as an index.
    auto* item = new QListWidgetItem(QString::fromStdString(entry.text), panel.masks);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
  }
  panel.masks->setCurrentRow(selected);
}

// ---- Page 1 and the bottom buttons ---------------------------------------------------------

void SettingsWindow::option_toggled(Option option, bool on) {
  editor_.set_option(option, on);
  show_buttons();
}

void SettingsWindow::browse_copy_folder() {
  const auto picked = env_.dialogs.browse_folder(text(T::ChooseCopyFolderHint));
  if (!picked) return;
  // A folder that cannot be resolved is reported and the editor is left alone, so the earlier copy
  // folder stays. A cancelled dialog ends above without a message.
  const auto folder = exact_path(*picked);
  if (!folder) {
    env_.show_error(T::CannotOpenFolder, *picked);
    return;
  }
  editor_.choose_copy_folder(*folder);
  // Shows the folder as the editor now holds it, not the path that was picked.
  copy_folder_->setText(QString::fromStdString(editor_.settings().copy_folder));
}

void SettingsWindow::reset_options() {
  editor_.reset_options();
  // A reset may touch several boxes and the folder, so all of them are read again instead of
  // tracking which ones changed.
  show_options();
}

void SettingsWindow::mark_all_options() {
  editor_.mark_all_options();
  show_options();
}

void SettingsWindow::save_options() {
  editor_.save_options();
  show_buttons();
}

void SettingsWindow::close_window() {
  // The editor is told before accept() ends the dialog. Esc takes the other way out, through
  // reject(), and does not make this call.
  editor_.close();
  show_buttons();
  accept();
}

// ---- Page 2 --------------------------------------------------------------------------------

SettingsWindow::MaskPanel& SettingsWindow::panel_of(MaskList list) {
  // Any value other than Excluded gives the junk panel, so a third list would need a case of its
  // own here and in the const overload.
  return list == MaskList::Excluded ? excluded_ : junk_;
}

const SettingsWindow::MaskPanel& SettingsWindow::panel_of(MaskList list) const {
  return list == MaskList::Excluded ? excluded_ : junk_;
}

void SettingsWindow::add_mask(MaskPanel& panel) {
  std::string typed = panel.edit->text().toStdString();
  const auto outcome = editor_.add_mask(panel.list, typed);
  // Puts the string back into the edit whatever the outcome, so the edit shows the text as it
  // stands after the editor call.
  panel.edit->setText(QString::fromStdString(typed));
  switch (outcome) {
    case SettingsEditor::AddOutcome::EmptyText:
      env_.dialogs.inform(text(T::MessageTitle), text(T::EnterMaskPrompt), Dialogs::Icon::Information);
      break;
    case SettingsEditor::AddOutcome::AlreadyListed:
      env_.dialogs.inform(text(T::MessageTitle), text(T::MaskAlreadyAdded), Dialogs::Icon::Information);
      break;
    case SettingsEditor::AddOutcome::Added:
      // Selects the last row, where an appended mask stands: with five entries that is row 4. The
      // two other outcomes leave the shown list as it is.
      show_masks(panel, static_cast<int>(editor_.masks(panel.list).size()) - 1);
      break;
  }
}

void SettingsWindow::remove_mask(MaskPanel& panel) {
  if (panel.masks->count() == 0) return;
  // With nothing selected the first entry is taken, and selected before the question so that the
  // user sees which one is meant. It also ensures that the row cast below is not negative.
  if (panel.masks->currentRow() < 0) panel.masks->setCurrentRow(0);
  if (!env_.dialogs.ask(text(T::QuestionTitle), text(T::RemoveMaskQuestion))) return;
  const auto selected = editor_.remove_mask(panel.list, static_cast<std::size_t>(panel.masks->currentRow()));
  // The editor returns the row to select next; no value becomes -1, which selects nothing.
  show_masks(panel, selected ? static_cast<int>(*selected) : -1);
}

void SettingsWindow::mask_check_changed(MaskPanel& panel, QListWidgetItem* item) {
  const int row = panel.masks->row(item);
  // row() gives -1 for an item that is not in the list, and the cast below would turn that into a
  // huge index.
  if (row < 0) return;
  panel.masks->setCurrentRow(row);
  editor_.set_mask_checked(panel.list, static_cast<std::size_t>(row), item->checkState() == Qt::Checked);
}

void SettingsWindow::reset_masks(MaskPanel& panel) {
  editor_.reset_masks(panel.list);
  show_masks(panel, -1);
}

void SettingsWindow::check_all_masks(MaskPanel& panel) {
  editor_.check_all_masks(panel.list);
  // The current row is read as an argument, before show_masks clears the list, so the selection
  // survives the refill. invert_masks depends on the same order.
  show_masks(panel, panel.masks->currentRow());
}

void SettingsWindow::invert_masks(MaskPanel& panel) {
  editor_.invert_masks(panel.list);
  show_masks(panel, panel.masks->currentRow());
}

// ---- Page 3 --------------------------------------------------------------------------------

void SettingsWindow::show_protected(int selected) {
  protected_->clear();
  for (const std::string& folder : editor_.protected_folders())
    protected_->addItem(QString::fromStdString(folder));
  protected_->setCurrentRow(selected);
  // An empty list has nothing to remove, so the button follows the count on each refill.
  remove_protected_->setEnabled(protected_->count() > 0);
}

void SettingsWindow::add_protected_folder() {
  const auto picked = env_.dialogs.browse_folder(text(T::ProtectedFolderTitle));
  if (!picked) return;
  const auto folder = exact_path(*picked);
  if (!folder) {
    env_.show_error(T::CannotOpenFolder, *picked);
    return;
  }
  editor_.add_protected_folder(*folder);
  const auto& folders = editor_.protected_folders();
  for (std::size_t k = 0; k < folders.size(); ++k) {
    // Finds the row by comparing text, ignoring case, so an entry spelled with other capitals is
    // selected too. If none matches, the shown list is not refilled. The name before :: is looked
    // up as a namespace, so the member function text() does not get in the way.
    if (text::equal_ci(folders[k], *folder)) show_protected(static_cast<int>(k));
  }
}

void SettingsWindow::remove_protected_folder() {
  if (protected_->count() == 0) return;
  if (protected_->currentRow() < 0) protected_->setCurrentRow(0);
  const QString folder = protected_->currentItem()->text();
  // Puts the folder into the question in place of %1. The row was settled above, so the folder
  // named here is the one selected when the question opens.
  if (!env_.dialogs.ask(text(T::QuestionTitle), text(T::ProtectedRemoveQuestion).replace("%1", folder)))
    return;
  const auto selected = editor_.remove_protected_folder(static_cast<std::size_t>(protected_->currentRow()));
  show_protected(selected ? static_cast<int>(*selected) : -1);
}

// ---- Page memory and keys ------------------------------------------------------------------

int SettingsWindow::page() const { return tabs_->currentIndex(); }

// Page numbers follow the order of the addTab calls in the constructor, so moving a page there
// changes what a number kept by a caller means.
void SettingsWindow::set_page(int page) { tabs_->setCurrentIndex(page); }

QString SettingsWindow::mask_text(MaskList list) const { return panel_of(list).edit->text(); }

// Only fills the edit: setText does not raise returnPressed, so no mask is added. The parameter
// hides the member function text() here.
void SettingsWindow::set_mask_text(MaskList list, const QString& text) { panel_of(list).edit->setText(text); }

// Esc closes without saving from the controls that take it. Enter presses a focused button and
// adds from a mask edit (its own signal); elsewhere it does nothing.
void SettingsWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // The key is swallowed even when the focused control does not take it, because QDialog's own
      // handler would close the window on Esc regardless.
      if (escape_closes(focusWidget())) reject();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The browse button is a QToolButton, so the cast gives null for it and Enter does nothing
      // there. Returning here also keeps QDialog from looking for a default button.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// Controls not named below, such as the browse button and the tab bar, fall through to false, as
// does having no focus at all.
bool SettingsWindow::escape_closes(const QWidget* focused) const {
  if (!focused) return false;
  for (const OptionRow& row : kOptionRows) {
    if (option_boxes_[index_of(row.option)] == focused) return row.esc_closes;
  }
  if (focused == copy_folder_) return true;
  for (const QPushButton* button : {reset_, mark_all_, save_, close_}) {
    if (focused == button) return true;
  }
  // The casts give the list one element type; a list widget and push buttons side by side would
  // leave the loop without a type to deduce.
  for (const QWidget* control :
       {static_cast<const QWidget*>(protected_), static_cast<const QWidget*>(add_protected_),
        static_cast<const QWidget*>(remove_protected_)}) {
    if (focused == control) return true;
  }
  for (const MaskPanel* panel : {&excluded_, &junk_}) {
    if (focused == panel->masks) return true;
    for (const QWidget* control : panel->edit_and_buttons()) {
      if (focused == control) return true;
    }
  }
  return false;
}

// Delete in a mask list removes its selected entry.
bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
  // The type is tested first, since the cast to QKeyEvent is valid only for a key event.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    if (watched == protected_) {
      remove_protected_folder();
      // Returning true ends the event here, so the list does not get the key. That holds even if
      // the list was empty or the user declined the question.
      return true;
    }
    for (MaskPanel* panel : {&excluded_, &junk_}) {
      if (watched == panel->masks) {
        remove_mask(*panel);
        return true;
      }
    }
  }
  // Other events, and Delete on other objects, go on to their usual handling.
  return QDialog::eventFilter(watched, event);
}

}  // namespace vr::settings
