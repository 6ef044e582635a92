#pragma once
// A window host for window tests: each window the program opens is handed to the next scripted
// step, which may fill its fields and press its buttons; the window's result is returned. A window
// that no step expects fails the test.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "common/window_host.h"

class QDialog;

namespace vr::test {

class ScriptedWindows : public vr::WindowHost {
 public:
  using Step = std::function<void(QDialog&)>;

  // The next window must bear this object name; step acts on it (it may close it with
  // accept(), reject() or done()). Without a step the window is closed with reject().
  void expect(const QString& object_name, Step step = {});

  int run(QDialog& window) override;

  // Object names of the windows run so far.
  const QStringList& opened() const { return opened_; }
  bool exhausted() const { return script_.empty(); }
  bool failed() const { return failed_; }
  void clear() {
    script_.clear();
    opened_.clear();
    failed_ = false;
  }

 private:
  struct Expected {
    QString object_name;
    Step step;
  };
  std::deque<Expected> script_;
  QStringList opened_;
  bool failed_ = false;
};

}  // namespace vr::test
