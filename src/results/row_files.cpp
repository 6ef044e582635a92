#include "results/row_files.h"

#include <algorithm>

#include "common/file_acts.h"

namespace vr::results {
namespace {

RowError row_error(const PathError& error) {
  switch (error.fault) {
    case PathFault::bad_path:
      return {RowFault::bad_path, error.at, 0};
    case PathFault::link:
      return {RowFault::link, error.at, 0};
    case PathFault::missing:
      return {RowFault::gone, error.at, 0};
    case PathFault::not_a_file:
      return {RowFault::not_a_file, error.at, 0};
    case PathFault::changed:
      return {RowFault::changed, error.at, 0};
    case PathFault::failed:
      break;
  }
  return {RowFault::failed, error.at, error.error};
}

const std::optional<FileIdentity>& seen_identity(const ResultsState& state, std::size_t row) {
  static const std::optional<FileIdentity> none;
  return row < state.rows.size() ? state.rows[row].seen : none;
}

}  // namespace

RowRange group_of(const ResultsState& state, std::size_t row) {
  const std::size_t marks = state.mark_count();
  const std::size_t rows = state.rows.size();
  if (marks == 0) return {0, rows};
  if (row >= marks) return {marks, std::max(rows, marks)};  // rows without a mark
  const auto mark_of = [&state](std::size_t k) { return state.rows[k].mark; };
  std::size_t first = row;
  while (first > 0 && mark_of(first - 1) == mark_of(row)) --first;
  std::size_t end = row + 1;
  while (end < marks && mark_of(end) == mark_of(row)) ++end;
  return {first, end};
}

RowResult<OpenedFile> open_row_file(const ResultsState& state, std::size_t row) {
  if (row >= state.rows.size()) return RowError{RowFault::gone, {}, 0};
  const std::string& path = state.rows[row].path;
  auto opened = open_reached(path);
  if (!opened) return row_error(opened.error());
  const auto& seen = seen_identity(state, row);
  if (!seen || opened.value().identity() != *seen) return RowError{RowFault::changed, path, 0};
  return std::move(opened.value());
}

bool row_unchanged(const ResultsState& state, std::size_t row) {
  const auto& seen = seen_identity(state, row);
  return row < state.rows.size() && seen && check_unchanged(state.rows[row].path, *seen);
}

std::optional<std::size_t> kept_copy(const ResultsState& state, std::size_t row,
                                     std::span<const std::size_t> leaving) {
  const auto& own = seen_identity(state, row);
  const RowRange group = group_of(state, row);
  for (std::size_t other = group.first; other < group.end; ++other) {
    if (other == row || std::find(leaving.begin(), leaving.end(), other) != leaving.end()) continue;
    const auto& seen = seen_identity(state, other);
    // Another name of the same file goes with it (a bind mount) or is no copy: it does not count.
    if (!seen || (own && seen->same_file(*own))) continue;
    if (row_unchanged(state, other)) return other;
  }
  return std::nullopt;
}

RowResult<Done> delete_row_file(const ResultsState& state, std::size_t row) {
  auto opened = open_row_file(state, row);
  if (!opened) {
    if (opened.error().fault == RowFault::gone) return Done{};
    return opened.error();
  }
  const std::string& path = state.rows[row].path;
  if (write_protected(opened.value())) return RowError{RowFault::write_protected, path, 0};
  if (!kept_copy(state, row)) return RowError{RowFault::last_copy, path, 0};
  const auto removed = remove_for_good(opened.value(), nullptr);
  if (!removed) {
    if (removed.error().fault == ActFault::gone) return Done{};
    if (removed.error().fault == ActFault::changed) return RowError{RowFault::changed, path, 0};
    return RowError{RowFault::failed, path, removed.error().error};
  }
  return Done{};
}

std::vector<std::optional<FileIdentity>> identities_now(const std::vector<std::string>& paths) {
  std::vector<std::optional<FileIdentity>> identities;
  identities.reserve(paths.size());
  for (const std::string& path : paths) {
    auto identity = identify(path);
    identities.push_back(identity ? std::optional<FileIdentity>(identity.value()) : std::nullopt);
  }
  return identities;
}

}  // namespace vr::results
