#pragma once
// Lookup of the language table's entries, for logic that builds visible texts.

#include <string>

namespace vr {

// Names of the language table's entries; the value is the entry's number. The entries up to
// JunkDeletedCount are the numbered texts of the language files, in file order (the comment gives the
// number). After them come the program's own entries, found in a language file by name.
//
// To add an own text:
//   1. a name here, anywhere before OwnEnd (beside the entries it goes with);
//   2. its Russian wording in lang/own_texts.cpp, a VR_OWN row at the same place in that table;
//   3. a line "Name=text" in the "@Own" section of resources/Language/VR51_Eng.lvr, VR51_Fra.lvr
//      and VR51_Deu.lvr (anywhere in the section; the text is taken as it stands).
// The language tests fail while a shipped file lacks the line or has a key that names no entry.
enum class T : int {
  // The numbered texts of the language files.
  FileMenu = 0,               // #0
  CreateListItem,             // #1
  StartSearchItem,            // #2
  AddFolderItem,              // #3
  SaveListItem,               // #4
  OpenSavedListItem,          // #5
  ExitItem,                   // #6
  EditMenu,                   // #7
  ClearWindowItem,            // #8
  UndoAdditionItem,           // #9
  OpenFileItem,               // #10
  OpenFolderItem,             // #11
  CopyFileItem,               // #12
  DeleteFileItem,             // #13
  RemoveRowItem,              // #14
  FileInfoItem,               // #15
  PopupClearWindow,           // #16
  PopupOpenFile,              // #17
  PopupCopyFile,              // #18
  PopupDeleteFile,            // #19
  PopupOpenFolder,            // #20
  PopupFileInfo,              // #21
  OptionsMenu,                // #22
  LanguageItem,               // #23
  SettingsItem,               // #24
  HelpMenu,                   // #25
  HelpItem,                   // #26
  AboutItem,                  // #27
  MaskCaption,                // #28
  SearchFolderCaption,        // #29
  StatisticsCaption,          // #30
  FoldersFoundCaption,        // #31
  FilesFoundCaption,          // #32
  ElapsedCaption,             // #33
  Reserved34,                 // #34
  Reserved35,                 // #35
  ClearWindowButton,          // #36
  CopyFileButton,             // #37
  DeleteFileButton,           // #38
  OpenFileButton,             // #39
  FileInfoButton,             // #40
  CreateListTip,              // #41
  StartSearchTip,             // #42
  OpenSavedListTip,           // #43
  SaveListTip,                // #44
  SettingsTip,                // #45
  AddFolderTip,               // #46
  UndoAdditionTip,            // #47
  RecoveryTip,                // #48
  JunkReportTip,              // #49
  ReloadTip,                  // #50
  ClearWindowTip,             // #51
  CopyFileTip,                // #52
  DeleteFileTip,              // #53
  RemoveRowTip,               // #54
  FileInfoTip,                // #55
  HelpTip,                    // #56
  AboutTip,                   // #57
  ExitTip,                    // #58
  StopTip,                    // #59
  SettingsTitle,              // #60
  MainPage,                   // #61
  OtherPage,                  // #62
  MiscellaneousGroup,         // #63
  CopyFolderCaption,          // #64
  ShowLoadingOption,          // #65
  ShowScannedPathsOption,     // #66
  JunkReportOption,           // #67
  ShowContentsOption,         // #68
  ByteCompareOption,          // #69
  AutoSearchOption,           // #70
  ExcludedMasksCaption,       // #71
  JunkMasksCaption,           // #72, the junk masks' caption in the settings window
  DefaultsButton,             // #73
  MarkAllButton,              // #74
  SaveSettingsButton,         // #75
  SettingsCloseButton,        // #76
  AddMaskButton,              // #77
  RemoveMaskButton,           // #78
  InvertAllButton,            // #79
  AboutTitle,                 // #80
  AboutCloseButton,           // #81
  FileInfoTitle,              // #82
  FileInfoHeading,            // #83, the file information window's heading
  InfoPathCaption,            // #84
  InfoSizeCaption,            // #85
  InfoDateCaption,            // #86
  InfoTimeCaption,            // #87
  PreviousButton,             // #88
  NextButton,                 // #89
  InfoCloseButton,            // #90
  PreviousTip,                // #91
  NextTip,                    // #92
  RecoveryTitle,              // #93
  RecoveryDeleteButton,       // #94
  RestoreButton,              // #95
  RecoveryPropertiesButton,   // #96
  RecoveryRemoveRowButton,    // #97
  DeleteAllButton,            // #98
  RestoreAllButton,           // #99
  RecoveryCloseButton,        // #100
  DeletedFileTitle,           // #101
  DeletedPathCaption,         // #102
  DeletedSizeCaption,         // #103
  DeletedFileCloseButton,     // #104
  SaveNameTitle,              // #105
  SaveNamePrompt,             // #106
  SaveNameSaveButton,         // #107
  SaveNameCancelButton,       // #108
  SavedListsTitle,            // #109
  SavedListsOpenButton,       // #110
  SavedListsDeleteButton,     // #111
  SavedListsDeleteAllButton,  // #112
  SavedListsCloseButton,      // #113
  HelpTitle,                  // #114
  PurposeTopic,               // #115
  InterfaceTopic,             // #116
  SettingsTopic,              // #117
  Reserved118,                // #118
  HelpCloseButton,            // #119
  LanguageTitle,              // #120
  ApplyButton,                // #121
  LanguageCloseButton,        // #122
  JunkReportTitle,            // #123
  EraseReportButton,          // #124
  JunkReportCloseButton,      // #125
  QuestionTitle,              // #126
  MessageTitle,               // #127
  ErrorTitle,                 // #128
  CloseWindow,                // #129
  CopiesFoundZero,            // #130
  CopiesFound,                // #131
  FileCount,                  // #132
  FileCountZero,              // #133
  LanguageFileDamaged,        // #134
  January,                    // #135
  February,                   // #136
  March,                      // #137
  April,                      // #138
  May,                        // #139
  June,                       // #140
  July,                       // #141
  August,                     // #142
  September,                  // #143
  October,                    // #144
  November,                   // #145
  December,                   // #146
  YearWord,                   // #147
  Year2000,                   // #148
  Year2001,                   // #149
  Year2002,                   // #150
  Year2003,                   // #151
  Year2004,                   // #152
  Year2005,                   // #153
  Year2006,                   // #154
  Year2007,                   // #155
  Year2008,                   // #156
  Year2009,                   // #157
  Kilobytes,                  // #158
  Megabytes,                  // #159
  Gigabytes,                  // #160
  DriveColumn,                // #161
  FolderColumn,               // #162
  FileNameColumn,             // #163
  SizeColumn,                 // #164
  CreationDateColumn,         // #165
  CreationTimeColumn,         // #166
  DeletedPathColumn,          // #167
  DeletedSizeColumn,          // #168
  DeletionDateColumn,         // #169
  DeletionTimeColumn,         // #170
  SaveChangesQuestion,        // #171
  NoFileListToResave,         // #172
  NoCopyListToResave,         // #173
  FoldersWord,                // #174
  Reserved175,                // #175
  Version,                    // #176
  Reserved177,                // #177
  Reserved178,                // #178
  Reserved179,                // #179
  ProgramPurpose,             // #180
  Reserved181,                // #181
  ChooseFolder,               // #182
  NoCount,                    // #183
  ScanningFolder,             // #184
  ByteCompareQuestion,        // #185
  FolderChecked,              // #186
  MaskSearched,               // #187
  NoFilesWithMask,            // #188
  ListCreatedJunkDeleted,     // #189
  ListCreated,                // #190
  CopiesHeading,              // #191
  NoFileList,                 // #192
  NoFilesFound,               // #193
  TooFewFiles,                // #194
  Unknown,                    // #195
  LoadingReferences,          // #196
  LoadingFiles,               // #197
  FilesOf,                    // #198
  TakenForSearch,             // #199
  MemoryLoading,              // #200
  SearchingCopies,            // #201
  OfWord,                     // #202
  CheckingFile,               // #203
  WritingCopyList,            // #204
  ByteChecking,               // #205
  CheckedFileSize,            // #206
  CopiesFoundTwo,             // #207
  CheckingCopies,             // #208
  PreparingCopies,            // #209
  RowLimit,                   // #210
  NoSavedLists,               // #211
  SavedListsCount,            // #212
  NoFileListFile,             // #213
  NoCopyListFile,             // #214
  NoListToAddTo,              // #215
  AddingFolder,               // #216
  ListExtendedJunkDeleted,    // #217
  ListExtended,               // #218
  NoCopyReferences,           // #219
  LoadedReferencesZero,       // #220
  LoadingCopyList,            // #221
  NotACopyList,               // #222
  OldCopyList,                // #223
  ListedFilesMissing,         // #224
  LoadedReferencesTwo,        // #225
  LoadedWord,                 // #226
  NotLoadedWord,              // #227
  ReferencesTotalSize,        // #228
  LoadedReferences,           // #229
  CopyListNotFound,           // #230
  AdditionCancelled,          // #231
  DeleteFileQuestion,         // #232
  FromFolder,                 // #233
  DeleteFileTitle,            // #234
  CannotDeleteFile,           // #235
  CopyWord,                   // #236
  ToWord,                     // #237
  FileExistsCopyAs,           // #238
  CannotCopyFile,             // #239
  Reserved240,                // #240
  Reserved241,                // #241
  StoppedByUser,              // #242
  SearchFolderHint,           // #243
  CreateListHint,             // #244
  StartSearchHint,            // #245
  StopHint,                   // #246
  ExitHint,                   // #247
  ActionLineHint,             // #248
  DetailLineHint,             // #249
  ResultsViewHint,            // #250
  ClearWindowHint,            // #251
  OpenSavedListHint,          // #252
  SaveListHint,               // #253
  SettingsHint,               // #254
  AddFolderHint,              // #255
  UndoAdditionHint,           // #256
  RecoveryHint,               // #257
  ReloadHint,                 // #258
  CopyFileHint,               // #259
  DeleteFileHint,             // #260
  RemoveRowHint,              // #261
  FileInfoHint,               // #262
  AboutHint,                  // #263
  ActionBarHint,              // #264
  DetailBarHint,              // #265
  CopyFileButtonHint,         // #266
  FileInfoButtonHint,         // #267
  RemoveRowButtonHint,        // #268
  JunkReportHint,             // #269
  TotalFiles,                 // #270
  UnusedOpenFileText,         // #271, which no window shows
  FileExistsReplace,          // #272
  OpenFileHint,               // #273
  HelpHint,                   // #274
  Reserved275,                // #275
  ShowLoadingHint,            // #276
  ShowScannedPathsHint,       // #277
  JunkReportOptionHint,       // #278
  ShowContentsHint,         // #279, the hint of the show-contents box (its wording speaks of the junk report)
  AutoSearchHint,           // #280
  DefaultsHint,             // #281
  MarkAllHint,              // #282
  SaveSettingsHint,         // #283
  CloseSettingsHint,        // #284
  CopyFolderHint,           // #285
  ChooseCopyFolderHint,     // #286
  ByteCompareHint,          // #287
  RemoveMaskQuestion,       // #288
  EnterMaskPrompt,          // #289
  MaskAlreadyAdded,         // #290
  CloseFileInfoHint,        // #291
  NextFileHint,             // #292
  PreviousFileHint,         // #293
  InfoPathHint,             // #294
  FileWord,                 // #295
  ExistsReplace,            // #296
  RecoveryListHint,         // #297
  DeleteJunkFileHint,       // #298
  RestoreJunkFileHint,      // #299
  JunkFileInfoHint,         // #300
  RecoveryRemoveRowHint,    // #301
  DeleteAllJunkHint,        // #302
  RestoreAllJunkHint,       // #303
  SavedListReferencesZero,  // #304
  DeleteSavedListHintAndQuestion,      // #305, the saved-lists Delete button's hint and its question
  SavedListsLeftCount,                 // #306, the saved-lists count line after a delete
  CannotLoadLists,                     // #307
  SavedListBoxHint,                    // #308
  OpenSavedListButtonHint,             // #309
  DeleteAllSavedListsHintAndQuestion,  // #310, the Delete all button's hint and its question
  PurposeTopicHint,                    // #311
  InterfaceTopicHint,                  // #312
  SettingsTopicHint,                   // #313
  Reserved314,                         // #314
  CloseHelpHint,                       // #315
  EraseReportHint,                     // #316
  SaveListButtonHint,                  // #317
  MaskTip,                             // #318
  ActionBarTip,                        // #319
  StatisticsTip,                       // #320
  TotalSizeWord,                       // #321
  TotalSize,                           // #322
  JunkDeletedCount,                    // #323

  // The program's own entries.
  CannotCreateFile = 324,  // the standard error box: the text, a blank, the path
  CannotCreateFolder,
  CannotOpenFolder,
  CannotOpenFile,
  ExportList,     // File menu: the list of copies to a CSV or JSON file
  ExportFailed,   // the error box, then the path
  ExportWritten,  // status bar, then the path
  FileChanged,    // a row's file changed since the search: the box, then the path
  LastCopyKept,   // delete of the last unchanged copy of a group refused: the box, then the path
  DeleteToTrash,  // Options menu, with a check mark
  GoesToTrash,    // after the delete question: where the file goes
  GoesForGood,    // after the delete question: where the file goes
  CannotTrash,    // then the path
  DeleteForGood,  // the question after CannotTrash
  RemoveExtras,   // Edit menu and the results view's popup
  CleanupTitle,   // the cleanup window's title and the action line while it runs
  KeepWhich,
  KeepFirst,
  KeepOldest,
  KeepNewest,
  KeepShortest,
  KeepUnder,         // then the folder
  ChooseKeepFolder,  // button
  KeepFolderTitle,   // the folder dialog's title
  OthersWhat,
  ActTrash,
  ActDelete,
  ActLink,
  ActClone,
  PlanGroups,  // the summary: groups, files, bytes
  PlanFiles,
  PlanFrees,
  PlanMoves,  // the plan's bytes where they go to the trash (freed only once it is emptied)
  ColumnAct,  // the preview's columns
  ColumnFile,
  ColumnKept,
  StepTrash,  // the preview and the cleanup log
  StepDelete,
  StepLink,
  StepClone,
  CleanupStart,
  CleanupClose,
  ResultFiles,  // the action line after a cleanup: files, freed, skipped
  ResultFreed,
  ResultSkipped,
  DeleteForGoodRest,  // the question after CannotTrash in a cleanup
  FilesLeftAlone,     // the scan's box: %1 is the number of files left out of the list
  CannotLoadPicture,  // file information: the text, a blank, the path, ": ", the reason
  PictureUnreadable,  // the reason: the file cannot be opened
  PictureTooLarge,    // the reason: the file is larger than the window loads
  RowsCut,            // the search at the row limit: %1 rows shown, %2 copies found
  ListRowsCut,        // a list read back at the row limit: %1 rows shown
  DayOfMonth,         // the day in a date in words: %1 is its number ("%1." in German)
  ExportListHint,     // status hints of the cleanup's menu entries and window
  RemoveExtrasHint,
  DeleteToTrashHint,
  KeepRuleHint,    // the five keep buttons
  KeepFolderHint,  // the folder field, whose tool tip is its folder
  ChooseKeepFolderHint,
  ActTrashHint,
  ActDeleteHint,
  ActLinkHint,
  ActCloneHint,
  PlanPreviewHint,
  CleanupStartHint,
  // The desktop's notification that a long job ended unseen; its body is the job's result.
  SearchEnded,
  CleanupEnded,
  ExportEnded,
  NotEqualAnyMore,     // a reloaded row's file differs from its kept copy: the box, then the path
  DeleteForGoodCount,  // the question before a cleanup that deletes: %1 files, %2 their size
  GroupsLeftOut,       // the plan: %1 groups without a file under the keep folder
  NoKeepFolder,        // the plan of the folder rule before a folder is chosen
  PreviewCut,          // under the preview: the first %1 of %2 steps shown
  NoBlockSharingHere,  // the plan of a clone where the first pair cannot share blocks
  ResultMoved,         // the action line after a cleanup that moved files to the trash
  CleanupWaits,        // the action line while another instance's cleanup holds the work folder
  ReasonChanged,       // why files were skipped, in the summary after a cleanup
  ReasonKeptChanged,
  ReasonGone,
  ReasonNotEqual,
  ReasonLinkedFolder,
  ReasonOtherFileSystem,
  ReasonNoBlockSharing,
  ReasonReadOnly,
  ReasonProtected,
  ReasonNoTrash,
  ReasonLastCopy,
  ReasonFailed,
  SortSearchOrder,  // the results header menu: the groups in the search's order
  SortByCopies,
  SortByWaste,
  SortHeaderHint,    // status hint of the header
  FilterGroupsItem,  // Edit menu: the filter bar
  FilterGroupsHint,
  FilterTextLabel,  // the filter bar
  FilterTextHint,
  FilterSizeLabel,
  FilterSizeHint,
  FilterCloseHint,
  FilterFolderLabel,  // then the folder whose groups alone are shown
  ShownGroups,        // the statistics line while the filter is on
  HiddenInOneFolder,  // the groups the across option hides
  OnlyShownGroups,    // the cleanup and the export while groups are hidden
  GroupsPastView,     // groups that the view cannot show
  AcrossItem,         // Options menu check entry
  AcrossHint,
  ProtectedPage,  // the settings window's page of protected folders
  ProtectedCaption,
  ProtectedAdd,
  ProtectedRemove,
  ProtectedFolderTitle,  // the folder dialog's title
  ProtectedListHint,
  ProtectedAddHint,
  ProtectedRemoveHint,
  ProtectedRowTip,          // the lock in the drive column
  ProtectedDeleteQuestion,  // the second question before a protected file is deleted, then the folder
  ProtectedRemoveQuestion,  // before a folder loses its protection, then the folder
  PlanProtected,            // the cleanup summary: groups of protected files only, protected files left
  UniqueFilesItem,          // Edit menu: the window of files without a copy
  UniqueFilesHint,
  UniqueTitle,      // the window's title
  UniqueFirstOnly,  // then the first searched folder
  UniqueFirstOnlyHint,
  UniqueCount,    // files listed, their size text
  UniqueListCut,  // the list was read back cut at the row limit
  UniqueNoList,   // the file list cannot be read
  UniqueExport,   // button
  UniqueExportHint,
  UniqueExportTitle,  // the save dialog's title
  UniqueListHint,
  UndoCleanupItem,  // Edit menu: undo the last cleanup
  UndoCleanupHint,
  UndoCleanupQuestion,  // then the count of files
  UndoCleanupDeleted,   // files deleted for good by the run
  UndoCleanupDone,      // the action line after an undo
  UndoReasonTaken,      // why a file did not go back
  PathColumn,           // a column of whole paths
  CloseButton,          // a window's close button
  // What a language file says of itself, not shown: the folder of its help texts under Help/ and
  // the language of Qt's own texts (the Russian wording is the default file's).
  HelpFolder,
  QtLanguage,
  CliUsage,
  CliCommandsTitle,
  CliOptionsTitle,
  CliExitCodesTitle,
  CliMoreHelp,
  CliExitDone,
  CliExitCopies,
  CliExitUsage,
  CliExitSkipped,
  CliExitStopped,
  CliWindowSynopsis,
  CliFindSynopsis,
  CliFindSummary,
  CliFindPurpose,
  CliProgramPurpose,
  CliMetaMask,
  CliMetaSize,
  CliMetaNumber,
  CliOptMask,
  CliOptExclude,
  CliOptNoDefaultExcludes,
  CliOptMinSize,
  CliOptThreads,
  CliOptAcross,
  CliOptUnique,
  CliOptJson,
  CliOptCsv,
  CliOptPrint0,
  CliOptExitCode,
  CliOptHelp,
  CliOptVersion,
  CliUnknownOption,
  CliNoValueWanted,
  CliMissingValue,
  CliBadValue,
  CliOptionsClash,
  CliNoFolders,
  CliNotAFolder,
  CliAcrossNeedsTwo,
  CliStopped,
  CliCannotWrite,
  CliEntriesSkipped,
  CliStageWalk,
  CliStageSizes,
  CliStageContents,
  CliStagePairs,
  CliStageGroups,
  CliStageActs,
  CliFolders,
  CliFiles,
  CliPerSecond,
  CliCleanSynopsis,
  CliCleanSummary,
  CliCleanPurpose,
  CliMetaRule,
  CliMetaAct,
  CliMetaFolder,
  CliOptKeep,
  CliOptAct,
  CliOptDryRun,
  CliOptProtect,
  CliOptYes,
  CliMissingOption,
  CliKeepNeedsFolder,
  CliListOrFolders,
  CliNoListOrFolder,
  CliNotAList,
  CliOnlyForFolders,
  CliNeedsYes,
  CliCannotUseWork,
  CliDeleteQuestion,
  CliYesNo,
  CliYesAnswers,
  CliNothingChanged,
  CliPlanSummary,
  CliPlanProtected,
  CliPlanLeftOut,
  CliNoCopies,
  CliStoppedCleanup,
  WhereCopiesAre,  // Edit menu: the treemap window
  WhereCopiesAreHint,
  FolderCopies,  // Edit menu: the folders that are copies
  FolderCopiesHint,
  OverviewTitle,  // the treemap window
  OverviewUp,
  OverviewUpHint,
  OverviewMapHint,
  OverviewListHint,
  OverviewFolderColumn,  // the columns of the treemap's list
  OverviewCopiesColumn,
  OverviewSizeColumn,
  OverviewFigures,   // a folder's figures: %1 extra copies, %2 their size, %3 their share of its files
  OverviewOwnFiles,  // the part of a folder's tile for the files in it, not in its subfolders
  OverviewEmpty,
  OverviewKeepRule,   // %1 is the caption of the keep rule in use
  FolderCopiesTitle,  // the window of the folders that are copies
  FolderCopiesSameNames,
  FolderCopiesSameNamesHint,
  FolderCopiesGroup,  // %1 its number, %2 its folders, %3 the files of each, %4 their size
  FolderFilesColumn,
  FolderFateColumn,
  FolderStays,
  FolderCopiesNone,
  FolderCopiesNoList,
  FolderCopiesListHint,
  KeepWhichFolder,
  FolderKeepFirst,  // the keep rules for folders, as kKeepRules orders them
  FolderKeepOldest,
  FolderKeepNewest,
  FolderKeepShortest,
  FolderKeepUnder,
  FolderKeepRuleHint,
  FolderKeepFolderTitle,
  FolderOthersWhat,
  FolderPlanFolders,
  FoldersRemoved,  // the action line after a folder cleanup, before the count
  FolderExport,
  FolderExportHint,
  FolderExportWritten,
  FolderExportFailed,
  FolderStartHint,
  OwnEnd  // one past the last own entry
};

inline constexpr int kFirstOwnEntry = static_cast<int>(T::CannotCreateFile);
inline constexpr int kOwnEntries = static_cast<int>(T::OwnEnd) - kFirstOwnEntry;

class Texts {
 public:
  virtual ~Texts() = default;
  // Text #n (UTF-8); empty when the table has no such entry.
  virtual std::string text(int n) const = 0;
  // The entry of that name.
  std::string text(T name) const { return text(static_cast<int>(name)); }
};

}  // namespace vr
