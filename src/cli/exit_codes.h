#pragma once
// The exit codes of the commands (130 and the like for a stop signal: StopSignals::exit_code()).

namespace vr::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitCopiesFound = 1;  // find --exit-code
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSkipped = 3;  // some files were skipped or failed

}  // namespace vr::cli
