#pragma once
// The program's pictures: tool bar icons and large button pictures (the desktop's icon theme,
// drawn in code where it has none) and the splash, drawn in code.

#include <QIcon>
#include <QPixmap>

namespace vr::app {

enum class Art {
  CreateList,
  StartSearch,
  OpenSaved,
  SaveList,
  Settings,
  AddFolder,
  Undo,
  Recovery,
  JunkReport,
  Reload,
  Clear,
  CopyFile,
  DeleteFile,
  RemoveRow,
  FileInfo,
  Help,
  About,
  Exit,
  Stop
};

// The picture from the icon theme (a full-colour one where the desktop names none), else the
// program's own drawing; the disabled form is drawn faint.
QIcon icon(Art art, int size = 20);
// The program's own drawing.
QIcon drawn_icon(Art art, int size = 20);
// The splash picture of the logical size at the device pixel ratio.
QPixmap splash_picture(int width, int height, qreal ratio = 1.0);
// The program's icon for its windows: the installed icon theme's, else the program's own drawing
// (the one the theme's pictures are drawn from).
QIcon program_icon();

}  // namespace vr::app
