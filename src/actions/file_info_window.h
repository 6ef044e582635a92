#pragma once
// The file information window: path, size, date and time of a file with a picture of it or of
// its type, or the file itself in a browser; previous and next step through the results view.

#include <QDialog>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

#include "actions/file_info.h"
#include "common/texts.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

namespace vr {
class HoverHints;
}

namespace vr::actions {

// What the window shows of one file.
struct FileInfo {
  std::string path;
  InfoTexts texts;
  InfoDisplay display;
};

class FileInfoWindow : public QDialog {
  Q_OBJECT

 public:
  using StatusSetter = std::function<void(const QString&)>;

  // Where the window stood: its layout's height and its position.
  struct Place {
    int height = 0;
    QPoint position;
  };

  FileInfoWindow(const vr::Texts& texts, StatusSetter set_status, QWidget* parent = nullptr);
  ~FileInfoWindow() override;

  // Fills the labels and switches the layout; returns the picture-loading error, if any (the
  // picture box then keeps its picture). The focus goes to the next button.
  std::optional<QString> show_file(const FileInfo& info);

  // The window stands where it stood before: a layout of that height keeps the position.
  void restore(const Place& place);
  Place place() const { return {height(), pos()}; }

  InfoLayout layout() const { return layout_; }
  void focus_next_button();
  void focus_previous_button();

 signals:
  void next_requested();
  void previous_requested();

 protected:
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString text(T n) const;
  void build();
  void add_hints();
  void apply_layout(InfoLayout layout);
  int path_box_height() const;
  // Places the labels by the length of their captions.
  void place_labels();
  std::optional<QString> load_picture(const std::string& path);
  void show_in_browser(const std::string& path);

  const vr::Texts& texts_;
  StatusSetter set_status_;
  HoverHints* hints_ = nullptr;
  InfoLayout layout_ = InfoLayout::Picture;

  QLabel* title_ = nullptr;
  QLabel* path_caption_ = nullptr;
  QLabel* size_caption_ = nullptr;
  QLabel* date_caption_ = nullptr;
  QLabel* time_caption_ = nullptr;
  QPlainTextEdit* path_box_ = nullptr;
  QLabel* size_value_ = nullptr;
  QLabel* date_value_ = nullptr;
  QLabel* time_value_ = nullptr;
  QFrame* picture_frame_ = nullptr;
  QLabel* picture_ = nullptr;
  QTextBrowser* browser_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace vr::actions
