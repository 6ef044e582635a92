/*
 * Builds the main window from fixed pixel places and drives its menus, tool bar, buttons and popup
 * entries from one command table. Each control calls run(), which looks up the handler stored by
 * bind() and counts nested runs, so that a stop released during a running command waits until that
 * command has returned. Text and bar setters first drop what progress_ still holds for the same
 * field, and most getters flush it before they read. Wrappers around the dialogs and child windows
 * keep the recorded row count right when the main window is activated again. The constructor
 * builds the widgets before the commands, and the commands before settle() and the hints; captions
 * come later, through apply_texts().
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <optional>

#include "app/artwork.h"
#include "app/clock.h"
#include "app/window_progress.h"
#include "app/work_directory.h"
#include "common/accessible_names.h"
#include "common/caption_text.h"
#include "common/elided_label.h"
#include "common/file_copy.h"
#include "common/own_colours.h"
#include "common/window_frame.h"
#include "results/filter_bar.h"
#include "results/results_view.h"

namespace vr::app {
namespace {

// Client area and the areas on it (left, top, width, height).
constexpr QSize kClientSize(804, 545);
constexpr QRect kToolBar(0, 0, 804, 33);
constexpr QRect kMaskGroup(5, 40, 116, 65);
constexpr QRect kFolderGroup(120, 40, 409, 65);
constexpr QRect kCommandGroup(528, 40, 267, 65);
constexpr QRect kStatisticsGroup(5, 104, 790, 81);
// The height of 289 less kLeastResultsHeight (120) is the most the window can shrink, 169 pixels;
// fit_screen clamps to that.
constexpr QRect kResultsView(2, 192, 796, 289);
constexpr int kBottomLeft = 6, kBottomRight = 794, kBottomTop = 484, kBottomHeight = 23, kBottomGap = 2;
// Top 523 plus height 22 gives 545, the client height, so a change to either size has to be
// matched in the other.
constexpr QRect kStatusBar(0, 523, 804, 22);
// On a screen too low for the window (a high scale factor), the results view gives up height
// down to this, and what stands below it moves up.
constexpr int kLeastResultsHeight = 120;
constexpr double kBottomFontPt = 8.0;

// Inside the groups.
constexpr QRect kMaskBox(7, 26, 102, 26);
constexpr QRect kFolderField(8, 26, 393, 26);
// Slot n of the command group starts at 8 + n * (60 + 4), so the four slots start at 8, 72, 136
// and 200. The last ends at 260, inside the group's width of 267.
constexpr QSize kImageButtonSize(60, 44);
constexpr int kImageTop = 14, kImageLeft = 8, kImageGap = 4;
constexpr QRect kFoldersLabel(10, 17, 110, 20), kFolderCount(122, 17, 96, 20);
constexpr QRect kFilesLabel(234, 17, 118, 20), kFileCount(354, 17, 96, 20);
constexpr QRect kElapsedLabel(466, 17, 120, 20), kElapsed(588, 17, 110, 20);
// The action line and the detail line share their left edge and width and lie one above the other.
// fit_action_line relies on this when it unites them into one place 37 pixels high (39 to 76).
constexpr QRect kActionLine(10, 39, 566, 18), kGauge(584, 39, 196, 18);
constexpr QRect kDetailLine(10, 58, 566, 18), kFileBar(584, 62, 196, 9);

constexpr int kMaskBoxLines = 13;
// The text is worked out from the real elapsed time, so these intervals set the refresh and not
// the count. With ticks exactly on time, at 1000, 1985 and 2970 ms, the field shows 1, 1 and 2
// seconds; a step below 1000 ms keeps a whole second from being passed over.
constexpr int kFirstClockTickMs = 1000, kClockTickMs = 985;

// The closing bracket pairs with the opening one that apply_title writes before the version text.
const char* const kVersion = " 5.1 - Final Version] - ";
// The reload menu entry keeps this caption in every language.
const char* const kReloadCaption = "Загрузить список копий";

// The first four values index menus_ and kMenuTitles, so their order must match both. kNoMenu is
// 4, past the end of either array, and has to be ruled out before indexing, as place_controls
// does.
enum Menu { kFile, kEdit, kOptions, kHelpMenu, kNoMenu };
constexpr T kMenuTitles[4] = {T::FileMenu, T::EditMenu, T::OptionsMenu, T::HelpMenu};

// The size is set in pixels, not points, so the figures keep fitting the counter fields, which are
// 20 pixels high whatever the font resolution of the screen.
QFont counter_font() {
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  font.setFamilies({"Courier New", "DejaVu Sans Mono", "Liberation Mono", "Monospace"});
  font.setPixelSize(15);
  font.setBold(true);
  return font;
}

// The program's own colours, with their dark forms. The red texts are a deeper red than pure red,
// which reads at only 4:1 on white.
const Shade kFieldPaper{QColor(Qt::white), QColor(24, 24, 24)};
const Shade kBlueText{QColor(Qt::blue), QColor(120, 176, 255)};
const Shade kRedText{QColor(204, 0, 0), QColor(255, 128, 128)};
const Shade kGaugePaper{QColor(255, 246, 234), QColor(44, 40, 34)};
const Shade kGaugeText{QColor(Qt::black), QColor(236, 230, 220)};
const Shade kGaugeFill{QColor(0, 0, 128), QColor(70, 110, 200)};
// White stands in both forms because the fill is a dark enough blue in each of them.
const Shade kGaugeFillText{QColor(Qt::white), QColor(Qt::white)};

// A label placed on another widget does not paint its own background by default, so without
// setAutoFillBackground the paper colour set below would not show.
QLabel* counter_field(QWidget* parent, QRect geometry, Shade colour, bool underline) {
  auto* field = new QLabel(parent);
  field->setGeometry(geometry);
  QFont font = counter_font();
  font.setUnderline(underline);
  field->setFont(font);
  field->setAutoFillBackground(true);
  set_own_colours(*field, {{QPalette::Window, kFieldPaper}, {QPalette::WindowText, colour}});
  field->setIndent(3);
  return field;
}

// A text strip; without a colour of its own it writes in the palette's text colour.
QLabel* strip(QWidget* parent, QRect geometry, bool bold, std::optional<Shade> colour) {
  auto* line = new QLabel(parent);
  line->setGeometry(geometry);
  QFont font = line->font();
  font.setBold(bold);
  line->setFont(font);
  if (colour) set_own_colours(*line, {{QPalette::WindowText, *colour}});
  // A label guesses at rich text by default; plain text keeps angle brackets or an ampersand in a
  // shown name from being read as markup.
  line->setTextFormat(Qt::PlainText);
  return line;
}

}  // namespace

// Message boxes and the folder dialog are not windows of the program: returning from one must
// not count as a re-activation of the main window.
class MainWindow::ProgramDialogs : public Dialogs {
 public:
  // Both objects are held by reference, so the inner dialogs must outlive this wrapper, and with
  // it the main window.
  ProgramDialogs(MainWindow& window, Dialogs& inner) : window_(window), inner_(inner) {}
  bool ask(const QString& caption, const QString& text) override {
    const bool yes = inner_.ask(caption, text);
    returned();
    return yes;
  }
  bool ask_for_good(const QString& caption, const QString& text) override {
    const bool yes = inner_.ask_for_good(caption, text);
    returned();
    return yes;
  }
  void inform(const QString& caption, const QString& text, Icon icon) override {
    inner_.inform(caption, text, icon);
    returned();
  }
  std::optional<QString> browse_folder(const QString& title) override {
    auto folder = inner_.browse_folder(title);
    returned();
    return folder;
  }
  std::optional<QString> save_file(const QString& title, const QString& filters,
                                   QString* filter = nullptr) override {
    auto path = inner_.save_file(title, filters, filter);
    returned();
    return path;
  }
  // Passed on without returned(), so it does not set the flag: coming back from whatever was
  // opened counts as a normal activation and changeEvent clears the recorded row count.
  bool open_path(const QString& path) override { return inner_.open_path(path); }
  void show_error(const QString& text) override {
    inner_.show_error(text);
    returned();
  }

 private:
  // The flag is wanted only while the activation is still to come. If the window is active
  // already, or hidden, a flag left set would swallow a later, real activation. Being an
  // assignment, this also clears a flag left over from an earlier dialog.
  void returned() { window_.skip_next_activation_ = window_.isVisible() && !window_.isActiveWindow(); }

  MainWindow& window_;
  Dialogs& inner_;
};

// Returning from a window of the program re-activates the main window, which forgets the
// recorded row count; done here too, so that it holds where no activation is seen. Every window
// opens over the one it was opened from (transient to it, which a Wayland compositor needs to
// place it), named for screen readers.
class MainWindow::ProgramWindows : public WindowHost {
 public:
  ProgramWindows(MainWindow& window, WindowHost& inner) : window_(window), inner_(inner) {}
  // A dialog without a parent goes under the window in front: the main window for the first one,
  // the last entry of open_ for one opened from another. A dialog that already has a parent keeps
  // it.
  int run(QDialog& dialog) override {
    if (!dialog.parentWidget()) {
      QWidget* owner = open_.empty() ? static_cast<QWidget*>(&window_) : open_.back();
      // The flags are passed along because setParent without them would clear the window type and
      // turn the dialog into a plain child drawn inside its owner.
      dialog.setParent(owner, dialog.windowFlags());
    }
    name_controls(dialog);
    fit_on_screen(dialog);
    // Entered before it runs, so that a window opened from inside this one finds it as its owner.
    // The entry goes again as soon as the dialog has returned.
    open_.push_back(&dialog);
    const int result = inner_.run(dialog);
    open_.pop_back();
    window_.results().recorded_rows = 0;
    return result;
  }

 private:
  MainWindow& window_;
  WindowHost& inner_;
  std::vector<QDialog*> open_;  // the windows open now, the last one in front
};

// One command: its object name, texts, shortcut and where its controls stand; when they are
// available is the state table's (common/window_states.cpp).
struct MainWindow::CommandRow {
  Command command;
  const char* name = "";              // the command in messages and tests
  const char* object_name = nullptr;  // the command object; none for a few commands
  Menu menu = kNoMenu;
  std::optional<T> menu_text = std::nullopt;  // none: the menu entry keeps a fixed caption
  bool menu_separator_before = false;
  const char* shortcut = "";
  // A slot of -1 means the command has no control of that kind. Tool and popup slots give an order
  // only; the slots themselves must differ, since place_controls sorts them without a rule for
  // ties.
  int tool_slot = -1;  // place on the tool bar, left to right
  bool tool_separator_before = false;
  // Used as a factor for the button's left edge, like bottom_slot, so a skipped number leaves a
  // visible gap.
  int image_slot = -1;   // place in the command group
  int bottom_slot = -1;  // place under the results view
  int popup_slot = -1;   // place in the results view's popup menu
  bool popup_separator_before = false;
  std::optional<T> tool_tip = std::nullopt;  // tool button and image button
  // Has to be set wherever bottom_slot is, and popup_text wherever popup_slot is: apply_captions
  // reads both without testing them.
  std::optional<T> bottom_text = std::nullopt;
  std::optional<T> popup_text = std::nullopt;
  std::optional<T> hint = std::nullopt;  // status hint of the tool button and the image button
  std::optional<T> bottom_hint = std::nullopt;
  std::optional<T> menu_hint = std::nullopt;  // status hint of the menu entry and the popup entry
  Art art = Art::Help;
  bool checkable = false;  // the menu entry has a check mark
};

// Menu entries stand in table order within their menu.
const std::vector<MainWindow::CommandRow>& MainWindow::command_table() {
  // clang-format off
  static const std::vector<CommandRow> rows = {
      {.command = Command::CreateList, .name = "create list", .object_name = "Action1", .menu = kFile, .menu_text = T::CreateListItem, .shortcut = "Ctrl+C",
       .tool_slot = 0, .image_slot = 0, .tool_tip = T::CreateListTip, .hint = T::CreateListHint, .art = Art::CreateList},
      {.command = Command::StartSearch, .name = "start search", .object_name = "Action2", .menu = kFile, .menu_text = T::StartSearchItem, .shortcut = "Ctrl+B",
       .tool_slot = 1, .image_slot = 1, .tool_tip = T::StartSearchTip, .hint = T::StartSearchHint, .art = Art::StartSearch},
      {.command = Command::AddFolder, .name = "add folder", .object_name = "Action5", .menu = kFile, .menu_text = T::AddFolderItem, .shortcut = "Ctrl+A",
       .tool_slot = 5, .tool_separator_before = true, .tool_tip = T::AddFolderTip, .hint = T::AddFolderHint, .art = Art::AddFolder},
      {.command = Command::SaveList, .name = "save list", .object_name = "Action4", .menu = kFile, .menu_text = T::SaveListItem, .shortcut = "Ctrl+S",
       .tool_slot = 3, .tool_tip = T::SaveListTip, .hint = T::SaveListHint, .art = Art::SaveList},
      {.command = Command::OpenSaved, .name = "open saved", .object_name = "Action3", .menu = kFile, .menu_text = T::OpenSavedListItem, .shortcut = "Ctrl+O",
       .tool_slot = 2, .tool_tip = T::OpenSavedListTip, .hint = T::OpenSavedListHint, .art = Art::OpenSaved},
      {.command = Command::ExportList, .name = "export list", .object_name = "ActionExport", .menu = kFile,
       .menu_text = T::ExportList, .shortcut = "Ctrl+E", .menu_hint = T::ExportListHint, .art = Art::SaveList},
      {.command = Command::Exit, .name = "exit", .object_name = "Action14", .menu = kFile, .menu_text = T::ExitItem, .menu_separator_before = true,
       .shortcut = "Alt+X", .tool_slot = 17, .tool_separator_before = true, .image_slot = 3, .tool_tip = T::ExitTip,
       .hint = T::ExitHint, .art = Art::Exit},
      {.command = Command::Reload, .name = "reload", .object_name = "Action7", .menu = kEdit, .shortcut = "F3",
       .tool_slot = 9, .tool_separator_before = true, .tool_tip = T::ReloadTip, .hint = T::ReloadHint, .art = Art::Reload},
      {.command = Command::Clear, .name = "clear", .object_name = "Action8", .menu = kEdit, .menu_text = T::ClearWindowItem, .shortcut = "F7",
       .tool_slot = 10, .bottom_slot = 0, .popup_slot = 0, .tool_tip = T::ClearWindowTip, .bottom_text = T::ClearWindowButton, .popup_text = T::PopupClearWindow,
       .hint = T::ClearWindowHint, .bottom_hint = T::ClearWindowHint, .art = Art::Clear},
      {.command = Command::Undo, .name = "undo", .object_name = "Action9", .menu = kEdit, .menu_text = T::UndoAdditionItem, .shortcut = "Ctrl+Z",
       .tool_slot = 6, .tool_tip = T::UndoAdditionTip, .hint = T::UndoAdditionHint, .art = Art::Undo},
      {.command = Command::OpenFile, .name = "open file", .object_name = "Action18", .menu = kEdit, .menu_text = T::OpenFileItem,
       .menu_separator_before = true, .bottom_slot = 3, .popup_slot = 1, .popup_separator_before = true,
       .bottom_text = T::OpenFileButton, .popup_text = T::PopupOpenFile, .bottom_hint = T::OpenFileHint, .art = Art::FileInfo},
      {.command = Command::OpenFolder, .name = "open folder", .object_name = "Action19", .menu = kEdit, .menu_text = T::OpenFolderItem, .shortcut = "F6",
       .popup_slot = 4, .popup_text = T::PopupOpenFolder, .art = Art::OpenSaved},
      {.command = Command::CopyFile, .name = "copy file", .object_name = "Action13", .menu = kEdit, .menu_text = T::CopyFileItem, .shortcut = "F5",
       .tool_slot = 11, .bottom_slot = 1, .popup_slot = 2, .tool_tip = T::CopyFileTip, .bottom_text = T::CopyFileButton, .popup_text = T::PopupCopyFile,
       .hint = T::CopyFileHint, .bottom_hint = T::CopyFileButtonHint, .art = Art::CopyFile},
      {.command = Command::DeleteFile, .name = "delete file", .object_name = "Action10", .menu = kEdit, .menu_text = T::DeleteFileItem,
       .tool_slot = 12, .bottom_slot = 2, .popup_slot = 3, .tool_tip = T::DeleteFileTip, .bottom_text = T::DeleteFileButton, .popup_text = T::PopupDeleteFile,
       .hint = T::DeleteFileHint, .bottom_hint = T::DeleteFileHint, .art = Art::DeleteFile},
      {.command = Command::RemoveRow, .name = "remove row", .object_name = "Action12", .menu = kEdit, .menu_text = T::RemoveRowItem,
       .tool_slot = 13, .tool_tip = T::RemoveRowTip, .hint = T::RemoveRowHint, .art = Art::RemoveRow},
      {.command = Command::FileInfo, .name = "file info", .object_name = "Action11", .menu = kEdit, .menu_text = T::FileInfoItem,
       .tool_slot = 14, .bottom_slot = 4, .popup_slot = 5, .popup_separator_before = true, .tool_tip = T::FileInfoTip,
       .bottom_text = T::FileInfoButton, .popup_text = T::PopupFileInfo, .hint = T::FileInfoHint, .bottom_hint = T::FileInfoButtonHint, .art = Art::FileInfo},
      {.command = Command::FilterGroups, .name = "filter groups", .object_name = "ActionFilterGroups", .menu = kEdit,
       .menu_text = T::FilterGroupsItem, .menu_separator_before = true, .shortcut = "Ctrl+F", .menu_hint = T::FilterGroupsHint},
      {.command = Command::UniqueFiles, .name = "files without a copy", .object_name = "ActionUniqueFiles", .menu = kEdit,
       .menu_text = T::UniqueFilesItem, .menu_hint = T::UniqueFilesHint},
      {.command = Command::RemoveExtras, .name = "remove extras", .object_name = "ActionRemoveExtras", .menu = kEdit,
       .menu_text = T::RemoveExtras, .menu_separator_before = true, .shortcut = "Ctrl+D",
       .popup_slot = 6, .popup_separator_before = true, .popup_text = T::RemoveExtras, .menu_hint = T::RemoveExtrasHint,
       .art = Art::DeleteFile},
      {.command = Command::UndoCleanup, .name = "undo cleanup", .object_name = "ActionUndoCleanup", .menu = kEdit,
       .menu_text = T::UndoCleanupItem, .shortcut = "Ctrl+Shift+D", .menu_hint = T::UndoCleanupHint},
      {.command = Command::WhereCopies, .name = "where copies are", .object_name = "ActionWhereCopies", .menu = kEdit,
       .menu_text = T::WhereCopiesAre, .shortcut = "Ctrl+M", .menu_hint = T::WhereCopiesAreHint, .art = Art::FileInfo},
      {.command = Command::FolderCopies, .name = "folders that are copies", .object_name = "ActionFolderCopies", .menu = kEdit,
       .menu_text = T::FolderCopies, .shortcut = "Ctrl+G", .menu_hint = T::FolderCopiesHint, .art = Art::OpenSaved},
      {.command = Command::Recovery, .name = "recovery", .tool_slot = 7, .tool_separator_before = true, .tool_tip = T::RecoveryTip,
       .hint = T::RecoveryHint, .art = Art::Recovery},
      {.command = Command::JunkReport, .name = "junk report", .object_name = "Action22", .tool_slot = 8, .tool_tip = T::JunkReportTip,
       .hint = T::JunkReportHint, .art = Art::JunkReport},
      {.command = Command::Language, .name = "language", .menu = kOptions, .menu_text = T::LanguageItem, .art = Art::Settings},
      {.command = Command::DeleteToTrash, .name = "delete to trash", .object_name = "ActionDeleteToTrash", .menu = kOptions,
       .menu_text = T::DeleteToTrash, .menu_hint = T::DeleteToTrashHint, .checkable = true},
      {.command = Command::Across, .name = "across", .object_name = "ActionAcross", .menu = kOptions,
       .menu_text = T::AcrossItem, .menu_hint = T::AcrossHint, .checkable = true},
      {.command = Command::Settings, .name = "settings", .object_name = "Action6", .menu = kOptions, .menu_text = T::SettingsItem, .shortcut = "F2",
       .tool_slot = 4, .tool_separator_before = true, .tool_tip = T::SettingsTip, .hint = T::SettingsHint, .art = Art::Settings},
      {.command = Command::Help, .name = "help", .menu = kHelpMenu, .menu_text = T::HelpItem, .shortcut = "F1",
       .tool_slot = 15, .tool_separator_before = true, .tool_tip = T::HelpTip, .hint = T::HelpHint, .art = Art::Help},
      {.command = Command::About, .name = "about", .object_name = "Action15", .menu = kHelpMenu, .menu_text = T::AboutItem,
       .tool_slot = 16, .tool_tip = T::AboutTip, .hint = T::AboutHint, .art = Art::About},
      {.command = Command::Stop, .name = "stop", .object_name = "Action16", .image_slot = 2, .tool_tip = T::StopTip, .hint = T::StopHint, .art = Art::Stop},
  };
  // clang-format on
  return rows;
}

// The widgets are built without captions, which apply_texts supplies afterwards. The build order
// matters: create_commands puts its controls into the menus, the tool bar, the command group and
// the central widget, settle() asks the results view for its rows, and add_status_hints needs all
// of these.
MainWindow::MainWindow(const WorkFiles& files, const Texts& texts, Dialogs& dialogs, WindowHost& windows,
                       std::function<void()> close)
    : files_(files), texts_(texts), close_(std::move(close)) {
  setObjectName("MainWindow");
  // The application's icon where start-up set it (the program's own, drawn once for both).
  setWindowIcon(QApplication::windowIcon().isNull() ? program_icon() : QApplication::windowIcon());
  progress_ = std::make_unique<WindowProgress>(*this);
  // Handlers that ask through dialogs() and windows() get these wrappers and not the caller's
  // objects, which is what keeps the activation bookkeeping complete.
  dialogs_ = std::make_unique<ProgramDialogs>(*this, dialogs);
  windows_ = std::make_unique<ProgramWindows>(*this, windows);

  auto* central = new QWidget(this);
  central->setFixedSize(kClientSize);
  setCentralWidget(central);
  build_menus();
  build_tool_bar(central);
  build_top_groups(central);
  build_statistics(central);
  build_results(central);
  create_commands();
  settle(Mode::Design);
  add_status_hints();

  clock_timer_.setInterval(kFirstClockTickMs);
  connect(&clock_timer_, &QTimer::timeout, this, &MainWindow::clock_tick);
  notifier_ = std::make_unique<DesktopNotifier>();
  notices_ = std::make_unique<JobNotices>(*notifier_);
  // Command shortcuts win over the editing keys of whatever field has the focus.
  qApp->installEventFilter(this);

  // A fixed window that follows its contents.
  fit_screen();
  center_on_screen(*this);
}

// The window's height on the screen, title and frame counted, is at most the screen's.
void MainWindow::fit_screen() {
  // Stays 0 when there is no screen to measure, and the window then takes its full height.
  int squeeze = 0;
  if (const QScreen* shown_on = screen()) {
    // Before the window is shown, its frame geometry does not include a frame yet, so the style's
    // title bar height plus 4 pixels serves as an estimate. showEvent calls again with the real
    // frame.
    const int frame = isVisible() ? frameGeometry().height() - height()
                                  : style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    // The full layout is put back before measuring. With an earlier squeeze still in force the
    // size hint would be too small and the window would grow and shrink on alternate calls.
    squeeze_ = 0;
    place_lower_areas();
    const int over = sizeHint().height() + frame - shown_on->availableGeometry().height();
    // For example, a hint of 570, a frame of 30 and 560 pixels of screen give 40 too many, so the
    // results view goes from 289 to 249 pixels. Beyond 169 the window stays too tall rather than
    // shrinking the view further.
    squeeze = std::clamp(over, 0, kResultsView.height() - kLeastResultsHeight);
  }
  squeeze_ = squeeze;
  place_lower_areas();
  setFixedSize(sizeHint());
}

// Every place is worked out from the unsqueezed constants and not from where a widget stands now,
// so repeated calls do not add up. With a squeeze of 40 the bottom buttons stand at 444 and the
// status bar at 483.
void MainWindow::place_lower_areas() {
  centralWidget()->setFixedSize(kClientSize.width(), kClientSize.height() - squeeze_);
  // The open filter bar takes the top of the results view's place.
  const int bar = filter_bar_->is_open() ? filter_bar_->height() : 0;
  filter_bar_->setGeometry(kResultsView.x(), kResultsView.y(), kResultsView.width(), filter_bar_->height());
  // The filter bar takes its height from the top and the squeeze from the bottom: a bar of 30 and
  // a squeeze of 40 leave the view at y 222 with a height of 219.
  results_view_->setGeometry(kResultsView.adjusted(0, bar, 0, -squeeze_));
  status_bar_->setGeometry(kStatusBar.translated(0, -squeeze_));
  for (const CommandControls& c : commands_) {
    if (c.bottom) c.bottom->move(c.bottom->x(), kBottomTop - squeeze_);
  }
}

// Spontaneous show events come from the window system, for instance when a minimised window
// returns, and do not lead to a new fit.
void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The real frame is known once shown.
  if (!event->spontaneous()) {
    const int before = squeeze_;
    fit_screen();
    // Centred again only if the height changed or the frame reaches below the usable screen;
    // otherwise a window that is hidden and shown again stays where it was.
    if (squeeze_ != before || frameGeometry().bottom() > screen()->availableGeometry().bottom()) {
      center_on_screen(*this);
    }
  }
}

// The filter goes before the members are destroyed. Until then application events still reach
// eventFilter, which reads commands_ and the stop flags.
MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

QString MainWindow::text(T n) const { return QString::fromStdString(texts_.text(n)); }

Progress& MainWindow::progress() { return *progress_; }

Dialogs& MainWindow::dialogs() { return *dialogs_; }

WindowHost& MainWindow::windows() { return *windows_; }

// The state belongs to the results view, so this may not be called before build_results has
// created it.
vr::results::ResultsState& MainWindow::results() { return results_view_->state(); }

// commands_ and handlers_ are indexed by the command's enum value and not by its row in the table,
// so the table can be reordered without touching either.
const CommandControls& MainWindow::controls(Command command) const { return commands_[int(command)]; }

// Searches by value, because the table stands in menu order and not in enum order. A command
// without a row gives an empty name, not null.
const char* MainWindow::command_name(Command command) {
  for (const CommandRow& row : command_table()) {
    if (row.command == command) return row.name;
  }
  return "";
}

// ---- Building the window -------------------------------------------------------------------

void MainWindow::build_menus() {
  for (int m = 0; m < 4; ++m) menus_[m] = menuBar()->addMenu(QString());
  popup_menu_ = new QMenu(this);
}

// The bar is a child of the central widget, not added to the main window's own tool bar areas, so
// kToolBar decides its place and the window's layout leaves it alone.
void MainWindow::build_tool_bar(QWidget* central) {
  tool_bar_ = new QToolBar(central);
  tool_bar_->setGeometry(kToolBar);
  tool_bar_->setIconSize(QSize(20, 20));
  tool_bar_->setMovable(false);
}

void MainWindow::build_top_groups(QWidget* central) {
  mask_group_ = new QGroupBox(central);
  mask_group_->setGeometry(kMaskGroup);
  mask_box_ = new QComboBox(mask_group_);
  mask_box_->setObjectName("MaskBox");
  mask_box_->setGeometry(kMaskBox);
  mask_box_->setEditable(true);
  mask_box_->setMaxVisibleItems(kMaskBoxLines);
  // Pressing Enter in the box does not add the typed mask to the list; entries come from
  // set_search_masks and add_search_mask.
  mask_box_->setInsertPolicy(QComboBox::NoInsert);
  // The mask stays as typed: no case-insensitive completion or match against the list.
  mask_box_->completer()->setCaseSensitivity(Qt::CaseSensitive);

  folder_group_ = new QGroupBox(central);
  folder_group_->setGeometry(kFolderGroup);
  folder_field_ = new QLineEdit(folder_group_);
  folder_field_->setObjectName("SearchFolder");
  folder_field_->setGeometry(kFolderField);
  // The folder cannot be typed here; set_search_folder writes it.
  folder_field_->setReadOnly(true);

  command_group_ = new QGroupBox(central);
  command_group_->setGeometry(kCommandGroup);
  command_group_->setObjectName("CommandGroup");
}

void MainWindow::build_statistics(QWidget* central) {
  statistics_group_ = new QGroupBox(central);
  statistics_group_->setGeometry(kStatisticsGroup);
  folders_label_ = new QLabel(statistics_group_);
  folders_label_->setGeometry(kFoldersLabel);
  files_label_ = new QLabel(statistics_group_);
  files_label_->setGeometry(kFilesLabel);
  elapsed_label_ = new QLabel(statistics_group_);
  elapsed_label_->setGeometry(kElapsedLabel);
  folder_count_ = counter_field(statistics_group_, kFolderCount, kBlueText, false);
  file_count_ = counter_field(statistics_group_, kFileCount, kBlueText, false);
  elapsed_ = counter_field(statistics_group_, kElapsed, kRedText, true);
  // Screen readers read each figure under its caption.
  const std::pair<QLabel*, QLabel*> figures[] = {
      {folders_label_, folder_count_}, {files_label_, file_count_}, {elapsed_label_, elapsed_}};
  for (const auto& [caption, figure] : figures) {
    caption->setBuddy(figure);
    read_as_value(*figure);
  }
  folder_count_->setObjectName("FolderCount");
  file_count_->setObjectName("FileCount");
  elapsed_->setObjectName("ElapsedTime");
  action_line_ = strip(statistics_group_, kActionLine, true, std::nullopt);
  detail_line_ = strip(statistics_group_, kDetailLine, false, kRedText);
  action_line_->setObjectName("ActionLine");
  detail_line_->setObjectName("DetailLine");

  gauge_ = new QProgressBar(statistics_group_);
  gauge_->setGeometry(kGauge);
  // The same range of 0 to 100 is assumed by the clamps in set_gauge and set_file_bar.
  gauge_->setRange(0, 100);
  gauge_->setValue(0);
  gauge_->setAlignment(Qt::AlignCenter);
  // Text and HighlightedText are both set because a style may draw the percentage partly over the
  // empty bar and partly over the fill, and it must be readable on each.
  set_own_colours(*gauge_, {{QPalette::Base, kGaugePaper},
                            {QPalette::Text, kGaugeText},
                            {QPalette::Highlight, kGaugeFill},
                            {QPalette::HighlightedText, kGaugeFillText}});

  file_bar_ = new QProgressBar(statistics_group_);
  file_bar_->setGeometry(kFileBar);
  file_bar_->setRange(0, 100);
  file_bar_->setValue(0);
  file_bar_->setTextVisible(false);
}

void MainWindow::build_results(QWidget* central) {
  results_view_ = new vr::results::ResultsView(central);
  results_view_->setObjectName("ResultsView");
  results_view_->setGeometry(kResultsView);
  filter_bar_ = new vr::results::FilterBar(central);
  // Opening or closing the filter bar moves the line between it and the results view; the window's
  // own size does not change, so fit_screen is not needed.
  connect(filter_bar_, &vr::results::FilterBar::open_changed, this, [this] { place_lower_areas(); });
  connect(results_view_, &vr::results::ResultsView::popup_requested, this,
          [this](const QPoint& at) { popup_menu_->popup(at); });

  auto* status_bar = new QStatusBar(central);
  status_bar_ = status_bar;
  status_bar->setGeometry(kStatusBar);
  status_bar->setSizeGripEnabled(false);
  status_ = new ElidedLabel(status_bar);
  status_->setObjectName("StatusPanel");
  status_bar->addWidget(status_, 1);
}

// All controls are made first and placed afterwards, since the menus follow the table's order
// while the tool bar and the popup menu follow their slot numbers.
void MainWindow::create_commands() {
  for (const CommandRow& row : command_table()) create_controls(row);
  place_controls();
}

// Makes the controls a row asks for and leaves the other pointers of the entry as they are, so
// code that uses a CommandControls has to test each pointer. command_object is the one action that
// carries the row's object name: the menu entry if there is one, else an action made for the tool
// button or for Stop.
void MainWindow::create_controls(const CommandRow& row) {
  CommandControls& c = commands_[int(row.command)];
  const Command command = row.command;
  const auto run_it = [this, command] { run(command); };
  QAction* command_object = nullptr;
  if (row.menu != kNoMenu) {
    c.menu = new QAction(this);
    if (*row.shortcut) c.menu->setShortcut(QKeySequence(row.shortcut));
    c.menu->setShortcutContext(Qt::WindowShortcut);
    // Holds whether the command itself is available, apart from whether the menus are switched on.
    // The enabled state of the entry is the two combined, so it could not tell them apart.
    c.menu->setProperty("vr_on", true);
    c.menu->setCheckable(row.checkable);
    connect(c.menu, &QAction::triggered, this, run_it);
    command_object = c.menu;
  }
  if (row.tool_slot >= 0) {
    const QIcon picture = icon(row.art);
    c.tool = new QToolButton(tool_bar_);
    c.tool->setIcon(picture);
    c.tool->setAutoRaise(true);
    // JunkReport comes this way: it has an object name but no menu entry. Recovery has neither, so
    // its button is connected directly.
    if (!command_object && row.object_name) {
      // A command without a menu entry: its command object drives the tool button.
      command_object = new QAction(picture, QString(), this);
      connect(command_object, &QAction::triggered, this, run_it);
      // A click on the button triggers its default action, so clicked is not connected as well;
      // the command would run twice.
      c.tool->setDefaultAction(command_object);
    } else {
      connect(c.tool, &QToolButton::clicked, this, run_it);
    }
  }
  if (row.image_slot >= 0) {
    auto* button = new QToolButton(command_group_);
    button->setGeometry(kImageLeft + row.image_slot * (kImageButtonSize.width() + kImageGap), kImageTop,
                        kImageButtonSize.width(), kImageButtonSize.height());
    const QIcon picture = icon(row.art, 32);
    button->setIconSize(QSize(32, 32));
    button->setIcon(picture);
    // Stop listens to press and release separately, because the request must be noted at the
    // press, while another command is still running. The other image buttons act on a completed
    // click.
    if (command == Command::Stop) {
      command_object = new QAction(picture, QString(), this);
      connect(command_object, &QAction::triggered, this, run_it);
      connect(button, &QToolButton::pressed, this, &MainWindow::stop_pressed);
      connect(button, &QToolButton::released, this, &MainWindow::stop_released);
    } else {
      connect(button, &QToolButton::clicked, this, run_it);
    }
    c.image = button;
  }
  if (row.bottom_slot >= 0) {
    // Five buttons with four gaps: (794 - 6 - 8) / 5 is 156. They start at 6, 164, 322, 480 and
    // 638, and the last ends at 794. A sixth button needs both the 5 and the 4 changed.
    const int width = (kBottomRight - kBottomLeft - 4 * kBottomGap) / 5;
    c.bottom = new QPushButton(centralWidget());
    c.bottom->setGeometry(kBottomLeft + row.bottom_slot * (width + kBottomGap), kBottomTop, width,
                          kBottomHeight);
    QFont font = c.bottom->font();
    font.setPointSizeF(kBottomFontPt);
    c.bottom->setFont(font);
    c.bottom->setStyleSheet("padding: 0px 2px;");
    connect(c.bottom, &QPushButton::clicked, this, run_it);
  }
  if (row.popup_slot >= 0) {
    c.popup = new QAction(this);
    connect(c.popup, &QAction::triggered, this, run_it);
  }
  // Has to come last, when it is settled which action is the command object. set_on finds Stop's
  // action by this name.
  if (command_object && row.object_name) command_object->setObjectName(row.object_name);
}

void MainWindow::place_controls() {
  for (const CommandRow& row : command_table()) {
    if (row.menu == kNoMenu) continue;
    if (row.menu_separator_before) menus_[row.menu]->addSeparator();
    menus_[row.menu]->addAction(commands_[int(row.command)].menu);
  }
  // Takes a pointer to the slot field, so the same code orders the tool bar and the popup menu.
  // AddFolder, for instance, is third in the table but has tool slot 5, so it lands after
  // OpenSaved (2), SaveList (3) and Settings (4).
  const auto in_slot_order = [](int CommandRow::*slot) {
    std::vector<const CommandRow*> placed;
    for (const CommandRow& row : command_table()) {
      if (row.*slot >= 0) placed.push_back(&row);
    }
    std::sort(placed.begin(), placed.end(), [slot](auto* a, auto* b) { return a->*slot < b->*slot; });
    return placed;
  };
  for (const CommandRow* row : in_slot_order(&CommandRow::tool_slot)) {
    if (row->tool_separator_before) tool_bar_->addSeparator();
    tool_bar_->addWidget(commands_[int(row->command)].tool);
  }
  for (const CommandRow* row : in_slot_order(&CommandRow::popup_slot)) {
    if (row->popup_separator_before) popup_menu_->addSeparator();
    popup_menu_->addAction(commands_[int(row->command)].popup);
  }
}

void MainWindow::apply_texts() {
  apply_captions();
  apply_title();
  name_controls(*this);
}

// For a change of language while the window is in use. Besides what apply_texts does, it renews
// the column headers and replaces whatever the action line said with a text about the present
// rows.
void MainWindow::apply_texts_to_every_window() {
  apply_captions();
  results_view_->set_headers(texts_);
  apply_title();
  name_controls(*this);
  // The action line tells of the rows shown in the new language.
  const auto rows = static_cast<std::size_t>(results_view_->rowCount());
  set_action(QString::fromStdString(rows == 0
                                        ? results::empty_status_text(texts_)
                                        : results::rows_status_text(rows, results().copies_total, texts_)));
}

void MainWindow::apply_captions() {
  for (int m = 0; m < 4; ++m) menus_[m]->setTitle(caption_text(text(kMenuTitles[m])));
  for (const CommandRow& row : command_table()) {
    CommandControls& c = commands_[int(row.command)];
    // Reload is the row with a menu entry but no menu_text, so it gets the fixed caption here.
    if (c.menu) c.menu->setText(row.menu_text ? caption_text(text(*row.menu_text)) : QString(kReloadCaption));
    if (row.tool_tip) {
      if (c.tool) c.tool->setToolTip(text(*row.tool_tip));
      if (c.image) c.image->setToolTip(text(*row.tool_tip));
    }
    if (c.bottom) c.bottom->setText(caption_text(text(*row.bottom_text)));
    if (c.popup) c.popup->setText(caption_text(text(*row.popup_text)));
  }
  filter_bar_->apply_texts(texts_, [this](const QString& hint) { set_status(hint); });
  mask_group_->setTitle(caption_text(text(T::MaskCaption)));
  folder_group_->setTitle(caption_text(text(T::SearchFolderCaption)));
  statistics_group_->setTitle(caption_text(text(T::StatisticsCaption)));
  folders_label_->setText(text(T::FoldersFoundCaption));
  files_label_->setText(text(T::FilesFoundCaption));
  elapsed_label_->setText(text(T::ElapsedCaption));
  // The elapsed field falls back to the text for no count, so a time shown from a finished run is
  // gone after the captions are set. While the clock runs, the next tick writes the time again.
  elapsed_->setText(text(T::NoCount));
  mask_box_->setToolTip(text(T::MaskTip));
  action_line_->setToolTip(text(T::ActionBarTip));
  gauge_->setToolTip(text(T::StatisticsTip));
}

// The menu bar's height follows its titles, so the fixed window size is taken again.
void MainWindow::apply_title() {
  setWindowTitle("Vantorel [" + text(T::Version) + kVersion + text(T::ProgramPurpose));
  fit_screen();
}

void MainWindow::add_status_hints() {
  hints_ = std::make_unique<HoverHints>([this](const QString& hint) { set_status(hint); });
  for (const CommandRow& row : command_table()) {
    const CommandControls& c = commands_[int(row.command)];
    if (row.hint) {
      // Either pointer can be null here: AddFolder has a hint and a tool button but no image
      // button.
      hints_->add_text(c.tool, texts_, *row.hint);
      hints_->add_text(c.image, texts_, *row.hint);
    }
    if (row.bottom_hint) hints_->add_text(c.bottom, texts_, *row.bottom_hint);
    if (row.menu_hint) {
      hints_->add_entry(c.menu, texts_, *row.menu_hint);
      hints_->add_entry(c.popup, texts_, *row.menu_hint);
    }
  }
  // This hint is worked out when it is asked for, so the tool tip takes the folder the field holds
  // at that moment; a path too long for the field can then be read in full.
  hints_->add(folder_field_, [this] {
    folder_field_->setToolTip(folder_field_->text());
    return HoverHints::hint_text(texts_, T::SearchFolderHint);
  });
  hints_->add_text(results_view_, texts_, T::ResultsViewHint);
  hints_->add_text(results_view_->header(), texts_, T::SortHeaderHint);
  hints_->add_text(action_line_, texts_, T::ActionBarHint);
  hints_->add_text(detail_line_, texts_, T::DetailBarHint);
  for (QWidget* neutral : std::initializer_list<QWidget*>{
           centralWidget(), tool_bar_, folder_group_, command_group_, statistics_group_, folders_label_,
           files_label_, elapsed_label_, folder_count_, file_count_, elapsed_}) {
    hints_->add_neutral(neutral);
  }
}

void MainWindow::job_started(Job job) { notices_->started(job); }

// Told to the desktop with the job's result: the action line of a search or a cleanup, the
// status bar of an export.
void MainWindow::job_ended(Job job) {
  const QWidget* active = QApplication::activeWindow();
  const bool in_front = active && (active == this || isAncestorOf(active));
  const T title = job == Job::Search    ? T::SearchEnded
                  : job == Job::Cleanup ? T::CleanupEnded
                                        : T::ExportEnded;
  // action_line() flushes the held progress first, so the notice carries the job's last text and
  // not an earlier one.
  const QString body = job == Job::Export ? status_text().trimmed() : action_line();
  notices_->ended(job, in_front, text(title), body, [this] {
    // Raising a window does not bring it back from the minimised state, so that is done first.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
  });
}

void MainWindow::reset_results_view() {
  results_view_->reset_view(texts_);
  status_->set_text(QString());
}

void MainWindow::set_search_masks(const std::vector<std::string>& masks) {
  mask_box_->clear();
  for (const auto& mask : masks) mask_box_->addItem(QString::fromStdString(mask));
  // Comes after the items, because the first item added to an empty box becomes the current one
  // and would put its own text in the field.
  mask_box_->setEditText("*.*");
}

// ---- Commands and their controls -----------------------------------------------------------

void MainWindow::bind(Command command, std::function<void()> handler) {
  // A second call for the same command replaces the first handler. A command without one does
  // nothing when run.
  handlers_[int(command)] = std::move(handler);
}

namespace {

// Counts a command as running for as long as it runs, however it ends.
class RunningCommand {
 public:
  // run() can be entered again from inside a handler that lets events through, so this is a count
  // and not a flag; zero means that the outermost command has ended.
  explicit RunningCommand(int& running) : running_(running) { ++running_; }
  ~RunningCommand() { --running_; }
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

 private:
  int& running_;
};

}  // namespace

// A work file or a copy that cannot be created ends the command: the standard error box names it.
void MainWindow::run(Command command) {
  // A reference into handlers_, not a copy, so a handler must not bind its own command anew while
  // it runs.
  const auto& handler = handlers_[int(command)];
  if (!handler) return;
  {
    // The inner braces end the count before the checks below. The error box is still shown inside
    // them, so a stop released while it is open is deferred like any other. Exceptions other than
    // CopyError leave run() after the count has gone down.
    const RunningCommand running(running_);
    try {
      handler();
    } catch (const CopyError& error) {
      dialogs().show_error(text(T::CannotCreateFile) + " " + QString::fromStdString(error.destination()));
    }
  }
  // Nested runs leave the flush to the outermost one.
  if (running_ == 0) progress_->flush();
  if (running_ == 0 && stop_deferred_) {
    // Cleared before the call, since run() comes back to this same check and would otherwise start
    // Stop again without end. In sequence: a search raises the count to 1, a release during it
    // sets the flag, the search returns, the count is 0 and Stop runs.
    stop_deferred_ = false;
    run(Command::Stop);
  }
}

// The controls argument is a set of ControlKind bits, and kinds the command does not have are
// passed over. For a menu entry the wish is stored even while the menus are off, so that
// set_menus_on(true) can bring it back.
void MainWindow::set_on(Command command, unsigned controls, bool on) {
  CommandControls& c = commands_[int(command)];
  if ((controls & kMenuEntry) && c.menu) {
    c.menu->setProperty("vr_on", on);
    c.menu->setEnabled(on && menus_on_);
  }
  const std::pair<unsigned, QAbstractButton*> buttons[] = {
      {kToolButton, c.tool}, {kImageButton, c.image}, {kBottomButton, c.bottom}};
  for (auto [kind, button] : buttons) {
    if (!(controls & kind) || !button) continue;
    // Qt copies the enabled state of a default action onto its button whenever the action changes,
    // so switching the button alone would not last.
    if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->defaultAction()) {
      tool->defaultAction()->setEnabled(on);
    }
    button->setEnabled(on);
  }
  // Stop's action is not the default action of its image button, so the loop above misses it. It
  // is looked up by the object name given in the command table; a new name there has to be
  // repeated here.
  if (command == Command::Stop && (controls & kImageButton)) {
    if (QAction* stop = findChild<QAction*>("Action16")) stop->setEnabled(on);
  }
  if ((controls & kPopupEntry) && c.popup) c.popup->setEnabled(on);
}

// Expects a single kind; a combination of bits falls to the default and gives false. A control the
// command lacks counts as off.
bool MainWindow::is_on(Command command, ControlKind control) const {
  const CommandControls& c = commands_[int(command)];
  switch (control) {
    case kMenuEntry:
      // Reads the stored wish and not isEnabled(), so the answer is the same while the menus are
      // switched off as a whole.
      return c.menu && c.menu->property("vr_on").toBool();
    case kToolButton:
      return c.tool && c.tool->isEnabled();
    case kImageButton:
      return c.image && c.image->isEnabled();
    case kBottomButton:
      return c.bottom && c.bottom->isEnabled();
    case kPopupEntry:
      return c.popup && c.popup->isEnabled();
    default:
      return false;
  }
}

// Entries are switched one by one along with their menus, because is_command_shortcut looks at the
// entry itself. Switching on again restores each entry's own state: one with vr_on false stays
// disabled.
void MainWindow::set_menus_on(bool on) {
  menus_on_ = on;
  for (QMenu* menu : menus_) {
    menu->menuAction()->setEnabled(on);
    for (QAction* entry : menu->actions()) {
      if (!entry->isSeparator()) entry->setEnabled(on && entry->property("vr_on").toBool());
    }
  }
}

void MainWindow::set_mask_box_on(bool on) { mask_box_->setEnabled(on); }

bool MainWindow::mask_box_on() const { return mask_box_->isEnabled(); }

// Availability depends on the mode, on the work files and on whether there are rows, so this has
// to be called again after any of them changes.
void MainWindow::settle(Mode mode) {
  states_.apply(*this, mode, probe(files_, [this] { return results_view_->rowCount() > 0; }));
}

// Sets the mark without running the command: setChecked does not emit triggered, the signal that
// is connected to run().
void MainWindow::set_checked(Command command, bool checked) {
  if (QAction* entry = commands_[int(command)].menu) entry->setChecked(checked);
}

bool MainWindow::is_checked(Command command) const {
  const QAction* entry = commands_[int(command)].menu;
  return entry && entry->isChecked();
}

// Menu and popup entries are no widgets and cannot take the focus; for them, or for a missing
// button, nothing happens.
void MainWindow::focus(Command command, ControlKind control) {
  const CommandControls& c = commands_[int(command)];
  QWidget* target = control == kImageButton    ? static_cast<QWidget*>(c.image)
                    : control == kToolButton   ? static_cast<QWidget*>(c.tool)
                    : control == kBottomButton ? static_cast<QWidget*>(c.bottom)
                                               : nullptr;
  if (target) target->setFocus();
}

// The request is raised at the press, while the Stop command itself waits for the release.
void MainWindow::stop_pressed() {
  stop_requested_ = true;
  stop_press_pending_ = true;
}

// A release runs the stop command once. A button made unavailable while it is held reports a
// release at once: then the stop command waits for the mouse button's real release. A release
// that lands while the stopped command is still ending (inside its yield) runs the stop command
// once that command has returned.
void MainWindow::stop_released() {
  // Ignores a release that has no press before it or whose press has been dealt with.
  if (!stop_press_pending_) return;
  // A disabled button here means the mouse may still be down. The press stays pending, and
  // eventFilter waits for the left button's release, since the disabled button will not report it.
  if (!commands_[int(Command::Stop)].image->isEnabled()) {
    awaiting_stop_release_ = true;
    return;
  }
  stop_press_finished();
}

void MainWindow::stop_press_finished() {
  // Both flags are cleared before Stop runs, so that a further release arriving during it does not
  // start it a second time.
  stop_press_pending_ = false;
  awaiting_stop_release_ = false;
  if (running_ > 0) {
    stop_deferred_ = true;
  } else {
    run(Command::Stop);
  }
}

// ---- Statistics area and fields ------------------------------------------------------------

QString MainWindow::action_line() const {
  // What progress_ still holds for the line is written out first, so the text read is the latest
  // one. The other getters that flush do so for the same reason.
  progress_->flush();
  return action_line_->text();
}
QString MainWindow::detail_line() const {
  progress_->flush();
  return detail_line_->text();
}
QString MainWindow::folder_count() const {
  progress_->flush();
  return folder_count_->text();
}
QString MainWindow::file_count() const {
  progress_->flush();
  return file_count_->text();
}
// No flush is needed: the clock methods write this label directly.
QString MainWindow::elapsed_text() const { return elapsed_->text(); }
QString MainWindow::search_folder() const { return folder_field_->text(); }
int MainWindow::gauge() const {
  progress_->flush();
  return gauge_->value();
}
int MainWindow::file_bar() const {
  progress_->flush();
  return file_bar_->value();
}
QString MainWindow::status_text() const { return status_->whole_text(); }

void MainWindow::set_action(const QString& text) {
  // Dropped before the new text is set; an older text still held would otherwise overwrite it at
  // the next flush.
  progress_->drop_action();
  action_line_->setText(text);
  fit_action_line();
}
void MainWindow::set_detail(const QString& text) {
  progress_->drop_detail();
  detail_line_->setText(text);
  fit_action_line();
}
// An action line too long for its place (a cleanup's counts where some files went to the trash and
// others were deleted, in French) wraps onto the detail line's place while that is empty.
void MainWindow::fit_action_line() {
  // Depends on both lines, so set_action and set_detail each call this. As soon as a detail text
  // appears, the action line goes back to a single line and frees the place.
  const bool wraps = detail_line_->text().isEmpty() && action_line_->fontMetrics().horizontalAdvance(
                                                           action_line_->text()) > kActionLine.width();
  // wordWrap doubles as the record of the present form, so alignment and geometry are touched only
  // when the form changes.
  if (wraps == action_line_->wordWrap()) return;
  action_line_->setWordWrap(wraps);
  action_line_->setAlignment(wraps ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
  action_line_->setGeometry(wraps ? kActionLine.united(kDetailLine) : kActionLine);
}
void MainWindow::set_folder_count(const QString& text) {
  progress_->drop_folder_count();
  folder_count_->setText(text);
}
void MainWindow::set_file_count(const QString& text) {
  progress_->drop_file_count();
  file_count_->setText(text);
}
void MainWindow::set_gauge(int percent) {
  progress_->drop_gauge();
  // Values outside the range are cut off: -5 shows as 0 and 130 as 100.
  set_bar_value(*gauge_, std::clamp(percent, 0, 100));
}
void MainWindow::set_file_bar(int percent) {
  progress_->drop_file_bar();
  set_bar_value(*file_bar_, std::clamp(percent, 0, 100));
}
void MainWindow::set_search_folder(const QString& folder) { folder_field_->setText(folder); }
QString MainWindow::mask_text() const { return mask_box_->currentText(); }
void MainWindow::set_mask_text(const QString& mask) { mask_box_->setEditText(mask); }
// Adds at the end without looking for the same mask in the list, so a caller who wants no
// duplicates has to check first.
void MainWindow::add_search_mask(const QString& mask) { mask_box_->addItem(mask); }
void MainWindow::set_status(const QString& text) { status_->set_text(text); }

// Unlike stop_clock, which leaves the time taken on show, this puts the field back to the text for
// no count.
void MainWindow::reset_clock() {
  clock_timer_.stop();
  elapsed_->setText(text(T::NoCount));
}

void MainWindow::start_clock() {
  elapsed_->setText(QString::fromStdString(clock_text(0)));
  clock_started_.start();
  // An earlier run left the shorter interval in the timer, so the first one is set anew.
  clock_timer_.setInterval(kFirstClockTickMs);
  clock_timer_.start();
}

void MainWindow::stop_clock() {
  // With the timer stopped already, the field is left alone. A second call would otherwise
  // lengthen the time shown, or replace the text that reset_clock had put there.
  if (!clock_timer_.isActive()) return;
  clock_timer_.stop();
  // The time taken, however long ago the last tick was.
  elapsed_->setText(QString::fromStdString(clock_text(clock_started_.elapsed() / 1000)));
}

void MainWindow::clock_tick() {
  // Takes effect after the first tick; the later calls set the same value again.
  clock_timer_.setInterval(kClockTickMs);
  // Real elapsed time; the timer only refreshes the field.
  elapsed_->setText(QString::fromStdString(clock_text(clock_started_.elapsed() / 1000)));
}

// ---- Window events -------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing cannot be refused from here: the event is accepted before the callback runs, and the
  // callback may be empty.
  event->accept();
  if (close_) close_();
}

bool MainWindow::is_command_shortcut(const QKeyEvent& key) const {
  const QKeySequence pressed(key.keyCombination());
  for (const auto& c : commands_) {
    // Only an enabled entry claims its key. While AddFolder is unavailable, Ctrl+A stays with the
    // field and selects its text.
    if (c.menu && c.menu->isEnabled() && c.menu->shortcut() == pressed) return true;
  }
  return false;
}

// Installed on the application, so it sees the events of other windows too; the test on window()
// leaves the editing keys of dialogs as they are. A mouse release is noted but passed on.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (awaiting_stop_release_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // One release can pass through this filter more than once, for the native window and then for
    // the widget. The first pass clears awaiting_stop_release_, so the others do nothing.
    stop_press_finished();
  }
  // A field of this window that wants the key for editing (Ctrl+C, Ctrl+A) lets the command's
  // shortcut run instead.
  if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this &&
      is_command_shortcut(*static_cast<QKeyEvent*>(event))) {
    // Accepting this event would give the key to the field as ordinary input. Leaving it ignored
    // and keeping it from the field makes Qt go on to match shortcuts.
    event->ignore();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
  // The event comes on losing activation as well as on gaining it, and just the gain matters here.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    if (skip_next_activation_) {
      // The flag is good for one activation: after a message box the row count is kept once, and
      // the next return from another program clears it.
      skip_next_activation_ = false;
    } else {
      results().recorded_rows = 0;
    }
  }
  QMainWindow::changeEvent(event);
}

}  // namespace vr::app
