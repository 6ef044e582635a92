#pragma once
// Which controls of the main window are available: one table with a row for the controls of
// each command (and for the main menus and the mask box), saying what every mode of the window
// makes of them. A command ends in a mode ("the search showed its rows"); the table turns that
// and what the work files hold into the state of every control. A new command is a row here.

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "common/command_id.h"

namespace vr {

// What the conditions of the table ask of the work files and of the results view.
enum class Fact {
  FileList,      // the file list exists
  UsableList,    // the file list exists and is not empty
  CopyList,      // the copy list exists
  CopyLines,     // the copy list holds copy lines after its eight header lines
  SavedLists,    // the saved-lists folder holds a saved list (a .vrl file)
  SavedFiles,    // the saved-lists folder holds any file
  StoreEntries,  // the junk store has entries: its index, and copies beside it
  StoreCopies,   // the junk store's folder holds more than one file
  StoreIndex,    // the junk store's index exists and is not empty
  JunkReport,    // the junk report exists and is not empty
  Backup,        // the addition backup exists
  Undoable,      // the cleanup log's last run did something an undo takes back, and no undo followed
  Rows,          // the results view shows rows
};
inline constexpr std::size_t kFactCount = static_cast<std::size_t>(Fact::Rows) + 1;

// The facts of one moment. Each is asked of the probe once, when a rule first needs it, so a mode
// reads only the files its rules look at.
class WorkState {
 public:
  using Probe = std::function<bool(Fact)>;
  explicit WorkState(Probe probe);
  // The facts that hold; no other does.
  WorkState(std::initializer_list<Fact> holding);

  bool operator[](Fact fact) const;

 private:
  Probe probe_;
  mutable std::array<std::optional<bool>, kFactCount> known_{};
};

// The moments at which the window's commands settle their controls, in the order of the program's
// life: its start, the long commands' starts and ends, and what the other commands change.
enum class Mode {
  Design,               // the window as built, before start-up looks at the work files
  Start,                // start-up, from the work files
  StartWithoutFolders,  // start-up when a work folder could not be made
  Stop,                 // the stop command; it first gives back what a stopped addition held
  Busy,                 // a scan, a search or a cleanup runs: only the stop button works
  ScanStarts,           // the folder for a new list was chosen
  ScanStopped,          // a scan's walk was stopped; the stop command restores the rest
  WalkDone,             // a scan's or an addition's walk took files, written to the file list
  ScanListed,           // a scan completed the copy list's header (only while the file list exists)
  WalkEnded,            // a scan or an addition ended, after the search it may have run
  AdditionStarts,       // an addition made its backup and asks for the folder
  AdditionCancelled,    // the addition's folder dialog was cancelled
  AdditionWithoutWalk,  // an addition without a mask or a folder: nothing to walk
  AdditionWalks,        // an addition's walk runs: the list commands are held off
  AdditionWalked,       // the walk ended; the held commands come back as they were
  AdditionListed,       // an addition appended its files to the file list
  AdditionUndone,       // undo gave the file list back
  SearchStopped,        // a search was stopped before its rows were made
  SearchStoppedInRows,  // a search was stopped while it made or showed its rows
  NoCandidates,         // a search found no candidate pair; the stop command follows
  PairShown,            // after the stop command: a search showed its one pair
  RowsShown,            // after the stop command: a search showed its rows, or none
  Cleared,              // clear results
  ListSaved,            // a saved list was written
  SavedListsLeft,       // a saved list was deleted, others are left in the window
  NoSavedListsLeft,     // the last saved list of the window was deleted
  NothingToReload,      // the copy list to reload holds no copy line
  ListsRefreshed,       // a reload refreshes what the work files allow
  Loading,              // a reload reads and draws its rows
  NotACopyList,         // the copy list to reload is no copy list of this program
  OldCopyList,          // the copy list to reload has a line of another program's version
  NoneReloaded,         // no file of the copy list exists any more
  RowsReloaded,         // a reload drew its rows
  Reloaded,             // a reload showed more than one row
  ViewEmptied,          // the last rows left the results view
  StoreEmptied,         // the recovery window emptied the junk store and dropped its index
  ReportLineWritten,    // a junk report line was written
  ReportErased,         // the junk report was erased
  CleanupRuns,          // a cleanup starts: the reload entries are put aside, then Busy
  CleanupRan,           // a cleanup ended; the reload entries come back where rows are left
  Arranged,             // the view's groups were sorted or filtered: the row commands follow its rows
  FileTrashed,          // a row's file went to the trash, which an undo can take back
  CleanupUndone,        // an undo of the last cleanup ended: as CleanupRan, but rows that came back
                        // are those of before the cleanup, so the reload entries go as with them
};
inline constexpr std::size_t kModeCount = static_cast<std::size_t>(Mode::CleanupUndone) + 1;

// The name of a mode, for messages.
const char* mode_name(Mode mode);

// What a rule does to its controls.
enum class Effect {
  keep,  // as they are
  on,
  off,
  hold,  // put their state aside for a mode that gives it back, and off
};

// A condition of the table: the effect, from the facts.
using Rule = Effect (*)(const WorkState&);

// The rule of every mode for the controls of one row; a mode not named keeps them as they are.
using Rules = std::array<Rule, kModeCount>;

// What one row switches: controls of a command, the four main menus or the mask box.
enum class WindowPart { MainMenus, MaskBox };
struct StateRow {
  std::variant<Command, WindowPart> target;
  unsigned controls = 0;  // ControlKind bits, for a command
  Rules rules{};
};

// Every row, each control of a command in exactly one.
const std::vector<StateRow>& state_table();

// The controls the table switches; the main window is one.
class Switchboard {
 public:
  Switchboard() = default;
  virtual ~Switchboard() = default;
  Switchboard(const Switchboard&) = delete;
  Switchboard& operator=(const Switchboard&) = delete;

  // Availability of the command's controls of the given kinds (ControlKind bits); a control the
  // command lacks is skipped. A menu entry is effective only while the menus are on.
  virtual void set_on(Command command, unsigned controls, bool on) = 0;
  virtual bool is_on(Command command, ControlKind control) const = 0;
  // The four main menus: while they are off, none of their entries works.
  virtual void set_menus_on(bool on) = 0;
  virtual bool menus_on() const = 0;
  virtual void set_mask_box_on(bool on) = 0;
  virtual bool mask_box_on() const = 0;
};

// The table at work on one window, with what modes have put aside.
class WindowStates {
 public:
  // Switches every row by its rule for the mode, after giving back what the mode gives back.
  void apply(Switchboard& board, Mode mode, const WorkState& state);

 private:
  struct Held {
    std::variant<Command, WindowPart> target;
    ControlKind control{};
    bool was_on = false;
  };
  std::map<Mode, std::vector<Held>> held_;  // by the mode that put them aside
};

}  // namespace vr
