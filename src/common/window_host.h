#pragma once
// Every window of the program is run through this interface, so window tests can script it.

class QDialog;

namespace vr {

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Runs the window modally and returns its result code (QDialog::Accepted or Rejected).
  virtual int run(QDialog& window) = 0;
};

// Production: the window's own modal loop.
class QtWindowHost : public WindowHost {
 public:
  int run(QDialog& window) override;
};

}  // namespace vr
