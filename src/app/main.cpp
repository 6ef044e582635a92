// Vantorel: finds copies of files in a folder tree.
#include <QApplication>

#include "app/startup.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  return vr::app::run_program(app);
}
