// The state table's workings on a board of recorded controls: what modes put aside and give back,
// a mode that needs a fact, and facts read once and only when a rule asks.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "common/window_states.h"

namespace {

using vr::Command;
using vr::Fact;
using vr::Mode;

// Every control of every command, on or off, with the main menus and the mask box.
class RecordedBoard : public vr::Switchboard {
 public:
  void set_on(Command command, unsigned controls, bool on) override {
    for (unsigned bit = 1; bit <= vr::kEveryControl; bit <<= 1) {
      if (controls & bit) on_[{command, bit}] = on;
    }
  }
  bool is_on(Command command, vr::ControlKind control) const override {
    const auto found = on_.find({command, control});
    return found != on_.end() && found->second;
  }
  void set_menus_on(bool on) override { menus_ = on; }
  bool menus_on() const override { return menus_; }
  void set_mask_box_on(bool on) override { mask_ = on; }
  bool mask_box_on() const override { return mask_; }

  bool operator==(const RecordedBoard& other) const {
    return on_ == other.on_ && menus_ == other.menus_ && mask_ == other.mask_;
  }
  // Copies the states of another board.
  void copy(const RecordedBoard& other) {
    on_ = other.on_;
    menus_ = other.menus_;
    mask_ = other.mask_;
  }

 private:
  std::map<std::pair<Command, unsigned>, bool> on_;
  bool menus_ = false, mask_ = false;
};

// The facts that hold, each counted when asked.
struct CountedFacts {
  std::map<Fact, bool> holding;
  std::map<Fact, int> asked;
  vr::WorkState state() {
    return vr::WorkState([this](Fact fact) {
      ++asked[fact];
      return holding.count(fact) > 0 && holding[fact];
    });
  }
};

}  // namespace

TEST(WindowStates, TheDesignSetsEveryRow) {
  const vr::WorkState nothing{};
  for (const vr::StateRow& row : vr::state_table()) {
    const vr::Effect designed = row.rules[static_cast<std::size_t>(Mode::Design)](nothing);
    EXPECT_TRUE(designed == vr::Effect::on || designed == vr::Effect::off);
  }
}

// An addition's walk holds the list commands off; its end, or the stop command, gives each control
// back as it was, whatever the work files say meanwhile. A cleanup started inside it holds and
// gives back its own.
TEST(WindowStates, WhatAModeHoldsComesBackAsItWas) {
  for (const Mode ends : {Mode::AdditionWalked, Mode::Stop}) {
    vr::WindowStates states;
    RecordedBoard board;
    states.apply(board, Mode::Design, vr::WorkState{});
    // Reload's menu entry on and its tool button off; start search's tool button off, its
    // image button and menu entry on.
    board.set_on(Command::Reload, vr::kMenuEntry, true);
    board.set_on(Command::StartSearch, vr::kImageButton | vr::kMenuEntry, true);
    board.set_on(Command::Undo, vr::kMenuEntry | vr::kToolButton, true);

    states.apply(board, Mode::AdditionWalks, vr::WorkState{});
    for (Command held : {Command::CreateList, Command::StartSearch, Command::SaveList, Command::Reload,
                         Command::Undo, Command::Settings}) {
      EXPECT_FALSE(board.is_on(held, vr::kMenuEntry)) << vr::mode_name(ends);
    }
    EXPECT_TRUE(board.is_on(Command::Stop, vr::kImageButton));

    // A cleanup inside the walk puts aside what it finds (reload off, held by the walk) and gives
    // that back where rows are left, whatever was offered meanwhile.
    states.apply(board, Mode::CleanupRuns, vr::WorkState{});
    states.apply(board, Mode::Busy, vr::WorkState{});
    board.set_on(Command::Reload, vr::kMenuEntry | vr::kToolButton, true);
    states.apply(board, Mode::CleanupRan, vr::WorkState{Fact::Rows, Fact::CopyLines, Fact::CopyList});
    EXPECT_FALSE(board.is_on(Command::Reload, vr::kMenuEntry) ||
                 board.is_on(Command::Reload, vr::kToolButton));

    // The walk's end gives back its own; the stop command offers start search on top of it.
    states.apply(board, ends, vr::WorkState{});
    EXPECT_TRUE(board.is_on(Command::Reload, vr::kMenuEntry)) << vr::mode_name(ends);
    EXPECT_FALSE(board.is_on(Command::Reload, vr::kToolButton)) << vr::mode_name(ends);
    EXPECT_TRUE(board.is_on(Command::Undo, vr::kMenuEntry) && board.is_on(Command::Undo, vr::kToolButton))
        << vr::mode_name(ends);
    EXPECT_TRUE(board.is_on(Command::StartSearch, vr::kImageButton)) << vr::mode_name(ends);
    EXPECT_EQ(board.is_on(Command::StartSearch, vr::kToolButton), ends == Mode::Stop);
    EXPECT_FALSE(board.is_on(Command::Stop, vr::kImageButton));

    // Given back once: a later stop gives nothing back again.
    states.apply(board, Mode::Busy, vr::WorkState{});
    states.apply(board, Mode::Stop, vr::WorkState{});
    EXPECT_FALSE(board.is_on(Command::Undo, vr::kToolButton)) << vr::mode_name(ends);
  }
}

// A cleanup that leaves no row takes the reload entries from the copy list, not from what it held.
TEST(WindowStates, ACleanupWithoutRowsLeftFollowsTheCopyList) {
  vr::WindowStates states;
  RecordedBoard board;
  states.apply(board, Mode::Design, vr::WorkState{});
  board.set_on(Command::Reload, vr::kMenuEntry | vr::kToolButton, true);
  states.apply(board, Mode::CleanupRuns, vr::WorkState{});
  states.apply(board, Mode::Busy, vr::WorkState{});
  states.apply(board, Mode::CleanupRan, vr::WorkState{Fact::CopyList});
  EXPECT_FALSE(board.is_on(Command::Reload, vr::kMenuEntry));
  EXPECT_TRUE(board.is_on(Command::Reload, vr::kToolButton));
}

// An undo after a cleanup that emptied the view: the reload entries it offered go again when rows
// come back, as with a search's rows; with none back, they follow the copy list as after a
// cleanup. The other controls end as after a cleanup.
TEST(WindowStates, AnUndoEndsWithTheReloadEntriesOfItsRows) {
  struct Case {
    vr::WorkState facts;
    bool entry, button;
  };
  const Case cases[] = {
      {vr::WorkState{Fact::Rows, Fact::CopyLines, Fact::CopyList}, false, false},
      {vr::WorkState{Fact::CopyLines, Fact::CopyList}, true, true},
      {vr::WorkState{Fact::CopyList}, false, true},
  };
  for (const Case& c : cases) {
    vr::WindowStates states;
    RecordedBoard board;
    states.apply(board, Mode::Design, vr::WorkState{});
    // The cleanup left no row: the reload entries came on.
    states.apply(board, Mode::CleanupRan, vr::WorkState{Fact::CopyLines, Fact::CopyList});
    ASSERT_TRUE(board.is_on(Command::Reload, vr::kMenuEntry) &&
                board.is_on(Command::Reload, vr::kToolButton));
    states.apply(board, Mode::CleanupRuns, vr::WorkState{});
    states.apply(board, Mode::Busy, vr::WorkState{});
    RecordedBoard after_cleanup;
    after_cleanup.copy(board);
    states.apply(board, Mode::CleanupUndone, c.facts);
    EXPECT_EQ(board.is_on(Command::Reload, vr::kMenuEntry), c.entry);
    EXPECT_EQ(board.is_on(Command::Reload, vr::kToolButton), c.button);
    // Every other control as a cleanup with the same facts leaves it.
    states.apply(after_cleanup, Mode::CleanupRan, c.facts);
    board.set_on(Command::Reload, vr::kMenuEntry | vr::kToolButton, false);
    after_cleanup.set_on(Command::Reload, vr::kMenuEntry | vr::kToolButton, false);
    EXPECT_TRUE(board == after_cleanup);
  }
}

// The scan's last commands come back only while the file list it wrote is there.
TEST(WindowStates, AModeWithoutTheFactItNeedsChangesNothing) {
  vr::WindowStates states;
  RecordedBoard board;
  states.apply(board, Mode::Design, vr::WorkState{});
  states.apply(board, Mode::Busy, vr::WorkState{});
  RecordedBoard busy;
  busy.copy(board);
  states.apply(board, Mode::ScanListed, vr::WorkState{Fact::UsableList, Fact::CopyLines});
  EXPECT_TRUE(board == busy);
  states.apply(board, Mode::ScanListed, vr::WorkState{Fact::FileList});
  EXPECT_TRUE(board.menus_on() && board.mask_box_on());
}

// A fact is read when a rule needs it, once for all the rows of a mode; the busy state reads none.
TEST(WindowStates, FactsAreReadOnceAndOnlyWhenAsked) {
  vr::WindowStates states;
  RecordedBoard board;
  CountedFacts facts;
  states.apply(board, Mode::Busy, facts.state());
  EXPECT_TRUE(facts.asked.empty());
  for (const Mode mode : {Mode::Stop, Mode::RowsShown, Mode::CleanupRan, Mode::Start}) {
    facts.asked.clear();
    states.apply(board, mode, facts.state());
    EXPECT_FALSE(facts.asked.empty()) << vr::mode_name(mode);
    for (const auto& [fact, times] : facts.asked) EXPECT_EQ(times, 1) << vr::mode_name(mode);
  }
}
