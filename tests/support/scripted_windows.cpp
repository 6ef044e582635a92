#include "scripted_windows.h"

#include <QDialog>
#include <QTest>

namespace vr::test {

void ScriptedWindows::expect(const QString& object_name, Step step) {
  script_.push_back({object_name, std::move(step)});
}

int ScriptedWindows::run(QDialog& window) {
  opened_.push_back(window.objectName());
  if (script_.empty() || script_.front().object_name != window.objectName()) {
    failed_ = true;
    QTest::qFail(qPrintable(QString("unexpected window %1").arg(window.objectName())), __FILE__, __LINE__);
    return QDialog::Rejected;
  }
  // No window of the program asks the window manager for minimise or maximise buttons.
  if (window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) {
    failed_ = true;
    QTest::qFail(qPrintable(QString("window %1 asks for title buttons").arg(window.objectName())), __FILE__,
                 __LINE__);
  }
  // Every window opens over the window it came from, as its transient child.
  if (!window.parentWidget()) {
    failed_ = true;
    QTest::qFail(qPrintable(QString("window %1 has no parent").arg(window.objectName())), __FILE__, __LINE__);
  }
  Expected next = std::move(script_.front());
  script_.pop_front();
  window.setResult(QDialog::Rejected);
  window.show();
  if (next.step) {
    next.step(window);
  } else {
    window.reject();
  }
  if (window.isVisible()) window.hide();
  return window.result();
}

}  // namespace vr::test
