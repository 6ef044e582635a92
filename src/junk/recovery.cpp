/*
 * Keeps the rows of a recovery list and one selection in step while stored copies are restored,
 * erased or taken off it. open() fills the rows from the store. restore_row() and erase_row() then
 * work on a copy without touching the list, and their callers pass the row to remove(), which
 * shortens the list, tells the callback and picks the next selection. Index lines outlast their
 * copies until drop_index_when_done() finds nothing left to list.
 */
#include "recovery.h"

#include <algorithm>
#include <ctime>

#include "common/date_text.h"
#include "common/paths.h"
#include "common/safe_path.h"
#include "junk/junk_report.h"

namespace vr::junk {
namespace {

const char* const kCountIndent = "        ";

}  // namespace

std::string short_size_text(std::int64_t bytes, const SizeUnits& units) {
  if (bytes < 0) return {};
  if (bytes < 1024) return std::to_string(bytes);
  struct Form {
    std::int64_t unit;
    std::int64_t step;  // the value of the last decimal shown
    int decimals;
    const std::string& name;
  };
  // The limits are multiples of 1024 but the divisors are powers of ten, so 1,023,999 gives
  // "1023,9" with the kilo unit and 1,024,000 gives "1,02" with the mega unit.
  const Form form = bytes < 1024000      ? Form{1000, 100, 1, units.kilo}
                    : bytes < 1024000000 ? Form{1000000, 10000, 2, units.mega}
                                         : Form{1000000000, 10000000, 2, units.giga};
  std::string decimals = std::to_string(bytes % form.unit / form.step);
  // Leading zeros keep the place value: 1,050,000 leaves 50,000, which over 10,000 is "5" and must
  // read "05" to give "1,05". The remainder never has more digits than form.decimals, so the
  // subtraction cannot wrap.
  decimals.insert(0, static_cast<std::size_t>(form.decimals) - decimals.size(), '0');
  return std::to_string(bytes / form.unit) + "," + decimals + " " + form.name;
}

std::string full_size_text(std::int64_t bytes, const SizeUnits& units) {
  return bytes < 0 ? std::string() : size_text(bytes, units);
}

std::string count_line(std::size_t rows, const Texts& texts) {
  return kCountIndent + texts.text(T::FileCount) + " " + std::to_string(rows);
}

std::string empty_count_line(const Texts& texts) { return kCountIndent + texts.text(T::FileCountZero); }

// texts is kept by reference and must outlive this object; removed may be empty, as remove() tests
// it before the call.
Recovery::Recovery(const WorkFiles& files, const Texts& texts, RowRemoved removed)
    : store_(files.work_dir), report_(files.junk_report), texts_(texts), removed_(std::move(removed)) {}

bool Recovery::open() {
  rows_.clear();
  selected_.reset();
  if (!store_.has_entries()) return false;
  rows_ = store_.list_entries();
  // When no line could be listed, row 0 is out of range and this leaves nothing selected.
  select(0);
  return true;
}

void Recovery::select(std::size_t row) {
  if (row < rows_.size()) {
    selected_ = row;
  } else {
    selected_.reset();
  }
}

std::int64_t Recovery::selected_copy_size() const {
  if (!selected_) return -1;
  // The copy is found by its number, not by its row: the two differ as soon as the index has a
  // line that is not listed.
  return paths::entry_size(store_.copy_path(rows_[*selected_].number));
}

RestoreResult Recovery::restore_row(std::size_t row, const Confirm& confirm) {
  // A reference into rows_, used until the question is answered, so confirm must not change the
  // list.
  const StoreEntry& entry = rows_[row];
  // An index line edited by hand into a relative path names no place of its own: nothing is
  // written relative to wherever the program was started.
  if (entry.source_path.empty() || entry.source_path.front() != '/') return RestoreResult::failed;
  // A stored copy that has gone since the list was read: the file counts as back when one is
  // at its path. Nothing is copied or deleted either way.
  if (!paths::is_regular_file(store_.copy_path(entry.number))) {
    return identify(entry.source_path) ? RestoreResult::restored : RestoreResult::failed;
  }
  return store_.restore_entry(entry.number, entry.source_path, [&] { return confirm(entry.source_path); });
}

bool Recovery::erase_row(std::size_t row, bool with_report) {
  const StoreEntry& entry = rows_[row];
  bool written = false;
  if (with_report) {
    const std::int64_t now = std::time(nullptr);
    // Measured before the erasure below, after which there is no length to report.
    const std::int64_t length = paths::entry_size(store_.copy_path(entry.number));
    written = append_report_line(report_, {entry.source_path, full_size_text(length, size_units(texts_)),
                                           long_date_text(now), time_text(now)});
  }
  store_.erase_entry(entry.number);
  return written;
}

void Recovery::remove(std::size_t row, std::size_t reselect_at) {
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
  // The callback runs when the row is already gone but the selection is not yet renewed, so it
  // should rely on the row number it is given.
  if (removed_) removed_(row);
  if (rows_.empty()) {
    selected_.reset();
  } else {
    // Clamped to the new last row: taking row 4 of five with reselect_at 4 selects row 3.
    select(std::min(reselect_at, rows_.size() - 1));
  }
}

RestoreResult Recovery::restore_selected(std::size_t reselect_at, const Confirm& confirm) {
  if (!selected_) return RestoreResult::failed;
  const std::size_t row = *selected_;
  const RestoreResult result = restore_row(row, confirm);
  if (result == RestoreResult::restored) remove(row, reselect_at);
  return result;
}

bool Recovery::erase_selected(std::size_t reselect_at, bool with_report) {
  if (!selected_) return false;
  const std::size_t row = *selected_;
  const bool written = erase_row(row, with_report);
  remove(row, reselect_at);
  return written;
}

void Recovery::restore_all(std::size_t& saved_row, const Confirm& confirm) {
  if (rows_.empty()) return;
  if (!selected_) select(0);
  // Each pass shortens the list, moves one row down or returns, so the loop ends. After a restore
  // the selection goes to saved_row, which may lie above, so a row declined earlier can be asked
  // about again.
  while (!rows_.empty()) {
    const std::size_t row = *selected_;
    const auto asked = [&](const std::string& path) {
      const bool yes = confirm(path);
      if (yes) saved_row = row;
      return yes;
    };
    if (restore_row(row, asked) == RestoreResult::restored) {
      remove(row, saved_row);
    } else if (row + 1 < rows_.size()) {
      select(row + 1);
    } else {
      return;
    }
  }
}

bool Recovery::erase_all(bool with_report) {
  bool written = false;
  while (!rows_.empty()) {
    select(0);
    // erase_row() stands first because `||` would skip the erasure once a line had been written.
    written = erase_row(0, with_report) || written;
    remove(0, 0);
  }
  return written;
}

void Recovery::remove_selected() {
  if (!selected_) return;
  const std::size_t row = *selected_;
  remove(row, row);
}

bool Recovery::drop_index_when_done() {
  // The store is read again instead of trusting rows_: remove_selected() leaves copies behind, and
  // without the index their source paths would be lost.
  if (!store_.list_entries().empty()) return false;
  store_.drop_index();
  return true;
}

}  // namespace vr::junk
