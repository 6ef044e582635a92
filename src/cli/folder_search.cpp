/*
 * Turns the search options and folders of a command line into one walk and one search for copies,
 * then narrows the result. take_search_option gathers the options into SearchWords, real_folders
 * resolves the folders, and search_request joins both with the excluded masks of the settings.
 * search_folders walks folder by folder into one file list, searches that list as a whole and
 * brings both shapes of result, a single pair or marked rows, into FoundGroup form. groups_across
 * and files_without_copy then work on its groups and files without touching the disk here. A stop
 * is passed on as a flag in FolderSearch, not as an error.
 */
#include "cli/folder_search.h"

#include <algorithm>
#include <unordered_set>

#include "cleanup/row_groups.h"
#include "common/paths.h"
#include "common/searched_folders.h"
#include "scan/walk.h"
#include "search/engine.h"

namespace vr::cli {

namespace {
constexpr unsigned kMaxThreads = 1024;
}  // namespace

std::vector<OptionSpec> with_search_options(std::span<const OptionSpec> own) {
  std::vector<OptionSpec> specs(std::begin(kSearchOptions), std::end(kSearchOptions));
  specs.insert(specs.end(), own.begin(), own.end());
  return specs;
}

std::vector<HelpOption> with_search_help(std::span<const HelpOption> own) {
  std::vector<HelpOption> help(std::begin(kSearchHelp), std::end(kSearchHelp));
  help.insert(help.end(), own.begin(), own.end());
  return help;
}

// A repeated --exclude adds a mask, while a repeated --mask, --min-size or --threads replaces the
// earlier value. A bad value still returns true, because the option was recognised, so the caller
// has to look at error as well as at the result. error is left untouched when the value is good.
bool take_search_option(const ParsedOption& option, SearchWords& words, std::optional<UsageError>& error) {
  const std::string_view name = option.name;
  if (name == "--mask") {
    words.mask = option.value;
  } else if (name == "--exclude") {
    words.excluded.push_back(option.value);
  } else if (name == "--no-default-excludes") {
    words.settings_excludes = false;
  } else if (name == "--min-size") {
    const auto size = parse_size(option.value);
    if (!size) error = UsageError{T::CliBadValue, std::string(name), option.value};
    // After a bad value the field falls back to 0, its default, and error carries the text as it
    // was typed.
    words.min_size = size.value_or(0);
  } else if (name == "--threads") {
    const auto threads = parse_count(option.value, kMaxThreads);
    if (!threads) error = UsageError{T::CliBadValue, std::string(name), option.value};
    words.threads = threads.value_or(0);
  } else if (name == "--across") {
    words.across = true;
  } else {
    return false;
  }
  if (words.first_given.empty()) words.first_given = name;
  return true;
}

SearchRequest search_request(const SearchWords& words, std::vector<std::string> folders,
                             const std::vector<MaskEntry>& settings_excludes) {
  SearchRequest search;
  search.folders = std::move(folders);
  search.mask = words.mask;
  // --no-default-excludes drops just the masks of the settings; those given with --exclude are
  // added in either case.
  if (words.settings_excludes) search.excluded_masks = settings_excludes;
  for (const std::string& mask : words.excluded) search.excluded_masks.push_back({mask, true});
  search.min_size = words.min_size;
  search.threads = words.threads;
  return search;
}

Result<std::vector<std::string>, UsageError> real_folders(const std::vector<std::string>& given) {
  std::vector<std::string> folders;
  for (const std::string& folder : given) {
    const auto real = paths::real_path(folder);
    // The error names the folder as the user typed it, since a path that does not resolve has no
    // real form to show.
    if (!real || !paths::is_directory(*real)) return UsageError{T::CliNotAFolder, folder, {}};
    // Duplicates are compared after resolving, so a folder and a link to it count once, at the
    // place of the first.
    if (std::find(folders.begin(), folders.end(), *real) == folders.end()) folders.push_back(*real);
  }
  return folders;
}

FolderSearch search_folders(const SearchRequest& request, ProgressLine& progress, const vr::Texts& texts) {
  FolderSearch out;
  scan::WalkRules rules;
  rules.mask_box = request.mask;
  rules.excluded_masks = request.excluded_masks;
  rules.threads = request.threads;
  // No junk masks: the walk hands nothing to a deposit.
  const auto no_deposit = [](const std::string&, const std::string&) {};

  progress.begin(Stage::walk);
  for (const std::string& folder : request.folders) {
    // The folder is compared with the whole list, itself included, so this relies on lies_under
    // being false for two equal paths. With /a and /a/b given, /a/b is passed over because the
    // walk of /a reaches it; walking both would list its files twice and make each look like its
    // own copy.
    const bool inside_another =
        std::any_of(request.folders.begin(), request.folders.end(),
                    [&](const auto& other) { return paths::lies_under(folder, other); });
    if (inside_another) continue;
    scan::WalkOutcome walked = scan::walk(folder, rules, progress, no_deposit);
    out.skipped += walked.untaken;  // left_alone counts some of these again
    // A stopped walk ends the whole search before any group is made.
    if (walked.stopped) {
      out.stopped = true;
      return out;
    }
    // The first walk that finds files hands over its list whole; the lists of later folders are
    // appended line by line, which keeps the folder order.
    if (out.files.empty()) {
      out.files = std::move(walked.files);
    } else {
      for (std::size_t k = 0; k < walked.files.size(); ++k) out.files.push_back(walked.files[k]);
    }
  }

  search::SearchOptions options;
  options.threads = request.threads;
  options.min_size = request.min_size;
  options.every_row = true;
  // The byte counter is connected just when a progress line is drawn, as nothing else here reads
  // it.
  if (progress.shown()) options.bytes_read = &progress.bytes_read();
  progress.begin(Stage::sizes, out.files.size());
  search::SearchOutcome found = search::run_search(out.files, options, progress, texts);
  // The signal is asked for separately because it may come when the search has already reached
  // another end; its result is then dropped too.
  if (found.end == search::SearchEnd::stopped_before_rows ||
      found.end == search::SearchEnd::stopped_in_rows || StopSignals::received() != 0) {
    out.stopped = true;
    return out;
  }
  // A single pair comes in fields of its own and not as rows, so it is made into one group of two
  // here. Any other end leaves groups empty.
  if (found.end == search::SearchEnd::single_pair) {
    out.groups.push_back({{std::move(found.pair_earlier), found.pair_earlier_identity},
                          {std::move(found.pair_later), found.pair_later_identity}});
  } else if (found.end == search::SearchEnd::rows) {
    for (const std::vector<std::size_t>& rows : cleanup::row_groups(found.marks, found.rows.size())) {
      FoundGroup group;
      group.reserve(rows.size());
      // rows holds indexes into found.rows and found.identities, which run in parallel. The path
      // is moved out, so a row must not be read again after its group is built.
      for (std::size_t row : rows) group.push_back({std::move(found.rows[row]), found.identities[row]});
      out.groups.push_back(std::move(group));
    }
  }
  return out;
}

std::vector<FoundGroup> groups_across(std::vector<FoundGroup> groups,
                                      const std::vector<std::string>& folders) {
  std::vector<FoundGroup> kept;
  std::vector<std::string_view> paths;
  for (FoundGroup& group : groups) {
    // The views point into the group's own strings, so they are used before the group is moved and
    // cleared before the next one.
    paths.clear();
    for (const FoundFile& file : group) paths.emplace_back(file.path);
    if (spans_folders(paths, folders)) kept.push_back(std::move(group));
  }
  return kept;
}

std::vector<std::string> files_without_copy(const PackedLines& files, const std::vector<FoundGroup>& groups,
                                            const std::vector<std::string>& folders, bool only_first) {
  // The set holds views of the paths in groups, which the caller keeps alive for the whole call.
  std::unordered_set<std::string_view> copies;
  for (const FoundGroup& group : groups) {
    for (const FoundFile& file : group) copies.insert(file.path);
  }
  // The vr:: is needed: the plain name would find the function being defined here first.
  return vr::files_without_copy(files, copies, folders, only_first);
}

}  // namespace vr::cli
