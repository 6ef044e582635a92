#pragma once
// The program with something to show in every window (copies found, junk in the store, a junk
// report line, a saved list) and a tour that shows each of its windows in turn.

#include <QString>
#include <functional>
#include <string>

#include "window_harness.h"

class QWidget;

namespace vr::test {

class WindowTour {
 public:
  // The language file in use from the start: the default Russian one or a shipped one
  // (resources is the folder of the shipped language files and help texts, pictures the folder
  // of the drawn pictures).
  WindowTour(const std::string& resources, const std::string& pictures,
             const std::string& language_file = "VR51_Rus.lvr");

  // Called with each window shown and exposed, once for each page of its tabs; page is the
  // window's object name, with "#N" for the tab page N past the first.
  using Visit = std::function<void(QWidget& window, const QString& page)>;
  // The main window, the splash window and the twelve windows the program opens.
  void visit_every_window(const Visit& visit);

  WindowHarness& harness() { return harness_; }
  app::MainWindow& window() { return harness_.window(); }

 private:
  void open(const char* command, const char* window_name, const Visit& visit);

  WindowHarness harness_;
};

}  // namespace vr::test
