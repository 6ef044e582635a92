#pragma once
// The create-list, add-folder and undo commands.

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "common/command_env.h"
#include "common/packed_lines.h"

namespace vr::settings {
class SettingsStore;
}

namespace vr::scan {

class ScanCommands {
 public:
  // keep_edits is the offer to save edited results before they are replaced.
  ScanCommands(CommandEnv env, settings::SettingsStore& settings, std::function<void()> keep_edits);

  void bind();

  void create_list();
  void add_folder();
  void undo_addition();

 private:
  struct WalkRun {
    std::string folder;  // the folder walked
    PackedLines files;
    std::size_t folders = 0;
    std::size_t left_alone = 0;  // files no line file or path could name
    ListedStatuses statuses;     // of the files, for a search that starts at once
  };

  // The walk shared by create list and add folder; false when it was stopped.
  bool run_walk(const std::string& folder, WalkRun& run);
  // The folder dialog's choice as the file system's bytes, its links resolved; a name that
  // cannot be carried exactly is refused with the standard error box.
  std::optional<std::string> choose_folder();
  void deposit_junk(const std::string& folder, const std::string& name);
  enum class Walk { scan, addition };
  // The end of a completed walk: the file list written (scan) or extended (addition), the
  // counts and the commands; a scan also completes the copy list's header.
  void finish_walk(Walk walk, WalkRun& run);
  void report_no_file_taken();
  // Says how many files the walk had to leave where they are, if any.
  void report_files_left_alone(const WalkRun& run);
  // The action line after the list was written: with the junk count when junk was moved.
  void show_list_written(T with_junk_text, T plain_text);
  // Runs the search when the scan's options ask for it.
  void search_when_asked();
  void ask_byte_compare_for_scan();
  // While it lives, the commands that rewrite the file list or the copy list are held off (also
  // when a CopyError ends the walk), or until the stop command when held.
  class AdditionGuard {
   public:
    explicit AdditionGuard(MainView& view) : view_(view) { view_.settle(Mode::AdditionWalks); }
    ~AdditionGuard() {
      if (!held_) view_.settle(Mode::AdditionWalked);
    }
    AdditionGuard(const AdditionGuard&) = delete;
    AdditionGuard& operator=(const AdditionGuard&) = delete;
    void hold() { held_ = true; }

   private:
    MainView& view_;
    bool held_ = false;
  };

  CommandEnv env_;
  MainView& view_;
  settings::SettingsStore& settings_;
  std::function<void()> keep_edits_;
  bool store_refused_ = false;  // this run met a link in place of the store folder and said so
};

}  // namespace vr::scan
