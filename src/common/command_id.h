#pragma once
// The program's commands and the kinds of control through which one is offered.

namespace vr {

enum class Command {
  CreateList,
  StartSearch,
  AddFolder,
  SaveList,
  OpenSaved,
  Exit,
  Reload,
  Clear,
  Undo,
  OpenFile,
  OpenFolder,
  CopyFile,
  DeleteFile,
  RemoveRow,
  FileInfo,
  Recovery,
  JunkReport,
  Settings,
  Language,
  Help,
  About,
  ExportList,
  DeleteToTrash,
  RemoveExtras,
  UndoCleanup,
  WhereCopies,
  FolderCopies,
  FilterGroups,
  UniqueFiles,
  Across,
  Stop
};
inline constexpr int kCommandCount = static_cast<int>(Command::Stop) + 1;

// Controls of a command, as bits: a switch names the ones it changes.
enum ControlKind : unsigned {
  kMenuEntry = 1,
  kToolButton = 2,
  kImageButton = 4,
  kBottomButton = 8,
  kPopupEntry = 16,
  kEveryControl = 31,
};

}  // namespace vr
