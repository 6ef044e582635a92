#pragma once
// The window of the files without a copy: the files, with their size and modification time,
// sorted by a click on a column's header; with several searched folders, a check box that keeps
// to the first folder's files without a copy in the others; the export of what it lists.

#include <QDialog>
#include <QString>
#include <vector>

#include "cleanup/export_list.h"
#include "common/hover_hints.h"
#include "common/texts.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace vr::cleanup {

class UniqueFilesModel;

class UniqueFilesWindow : public QDialog {
  Q_OBJECT

 public:
  // status shows the window's status hints.
  UniqueFilesWindow(const vr::Texts& texts, vr::HoverHints::StatusSetter status, QWidget* parent = nullptr);

  // The first searched folder, offered for the check box; empty: one folder, no check box.
  void set_first_folder(const QString& folder);
  bool first_only() const;
  // The files in the list's order (the sort the user chose is kept), the count line and a note.
  void show_files(std::vector<ListedFile> files, const QString& count, const QString& note);
  // The files as the window lists them now.
  std::vector<ListedFile> listed_files() const;

 signals:
  void first_only_changed();
  void export_requested();

 private:
  const vr::Texts& texts_;
  vr::HoverHints hints_;
  QCheckBox* first_only_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* note_ = nullptr;
  QTreeView* list_ = nullptr;
  UniqueFilesModel* files_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace vr::cleanup
