#pragma once
// The deleted-file information window: the source path and the size of one stored junk file.

#include <QDialog>
#include <QString>
#include <functional>

#include "common/texts.h"

class QLabel;
class QPlainTextEdit;

namespace vr::junk {

class DeletedFileWindow : public QDialog {
  Q_OBJECT

 public:
  using StatusSetter = std::function<void(const QString&)>;

  DeletedFileWindow(const Texts& texts, StatusSetter set_status, QWidget* parent = nullptr);

  void set_path(const QString& path);
  void set_size(const QString& size);
  QString path() const;
  QString size() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The size label stands just after its caption, whatever the caption's length.
  void place_size_label();

  QPlainTextEdit* path_box_ = nullptr;
  QLabel* size_caption_ = nullptr;
  QLabel* size_label_ = nullptr;
};

}  // namespace vr::junk
