#include "common/hover_hints.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVariant>
#include <QWidget>

#include "common/texts.h"

namespace vr {
namespace {

// The hint set a control belongs to.
const char* const kHintsProperty = "vr_hover_hints";

// A part that Qt builds inside a control: hovering it is hovering the control.
bool is_inner_part(const QWidget* widget) {
  const QWidget* parent = widget->parentWidget();
  if (!parent || widget->isWindow()) return false;
  if (widget->objectName().startsWith("qt_")) return true;
  if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent);
      area && area->viewport() == widget) {
    return true;
  }
  return qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent) ||
         qobject_cast<const QHeaderView*>(widget) || qobject_cast<const QScrollBar*>(widget);
}

}  // namespace

HoverHints::HoverHints(StatusSetter set_status, QObject* parent)
    : QObject(parent), set_status_(std::move(set_status)) {
  // Movements reach the application's filters also over controls that do not track the mouse.
  qApp->installEventFilter(this);
}

HoverHints::~HoverHints() {
  if (qApp) qApp->removeEventFilter(this);
}

QString HoverHints::hint_text(const Texts& texts, T n) {
  return "  " + QString::fromStdString(texts.text(n));
}

void HoverHints::add(QWidget* control, Hint hint) {
  if (!control) return;
  const bool added = !hints_.count(control);
  hints_[control] = std::move(hint);
  control->setProperty(kHintsProperty, QVariant::fromValue(static_cast<QObject*>(this)));
  if (added) {
    control->installEventFilter(this);
    connect(control, &QObject::destroyed, this, [this](QObject* gone) { hints_.erase(gone); });
  }
}

QString HoverHints::hint_of(const QWidget* control) {
  if (!control) return {};
  const auto* hints = qobject_cast<const HoverHints*>(control->property(kHintsProperty).value<QObject*>());
  if (!hints) return {};
  const auto found = hints->hints_.find(const_cast<QWidget*>(control));
  return found == hints->hints_.end() ? QString() : found->second();
}

void HoverHints::add_text(QWidget* control, const Texts& texts, T n) {
  add(control, [&texts, n] { return hint_text(texts, n); });
}

void HoverHints::add_neutral(QWidget* control) {
  add(control, [] { return QString(); });
}

void HoverHints::add_entry(QAction* entry, const Texts& texts, T n) {
  if (!entry) return;
  connect(entry, &QAction::hovered, this, [this, &texts, n] { set_status_(hint_text(texts, n)); });
}

void HoverHints::remove(QWidget* control) {
  if (hints_.erase(control)) control->removeEventFilter(this);
}

QWidget* HoverHints::control_at(QWidget* widget) const {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (hints_.count(w)) return w;
    if (!is_inner_part(w)) return nullptr;
  }
  return nullptr;
}

void HoverHints::show_hint_of(QObject* control) {
  const auto found = hints_.find(control);
  if (found == hints_.end()) return;
  set_status_(found->second ? found->second() : QString());
}

bool HoverHints::eventFilter(QObject* watched, QEvent* event) {
  const bool move_or_enter = event->type() == QEvent::MouseMove || event->type() == QEvent::Enter;
  if (!move_or_enter || !watched->isWidgetType()) return QObject::eventFilter(watched, event);
  auto* widget = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::MouseMove) {
    const auto* move = static_cast<QMouseEvent*>(event);
    // A movement not taken by a control travels on to its parents: only the widget under the
    // pointer counts.
    if (!widget->childAt(move->position().toPoint())) {
      if (QWidget* control = control_at(widget)) show_hint_of(control);
    }
  } else if (event->type() == QEvent::Enter && hints_.count(watched)) {
    // Entering counts as a movement over the control, unless the pointer is on a child of it
    // that is not a part of it: Qt sends the enter to every widget down to the one under the
    // pointer, so a group is entered also when the pointer lands straight on a list inside it.
    QWidget* under = nullptr;
    if (const auto* enter = dynamic_cast<QEnterEvent*>(event)) {
      const QPoint at = enter->position().toPoint();
      if (widget->rect().contains(at)) under = widget->childAt(at);
    }
    if (!under || control_at(under) == widget) show_hint_of(watched);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vr
