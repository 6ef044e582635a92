#pragma once
// What stat() told of a listed path when it was listed: the walk looks each file it takes up in
// its open folder while it lists the next folders, so a search that follows at once needs no
// look-up of its own.

#include <sys/stat.h>

#include <vector>

#include "common/safe_path.h"

namespace vr {

struct ListedStatus {
  FileIdentity identity;  // size 0 unless a regular file
  bool exists = false;    // stat() answered, links followed, and the entry is not a folder
  bool regular = false;
};

// From a stat() that answered.
inline ListedStatus listed_status(const struct stat& st) {
  ListedStatus s;
  s.exists = !S_ISDIR(st.st_mode);
  if (!s.exists) return s;
  s.regular = S_ISREG(st.st_mode);
  s.identity = identity_of(st);
  if (!s.regular) s.identity.size = 0;
  return s;
}

// One per line of the file list the walk just wrote; empty when there is none.
using ListedStatuses = std::vector<ListedStatus>;

}  // namespace vr
