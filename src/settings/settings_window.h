#pragma once
// The settings window: the option boxes and the copy folder on the first page, the excluded and
// the junk mask lists on the second, and the four bottom buttons. Every control edits the
// current settings through the editor at once.

#include <QDialog>
#include <QString>
#include <array>

#include "common/command_env.h"
#include "settings/settings_editor.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vr {
class HoverHints;
}

namespace vr::settings {

class SettingsWindow : public QDialog {
  Q_OBJECT

 public:
  SettingsWindow(const CommandEnv& env, SettingsEditor& editor, QWidget* parent = nullptr);

  // The tab page shown: 0 for the options, 1 for the mask lists, 2 for the protected folders.
  int page() const;
  void set_page(int page);
  // Text of a list's mask edit.
  QString mask_text(MaskList list) const;
  void set_mask_text(MaskList list, const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The controls of one mask list.
  struct MaskPanel {
    MaskList list;
    QGroupBox* group = nullptr;
    QLabel* caption = nullptr;
    QListWidget* masks = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* defaults = nullptr;
    QPushButton* check_all = nullptr;
    QPushButton* invert = nullptr;
    std::array<QWidget*, 6> edit_and_buttons() const;
  };

  QString text(T n) const;
  void build_options_page(QWidget* page);
  void build_masks_page(QWidget* page);
  void build_protection_page(QWidget* page);
  void build_mask_panel(QWidget* page, MaskPanel& panel, const char* name, int left);
  void build_bottom_buttons();
  void add_hints();
  void connect_mask_panel(MaskPanel& panel);

  // Shows the editor's option flags, copy folder and bottom buttons.
  void show_options();
  void show_buttons();
  // Shows the list's entries and selects the row (none for -1).
  void show_masks(const MaskPanel& panel, int selected);

  void option_toggled(Option option, bool on);
  void browse_copy_folder();
  void reset_options();
  void mark_all_options();
  void save_options();
  void close_window();

  void add_mask(MaskPanel& panel);
  void remove_mask(MaskPanel& panel);
  void mask_check_changed(MaskPanel& panel, QListWidgetItem* item);
  void reset_masks(MaskPanel& panel);
  void check_all_masks(MaskPanel& panel);
  void invert_masks(MaskPanel& panel);
  // Shows the protected folders and selects the row (none for -1).
  void show_protected(int selected);
  void add_protected_folder();
  void remove_protected_folder();
  // Esc closes the window from the bottom buttons, the copy-folder edit, the mask lists with their
  // edits and buttons, and two of the option boxes.
  bool escape_closes(const QWidget* focused) const;
  MaskPanel& panel_of(MaskList list);
  const MaskPanel& panel_of(MaskList list) const;

  CommandEnv env_;
  SettingsEditor& editor_;
  HoverHints* hints_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QGroupBox* options_group_ = nullptr;
  std::array<QCheckBox*, 6> option_boxes_{};  // in the order of kEveryOption
  QGroupBox* copy_group_ = nullptr;
  QLineEdit* copy_folder_ = nullptr;
  QToolButton* browse_ = nullptr;
  MaskPanel excluded_{MaskList::Excluded};
  MaskPanel junk_{MaskList::Junk};
  QGroupBox* protection_group_ = nullptr;
  QLabel* protection_caption_ = nullptr;
  QListWidget* protected_ = nullptr;
  QPushButton* add_protected_ = nullptr;
  QPushButton* remove_protected_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* mark_all_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace vr::settings
