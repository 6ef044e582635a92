#pragma once
// Run-time state that several commands share during a session.

#include "common/listed_status.h"

namespace vr {

struct Session {
  bool byte_compare = false;        // the search compares byte by byte
  bool byte_compare_asked = false;  // the question was answered for the coming search
  int deleted_junk = 0;             // junk files moved into the store by the running walk
  bool closing = false;             // the program is ending: the running command stops, none starts
  // The walk's look-up of each line of the file list it wrote, for the search it starts at once.
  ListedStatuses listed;
};

}  // namespace vr
