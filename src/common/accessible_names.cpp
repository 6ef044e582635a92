/*
 * Gives the controls of a Qt window names and descriptions for screen readers, taken from the
 * captions, hints and tooltips around them. name_controls goes through the window's widgets and
 * asks name_of for each control, which tries the sources from the closest to the most general.
 * Dynamic properties mark what was given here, so a later call renews those texts and leaves names
 * set elsewhere alone. Labels marked by read_as_value take another path: a factory hands Qt a
 * ValueField for them, which computes its texts when asked.
 */
#include "common/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

#include "common/hover_hints.h"

namespace vr {
namespace {

// Set on a name or description this file gave, which it may give again.
const char* const kGivenName = "vr_given_accessible_name";
const char* const kGivenDescription = "vr_given_accessible_description";
// Marks the labels that value_fields answers for; read_as_value sets it.
const char* const kValueField = "vr_accessible_value";

// Turns a caption with shortcut marks into spoken text. A doubled ampersand stands for a real one
// and is parked as \x01 while the single ones are removed: "Save && &Quit" becomes "Save & Quit".
QString plain(QString caption) {
  caption.replace("&&", "\x01");
  caption.remove('&');
  caption.replace('\x01', '&');
  return caption.replace('\n', ' ').trimmed();
}

// Subclasses match too, so tables, trees and check boxes are covered by their base classes. Plain
// labels are not controls and get no name from name_controls.
bool is_control(const QWidget& widget) {
  return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
         qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QAbstractItemView*>(&widget) ||
         qobject_cast<const QPlainTextEdit*>(&widget) || qobject_cast<const QTextEdit*>(&widget) ||
         qobject_cast<const QProgressBar*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget);
}

// The label of the window that names the widget as its buddy.
const QLabel* buddy_label(const QWidget& window, const QWidget& widget) {
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->buddy() == &widget && !label->text().trimmed().isEmpty()) return label;
  }
  return nullptr;
}

// The caption of the group the widget stands in: its title, or the label at its head.
QString group_title(const QWidget& widget) {
  // The search goes outwards and stops at the window. A group with neither a title nor text in its
  // head label is passed over for the next one around it.
  for (const QWidget* up = widget.parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
    const auto* group = qobject_cast<const QGroupBox*>(up);
    if (!group) continue;
    if (!group->title().trimmed().isEmpty()) return plain(group->title());
    // Direct children alone are looked at, so a label deeper inside the group is not taken for its
    // caption.
    if (const auto* head = group->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        head && !head->text().trimmed().isEmpty()) {
      return plain(head->text());
    }
  }
  return {};
}

// The first source with text wins, so the order of the tests is the rule. A button is settled in
// its own branch, even with an empty result: the title of its group would give several buttons the
// same name.
QString name_of(const QWidget& window, const QWidget& widget) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    if (!plain(button->text()).isEmpty()) return plain(button->text());
    if (!widget.toolTip().trimmed().isEmpty()) return plain(widget.toolTip());
    return HoverHints::hint_of(&widget).trimmed();
  }
  // The tooltip of a progress bar comes before the buddy and group captions, unlike for the other
  // controls further down.
  if (qobject_cast<const QProgressBar*>(&widget) && !widget.toolTip().trimmed().isEmpty()) {
    return plain(widget.toolTip());
  }
  // The edit field of a combo box or spin box is named as the box.
  if (const QWidget* box = widget.parentWidget();
      box && (qobject_cast<const QComboBox*>(box) || qobject_cast<const QAbstractSpinBox*>(box))) {
    // The box goes through the same steps itself, so a label that is its buddy names the inner
    // field as well.
    return name_of(window, *box);
  }
  if (const QLabel* label = buddy_label(window, widget)) return plain(label->text());
  if (QString title = group_title(widget); !title.isEmpty()) return title;
  if (QString hint = HoverHints::hint_of(&widget).trimmed(); !hint.isEmpty()) return hint;
  if (!widget.toolTip().trimmed().isEmpty()) return plain(widget.toolTip());
  // The one list of a window is named as the window; a strip that shows a count, by its text.
  if (qobject_cast<const QAbstractItemView*>(&widget)) {
    // A table's headers and a combo box's drop-down list are item views too. They are left out of
    // the count, so a window with one table and a combo box still counts one list.
    const auto lists = window.findChildren<QAbstractItemView*>();
    const auto own = std::count_if(lists.begin(), lists.end(), [](const QAbstractItemView* list) {
      return !qobject_cast<const QHeaderView*>(list) &&
             !qobject_cast<const QComboBox*>(list->parentWidget()) && list->parentWidget() &&
             !list->parentWidget()->inherits("QComboBoxPrivateContainer");
    });
    if (own == 1) return plain(window.windowTitle());
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
    // The field's own content is the last resort, used when there is no placeholder.
    return edit->placeholderText().isEmpty() ? edit->text() : edit->placeholderText();
  }
  return {};
}

// A label read as the caption of its buddy with its text as value.
class ValueField : public QAccessibleWidget {
 public:
  explicit ValueField(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    const auto* label = static_cast<const QLabel*>(widget());
    switch (t) {
      case QAccessible::Name:
        // A name set on the label goes before the caption of its buddy, so code elsewhere can
        // override it.
        if (!label->accessibleName().isEmpty()) return label->accessibleName();
        if (const QLabel* caption = buddy_label(*label->window(), *label)) return plain(caption->text());
        return {};
      case QAccessible::Value:
        return label->text();
      case QAccessible::Description:
        // Without a description of its own the label's text is repeated here.
        return label->accessibleDescription().isEmpty() ? label->text() : label->accessibleDescription();
      default:
        return QAccessibleWidget::text(t);
    }
  }
};

// Qt asks this for every kind of object. A null result means "not mine" and lets Qt go on to its
// other factories; the returned interface belongs to Qt.
QAccessibleInterface* value_fields(const QString&, QObject* object) {
  auto* label = qobject_cast<QLabel*>(object);
  return label && label->property(kValueField).toBool() ? new ValueField(label) : nullptr;
}

}  // namespace

void name_controls(QWidget& window) {
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    if (widget->isWindow() || !is_control(*widget)) continue;
    // An empty name or one given here is worked out afresh, so calling this again after captions
    // change brings the names up to date.
    if (widget->accessibleName().isEmpty() || widget->property(kGivenName).toBool()) {
      const QString name = name_of(window, *widget);
      widget->setAccessibleName(name);
      widget->setProperty(kGivenName, true);
    }
    if (widget->accessibleDescription().isEmpty() || widget->property(kGivenDescription).toBool()) {
      QString description = HoverHints::hint_of(widget).trimmed();
      if (description.isEmpty()) description = plain(widget->toolTip());
      // The name is the last fallback, so it has to be set before this step.
      if (description.isEmpty()) description = widget->accessibleName();
      widget->setAccessibleDescription(description);
      widget->setProperty(kGivenDescription, true);
    }
  }
}

void read_as_value(QLabel& field) {
  // The static makes the installation happen once per process, however many labels are marked;
  // otherwise each call would add the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(value_fields);
    return true;
  }();
  (void)installed;
  // Qt keeps the interface it has made for an object, so the mark belongs on the label before Qt
  // first asks for it.
  field.setProperty(kValueField, true);
}

}  // namespace vr
