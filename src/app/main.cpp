// Vantorel: finds copies of files in a folder tree.
#include <QApplication>

#include "app/startup.h"
#include "common/fd_io.h"

int main(int argc, char* argv[]) {
  vr::reserve_descriptor_table();
  QApplication app(argc, argv);
  return vr::app::run_program(app);
}
