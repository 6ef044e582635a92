#include "common/window_states.h"

#include <utility>

namespace vr {
namespace {

constexpr std::size_t index_of(Mode mode) { return static_cast<std::size_t>(mode); }
constexpr std::size_t index_of(Fact fact) { return static_cast<std::size_t>(fact); }

// What a mode does besides its rows: what it gives back first, and a fact without which it does
// nothing at all.
struct ModeInfo {
  Mode mode;
  const char* name;
  std::optional<Mode> gives_back = std::nullopt;  // the mode whose held controls come back first
  std::optional<Fact> needs = std::nullopt;
};

// clang-format off
constexpr ModeInfo kModes[] = {
    {Mode::Design, "design"},
    {Mode::Start, "start"},
    {Mode::StartWithoutFolders, "start without folders"},
    {Mode::Stop, "stop", Mode::AdditionWalks},
    {Mode::Busy, "busy"},
    {Mode::ScanStarts, "scan starts"},
    {Mode::ScanStopped, "scan stopped"},
    {Mode::WalkDone, "walk done"},
    // The file list just written is gone: the scan skips these commands (and the menus stay off).
    {Mode::ScanListed, "scan listed", std::nullopt, Fact::FileList},
    {Mode::WalkEnded, "walk ended"},
    {Mode::AdditionStarts, "addition starts"},
    {Mode::AdditionCancelled, "addition cancelled"},
    {Mode::AdditionWithoutWalk, "addition without walk"},
    {Mode::AdditionWalks, "addition walks"},
    {Mode::AdditionWalked, "addition walked", Mode::AdditionWalks},
    {Mode::AdditionListed, "addition listed"},
    {Mode::AdditionUndone, "addition undone"},
    {Mode::SearchStopped, "search stopped"},
    {Mode::SearchStoppedInRows, "search stopped in rows"},
    {Mode::NoCandidates, "no candidates"},
    {Mode::PairShown, "pair shown"},
    {Mode::RowsShown, "rows shown"},
    {Mode::Cleared, "cleared"},
    {Mode::ListSaved, "list saved"},
    {Mode::SavedListsLeft, "saved lists left"},
    {Mode::NoSavedListsLeft, "no saved lists left"},
    {Mode::NothingToReload, "nothing to reload"},
    {Mode::ListsRefreshed, "lists refreshed"},
    {Mode::Loading, "loading"},
    {Mode::NotACopyList, "not a copy list"},
    {Mode::OldCopyList, "old copy list"},
    {Mode::NoneReloaded, "none reloaded"},
    {Mode::RowsReloaded, "rows reloaded"},
    {Mode::Reloaded, "reloaded"},
    {Mode::ViewEmptied, "view emptied"},
    {Mode::StoreEmptied, "store emptied"},
    {Mode::ReportLineWritten, "report line written"},
    {Mode::ReportErased, "report erased"},
    {Mode::CleanupRuns, "cleanup runs"},
    {Mode::CleanupRan, "cleanup ran", Mode::CleanupRuns},
    {Mode::Arranged, "arranged"},
    {Mode::FileTrashed, "file trashed"},
    {Mode::CleanupUndone, "cleanup undone", Mode::CleanupRuns},
};
// clang-format on

constexpr bool modes_in_order() {
  for (std::size_t i = 0; i < std::size(kModes); ++i) {
    if (index_of(kModes[i].mode) != i) return false;
  }
  return std::size(kModes) == kModeCount;
}
static_assert(modes_in_order(), "kModes lists every mode in the order of the enum");

// ---- Rules ---------------------------------------------------------------------------------

Effect keep(const WorkState&) { return Effect::keep; }
Effect on(const WorkState&) { return Effect::on; }
Effect off(const WorkState&) { return Effect::off; }
Effect hold(const WorkState&) { return Effect::hold; }
// On while the fact holds, else as they are: a refresh turns on, never off.
template <Fact F>
Effect on_if(const WorkState& state) {
  return state[F] ? Effect::on : Effect::keep;
}
// On exactly while the fact holds.
template <Fact F>
Effect as(const WorkState& state) {
  return state[F] ? Effect::on : Effect::off;
}

// The rules of a row: those of the base, with the modes named changed.
Rules rules(const Rules& base, std::initializer_list<std::pair<Mode, Rule>> named) {
  Rules made = base;
  for (const auto& [mode, rule] : named) made[index_of(mode)] = rule;
  return made;
}

// The rules of a row from the modes it names; the others keep its controls as they are.
Rules rules(std::initializer_list<std::pair<Mode, Rule>> named) {
  Rules none;
  none.fill(&keep);
  return rules(none, named);
}

// Named conditions of single rows.

// WalkDone, the start-search tool button: off when the list just written is gone, on when it is
// usable; an empty list leaves it as it was (its image button and menu entry come on).
Effect search_tool_after_walk(const WorkState& s) {
  if (!s[Fact::FileList]) return Effect::off;
  return s[Fact::UsableList] ? Effect::on : Effect::keep;
}

// RowsShown, the reload entries: off while the search's rows are shown; with none, on where the
// copy list exists.
Effect reload_after_search(const WorkState& s) {
  return s[Fact::Rows] ? Effect::off : on_if<Fact::CopyList>(s);
}

// CleanupRan: where rows are left, the reload entries as the cleanup found them (given back);
// with none left, the menu entry from the copy lines and the tool button from the copy list.
Effect reload_entry_after_cleanup(const WorkState& s) {
  return s[Fact::Rows] ? Effect::keep : as<Fact::CopyLines>(s);
}
Effect reload_button_after_cleanup(const WorkState& s) {
  return s[Fact::Rows] ? Effect::keep : as<Fact::CopyList>(s);
}

// CleanupUndone: rows shown again are a search's or a reload's, which take the reload entries
// away; with none shown, as after a cleanup.
Effect reload_entry_after_undo(const WorkState& s) {
  return s[Fact::Rows] ? Effect::off : as<Fact::CopyLines>(s);
}
Effect reload_button_after_undo(const WorkState& s) {
  return s[Fact::Rows] ? Effect::off : as<Fact::CopyList>(s);
}

// An undo of a cleanup ends as the cleanup did, wherever a row does not name it otherwise.
std::vector<StateRow> undo_ends_as_cleanup(std::vector<StateRow> rows) {
  for (StateRow& row : rows) {
    Rule& undone = row.rules[index_of(Mode::CleanupUndone)];
    if (undone == &keep) undone = row.rules[index_of(Mode::CleanupRan)];
  }
  return rows;
}

}  // namespace

WorkState::WorkState(Probe probe) : probe_(std::move(probe)) {}

WorkState::WorkState(std::initializer_list<Fact> holding) {
  known_.fill(false);
  for (Fact fact : holding) known_[index_of(fact)] = true;
}

bool WorkState::operator[](Fact fact) const {
  auto& known = known_[index_of(fact)];
  if (!known) known = probe_ && probe_(fact);
  return *known;
}

const char* mode_name(Mode mode) { return kModes[index_of(mode)].name; }

const std::vector<StateRow>& state_table() {
  using enum Mode;
  using F = Fact;
  // clang-format off
  // What the window takes away while a long command runs and gives back when it ends: the exit
  // tool and image buttons, the help group, the main menus and the mask box.
  static const Rules kWhenIdle =
      rules({{Design, on}, {Stop, on}, {Busy, off}, {ScanListed, on}, {RowsShown, on}, {CleanupRan, on}});
  // The result commands: their menu entries, tool buttons and bottom buttons.
  static const Rules kResultCommandRules =
      rules({{Design, off}, {Busy, off}, {PairShown, on}, {RowsShown, as<F::Rows>}, {Cleared, off},
             {NotACopyList, on}, {OldCopyList, off}, {Loading, off}, {RowsReloaded, on}, {Reloaded, on},
             {ViewEmptied, off}, {CleanupRan, as<F::Rows>}, {Arranged, as<F::Rows>}});
  // The entries of the results view's popup menu. A view emptied by its rows' commands keeps them.
  static const Rules kPopupEntryRules =
      rules({{Design, off}, {Busy, off}, {NoCandidates, on}, {PairShown, on}, {RowsShown, on_if<F::Rows>},
             {Cleared, off}, {NotACopyList, on}, {Loading, off}, {Reloaded, on}, {CleanupRan, as<F::Rows>},
             {Arranged, as<F::Rows>}});
  // Start search's image button and menu entry; its tool button differs after a walk only.
  static const Rules kSearchRules =
      rules({{Design, off}, {Start, on_if<F::UsableList>}, {Stop, on}, {Busy, off}, {WalkDone, as<F::FileList>},
             {ScanListed, on_if<F::UsableList>}, {AdditionWalks, hold}, {SearchStopped, on}, {RowsShown, on},
             {ListsRefreshed, on_if<F::UsableList>}, {Loading, off}, {NoneReloaded, on_if<F::UsableList>},
             {Reloaded, on}, {CleanupRan, as<F::UsableList>}});
  // Open saved list's tool button; an addition takes its menu entry away too.
  static const Rules kOpenSavedRules =
      rules({{Design, off}, {Start, on_if<F::SavedLists>}, {Stop, on}, {Busy, off},
             {ScanListed, on_if<F::SavedLists>}, {AdditionWalks, hold}, {RowsShown, on_if<F::SavedLists>},
             {ListSaved, on}, {SavedListsLeft, on}, {NoSavedListsLeft, off}, {ListsRefreshed, on_if<F::SavedFiles>},
             {Loading, off}, {NoneReloaded, on_if<F::SavedFiles>}, {Reloaded, on}, {CleanupRan, on_if<F::SavedLists>}});
  // Reload's menu entry; its tool button differs after a clear and a cleanup.
  static const Rules kReloadRules =
      rules({{Design, off}, {Start, as<F::CopyLines>}, {Stop, on_if<F::CopyLines>}, {Busy, off},
             {ScanListed, on_if<F::CopyLines>}, {AdditionWalks, hold}, {PairShown, off},
             {RowsShown, reload_after_search}, {Cleared, as<F::CopyLines>}, {NothingToReload, off},
             // A reload turns the group on and its loading state off again at once.
             {Loading, off}, {NoneReloaded, off}, {Reloaded, off}, {ViewEmptied, on_if<F::CopyList>},
             {CleanupRuns, hold}, {CleanupRan, reload_entry_after_cleanup}, {CleanupUndone, reload_entry_after_undo}});
  // Undo's menu entry; the busy and the loading states take its tool button only.
  static const Rules kUndoRules =
      rules({{Design, off}, {ScanStarts, off}, {AdditionWalks, hold}, {AdditionListed, on}, {AdditionUndone, off},
             {RowsShown, as<F::Backup>}, {CleanupRan, as<F::Backup>}});
  // The help tool button: the help group's, and on wherever the result commands come on.
  static const Rules kHelpButtonRules =
      rules(kWhenIdle, {{PairShown, on}, {NotACopyList, on}, {RowsReloaded, on}, {Reloaded, on}});

  constexpr unsigned kButtons = kToolButton | kImageButton;
  static const std::vector<StateRow> rows = undo_ends_as_cleanup({
      {Command::CreateList, kButtons | kMenuEntry,
       rules({{Design, on}, {Stop, on}, {Busy, off}, {ScanStopped, on}, {WalkDone, on}, {ScanListed, on},
              {AdditionWalks, hold}, {SearchStoppedInRows, on}, {RowsShown, on}, {ListsRefreshed, on},
              {Loading, off}, {NoneReloaded, on}, {Reloaded, on}, {CleanupRan, on}})},
      {Command::StartSearch, kImageButton | kMenuEntry, kSearchRules},
      {Command::StartSearch, kToolButton, rules(kSearchRules, {{WalkDone, search_tool_after_walk}})},
      {Command::AddFolder, kToolButton | kMenuEntry,
       rules({{Design, off}, {Start, on_if<F::UsableList>}, {Stop, on_if<F::FileList>}, {Busy, off},
              {WalkDone, as<F::FileList>}, {ScanListed, on}, {AdditionStarts, off}, {AdditionCancelled, on},
              {RowsShown, on}, {ListsRefreshed, on_if<F::UsableList>}, {Loading, off},
              {NoneReloaded, on_if<F::UsableList>}, {Reloaded, on}, {CleanupRan, as<F::UsableList>}})},
      {Command::SaveList, kToolButton | kMenuEntry,
       rules({{Design, off}, {Start, on_if<F::FileList>}, {Stop, on}, {Busy, off}, {ScanListed, on},
              {AdditionWalks, hold}, {RowsShown, on}, {ListsRefreshed, on_if<F::UsableList>}, {Loading, off},
              {NoneReloaded, on_if<F::UsableList>}, {Reloaded, on}, {CleanupRan, on}})},
      {Command::OpenSaved, kToolButton, kOpenSavedRules},
      {Command::OpenSaved, kMenuEntry,
       rules(kOpenSavedRules, {{AdditionStarts, off}, {AdditionWithoutWalk, on_if<F::SavedLists>}})},
      {Command::ExportList, kMenuEntry, kResultCommandRules},
      // The exit menu entry: the busy state leaves it, the menus being off; an addition takes it.
      {Command::Exit, kMenuEntry,
       rules({{Design, on}, {Stop, on}, {WalkDone, on}, {ScanListed, on}, {AdditionStarts, off},
              {AdditionCancelled, on}, {AdditionWithoutWalk, on}, {RowsShown, on}, {CleanupRan, on}})},
      {Command::Exit, kButtons, kWhenIdle},
      {Command::Reload, kMenuEntry, kReloadRules},
      {Command::Reload, kToolButton,
       rules(kReloadRules, {{Cleared, as<F::CopyList>}, {CleanupRan, reload_button_after_cleanup},
                            {CleanupUndone, reload_button_after_undo}})},
      {Command::Clear, kMenuEntry | kToolButton | kBottomButton, kResultCommandRules},
      {Command::Clear, kPopupEntry, kPopupEntryRules},
      {Command::Undo, kMenuEntry, kUndoRules},
      {Command::Undo, kToolButton, rules(kUndoRules, {{Busy, off}, {Loading, off}})},
      {Command::OpenFile, kMenuEntry | kBottomButton, kResultCommandRules},
      {Command::OpenFile, kPopupEntry, kPopupEntryRules},
      {Command::OpenFolder, kMenuEntry, kResultCommandRules},
      {Command::OpenFolder, kPopupEntry, kPopupEntryRules},
      {Command::CopyFile, kMenuEntry | kToolButton | kBottomButton, kResultCommandRules},
      {Command::CopyFile, kPopupEntry, kPopupEntryRules},
      {Command::DeleteFile, kMenuEntry | kToolButton | kBottomButton, kResultCommandRules},
      {Command::DeleteFile, kPopupEntry, kPopupEntryRules},
      {Command::RemoveRow, kMenuEntry | kToolButton, kResultCommandRules},
      {Command::FileInfo, kMenuEntry | kToolButton | kBottomButton, kResultCommandRules},
      {Command::FileInfo, kPopupEntry, kPopupEntryRules},
      {Command::RemoveExtras, kMenuEntry, kResultCommandRules},
      {Command::RemoveExtras, kPopupEntry, kPopupEntryRules},
      {Command::UndoCleanup, kMenuEntry,
       rules({{Design, off}, {Start, as<F::Undoable>}, {StartWithoutFolders, off}, {CleanupRan, as<F::Undoable>},
              {FileTrashed, as<F::Undoable>}})},
      {Command::WhereCopies, kMenuEntry, kResultCommandRules},
      {Command::FolderCopies, kMenuEntry, kResultCommandRules},
      // The filter stays at hand while it hides every group.
      {Command::FilterGroups, kMenuEntry, rules(kResultCommandRules, {{Arranged, on}})},
      {Command::UniqueFiles, kMenuEntry, rules(kResultCommandRules, {{Arranged, on}})},
      {Command::Recovery, kToolButton,
       rules({{Design, off}, {Start, on_if<F::StoreEntries>}, {Stop, on_if<F::StoreIndex>}, {Busy, off},
              {WalkDone, on_if<F::StoreEntries>}, {ScanListed, on_if<F::StoreIndex>}, {RowsShown, on_if<F::StoreIndex>},
              {ListsRefreshed, on_if<F::StoreCopies>}, {StoreEmptied, off}, {CleanupRan, on_if<F::StoreIndex>}})},
      {Command::JunkReport, kToolButton,
       rules({{Design, off}, {Start, as<F::JunkReport>}, {StartWithoutFolders, as<F::JunkReport>},
              {Stop, on_if<F::JunkReport>}, {Busy, off}, {WalkEnded, on_if<F::JunkReport>},
              {PairShown, on_if<F::JunkReport>}, {RowsShown, on_if<F::JunkReport>}, {Loading, off},
              {NoneReloaded, as<F::JunkReport>}, {Reloaded, on}, {ReportLineWritten, on}, {ReportErased, off},
              {CleanupRan, on_if<F::JunkReport>}})},
      {Command::Settings, kToolButton | kMenuEntry, rules(kWhenIdle, {{AdditionWalks, hold}})},
      {Command::Language, kMenuEntry, rules({{Design, on}})},
      {Command::DeleteToTrash, kMenuEntry, rules({{Design, on}})},
      {Command::Across, kMenuEntry, rules({{Design, on}})},
      {Command::Help, kMenuEntry, kWhenIdle},
      {Command::Help, kToolButton, kHelpButtonRules},
      {Command::About, kMenuEntry | kToolButton, kWhenIdle},
      // The stop button: on only while a scan, an addition's walk, a search or a cleanup runs.
      {Command::Stop, kImageButton,
       rules({{Design, off}, {Stop, off}, {Busy, on}, {ScanStarts, on}, {WalkDone, off}, {AdditionWalks, on},
              {AdditionWalked, off}, {RowsShown, off}, {CleanupRan, off}})},
      {WindowPart::MainMenus, 0, kWhenIdle},
      {WindowPart::MaskBox, 0, kWhenIdle},
  });
  // clang-format on
  return rows;
}

namespace {

bool is_on(const Switchboard& board, const std::variant<Command, WindowPart>& target, ControlKind control) {
  if (const auto* command = std::get_if<Command>(&target)) return board.is_on(*command, control);
  return std::get<WindowPart>(target) == WindowPart::MainMenus ? board.menus_on() : board.mask_box_on();
}

void set_on(Switchboard& board, const std::variant<Command, WindowPart>& target, unsigned controls, bool on) {
  if (const auto* command = std::get_if<Command>(&target)) {
    board.set_on(*command, controls, on);
  } else if (std::get<WindowPart>(target) == WindowPart::MainMenus) {
    board.set_menus_on(on);
  } else {
    board.set_mask_box_on(on);
  }
}

}  // namespace

void WindowStates::apply(Switchboard& board, Mode mode, const WorkState& state) {
  const ModeInfo& info = kModes[index_of(mode)];
  if (info.gives_back) {
    const auto held = held_.find(*info.gives_back);
    if (held != held_.end()) {
      for (const Held& h : held->second) set_on(board, h.target, h.control, h.was_on);
      held_.erase(held);
    }
  }
  if (info.needs && !state[*info.needs]) return;
  std::vector<Held> holding;
  for (const StateRow& row : state_table()) {
    const Effect effect = row.rules[index_of(mode)](state);
    if (effect == Effect::keep) continue;
    if (effect == Effect::hold) {
      if (std::holds_alternative<Command>(row.target)) {
        for (unsigned bit = 1; bit <= kEveryControl; bit <<= 1) {
          if (row.controls & bit) {
            const auto control = static_cast<ControlKind>(bit);
            holding.push_back({row.target, control, is_on(board, row.target, control)});
          }
        }
      } else {
        holding.push_back({row.target, ControlKind{}, is_on(board, row.target, ControlKind{})});
      }
    }
    set_on(board, row.target, row.controls, effect == Effect::on);
  }
  if (!holding.empty()) held_[mode] = std::move(holding);
}

}  // namespace vr
