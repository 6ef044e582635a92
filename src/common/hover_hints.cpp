#include "common/hover_hints.h"

#include <QEvent>
#include <QWidget>

namespace vr {

HoverHints::HoverHints(StatusSetter set_status, QObject* parent)
    : QObject(parent), set_status_(std::move(set_status)) {}

void HoverHints::add(QWidget* control, Hint hint) {
  if (!control) return;
  if (hints_.emplace(control, std::move(hint)).second) {
    control->installEventFilter(this);
    connect(control, &QObject::destroyed, this, [this](QObject* gone) { hints_.erase(gone); });
  }
}

void HoverHints::remove(QWidget* control) {
  if (hints_.erase(control)) control->removeEventFilter(this);
}

bool HoverHints::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    if (const auto found = hints_.find(watched); found != hints_.end() && found->second) {
      set_status_(found->second());
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vr
