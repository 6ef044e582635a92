#include "junk/junk_commands.h"

#include <QApplication>

#include "common/file_copy.h"
#include "junk/deleted_file_window.h"
#include "junk/junk_report.h"
#include "junk/junk_report_viewer.h"
#include "junk/recovery.h"
#include "junk/recovery_window.h"

namespace vr::junk {
namespace {

QString qt_text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Keeps the order of rows(), so that a row number means the same entry in the window and in
// Recovery.
QStringList row_names(const Recovery& recovery) {
  QStringList names;
  for (const StoreEntry& entry : recovery.rows()) names << qt_text(entry.name);
  return names;
}

}  // namespace

JunkCommands::JunkCommands(CommandEnv env) : env_(env), view_(env.view) {}

// The handlers capture this object, so it must live as long as the view can call them.
void JunkCommands::bind() {
  view_.bind(Command::Recovery, [this] { open_recovery(); });
  view_.bind(Command::JunkReport, [this] { open_junk_report(); });
}

void JunkCommands::status(const QString& text) { view_.set_status(text); }

bool JunkCommands::confirm_replace(const std::string& path) {
  return env_.dialogs.ask(env_.text(T::MessageTitle),
                          env_.text(T::FileWord) + " " + qt_text(path) + " " + env_.text(T::ExistsReplace));
}

// ---- Recovery window -----------------------------------------------------------------------

void JunkCommands::open_recovery() {
  // The callback has to be passed to Recovery's constructor, before the window or even the
  // Recovery object exists, so it reaches both through these pointers. As listed is set before
  // shown, testing shown covers both.
  RecoveryWindow* shown = nullptr;
  Recovery* listed = nullptr;
  // A row that goes takes its count with it at once, also between the rows of restore all.
  Recovery recovery(env_.files, env_.texts, [this, &shown, &listed](std::size_t row) {
    if (!shown) return;
    shown->remove_row(row);
    shown->set_count_line(qt_text(count_line(listed->rows().size(), env_.texts)));
  });
  listed = &recovery;
  if (!recovery.open()) return;
  RecoveryWindow window(
      env_.texts, [this](const QString& text) { status(text); }, QApplication::activeWindow());
  shown = &window;
  window.set_rows(row_names(recovery));
  show_list(recovery, window);
  // Connected only after the rows are filled in and the first selection is made, so that neither
  // step can overwrite saved_row_, which still holds the choice from an earlier opening.
  QObject::connect(&window, &RecoveryWindow::row_chosen, &window, [this, &recovery](std::size_t row) {
    saved_row_ = row;
    recovery.select(row);
  });
  QObject::connect(&window, &RecoveryWindow::requested, &window,
                   [&](RecoveryRequest request) { carry_out(request, recovery, window); });
  // The handlers above hold references to local objects, which stay alive because this call
  // returns only after the window has ended.
  env_.windows.run(window);
}

// The plain and the _key requests act on the same selected row but pass a different reselect_at.
// If the user last chose row 4 and the selection now stands on row 6, restore passes 4 and
// restore_key passes 6.
void JunkCommands::carry_out(RecoveryRequest request, Recovery& recovery, RecoveryWindow& window) {
  // Read once, before the switch: the check below makes sure it holds a row in each case that
  // dereferences it.
  const auto selected = recovery.selected();
  // Every command on a row works on the selected row, and does nothing without one.
  if (!selected && request != RecoveryRequest::restore_all && request != RecoveryRequest::erase_all &&
      request != RecoveryRequest::erase_all_unreported) {
    return;
  }
  switch (request) {
    case RecoveryRequest::restore:
      restore(recovery, window, saved_row_);
      break;
    case RecoveryRequest::restore_key:
      restore(recovery, window, *selected);
      break;
    case RecoveryRequest::erase:
      erase(recovery, window, saved_row_, true);
      break;
    case RecoveryRequest::erase_key:
      erase(recovery, window, *selected, true);
      break;
    case RecoveryRequest::erase_unreported:
      erase(recovery, window, saved_row_, false);
      break;
    case RecoveryRequest::restore_all:
      restore_all(recovery, window);
      break;
    case RecoveryRequest::erase_all:
      erase_all(recovery, window, true);
      break;
    case RecoveryRequest::erase_all_unreported:
      erase_all(recovery, window, false);
      break;
    case RecoveryRequest::remove_row:
      remove_row(recovery, window);
      break;
    case RecoveryRequest::properties:
      // Only this form remembers the row for later commands; properties_key leaves saved_row_
      // alone.
      saved_row_ = *selected;
      show_properties(recovery, true);
      break;
    case RecoveryRequest::properties_key:
      show_properties(recovery, false);
      break;
  }
}

// Takes both values from Recovery, so it must run after the list has changed, not before.
void JunkCommands::show_list(const Recovery& recovery, RecoveryWindow& window) {
  window.select_row(recovery.selected());
  window.set_count_line(qt_text(count_line(recovery.rows().size(), env_.texts)));
}

// The list is redrawn only when a file was really restored. A refused or failed restore, or a copy
// error, leaves the window as it was.
void JunkCommands::restore(Recovery& recovery, RecoveryWindow& window, std::size_t reselect_at) {
  RestoreResult result = RestoreResult::failed;
  try {
    result = recovery.restore_selected(reselect_at,
                                       [this](const std::string& path) { return confirm_replace(path); });
  } catch (const CopyError& error) {
    env_.show_error(T::CannotCreateFile, error.destination());
    return;
  }
  if (result != RestoreResult::restored) return;
  show_list(recovery, window);
  if (recovery.empty()) list_emptied(recovery, window, true);
}

// The report's tool button goes on only when Recovery returns true; the list is redrawn either
// way.
void JunkCommands::erase(Recovery& recovery, RecoveryWindow& window, std::size_t reselect_at,
                         bool with_report) {
  if (recovery.erase_selected(reselect_at, with_report)) report_line_written();
  show_list(recovery, window);
  if (recovery.empty()) list_emptied(recovery, window, true);
}

void JunkCommands::restore_all(Recovery& recovery, RecoveryWindow& window) {
  // With nothing listed, going on would reach list_emptied and close the window.
  if (recovery.empty()) return;
  try {
    recovery.restore_all(saved_row_, [this](const std::string& path) { return confirm_replace(path); });
  } catch (const CopyError& error) {
    // The error ends the command; the rows that are left stay.
    show_list(recovery, window);
    env_.show_error(T::CannotCreateFile, error.destination());
    return;
  }
  show_list(recovery, window);
  // Rows that are still listed keep the window open.
  if (recovery.empty()) list_emptied(recovery, window, false);
}

void JunkCommands::erase_all(Recovery& recovery, RecoveryWindow& window, bool with_report) {
  // The count line keeps what it showed before: the window closes.
  const QString count_before = window.count_line();
  // Recovery's callback rewrites the count line when a row goes, which is why the old text is read
  // before this call and put back after it.
  if (recovery.erase_all(with_report)) report_line_written();
  window.set_count_line(count_before);
  window.select_row(std::nullopt);
  list_emptied(recovery, window, false);
}

// Only the list shrinks here. It therefore ends with reject and not through list_emptied, which
// could drop the index and turn off the tool button.
void JunkCommands::remove_row(Recovery& recovery, RecoveryWindow& window) {
  recovery.remove_selected();
  window.select_row(recovery.selected());
  // The store and its index stay: the row comes back at the next opening.
  if (recovery.empty()) window.reject();
  // Still valid after reject, which ends the modal loop but does not destroy the window;
  // open_recovery owns it.
  window.set_count_line(qt_text(count_line(recovery.rows().size(), env_.texts)));
}

void JunkCommands::list_emptied(Recovery& recovery, RecoveryWindow& window, bool single) {
  if (recovery.drop_index_when_done()) view_.settle(Mode::StoreEmptied);
  if (single) window.set_count_line(qt_text(empty_count_line(env_.texts)));
  window.accept();
}

void JunkCommands::report_line_written() { view_.settle(Mode::ReportLineWritten); }

// Needs a selected row, since the selection is dereferenced unchecked; carry_out returns early
// when there is none.
void JunkCommands::show_properties(const Recovery& recovery, bool short_size) {
  const StoreEntry& entry = recovery.rows()[*recovery.selected()];
  const std::int64_t length = recovery.selected_copy_size();
  const SizeUnits units = size_units(env_.texts);
  DeletedFileWindow info(
      env_.texts, [this](const QString& text) { status(text); }, QApplication::activeWindow());
  info.set_path(qt_text(entry.source_path));
  info.set_size(qt_text(short_size ? short_size_text(length, units) : full_size_text(length, units)));
  env_.windows.run(info);
}

// ---- Junk report viewer --------------------------------------------------------------------

void JunkCommands::open_junk_report() {
  JunkReportViewer viewer(
      env_.texts, [this](const QString& text) { status(text); }, QApplication::activeWindow());
  if (const auto lines = read_report(env_.files.junk_report)) {
    std::vector<ReportLine> rows;
    rows.reserve(lines->size());
    for (const std::string& line : *lines) rows.push_back(parse_report_line(line));
    viewer.set_lines(rows);
    report_count_ = env_.text(T::TotalFiles) + " " + QString::number(rows.size());
  }
  viewer.set_count_label(report_count_);
  QObject::connect(&viewer, &JunkReportViewer::erase_requested, &viewer, [this, &viewer] {
    if (!erase_report(env_.files.junk_report)) return;
    view_.settle(Mode::ReportErased);
    viewer.accept();
  });
  env_.windows.run(viewer);
}

}  // namespace vr::junk
