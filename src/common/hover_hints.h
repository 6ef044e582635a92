#pragma once
// Status hints: while the pointer moves over a control, its hint is written to a status bar.
// A control added with a hint is a hint control (its text, usually two blanks and a text of
// the language table) or, with an empty hint, a neutral control (the status bar is emptied);
// every other control is silent: the status bar keeps what it shows. The inner parts of a
// control (the viewport of a list, the edit field of a combo box, scroll bars) count as the
// control itself. A menu entry added with a hint shows it while the entry is highlighted.

#include <QObject>
#include <QString>
#include <functional>
#include <unordered_map>

#include "common/texts.h"

class QAction;
class QWidget;

namespace vr {

class HoverHints : public QObject {
  Q_OBJECT

 public:
  using StatusSetter = std::function<void(const QString&)>;
  using Hint = std::function<QString()>;

  explicit HoverHints(StatusSetter set_status, QObject* parent = nullptr);
  ~HoverHints() override;

  // The hint is fetched at each movement over the control, so it follows the language.
  void add(QWidget* control, Hint hint);
  // Hint control showing two blanks and the entry n of the language in use.
  void add_text(QWidget* control, const Texts& texts, T n);
  // Neutral control: a movement over it empties the status bar.
  void add_neutral(QWidget* control);
  // A menu entry showing two blanks and the entry n while the pointer or the keys highlight it.
  void add_entry(QAction* entry, const Texts& texts, T n);
  // The control becomes silent.
  void remove(QWidget* control);

  // The status hint of the control, as its movement would show it; empty for a neutral or a silent one.
  static QString hint_of(const QWidget* control);

  // Two blanks and the entry n: the form of every status hint.
  static QString hint_text(const Texts& texts, T n);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The control of this set that a movement over the widget belongs to, or none.
  QWidget* control_at(QWidget* widget) const;
  void show_hint_of(QObject* control);

  StatusSetter set_status_;
  std::unordered_map<QObject*, Hint> hints_;
};

}  // namespace vr
