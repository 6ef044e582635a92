#pragma once
// Run-time state that several commands share during a session.

#include <string>
#include <vector>

#include "common/listed_status.h"

namespace vr {

struct Session {
  bool byte_compare = false;        // the search compares byte by byte
  bool byte_compare_asked = false;  // the question was answered for the coming search
  int deleted_junk = 0;             // junk files moved into the store by the running walk
  bool closing = false;             // the program is ending: the running command stops, none starts
  // The walk's look-up of each line of the file list it wrote, for the search it starts at once.
  ListedStatuses listed;
  // The folders the file list was made from: the folder of create list, then each folder added
  // (empty where the list came from elsewhere, a saved list).
  std::vector<std::string> searched_folders;
  std::vector<std::string> folders_before_addition;  // what undo of the addition gives back
};

}  // namespace vr
