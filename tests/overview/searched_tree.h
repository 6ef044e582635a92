#pragma once
// A real tree walked and searched as the program does it: the file list and the results of the
// search, for the overview's tests.

#include <cstdio>
#include <string>
#include <vector>

#include "common/packed_lines.h"
#include "common/progress.h"
#include "lang/default_language.h"
#include "results/results.h"
#include "scan/walk.h"
#include "search/engine.h"

namespace vr::overview::test {

struct Searched {
  PackedLines files;                // the file list
  vr::results::ResultsState state;  // the rows of the search, with what it saw
};

// Walks the folder (files matching junk_mask are moved to store, as the walk's deposit moves junk
// files out of their folders) and searches the files.
inline Searched search_tree(const std::string& folder, const std::string& junk_mask = {},
                            const std::string& store = {}) {
  Searched out;
  vr::scan::WalkRules rules;
  rules.mask_box = "*.*";
  if (!junk_mask.empty()) rules.junk_masks.push_back({junk_mask, true});
  int moved = 0;
  const vr::scan::Deposit deposit = [&](const std::string& from, const std::string& name) {
    const std::string to = store + "/" + std::to_string(moved++);
    std::rename((from + "/" + name).c_str(), to.c_str());
  };
  vr::NullProgress progress;
  out.files = vr::scan::walk(folder, rules, progress, deposit).files;
  const vr::lang::LanguageTable texts = vr::lang::default_language_table();
  const vr::search::SearchOutcome found = vr::search::run_search(out.files, {}, progress, texts);
  out.state.rows = vr::results::make_rows(found.rows, found.marks);
  out.state.marked = found.marks.size();
  out.state.shown = out.state.rows.size();
  for (std::size_t k = 0; k < out.state.rows.size() && k < found.identities.size(); ++k) {
    out.state.rows[k].seen = found.identities[k];
  }
  return out;
}

}  // namespace vr::overview::test
