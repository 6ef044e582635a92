#pragma once
// The bar above the results view that filters the groups: a text (part of a path or a mask), a
// smallest size, the folder a click elsewhere chose, and its close button. It says what is asked
// of it; the filter itself is the results' (arrangement.h).

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "common/texts.h"
#include "results/arrangement.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace vr {
class ElidedLabel;
class HoverHints;
}  // namespace vr

namespace vr::results {

class FilterBar : public QWidget {
  Q_OBJECT

 public:
  explicit FilterBar(QWidget* parent = nullptr);

  // The captions and hints in the given language; hints go to the status bar through set_status.
  void apply_texts(const vr::Texts& texts, const std::function<void(const QString&)>& set_status);
  // What the bar asks for now.
  GroupFilter filter() const;
  // Shows the folder whose groups alone are asked for (empty: none), keeping the text and the size.
  void set_folder(const std::string& folder);
  // Empties the fields and the folder, without telling.
  void clear();
  // Puts the keyboard focus into the text field.
  void focus_text();
  // Shows or hides the bar; the window makes room for it.
  void set_open(bool open);
  bool is_open() const { return !isHidden(); }
  // Whether the size field holds a size it understands (an empty field is none).
  bool size_understood() const { return size_understood_; }

 signals:
  // A field changed: the filter to show.
  void filter_changed();
  // Esc or the close button: the bar is to close and show every group again.
  void close_requested();
  // The bar was shown or hidden.
  void open_changed(bool open);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const vr::Texts* texts_ = nullptr;
  QLabel* text_label_ = nullptr;
  QLineEdit* text_ = nullptr;
  QLabel* size_label_ = nullptr;
  QLineEdit* size_ = nullptr;
  ElidedLabel* folder_ = nullptr;
  QToolButton* close_ = nullptr;
  HoverHints* hints_ = nullptr;
  std::string folder_path_;
  std::int64_t min_size_ = 0;
  bool size_understood_ = true;
};

}  // namespace vr::results
