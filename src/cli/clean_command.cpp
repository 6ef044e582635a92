/*
 * Reads the words of a clean command and removes surplus copies of equal files by the chosen rule
 * and act. parse_clean turns the words into a request; run_clean takes its groups from an exported
 * list or from a search of folders, and copies_of brings both into the same form. A plan is made
 * from them and its summary shown before any file is touched. A dry run ends there with its steps
 * printed; otherwise follow the question for a permanent act, the work folder, the settling of the
 * journal and the run, in this order.
 */
#include "cli/clean_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cleanup/cleanup_run.h"
#include "cleanup/export_list.h"
#include "cleanup/row_groups.h"
#include "cli/command_help.h"
#include "cli/exit_codes.h"
#include "cli/terminal.h"
#include "common/fd_io.h"
#include "common/journal.h"
#include "common/paths.h"
#include "common/size_text.h"
#include "common/text.h"
#include "results/results.h"
#include "results/row_files.h"

namespace vr::cli {
namespace {

// The last field tells whether a value follows. An option added here also needs its branch in
// parse_clean, or it is accepted without effect.
constexpr OptionSpec kCleanOptions[] = {
    {"--keep", 0, true},    {"--act", 0, true},    {"--dry-run", 0, false},
    {"--protect", 0, true}, {"--yes", 'y', false}, {"--help", 'h', false},
};

constexpr HelpCommand kCleanUsage[] = {{"clean", T::CliCleanSynopsis, T::CliCleanSummary}};
constexpr HelpOption kCleanHelp[] = {
    {"--keep", T::CliMetaRule, T::CliOptKeep},    {"--act", T::CliMetaAct, T::CliOptAct},
    {"--dry-run", std::nullopt, T::CliOptDryRun}, {"--protect", T::CliMetaFolder, T::CliOptProtect},
    {"-y, --yes", std::nullopt, T::CliOptYes},
};
constexpr HelpOption kHelpHelp[] = {{"-h, --help", std::nullopt, T::CliOptHelp}};

// A list is read whole; one of millions of files is far below this.
constexpr std::size_t kMaxListBytes = std::size_t{1} << 30;

// Callers pass error_fd, which leaves out_fd to the lines of a dry run.
void say(int fd, std::string_view text) {
  Output out(fd);
  out.write(concat({"vantorel: ", text, "\n"}));
}

// Reads "RULE" or "RULE:FOLDER", cut at the first colon, so a folder may hold colons itself:
// "RULE:/a:b" names the folder "/a:b". The request is changed only once the whole value has
// passed.
std::optional<UsageError> keep_rule(std::string_view value, CleanRequest& request) {
  const auto colon = value.find(':');
  const auto rule = cleanup::keep_rule_named(value.substr(0, colon));
  if (!rule) return UsageError{T::CliBadValue, "--keep", std::string(value)};
  const bool needs_folder = cleanup::keep_rule_info(*rule).needs_folder;
  if (needs_folder && (colon == std::string_view::npos || colon + 1 == value.size()))
    return UsageError{T::CliKeepNeedsFolder, {}, {}};
  // Even an empty folder part is refused here: a rule without a folder must not be followed by a
  // colon.
  if (!needs_folder && colon != std::string_view::npos)
    return UsageError{T::CliBadValue, "--keep", std::string(value)};
  request.keep = *rule;
  request.keep_folder = needs_folder ? std::string(value.substr(colon + 1)) : std::string();
  return std::nullopt;
}

// The groups and their rows, as the window's results hold them.
struct Copies {
  // Both members describe the same files: each entry of a group carries the number of its row in
  // state.rows.
  vr::results::ResultsState state;
  std::vector<cleanup::FileGroup> groups;
};

// seen runs parallel to the paths of all groups laid end to end, so it needs one entry per path in
// that order, with none for a file that could not be identified.
Copies copies_of(const std::vector<std::vector<std::string>>& paths_by_group,
                 const std::vector<std::optional<FileIdentity>>& seen, vr::results::Equality equality) {
  std::vector<std::string> paths, marks;
  for (std::size_t g = 0; g < paths_by_group.size(); ++g) {
    for (const std::string& path : paths_by_group[g]) {
      paths.push_back(path);
      // The marks alternate from group to group, which is how rows show where a group ends: groups
      // of 2 and 3 files give 0, 0, 1, 1, 1.
      marks.emplace_back(g % 2 == 0 ? "0" : "1");
    }
  }
  Copies copies;
  copies.state.rows = vr::results::make_rows(paths, marks);
  copies.state.marked = copies.state.rows.size();
  copies.state.shown = copies.state.rows.size();
  copies.state.equality = equality;
  for (std::size_t k = 0; k < copies.state.rows.size(); ++k) copies.state.rows[k].seen = seen[k];
  // Counts on across the groups while k starts again in each, so it finds both the row and its
  // entry in seen.
  std::size_t row = 0;
  for (const auto& group_paths : paths_by_group) {
    cleanup::FileGroup& group = copies.groups.emplace_back();
    for (std::size_t k = 0; k < group_paths.size(); ++k, ++row) {
      const auto& file = seen[row];
      // A file without an identity stays in its group, with size 0 and no time.
      group.push_back({row, group_paths[k], file ? file->size : 0,
                       file ? std::optional(file->modified_ns) : std::nullopt});
    }
  }
  return copies;
}

// Asks on the terminal; true for one of the table's answers that say yes.
bool ask(const CleanContext& context, const std::string& question) {
  Output(context.error_fd).write(concat({question, " ", context.texts.text(T::CliYesNo), " "}));
  std::string answer;
  char c = 0;
  while (answer.size() < 256) {
    // Read byte by byte, so nothing after the line's end is consumed and a later question finds
    // its own answer still waiting.
    const ssize_t n = ::read(context.in_fd, &c, 1);
    if (n != 1 || c == '\n') break;  // end, Ctrl+C (EINTR) or the answer's end
    answer += c;
  }
  // Input that ended without a line break, was interrupted or reached the length limit leaves the
  // cursor behind the question; the next message should start on its own line.
  if (c != '\n') Output(context.error_fd).write("\n");
  answer = text::to_lower(answer);
  while (!answer.empty() && (answer.back() == ' ' || answer.back() == '\r')) answer.pop_back();
  while (!answer.empty() && answer.front() == ' ') answer.erase(0, 1);
  // Blanks around both sides make the search match whole words: in " y yes " the answer "ye" is
  // not found.
  const std::string yes = " " + context.texts.text(T::CliYesAnswers) + " ";
  // An answer with a blank inside is refused, as "y yes" would otherwise match across two entries.
  // An empty answer counts as no.
  return !answer.empty() && answer.find(' ') == std::string::npos &&
         yes.find(" " + answer + " ") != std::string::npos;
}

std::string plan_summary(const cleanup::CleanupPlan& plan, const vr::Texts& texts) {
  const SizeUnits units = size_units(texts);
  std::string out =
      fill(texts.text(T::CliPlanSummary),
           {std::to_string(plan.groups), std::to_string(plan.steps.size()), size_text(plan.bytes, units)});
  // The protected and left-out parts appear only when there is something to count.
  if (plan.files_protected > 0 || plan.groups_protected > 0)
    out += "; " + fill(texts.text(T::CliPlanProtected),
                       {std::to_string(plan.files_protected), std::to_string(plan.groups_protected)});
  if (plan.groups_left_out > 0)
    out += "; " + fill(texts.text(T::CliPlanLeftOut), {std::to_string(plan.groups_left_out)});
  return out;
}

// Done, moved to the trash or freed, skipped by reason: as the window's action line says it.
std::string outcome_summary(const cleanup::CleanupOutcome& outcome, cleanup::Disposal act,
                            const vr::Texts& texts) {
  const SizeUnits units = size_units(texts);
  std::string out = concat({texts.text(T::ResultFiles), " ", std::to_string(outcome.done)});
  std::int64_t moved = 0, freed = 0;
  // The chosen act's total is shown even when it is 0. The other one appears only if some step
  // ended that way, as when a file the trash did not take was deleted for good.
  bool any_moved = act == cleanup::Disposal::Trash, any_freed = act != cleanup::Disposal::Trash;
  // bytes_by and done_by are indexed in the order of kDisposals, as skipped_by below is in that of
  // kReasons.
  for (std::size_t i = 0; i < cleanup::kDisposals.size(); ++i) {
    const bool to_trash = cleanup::kDisposals[i].value == cleanup::Disposal::Trash;
    (to_trash ? moved : freed) += outcome.bytes_by[i];
    if (outcome.done_by[i] > 0) (to_trash ? any_moved : any_freed) = true;
  }
  if (any_moved) out += concat({", ", texts.text(T::ResultMoved), " ", size_text(moved, units)});
  if (any_freed) out += concat({", ", texts.text(T::ResultFreed), " ", size_text(freed, units)});
  out += concat({", ", texts.text(T::ResultSkipped), " ", std::to_string(outcome.skipped())});
  std::string reasons;
  for (std::size_t i = 0; i < cleanup::kReasons.size(); ++i) {
    if (outcome.skipped_by[i] == 0) continue;
    if (!reasons.empty()) reasons += ", ";
    reasons += concat({texts.text(cleanup::kReasons[i].text), ": ", std::to_string(outcome.skipped_by[i])});
  }
  if (!reasons.empty()) out += concat({" (", reasons, ")"});
  return out;
}

}  // namespace

// Checks the words without looking at the disk. The first error ends it; a repeated --keep or
// --act replaces the earlier one, while each --protect adds a folder.
Result<CleanRequest, UsageError> parse_clean(const std::vector<std::string>& words) {
  const ParsedArguments parsed = parse_arguments(words, with_search_options(kCleanOptions));
  if (parsed.error) return *parsed.error;
  CleanRequest request;
  for (const ParsedOption& option : parsed.options) {
    std::optional<UsageError> error;
    // True means the option belonged to the search, whether or not its value was good, so error
    // has to be looked at before going on.
    if (take_search_option(option, request.search, error)) {
      if (error) return *error;
      continue;
    }
    if (option.name == "--keep") {
      error = keep_rule(option.value, request);
    } else if (option.name == "--act") {
      request.act = cleanup::disposal_named(option.value);
      if (!request.act) error = UsageError{T::CliBadValue, "--act", option.value};
    } else if (option.name == "--dry-run") {
      request.dry_run = true;
    } else if (option.name == "--protect") {
      request.protect.push_back(option.value);
    } else if (option.name == "--yes") {
      request.yes = true;
    } else if (option.name == "--help") {
      request.help = true;
    }
    if (error) return *error;
  }
  // Help comes before the checks for required options, so "--help" works alone; such a request may
  // lack keep, act and operands.
  if (request.help) return request;
  if (!request.keep) return UsageError{T::CliMissingOption, "--keep", {}};
  if (!request.act) return UsageError{T::CliMissingOption, "--act", {}};
  request.operands = parsed.operands;
  if (request.operands.empty()) return UsageError{T::CliNoListOrFolder, {}, {}};
  return request;
}

std::string clean_help(const vr::Texts& texts, std::size_t width) {
  std::vector<HelpOption> options(std::begin(kCleanHelp), std::end(kCleanHelp));
  const std::vector<HelpOption> search = with_search_help(kHelpHelp);
  // The command's own options come first, then the search options together with the help option.
  options.insert(options.end(), search.begin(), search.end());
  return help_text({kCleanUsage, T::CliCleanPurpose, {}, options}, texts, width);
}

// Needs a request from parse_clean that does not ask for help, since keep and act are read without
// a test. Each way out returns the process's exit code.
int run_clean(const CleanRequest& request, const CleanContext& context) {
  const vr::Texts& texts = context.texts;
  const auto usage = [&](const UsageError& error) {
    say(context.error_fd, fill(texts.text(error.what), {error.first, error.second}));
    return kExitUsage;
  };
  // The folders to protect and to keep are resolved before any search or reading of a list, so a
  // wrong one ends the command early.
  const auto protect = real_folders(request.protect);
  if (!protect) return usage(protect.error());
  cleanup::CleanupChoice choice;
  choice.keep = *request.keep;
  choice.act = *request.act;
  choice.protected_folders = protect.value();
  if (!request.keep_folder.empty()) {
    const auto folder = real_folders({request.keep_folder});
    if (!folder) return usage(folder.error());
    choice.folder = folder.value().front();
  }

  // One list, or folders to search.
  const bool list = std::any_of(request.operands.begin(), request.operands.end(),
                                [](const std::string& operand) { return paths::is_regular_file(operand); });
  // One regular file among the operands is enough to mean a list, and a list must stand alone.
  if (list && request.operands.size() > 1) return usage({T::CliListOrFolders, {}, {}});
  // A list brings its groups with it, so an option that shapes a search would have no effect; the
  // message names the first one given.
  if (list && !request.search.first_given.empty())
    return usage({T::CliOnlyForFolders, request.search.first_given, {}});

  // Lives to the end of the function, so a stop can be asked for after the search, the question
  // and the run.
  StopSignals signals;
  Copies copies;
  if (list) {
    const std::string& path = request.operands.front();
    const auto bytes = read_file(path, kMaxListBytes);
    // A file that cannot be read, one over the size limit and one in neither export form end in
    // the same message.
    const auto listed = bytes ? cleanup::read_export(*bytes) : std::nullopt;
    if (!listed) return usage({T::CliNotAList, path, {}});
    std::vector<std::vector<std::string>> paths_by_group;
    // The same paths without their groups, in the same order: copies_of matches the identities to
    // them by position.
    std::vector<std::string> all;
    for (const cleanup::ListedGroup& group : *listed) {
      auto& group_paths = paths_by_group.emplace_back();
      for (const cleanup::ListedFile& file : group) {
        group_paths.push_back(file.path);
        all.push_back(file.path);
      }
    }
    // What the paths reach now; the run compares every pair byte for byte before its act.
    copies = copies_of(paths_by_group, vr::results::identities_now(all), vr::results::Equality::from_file);
  } else {
    const auto folders = real_folders(request.operands);
    if (!folders) return usage(folders.error());
    if (request.search.across && folders.value().size() < 2)
      return usage({T::CliAcrossNeedsTwo, "--across", {}});
    const SearchRequest search = search_request(request.search, folders.value(), context.settings_excludes);
    FolderSearch found;
    {
      // The inner block ends the life of the progress line before the messages below are written.
      ProgressLine progress(texts, context.progress_fd);
      found = search_folders(search, progress, texts);
    }
    // A stopped search may have seen only part of the files, so no plan is made from it.
    if (found.stopped) {
      say(context.error_fd, texts.text(T::CliStopped));
      return StopSignals::exit_code();
    }
    if (found.skipped > 0)
      say(context.error_fd, fill(texts.text(T::CliEntriesSkipped), {std::to_string(found.skipped)}));
    // Both branches move the groups out of found; its groups must not be read after this.
    const std::vector<FoundGroup> groups = request.search.across
                                               ? groups_across(std::move(found.groups), search.folders)
                                               : std::move(found.groups);
    std::vector<std::vector<std::string>> paths_by_group;
    std::vector<std::optional<FileIdentity>> seen;
    for (const FoundGroup& group : groups) {
      auto& group_paths = paths_by_group.emplace_back();
      for (const FoundFile& file : group) {
        group_paths.push_back(file.path);
        // The identity is the one the search saw, not a new look at the disk, so a change since
        // then can be noticed.
        seen.emplace_back(file.identity);
      }
    }
    copies = copies_of(paths_by_group, seen, vr::results::Equality::proved);
  }

  // The summary is shown for a dry run and a real run alike, and before the question, so the user
  // knows what is being agreed to.
  const cleanup::CleanupPlan plan = cleanup::make_plan(copies.groups, choice);
  say(context.error_fd, plan_summary(plan, texts));
  if (request.dry_run) {
    // One line per step, with tabs between the act, the file that would go and the copy that would
    // stay.
    Output out(context.out_fd);
    const std::string_view act = cleanup::disposal_name(choice.act);
    for (const cleanup::CleanupStep& step : plan.steps)
      out.write(concat(
          {act, "\t", cleanup::log_field(step.file.path), "\t", cleanup::log_field(step.kept.path), "\n"}));
    // Output that could not be written changes the exit code, so a script does not take a cut list
    // for a whole one.
    return out.flush() ? kExitDone : kExitSkipped;
  }
  // Nothing to do: no question is asked, and neither the work folder nor the journal is touched.
  if (plan.steps.empty()) return kExitDone;

  // Only a permanent act is confirmed here. With no terminal to ask on, --yes is required and its
  // absence is a wrong use.
  if (cleanup::disposal_info(choice.act).permanent && !request.yes) {
    if (!context.interactive) return usage({T::CliNeedsYes, {}, {}});
    const std::string question =
        fill(texts.text(T::CliDeleteQuestion),
             {std::to_string(plan.steps.size()), size_text(plan.bytes, size_units(texts))});
    if (!ask(context, question)) {
      // An interrupted question also counts as no; the signal's exit code tells it apart from a
      // plain refusal, which ends as done.
      if (StopSignals::received() != 0) return StopSignals::exit_code();
      say(context.error_fd, texts.text(T::CliNothingChanged));
      return kExitDone;
    }
  }
  // The callback is optional; without one the work folder is taken as it is.
  if (context.make_work_folder && !context.make_work_folder()) {
    say(context.error_fd, fill(texts.text(T::CliCannotUseWork), {context.files.work_dir}));
    return kExitSkipped;
  }
  // What a killed run of any instance left beside the user's files is put right first.
  settle_journal(context.files.journal);
  // Opened after the old journal has been settled. The run holds a pointer to it, so it must
  // outlive run_cleanup.
  Journal journal(context.files.journal);
  cleanup::CleanupRequest run;
  run.act = choice.act;
  run.keep = choice.keep;
  run.log_path = context.files.cleanup_log;
  run.work_folder = context.files.work_dir;
  run.journal = &journal;

  ProgressLine progress(texts, context.progress_fd);
  progress.begin(Stage::acts, plan.steps.size());
  std::uint64_t steps_done = 0, bytes_done = 0;
  cleanup::CleanupHooks hooks;
  hooks.action_text = texts.text(T::CleanupTitle);
  hooks.waiting_text = texts.text(T::CleanupWaits);
  // No trash takes a file: it is deleted for good only when the user says so on the terminal.
  hooks.delete_instead = [&](const std::string& path) {
    // With nobody to ask, the answer is no. --yes is not consulted here: it covers the act that
    // was chosen, not a deletion in its place.
    if (!context.interactive) return false;
    // Ends the progress line first, so the question does not run into it.
    progress.finish();
    return ask(context,
               concat({texts.text(T::CannotTrash), " ", path, "\n", texts.text(T::DeleteForGoodRest)}));
  };
  hooks.after_step = [&](std::size_t step, const cleanup::StepEnd& end) {
    // Skipped steps count too, so the progress can reach the total given to begin.
    ++steps_done;
    // A negative byte count adds 0; cast to unsigned it would become a huge number.
    bytes_done += static_cast<std::uint64_t>(std::max<std::int64_t>(end.bytes, 0));
    progress.set_done(steps_done, bytes_done);
    // The index is tested before plan.steps[step] is read for the message.
    if (!end.done && step < plan.steps.size()) {
      progress.finish();
      say(context.error_fd,
          concat({texts.text(cleanup::reason_info(end.reason).text), ": ", plan.steps[step].file.path}));
    }
  };
  // The hooks refer to local variables such as progress and steps_done, so they may be called only
  // while this function runs.
  const cleanup::CleanupOutcome outcome = cleanup::run_cleanup(copies.state, plan, run, hooks, progress);
  progress.finish();
  say(context.error_fd, outcome_summary(outcome, choice.act, texts));
  if (outcome.stopped) {
    say(context.error_fd, texts.text(T::CliStoppedCleanup));
    // A run can also stop without a signal; it then ends as one that skipped files.
    return StopSignals::received() != 0 ? StopSignals::exit_code() : kExitSkipped;
  }
  // The files of protected folders were left as asked: only the others skipped tell of a fault.
  return outcome.skipped() > outcome.skipped_for(cleanup::Reason::protected_folder) ? kExitSkipped
                                                                                    : kExitDone;
}

}  // namespace vr::cli
