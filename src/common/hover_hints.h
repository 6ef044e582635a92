#pragma once
// Shows a control's hint in a status bar while the pointer is over the control. Controls with
// no hint are silent: the status bar keeps what it shows.

#include <QObject>
#include <QString>
#include <functional>
#include <unordered_map>

class QWidget;

namespace vr {

class HoverHints : public QObject {
 public:
  using StatusSetter = std::function<void(const QString&)>;
  using Hint = std::function<QString()>;

  explicit HoverHints(StatusSetter set_status, QObject* parent = nullptr);

  // The hint is fetched each time the pointer enters the control, so it follows the language.
  void add(QWidget* control, Hint hint);
  // The control becomes silent.
  void remove(QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StatusSetter set_status_;
  std::unordered_map<QObject*, Hint> hints_;
};

}  // namespace vr
