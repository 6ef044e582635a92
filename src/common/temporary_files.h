#pragma once
// The names of the program's temporary files (".vr-<pid>-XXXXXX" beside the file they become),
// and the removal of those a process left behind when it was killed.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vr {

// The mkostemp() pattern of a temporary file beside path, carrying this process's id.
std::string temporary_pattern_beside(const std::string& path);

// A fresh name of the pattern for this process, never given out before by it; a name taken by a
// file of an earlier process with the same id is met by the caller's O_EXCL and it asks again.
std::string next_temporary_name();

// A temporary file's name beside path that nothing has yet. Only this process makes names with
// its id, so no other one can take it before the caller does.
std::string unused_temporary_beside(const std::string& path);

// The process id a temporary file's name carries; none when the name is not one of them.
std::optional<pid_t> temporary_owner(std::string_view name);

// True when the process that made a file last changed at modified (seconds) is gone: no
// process has the id, it is a zombie, or the one that has it started after that time.
bool process_gone(pid_t pid, long long modified);

// Removes the regular files of the folder (not followed when it is a link) that are temporary
// files of processes that are gone; returns how many were removed.
std::size_t remove_leftover_temporaries(const std::string& folder);

}  // namespace vr
