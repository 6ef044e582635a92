#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/artwork.h"
#include "app/clock.h"
#include "app/window_progress.h"
#include "common/paths.h"
#include "lang/startup_language.h"
#include "search/results_view.h"

namespace vr::app {
namespace {

// Client area and the areas on it (left, top, width, height).
constexpr QSize kClientSize(804, 545);
constexpr QRect kToolBar(0, 0, 804, 33);
constexpr QRect kMaskGroup(5, 40, 116, 65);
constexpr QRect kFolderGroup(120, 40, 409, 65);
constexpr QRect kCommandGroup(528, 40, 267, 65);
constexpr QRect kStatisticsGroup(5, 104, 790, 81);
constexpr QRect kResultsView(2, 192, 796, 289);
constexpr int kBottomLeft = 6, kBottomRight = 794, kBottomTop = 484, kBottomHeight = 23, kBottomGap = 2;
constexpr QRect kStatusBar(0, 523, 804, 22);
constexpr double kBottomFontPt = 8.0;

// Inside the groups.
constexpr QRect kMaskBox(7, 26, 102, 26);
constexpr QRect kFolderField(8, 26, 393, 26);
constexpr QSize kImageButton(60, 44);
constexpr int kImageTop = 14, kImageLeft = 8, kImageGap = 4;
constexpr QRect kFoldersLabel(10, 17, 110, 20), kFolderCount(122, 17, 96, 20);
constexpr QRect kFilesLabel(234, 17, 118, 20), kFileCount(354, 17, 96, 20);
constexpr QRect kElapsedLabel(466, 17, 120, 20), kElapsed(588, 17, 110, 20);
constexpr QRect kActionLine(10, 39, 566, 18), kGauge(584, 39, 196, 18);
constexpr QRect kDetailLine(10, 58, 566, 18), kFileBar(584, 62, 196, 9);

constexpr int kMaskBoxLines = 13;
constexpr int kFirstClockTickMs = 1000, kClockTickMs = 985;

const char* const kVersion = " 5.1 - Final Version] - ";
// The reload menu entry keeps this caption in every language.
const char* const kReloadCaption = "Загрузить список копий";
// Tool tips of the mask box, the action line and the gauge until a language is applied.
const char* const kMaskBoxTip = "Укажите расширение по которому будет идти поиск копий";
const char* const kActionLineTip = "Полоса текущего действия";
const char* const kGaugeTip = "Полоса статистики";

enum Menu { kFile, kEdit, kOptions, kHelpMenu, kNoMenu };
enum Control : unsigned { kTool = 1, kImage = 2, kBottom = 4, kPopup = 8 };

QFont counter_font() {
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  font.setFamilies({"Courier New", "DejaVu Sans Mono", "Liberation Mono", "Monospace"});
  font.setPixelSize(15);
  font.setBold(true);
  return font;
}

QLabel* counter_field(QWidget* parent, QRect geometry, QColor colour, bool underline) {
  auto* field = new QLabel(parent);
  field->setGeometry(geometry);
  QFont font = counter_font();
  font.setUnderline(underline);
  field->setFont(font);
  field->setAutoFillBackground(true);
  QPalette palette = field->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, colour);
  field->setPalette(palette);
  field->setIndent(3);
  return field;
}

QLabel* strip(QWidget* parent, QRect geometry, bool bold, QColor colour) {
  auto* line = new QLabel(parent);
  line->setGeometry(geometry);
  QFont font = line->font();
  font.setBold(bold);
  line->setFont(font);
  QPalette palette = line->palette();
  palette.setColor(QPalette::WindowText, colour);
  line->setPalette(palette);
  line->setTextFormat(Qt::PlainText);
  return line;
}

}  // namespace

// Message boxes and the folder dialog are not windows of the program: returning from one must
// not count as a re-activation of the main window.
class MainWindow::ProgramDialogs : public Dialogs {
 public:
  ProgramDialogs(MainWindow& window, Dialogs& inner) : window_(window), inner_(inner) {}
  bool ask(const QString& caption, const QString& text) override {
    const bool yes = inner_.ask(caption, text);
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
  void open_path(const QString& path) override { inner_.open_path(path); }
  void show_error(const QString& text) override {
    inner_.show_error(text);
    returned();
  }

 private:
  void returned() { window_.skip_next_activation_ = window_.isVisible() && !window_.isActiveWindow(); }

  MainWindow& window_;
  Dialogs& inner_;
};

struct MainWindow::CommandRow {
  Command command;
  const char* object_name;  // nullptr: the command has no command object
  Menu menu;
  int menu_text;  // -1: the menu entry keeps a fixed caption
  const char* shortcut;
  unsigned controls;
  int tool_tip;  // tool button and image button
  int bottom_text;
  int popup_text;
  Art art;
  void (MainWindow::*handler)();
};

const std::vector<MainWindow::CommandRow>& MainWindow::command_table() {
  static const std::vector<CommandRow> rows = {
      {Command::CreateList, "Action1", kFile, 1, "Ctrl+C", kTool | kImage, 41, -1, -1, Art::CreateList, &MainWindow::create_list},
      {Command::StartSearch, "Action2", kFile, 2, "Ctrl+B", kTool | kImage, 42, -1, -1, Art::StartSearch, &MainWindow::start_search},
      {Command::AddFolder, "Action5", kFile, 3, "Ctrl+A", kTool, 46, -1, -1, Art::AddFolder, &MainWindow::add_folder},
      {Command::SaveList, "Action4", kFile, 4, "Ctrl+S", kTool, 44, -1, -1, Art::SaveList, &MainWindow::save_list},
      {Command::OpenSaved, "Action3", kFile, 5, "Ctrl+O", kTool, 43, -1, -1, Art::OpenSaved, &MainWindow::open_saved_list},
      {Command::Exit, "Action14", kFile, 6, "Alt+X", kTool | kImage, 58, -1, -1, Art::Exit, &MainWindow::exit_program},
      {Command::Reload, "Action7", kEdit, -1, "F3", kTool, 50, -1, -1, Art::Reload, &MainWindow::reload_copy_list},
      {Command::Clear, "Action8", kEdit, 8, "F7", kTool | kBottom | kPopup, 51, 36, 16, Art::Clear, &MainWindow::clear_results},
      {Command::Undo, "Action9", kEdit, 9, "Ctrl+Z", kTool, 47, -1, -1, Art::Undo, &MainWindow::undo_addition},
      {Command::OpenFile, "Action18", kEdit, 10, "", kBottom | kPopup, -1, 39, 17, Art::FileInfo, &MainWindow::open_file},
      {Command::OpenFolder, "Action19", kEdit, 11, "F6", kPopup, -1, -1, 20, Art::OpenSaved, &MainWindow::open_folder},
      {Command::CopyFile, "Action13", kEdit, 12, "F5", kTool | kBottom | kPopup, 52, 37, 18, Art::CopyFile, &MainWindow::copy_file},
      {Command::DeleteFile, "Action10", kEdit, 13, "", kTool | kBottom | kPopup, 53, 38, 19, Art::DeleteFile, &MainWindow::delete_file},
      {Command::RemoveRow, "Action12", kEdit, 14, "", kTool, 54, -1, -1, Art::RemoveRow, &MainWindow::remove_row},
      {Command::FileInfo, "Action11", kEdit, 15, "", kTool | kBottom | kPopup, 55, 40, 21, Art::FileInfo, &MainWindow::file_information},
      {Command::Recovery, nullptr, kNoMenu, -1, "", kTool, 48, -1, -1, Art::Recovery, &MainWindow::recovery},
      {Command::JunkReport, "Action22", kNoMenu, -1, "", kTool, 49, -1, -1, Art::JunkReport, &MainWindow::junk_report},
      {Command::Settings, "Action6", kOptions, 24, "F2", kTool, 45, -1, -1, Art::Settings, &MainWindow::open_settings},
      {Command::Language, nullptr, kOptions, 23, "", 0, -1, -1, -1, Art::Settings, &MainWindow::choose_language},
      {Command::Help, nullptr, kHelpMenu, 26, "F1", kTool, 56, -1, -1, Art::Help, &MainWindow::help},
      {Command::About, "Action15", kHelpMenu, 27, "", kTool, 57, -1, -1, Art::About, &MainWindow::about},
      {Command::Stop, "Action16", kNoMenu, -1, "", kImage, 59, -1, -1, Art::Stop, &MainWindow::stop},
  };
  return rows;
}

MainWindow::MainWindow(Context context) : context_(std::move(context)), files_(context_.work_dir) {
  setObjectName("MainWindow");
  settings_ = std::make_unique<settings::SettingsStore>(*context_.registry);
  progress_ = std::make_unique<WindowProgress>(*this);
  dialogs_ = std::make_unique<ProgramDialogs>(*this, *context_.dialogs);
  if (!context_.terminate) context_.terminate = [](int code) { QCoreApplication::exit(code); };

  load_language();

  auto* central = new QWidget(this);
  central->setFixedSize(kClientSize);
  setCentralWidget(central);
  build_menus();
  build_tool_bar(central);
  build_top_groups(central);
  build_statistics(central);
  build_results(central);
  create_commands();
  connect_controls();

  apply_startup_texts();
  reset_results_view();
  set_action(text(130));
  set_title();
  set_on(commands_[int(Command::Clear)].menu, false);
  reset_results_view();
  settings_->load_search_masks();
  mask_box_->clear();
  for (const auto& mask : settings_->search_masks()) mask_box_->addItem(QString::fromStdString(mask));
  mask_box_->setEditText("*.*");
  set_action(text(130));

  clock_timer_.setInterval(kFirstClockTickMs);
  connect(&clock_timer_, &QTimer::timeout, this, &MainWindow::clock_tick);

  // A fixed window that follows its contents.
  setFixedSize(sizeHint());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

MainWindow::~MainWindow() = default;

void MainWindow::load_language() {
  const auto main_key = settings::kMainKey;
  const auto value = settings::kLanguageValue;
  auto& registry = *context_.registry;
  std::optional<std::string> stored;
  if (registry.value_exists(main_key, value)) stored = registry.read_string(main_key, value);
  const auto choice = lang::choose_startup_language(files_.work_dir, stored);
  texts_ = lang::load_startup_table(files_.work_dir, choice);
  if (choice.language_value) {
    registry.write_string(main_key, value, *choice.language_value);
  }
}

QString MainWindow::text(int n) const { return QString::fromStdString(texts_.text(n)); }

Progress& MainWindow::progress() { return *progress_; }

Dialogs& MainWindow::dialogs() { return *dialogs_; }

search::ResultsState& MainWindow::results() { return results_view_->state(); }

const CommandControls& MainWindow::controls(Command command) const { return commands_[int(command)]; }

// ---- Building the window -------------------------------------------------------------------

void MainWindow::build_menus() {
  for (int m = 0; m < 4; ++m) menus_[m] = menuBar()->addMenu(QString());
  popup_menu_ = new QMenu(this);
}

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
  mask_box_->setInsertPolicy(QComboBox::NoInsert);
  mask_box_->setToolTip(kMaskBoxTip);
  mask_box_->installEventFilter(this);
  mask_box_->lineEdit()->installEventFilter(this);

  folder_group_ = new QGroupBox(central);
  folder_group_->setGeometry(kFolderGroup);
  folder_field_ = new QLineEdit(folder_group_);
  folder_field_->setObjectName("SearchFolder");
  folder_field_->setGeometry(kFolderField);
  folder_field_->setReadOnly(true);

  auto* command_group = new QGroupBox(central);
  command_group->setGeometry(kCommandGroup);
  command_group->setObjectName("CommandGroup");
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
  folder_count_ = counter_field(statistics_group_, kFolderCount, Qt::blue, false);
  file_count_ = counter_field(statistics_group_, kFileCount, Qt::blue, false);
  elapsed_ = counter_field(statistics_group_, kElapsed, Qt::red, true);
  action_line_ = strip(statistics_group_, kActionLine, true, palette().color(QPalette::WindowText));
  action_line_->setToolTip(kActionLineTip);
  detail_line_ = strip(statistics_group_, kDetailLine, false, Qt::red);

  gauge_ = new QProgressBar(statistics_group_);
  gauge_->setGeometry(kGauge);
  gauge_->setRange(0, 100);
  gauge_->setValue(0);
  gauge_->setAlignment(Qt::AlignCenter);
  gauge_->setToolTip(kGaugeTip);
  QPalette gauge_palette = gauge_->palette();
  gauge_palette.setColor(QPalette::Base, QColor(255, 246, 234));
  gauge_palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
  gauge_->setPalette(gauge_palette);

  file_bar_ = new QProgressBar(statistics_group_);
  file_bar_->setGeometry(kFileBar);
  file_bar_->setRange(0, 100);
  file_bar_->setValue(0);
  file_bar_->setTextVisible(false);
}

void MainWindow::build_results(QWidget* central) {
  results_view_ = new search::ResultsView(central);
  results_view_->setObjectName("ResultsView");
  results_view_->setGeometry(kResultsView);
  connect(results_view_, &search::ResultsView::popup_requested, this,
          [this](const QPoint& at) { popup_menu_->popup(at); });

  auto* status_bar = new QStatusBar(central);
  status_bar->setGeometry(kStatusBar);
  status_bar->setSizeGripEnabled(false);
  status_ = new QLabel(status_bar);
  status_->setObjectName("StatusPanel");
  status_bar->addWidget(status_, 1);
}

void MainWindow::create_commands() {
  QWidget* central = centralWidget();
  auto* command_group = central->findChild<QGroupBox*>("CommandGroup");
  const int bottom_width = (kBottomRight - kBottomLeft - 4 * kBottomGap) / 5;
  int image_index = 0;
  int bottom_index = 0;

  for (const CommandRow& row : command_table()) {
    CommandControls& c = commands_[int(row.command)];
    QAction* command_object = nullptr;
    if (row.menu != kNoMenu) {
      c.menu = new QAction(this);
      if (!QString(row.shortcut).isEmpty()) c.menu->setShortcut(QKeySequence(row.shortcut));
      c.menu->setShortcutContext(Qt::WindowShortcut);
      c.menu->setProperty("vr_on", true);
      connect(c.menu, &QAction::triggered, this, row.handler);
      command_object = c.menu;
    }
    if (row.controls & kTool) {
      c.tool = new QToolButton(tool_bar_);
      c.tool->setIcon(icon(row.art));
      c.tool->setAutoRaise(true);
      if (!command_object && row.object_name) {
        // A command without a menu entry: its command object drives the tool button.
        command_object = new QAction(icon(row.art), QString(), this);
        connect(command_object, &QAction::triggered, this, row.handler);
        c.tool->setDefaultAction(command_object);
      } else {
        connect(c.tool, &QToolButton::clicked, this, row.handler);
      }
    }
    if (row.controls & kImage) {
      auto* button = new QToolButton(command_group);
      button->setGeometry(kImageLeft + image_index++ * (kImageButton.width() + kImageGap), kImageTop,
                          kImageButton.width(), kImageButton.height());
      button->setIconSize(QSize(32, 32));
      button->setIcon(icon(row.art, 32));
      if (row.command == Command::Stop) {
        command_object = new QAction(icon(row.art, 32), QString(), this);
        button->setDefaultAction(command_object);
        // The stop request rises on the press; the stop command runs on the release over it.
        connect(button, &QToolButton::pressed, this, [this] { stop_requested_ = true; });
        connect(command_object, &QAction::triggered, this, row.handler);
      } else {
        connect(button, &QToolButton::clicked, this, row.handler);
      }
      c.image = button;
    }
    if (row.controls & kBottom) {
      c.bottom = new QPushButton(central);
      c.bottom->setGeometry(kBottomLeft + bottom_index++ * (bottom_width + kBottomGap), kBottomTop,
                            bottom_width, kBottomHeight);
      QFont font = c.bottom->font();
      font.setPointSizeF(kBottomFontPt);
      c.bottom->setFont(font);
      c.bottom->setStyleSheet("padding: 0px 2px;");
      connect(c.bottom, &QPushButton::clicked, this, row.handler);
    }
    if (row.controls & kPopup) {
      c.popup = new QAction(this);
      connect(c.popup, &QAction::triggered, this, row.handler);
    }
    if (command_object && row.object_name) command_object->setObjectName(row.object_name);
  }
  // Image buttons in the group's order: create list, start search, stop, exit.
  auto place = [&](Command command, int slot) {
    commands_[int(command)].image->move(kImageLeft + slot * (kImageButton.width() + kImageGap), kImageTop);
  };
  place(Command::CreateList, 0);
  place(Command::StartSearch, 1);
  place(Command::Stop, 2);
  place(Command::Exit, 3);
  // Bottom buttons, left to right: clear, copy, delete, open, information.
  int slot = 0;
  for (Command command : {Command::Clear, Command::CopyFile, Command::DeleteFile, Command::OpenFile, Command::FileInfo}) {
    commands_[int(command)].bottom->move(kBottomLeft + slot++ * (bottom_width + kBottomGap), kBottomTop);
  }
}

void MainWindow::connect_controls() {
  auto menu_entry = [this](Command command) { return commands_[int(command)].menu; };
  auto tool = [this](Command command) { return commands_[int(command)].tool; };

  QMenu* file = menus_[kFile];
  for (Command command : {Command::CreateList, Command::StartSearch, Command::AddFolder, Command::SaveList, Command::OpenSaved}) {
    file->addAction(menu_entry(command));
  }
  file->addSeparator();
  file->addAction(menu_entry(Command::Exit));

  QMenu* edit = menus_[kEdit];
  edit->addAction(menu_entry(Command::Reload));
  edit->addAction(menu_entry(Command::Clear));
  edit->addAction(menu_entry(Command::Undo));
  edit->addSeparator();
  for (Command command : {Command::OpenFile, Command::OpenFolder, Command::CopyFile, Command::DeleteFile, Command::RemoveRow, Command::FileInfo}) {
    edit->addAction(menu_entry(command));
  }
  menus_[kOptions]->addAction(menu_entry(Command::Language));
  menus_[kOptions]->addAction(menu_entry(Command::Settings));
  menus_[kHelpMenu]->addAction(menu_entry(Command::Help));
  menus_[kHelpMenu]->addAction(menu_entry(Command::About));

  const std::vector<std::vector<Command>> tool_groups = {
      {Command::CreateList, Command::StartSearch, Command::OpenSaved, Command::SaveList},
      {Command::Settings},
      {Command::AddFolder, Command::Undo},
      {Command::Recovery, Command::JunkReport},
      {Command::Reload, Command::Clear, Command::CopyFile, Command::DeleteFile, Command::RemoveRow, Command::FileInfo},
      {Command::Help, Command::About},
      {Command::Exit},
  };
  for (std::size_t g = 0; g < tool_groups.size(); ++g) {
    if (g > 0) tool_bar_->addSeparator();
    for (Command command : tool_groups[g]) tool_bar_->addWidget(tool(command));
  }

  popup_menu_->addAction(commands_[int(Command::Clear)].popup);
  popup_menu_->addSeparator();
  for (Command command : {Command::OpenFile, Command::CopyFile, Command::DeleteFile, Command::OpenFolder}) {
    popup_menu_->addAction(commands_[int(command)].popup);
  }
  popup_menu_->addSeparator();
  popup_menu_->addAction(commands_[int(Command::FileInfo)].popup);

  // Availability before start-up changes it: create list, exit, settings, language, help and
  // about on; everything else off.
  for (const CommandRow& row : command_table()) {
    const bool on = row.command == Command::CreateList || row.command == Command::Exit ||
                    row.command == Command::Settings || row.command == Command::Language ||
                    row.command == Command::Help || row.command == Command::About;
    CommandControls& c = commands_[int(row.command)];
    set_on(c.menu, on);
    set_on(c.tool, on);
    set_on(c.image, on);
    set_on(c.bottom, on);
    if (c.popup) c.popup->setEnabled(on);
    if (c.tool && c.tool->defaultAction()) c.tool->defaultAction()->setEnabled(on);
  }
  if (QAction* stop = findChild<QAction*>("Action16")) stop->setEnabled(false);
}

void MainWindow::apply_startup_texts() {
  static const int kMenuTitles[4] = {0, 7, 22, 25};
  for (int m = 0; m < 4; ++m) menus_[m]->setTitle(text(kMenuTitles[m]));
  for (const CommandRow& row : command_table()) {
    CommandControls& c = commands_[int(row.command)];
    if (c.menu) c.menu->setText(row.menu_text >= 0 ? text(row.menu_text) : QString(kReloadCaption));
    if (row.tool_tip >= 0) {
      if (c.tool) c.tool->setToolTip(text(row.tool_tip));
      if (c.image) c.image->setToolTip(text(row.tool_tip));
    }
    if (c.bottom) c.bottom->setText(text(row.bottom_text));
    if (c.popup) c.popup->setText(text(row.popup_text));
  }
  mask_group_->setTitle(text(28));
  folder_group_->setTitle(text(29));
  statistics_group_->setTitle(text(30));
  folders_label_->setText(text(31));
  files_label_->setText(text(32));
  elapsed_label_->setText(text(33));
  elapsed_->setText(text(183));
}

void MainWindow::set_title() {
  setWindowTitle("Vantorel [" + text(176) + kVersion + text(180));
}

void MainWindow::reset_results_view() { results_view_->reset(texts_); }

// ---- Start-up ------------------------------------------------------------------------------

void MainWindow::finish_startup() {
  if (const auto failed = create_work_folders(files_)) {
    show_error_box(QString("Cannot create folder %1").arg(QString::fromStdString(*failed)));
  } else {
    settings_->load_settings();
    prepare_work_files(files_);
    startup_command_state();
  }
  junk_report_from_file();
}

void MainWindow::startup_command_state() {
  const StartupState s = startup_state(files_);
  if (s.search) {
    set_on(commands_[int(Command::StartSearch)].menu, true);
    set_on(commands_[int(Command::StartSearch)].tool, true);
    set_on(commands_[int(Command::StartSearch)].image, true);
    set_on(commands_[int(Command::AddFolder)].tool, true);
    set_on(commands_[int(Command::AddFolder)].menu, true);
  }
  reload_group(s.reload);
  if (s.open_saved) open_saved_group(true);
  if (s.save) save_group(true);
  if (s.recovery) set_on(commands_[int(Command::Recovery)].tool, true);
}

// ---- Availability --------------------------------------------------------------------------

void MainWindow::set_on(QAction* entry, bool on) {
  if (!entry) return;
  entry->setProperty("vr_on", on);
  entry->setEnabled(on && menus_on_);
}

void MainWindow::set_on(QAbstractButton* button, bool on) {
  if (!button) return;
  if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->defaultAction()) {
    tool->defaultAction()->setEnabled(on);
  }
  button->setEnabled(on);
}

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

void MainWindow::create_group(bool on) {
  const auto& c = commands_[int(Command::CreateList)];
  set_on(c.tool, on);
  set_on(c.image, on);
  set_on(c.menu, on);
}

void MainWindow::search_group(bool on) {
  const auto& c = commands_[int(Command::StartSearch)];
  set_on(c.tool, on);
  set_on(c.image, on);
  set_on(c.menu, on);
}

void MainWindow::open_saved_group(bool on) {
  set_on(commands_[int(Command::OpenSaved)].tool, on);
  set_on(commands_[int(Command::OpenSaved)].menu, on);
}

void MainWindow::save_group(bool on) {
  set_on(commands_[int(Command::SaveList)].tool, on);
  set_on(commands_[int(Command::SaveList)].menu, on);
}

void MainWindow::settings_group(bool on) {
  set_on(commands_[int(Command::Settings)].tool, on);
  set_on(commands_[int(Command::Settings)].menu, on);
}

void MainWindow::add_group(bool on) {
  set_on(commands_[int(Command::AddFolder)].menu, on);
  set_on(commands_[int(Command::AddFolder)].tool, on);
}

void MainWindow::reload_group(bool on) {
  set_on(commands_[int(Command::Reload)].menu, on);
  set_on(commands_[int(Command::Reload)].tool, on);
}

void MainWindow::help_group(bool on) {
  set_on(commands_[int(Command::About)].menu, on);
  set_on(commands_[int(Command::Help)].menu, on);
  set_on(commands_[int(Command::Help)].tool, on);
  set_on(commands_[int(Command::About)].tool, on);
}

void MainWindow::exit_group_on() {
  const auto& c = commands_[int(Command::Exit)];
  set_on(c.menu, true);
  set_on(c.tool, true);
  set_on(c.image, true);
}

void MainWindow::popup_entries(bool on) {
  for (const auto& c : commands_) {
    if (c.popup) c.popup->setEnabled(on);
  }
}

void MainWindow::result_commands(bool on) {
  for (Command command : {Command::Clear, Command::OpenFile, Command::OpenFolder, Command::CopyFile,
                          Command::DeleteFile, Command::RemoveRow, Command::FileInfo}) {
    const auto& c = commands_[int(command)];
    set_on(c.menu, on);
    set_on(c.bottom, on);
    set_on(c.tool, on);
  }
  if (on) set_on(commands_[int(Command::Help)].tool, true);
}

void MainWindow::add_and_exit_on() {
  add_group(true);
  set_on(commands_[int(Command::Exit)].menu, true);
}

void MainWindow::add_off_for_addition() {
  add_group(false);
  set_on(commands_[int(Command::OpenSaved)].menu, false);
  set_on(commands_[int(Command::Exit)].menu, false);
}

void MainWindow::exit_and_help_on() {
  exit_group_on();
  help_group(true);
}

void MainWindow::busy_state() {
  set_on(commands_[int(Command::Exit)].image, false);
  create_group(false);
  search_group(false);
  open_saved_group(false);
  save_group(false);
  settings_group(false);
  help_group(false);
  add_group(false);
  set_on(commands_[int(Command::Exit)].tool, false);
  set_on(commands_[int(Command::Undo)].tool, false);
  set_on(commands_[int(Command::Recovery)].tool, false);
  reload_group(false);
  set_mask_box_on(false);
  set_menus_on(false);
  set_on(commands_[int(Command::JunkReport)].tool, false);
}

void MainWindow::loading_state() {
  create_group(false);
  search_group(false);
  open_saved_group(false);
  save_group(false);
  reload_group(false);
  add_group(false);
  set_on(commands_[int(Command::Undo)].tool, false);
  set_on(commands_[int(Command::JunkReport)].tool, false);
}

void MainWindow::loaded_state() {
  create_group(true);
  open_saved_group(true);
  save_group(true);
  add_group(true);
  set_on(commands_[int(Command::JunkReport)].tool, true);
  search_group(true);
  popup_entries(true);
  result_commands(true);
  reload_group(true);
}

void MainWindow::refresh_after_search() {
  create_group(true);
  if (paths::usable(files_.file_list)) {
    search_group(true);
    save_group(true);
    add_group(true);
  }
  if (paths::count_files(files_.saved) > 0) open_saved_group(true);
  if (paths::count_files(files_.restored) > 1) set_on(commands_[int(Command::Recovery)].tool, true);
}

void MainWindow::refresh_after_load() {
  create_group(true);
  reload_group(false);
  if (paths::count_files(files_.saved) > 0) open_saved_group(true);
  if (paths::usable(files_.file_list)) {
    search_group(true);
    save_group(true);
    add_group(true);
  }
  junk_report_from_file();
}

void MainWindow::reload_group_from_copy_list() {
  if (copy_list_has_copy_lines(files_)) reload_group(true);
}

void MainWindow::recovery_from_index() {
  if (paths::usable(files_.junk_index)) set_on(commands_[int(Command::Recovery)].tool, true);
}

void MainWindow::junk_report_from_file() {
  set_on(commands_[int(Command::JunkReport)].tool, paths::usable(files_.junk_report));
}

// ---- Statistics area -----------------------------------------------------------------------

QString MainWindow::action_line() const { return action_line_->text(); }
QString MainWindow::detail_line() const { return detail_line_->text(); }
QString MainWindow::folder_count() const { return folder_count_->text(); }
QString MainWindow::file_count() const { return file_count_->text(); }
QString MainWindow::elapsed_text() const { return elapsed_->text(); }
QString MainWindow::search_folder() const { return folder_field_->text(); }
int MainWindow::gauge() const { return gauge_->value(); }
int MainWindow::file_bar() const { return file_bar_->value(); }
QString MainWindow::status_text() const { return status_->text(); }

void MainWindow::set_action(const QString& text) { action_line_->setText(text); }
void MainWindow::set_detail(const QString& text) { detail_line_->setText(text); }
void MainWindow::set_gauge(int percent) { gauge_->setValue(std::clamp(percent, 0, 100)); }
void MainWindow::set_file_bar(int percent) { file_bar_->setValue(std::clamp(percent, 0, 100)); }

void MainWindow::reset_clock() {
  clock_timer_.stop();
  elapsed_->setText(text(183));
}

void MainWindow::start_clock() {
  elapsed_->setText(QString::fromStdString(clock_text(0)));
  clock_started_.start();
  clock_timer_.setInterval(kFirstClockTickMs);
  clock_timer_.start();
}

void MainWindow::stop_clock() { clock_timer_.stop(); }

void MainWindow::clock_tick() {
  clock_timer_.setInterval(kClockTickMs);
  // Real elapsed time; the timer only refreshes the field.
  elapsed_->setText(QString::fromStdString(clock_text(clock_started_.elapsed() / 1000)));
}

// ---- Life cycle ----------------------------------------------------------------------------

void MainWindow::show_error_box(const QString& text) { dialogs().show_error(text); }

void MainWindow::exit_program() {
  keep_edits_prompt();
  context_.terminate(1);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  context_.terminate(1);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The commands' shortcuts (Ctrl+C creates a list) win over the mask box's editing keys.
  // The combo box hands the event on to its edit, so both are watched.
  if (event->type() == QEvent::ShortcutOverride && (watched == mask_box_ || watched == mask_box_->lineEdit())) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const auto& c : commands_) {
      if (c.menu && c.menu->isEnabled() && c.menu->shortcut() == pressed) {
        event->ignore();  // not taken by the edit: the shortcut runs
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    if (skip_next_activation_) {
      skip_next_activation_ = false;
    } else {
      results().recorded_rows = 0;
    }
  }
  QMainWindow::changeEvent(event);
}

// ---- The stop command ----------------------------------------------------------------------

void MainWindow::stop() {
  stop_clock();
  set_on(commands_[int(Command::Stop)].image, false);
  byte_compare_asked_ = false;
  set_gauge(100);
  set_file_bar(100);
  set_action(text(242));
  exit_and_help_on();
  create_group(true);
  search_group(true);
  open_saved_group(true);
  save_group(true);
  settings_group(true);
  exit_group_on();
  if (paths::exists(files_.file_list)) add_group(true);
  set_detail(QString());
  recovery_from_index();
  reload_group_from_copy_list();
  set_menus_on(true);
  set_mask_box_on(true);
}

}  // namespace vr::app
