#pragma once
// The recovery window's list and commands, free of any window: the store entries shown, in
// index order, the selected row, and restore, erase and remove on them. Erasures that keep a
// record append a junk report line first.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/size_text.h"
#include "common/texts.h"
#include "common/work_files.h"
#include "junk/junk_store.h"

namespace vr::junk {

// Below 1024 the number; below 1,024,000 thousands with one decimal and the kilo unit; below
// 1,024,000,000 millions with two decimals and the mega unit; above, thousands of millions
// with two decimals and the giga unit; decimals cut ("1,5 Кб"). Empty for a missing copy (-1).
std::string short_size_text(std::int64_t bytes, const SizeUnits& units);
// The size text of the results view ("1,50 Кб"); empty for a missing copy (-1).
std::string full_size_text(std::int64_t bytes, const SizeUnits& units);

// Eight blanks, T::FileCount, a blank and the number of rows.
std::string count_line(std::size_t rows, const Texts& texts);
// Eight blanks and T::FileCountZero, shown when a single restore or erase emptied the list.
std::string empty_count_line(const Texts& texts);

class Recovery {
 public:
  // Asked before a file at the source path is replaced; true for yes.
  using Confirm = std::function<bool(const std::string& source_path)>;
  // Told of every row that leaves the list, so a window can follow.
  using RowRemoved = std::function<void(std::size_t row)>;

  Recovery(const WorkFiles& files, const Texts& texts, RowRemoved removed = {});

  // Lists the store's entries with the first row selected; false, with no rows, when the store
  // has no entries.
  bool open();

  const std::vector<StoreEntry>& rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }
  std::optional<std::size_t> selected() const { return selected_; }
  // Out of range selects nothing.
  void select(std::size_t row);
  // Length of the selected row's stored copy; -1 when it is gone or nothing is selected.
  std::int64_t selected_copy_size() const;

  // Restores the selected row's file to its source path. Restored: the row leaves the list and
  // the row at reselect_at (or the last) is selected. A copy that is gone counts as restored
  // when a file is at the source path. CopyError from the copy back propagates, nothing changed.
  RestoreResult restore_selected(std::size_t reselect_at, const Confirm& confirm);
  // Erases the selected row's stored copy and removes the row, re-selecting as restore does.
  // With report, a junk report line is appended first; true when one was written.
  bool erase_selected(std::size_t reselect_at, bool with_report);
  // Restores row after row, from the selected one: a restored row leaves and the saved row
  // position is selected; a declined or failed row passes the turn to the next row, and ends the
  // command when it is the last. saved_row becomes a row whose replacement the user confirmed.
  // CopyError ends the command with the rows that are left.
  void restore_all(std::size_t& saved_row, const Confirm& confirm);
  // Erases every row, from the first; true when a report line was written.
  bool erase_all(bool with_report);
  // Takes the selected row off the list only; the row at its place (or the last) is selected.
  void remove_selected();

  // Once the list is empty: drops the store index, unless the store still holds entries (rows
  // that were only taken off the list). True when it was dropped.
  bool drop_index_when_done();

 private:
  RestoreResult restore_row(std::size_t row, const Confirm& confirm);
  bool erase_row(std::size_t row, bool with_report);
  void remove(std::size_t row, std::size_t reselect_at);

  JunkStore store_;
  std::string report_;
  const Texts& texts_;
  RowRemoved removed_;
  std::vector<StoreEntry> rows_;
  std::optional<std::size_t> selected_;
};

}  // namespace vr::junk
