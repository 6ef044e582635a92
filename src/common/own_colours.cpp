/*
 * Gives widgets colours of their own that switch between a light and a dark form with the
 * application's palette. set_own_colours() hangs a keeper on the widget, which paints at once and
 * is then listed with a single watcher on the application. When the application's palette changes,
 * the watcher has each listed keeper choose its forms again. A QApplication must exist before the
 * first call, since the watcher installs itself there.
 */
#include "common/own_colours.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vr {
namespace {

// Keeps the widget's own colours in the form of the application's palette.
class ColourKeeper : public QObject {
 public:
  ColourKeeper(QWidget& widget, std::vector<std::pair<QPalette::ColorRole, Shade>> roles)
      : QObject(&widget), widget_(widget), roles_(std::move(roles)) {
    apply();
  }

  // Starts from the widget's present palette, so roles not listed keep their colours, as does the
  // disabled group.
  void apply() {
    const bool dark = dark_palette();
    QPalette palette = widget_.palette();
    for (const auto& [role, shade] : roles_) {
      for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, role, dark ? shade.dark : shade.light);
      }
    }
    widget_.setPalette(palette);
  }

 private:
  QWidget& widget_;
  std::vector<std::pair<QPalette::ColorRole, Shade>> roles_;
};

// A new application palette is told to the application alone: it is passed on to every keeper.
class PaletteWatcher : public QObject {
 public:
  static PaletteWatcher& instance() {
    static PaletteWatcher* watcher = [] {
      auto* made = new PaletteWatcher;
      qApp->installEventFilter(made);
      return made;
    }();
    return *watcher;
  }
  void add(ColourKeeper* keeper) {
    keepers_.push_back(keeper);
    // By the time destroyed is sent, only the QObject part of the keeper is left, so the list
    // holds QObject pointers and the entry is found by address alone.
    connect(keeper, &QObject::destroyed, this, [this](QObject* gone) { std::erase(keepers_, gone); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
      for (QObject* keeper : keepers_) static_cast<ColourKeeper*>(keeper)->apply();
    }
    // The event is only observed: returning true would keep it from the application itself.
    return false;
  }

 private:
  PaletteWatcher() : QObject(qApp) {}
  std::vector<QObject*> keepers_;
};

double luminance(const QColor& colour) {
  const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const QColor rgb = colour.toRgb();
  return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

}  // namespace

bool dark_palette() {
  const QPalette palette = QApplication::palette();
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void set_own_colours(QWidget& widget, std::vector<std::pair<QPalette::ColorRole, Shade>> roles) {
  PaletteWatcher::instance().add(new ColourKeeper(widget, std::move(roles)));
}

double contrast_ratio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  // White on black gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1; taking the larger
  // luminance first makes the order of the arguments irrelevant.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace vr
