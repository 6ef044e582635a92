#pragma once
// The program's own pictures, drawn in code: tool bar icons, large button pictures, the splash.

#include <QIcon>
#include <QPixmap>

namespace vr::app {

enum class Art {
  CreateList, StartSearch, OpenSaved, SaveList, Settings, AddFolder, Undo, Recovery, JunkReport,
  Reload, Clear, CopyFile, DeleteFile, RemoveRow, FileInfo, Help, About, Exit, Stop
};

QIcon icon(Art art, int size = 20);
QPixmap splash_picture(int width, int height);

}  // namespace vr::app
