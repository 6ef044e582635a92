/*
 * Runs a dialog in its own modal loop, returning only when that ends.
 */
#include "common/window_host.h"

#include <QDialog>

namespace vr {

int QtWindowHost::run(QDialog& window) { return window.exec(); }

}  // namespace vr
