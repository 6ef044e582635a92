/*
 * Carries out a plan's steps in order and records each in the log and in the outcome. Run::go
 * takes the lock, opens the log and writes the header; then it opens the pair of files of each
 * step and hands it to act, which ends as done or through skip. Trash steps are reserved in
 * batches ahead of their turn, and a reservation whose step is not carried out is cancelled. The
 * run works on its own copy of the rows, which note_kept updates after a link or clone, so that
 * later steps check a kept file against its newest identity.
 */
#include "cleanup/cleanup_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>

#include "cleanup/export_list.h"
#include "common/fd_io.h"
#include "common/file_acts.h"
#include "common/trash_can.h"
#include "results/row_files.h"

namespace vr::cleanup {
namespace {

using vr::results::RowFault;

// The position in kDisposals is also the index into done_by and bytes_by; a value the table lacks
// falls to the first entry.
std::size_t index_of(Disposal act) {
  for (std::size_t i = 0; i < kDisposals.size(); ++i) {
    if (kDisposals[i].value == act) return i;
  }
  return 0;
}

std::size_t index_of(Reason reason) {
  for (std::size_t i = 0; i < kReasons.size(); ++i) {
    if (kReasons[i].value == reason) return i;
  }
  // A reason the table lacks counts as its last entry, which is `failed`; a new entry therefore
  // belongs before that one.
  return kReasons.size() - 1;
}

Reason reason_of(RowFault fault) {
  switch (fault) {
    case RowFault::link:
      return Reason::linked_folder;
    case RowFault::gone:
      return Reason::gone;
    case RowFault::not_a_file:
    case RowFault::changed:
      return Reason::changed;
    case RowFault::kept_changed:
      return Reason::kept_changed;
    case RowFault::not_equal:
      return Reason::not_equal;
    case RowFault::last_copy:
      return Reason::last_copy;
    case RowFault::write_protected:
      return Reason::read_only;
    case RowFault::other_device:
      return Reason::other_file_system;
    case RowFault::no_sharing:
      return Reason::no_block_sharing;
    case RowFault::no_trash:
      return Reason::no_trash;
    case RowFault::bad_path:
    // A stop does not come this way from go, which breaks off before asking for a reason. With no
    // default label, a compiler can warn when a new fault is left out.
    case RowFault::stopped:
    case RowFault::failed:
      break;
  }
  return Reason::failed;
}

// The faults of the acts themselves, met after the pair has passed its checks; an unreadable file
// is reported as changed.
Reason reason_of(const ActError& error) {
  switch (error.fault) {
    case ActFault::changed:
    case ActFault::unreadable:
      return Reason::changed;
    case ActFault::gone:
      return Reason::gone;
    case ActFault::other_device:
      return Reason::other_file_system;
    case ActFault::no_sharing:
      return Reason::no_block_sharing;
    case ActFault::failed:
      break;
  }
  return Reason::failed;
}

std::string seconds_text(const struct timespec& t) {
  char text[40];
  // The nanoseconds are padded to nine digits: 12 s and 5000000 ns give "12.005000000", where
  // unpadded digits would read as half a second.
  std::snprintf(text, sizeof text, "%lld.%09ld", static_cast<long long>(t.tv_sec), t.tv_nsec);
  return text;
}

std::string now_text() { return iso_time(static_cast<std::int64_t>(std::time(nullptr))); }

// The start of a step's line: time, keyword, path, size, kept path.
std::string line_start(std::string_view keyword, const CleanupStep& step, std::int64_t size) {
  // Both paths are escaped, so a tab or a line break in a name cannot split the line or shift its
  // fields.
  return now_text() + "\t" + std::string(keyword) + "\t" + log_field(step.file.path) + "\t" +
         std::to_string(size) + "\t" + log_field(step.kept.path);
}

// What an undo needs of a copy replaced by a link or a clone: its mode, owner and times.
std::string replaced_details(const struct stat& st) {
  char mode[16];
  // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 is
  // written as "0644".
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return std::string("\tmode=") + mode + "\tuid=" + std::to_string(st.st_uid) +
         "\tgid=" + std::to_string(st.st_gid) + "\tatime=" + seconds_text(st.st_atim) +
         "\tmtime=" + seconds_text(st.st_mtim);
}

std::string trashed_details(const Trashed& trashed) {
  return "\ttrash=" + log_field(trashed.file) + "\tinfo=" + log_field(trashed.info);
}

// Has no line ending: write_log adds one, while trash_log and row_trash_log append their own.
std::string trash_line(const CleanupStep& step, std::int64_t size, const Trashed& trashed) {
  return line_start(disposal_name(Disposal::Trash), step, size) + trashed_details(trashed);
}

// Steps whose .trashinfo files are written and synced together before any of them moves.
constexpr std::size_t kTrashBatch = 64;

// One run of one plan. The plan, request, hooks and progress are held by reference and must
// outlive the object; the results are copied, so the caller's rows stay as they were.
class Run {
 public:
  Run(const vr::results::ResultsState& state, const CleanupPlan& plan, const CleanupRequest& request,
      const CleanupHooks& hooks, Progress& progress)
      : seen_(state),
        plan_(plan),
        request_(request),
        hooks_(hooks),
        progress_(progress),
        trash_(request.home_trash.empty() ? std::make_unique<TrashCan>()
                                          : std::make_unique<TrashCan>(request.home_trash)) {}

  CleanupOutcome go();

 private:
  // Ends the step: counted, logged, told.
  StepEnd skip(const CleanupStep& step, Reason reason);
  // The act on a checked pair; for the trash, into the step's reservation where it has one.
  std::optional<StepEnd> act(const CleanupStep& step, vr::results::ActPair& pair,
                             TrashCan::Reservation* reservation);
  // The .trashinfo of steps [from, to) written and synced at once (steps that cannot be reserved
  // get none and are trashed one by one).
  void reserve(std::size_t from, std::size_t to, std::vector<std::optional<TrashCan::Reservation>>& reserved);
  std::function<ActLog(const Trashed&)> trash_log(const CleanupStep& step, std::int64_t size) const;
  void write_log(const std::string& line);
  void note_kept(const CleanupStep& step, const OpenedFile& kept);

  vr::results::ResultsState seen_;  // the kept files' identities move with the run's own acts
  const CleanupPlan& plan_;
  const CleanupRequest& request_;
  const CleanupHooks& hooks_;
  Progress& progress_;
  std::unique_ptr<TrashCan> trash_;
  HeldFolders folders_;  // the rows' folders, reached once and checked again for each step
  // Stays empty without a log path, and write_log then drops its lines while the run goes on.
  Fd log_;
  // Whether the question about deleting for good was put, and its answer, which holds for the rest
  // of the run.
  bool asked_ = false, for_good_ = false;
  std::set<std::pair<std::uint64_t, std::uint64_t>> counted_;  // inodes whose bytes are counted
  CleanupOutcome outcome_;
};

void Run::write_log(const std::string& line) {
  if (log_) write_all(log_.get(), line + "\r\n");
}

// Logs the size from the plan, since the file itself may not have been opened. The outcome's skip
// count is raised here, so callers must not count the step again.
StepEnd Run::skip(const CleanupStep& step, Reason reason) {
  ++outcome_.skipped_by[index_of(reason)];
  write_log(line_start("skip", step, step.file.size) +
            "\treason=" + std::string(reason_info(reason).keyword));
  StepEnd end;
  end.reason = reason;
  return end;
}

void Run::note_kept(const CleanupStep& step, const OpenedFile& kept) {
  struct stat now {};
  // Asks the held descriptor rather than the path, so the answer is about the file that was
  // checked, whatever now stands under its name.
  if (::fstat(kept.file.get(), &now) != 0) return;
  const FileIdentity after = identity_of(now);
  // The new identity is taken over only while the content stamp still matches; otherwise the row
  // keeps the old one.
  if (!same_content_stamp(after, kept.identity()) || step.kept.row >= seen_.rows.size()) return;
  seen_.rows[step.kept.row].seen = after;
  auto& again = outcome_.kept_seen_again;
  // One entry per row: a kept file that serves three copies is listed once, with its latest
  // identity.
  const auto it =
      std::find_if(again.begin(), again.end(), [&](const auto& e) { return e.first == step.kept.row; });
  if (it == again.end()) {
    again.emplace_back(step.kept.row, after);
  } else {
    it->second = after;
  }
}

// The act on a checked pair; none when a stop came. The journal's log lines are those the act
// would write, for a run killed after the act and before its line.
std::function<ActLog(const Trashed&)> Run::trash_log(const CleanupStep& step, std::int64_t size) const {
  // Holds the step by reference, so the function must not outlive the plan. The line is built only
  // when the place in the trash is known, as it names it.
  return [this, &step, size](const Trashed& t) {
    return ActLog{request_.log_path, trash_line(step, size, t) + "\r\n"};
  };
}

void Run::reserve(std::size_t from, std::size_t to,
                  std::vector<std::optional<TrashCan::Reservation>>& reserved) {
  std::vector<TrashCan::Reservation*> made;
  for (std::size_t i = from; i < to; ++i) {
    const CleanupStep& step = plan_.steps[i];
    folders_.next_turn();
    auto copy = vr::results::open_row_file(seen_, step.file.row, &folders_);
    if (!copy) continue;  // the step's own checks say why
    auto r = trash_->reserve(copy.value(), request_.journal, trash_log(step, copy.value().st.st_size));
    // The slot stays empty, and act then trashes this file on its own.
    if (!r) continue;
    reserved[i - from].emplace(std::move(r.value()));
    // Points into the caller's vector, which go has already sized for the batch; growing it here
    // would leave the earlier pointers dangling.
    made.push_back(&*reserved[i - from]);
  }
  trash_->sync(made, request_.journal);
}

std::optional<StepEnd> Run::act(const CleanupStep& step, vr::results::ActPair& pair,
                                TrashCan::Reservation* reservation) {
  const OpenedFile& copy = pair.copy;
  const std::int64_t size = copy.st.st_size;
  // Built anew at each call: the journal's line carries the time before the deletion, the log's
  // line the time after it.
  const auto delete_line = [&] { return line_start(disposal_name(Disposal::Delete), step, size); };
  const std::string log = request_.log_path;
  Disposal done = request_.act;
  std::string line;
  switch (request_.act) {
    case Disposal::Trash: {
      // A reserved file only has to be moved; without a reservation, trash does the whole work for
      // this one file.
      const auto trashed = reservation ? trash_->move(copy, *reservation, request_.journal)
                                       : trash_->trash(copy, request_.journal, trash_log(step, size));
      if (trashed) {
        line = trash_line(step, size, trashed.value());
        break;
      }
      switch (trashed.error().fault) {
        case TrashFault::changed:
          return skip(step, Reason::changed);
        case TrashFault::gone:
          return skip(step, Reason::gone);
        case TrashFault::failed:
          return skip(step, Reason::failed);
        // The only fault that goes on to the question below; this break leaves just the inner
        // switch.
        case TrashFault::no_trash:
          break;
      }
      // The first refused file brings the question; later ones reuse the answer. Without the hook
      // the answer stays no, and each such file is skipped.
      if (!asked_) {
        asked_ = true;
        for_good_ = hooks_.delete_instead && hooks_.delete_instead(step.file.path);
      }
      if (!for_good_) return skip(step, Reason::no_trash);
      const auto removed = remove_for_good(copy, request_.journal, {log, delete_line() + "\r\n"});
      if (!removed) return skip(step, reason_of(removed.error()));
      // The outcome counts this step under Delete, although the request asked for the trash.
      done = Disposal::Delete;
      line = delete_line();
      break;
    }
    case Disposal::Delete: {
      const auto removed = remove_for_good(copy, request_.journal, {log, delete_line() + "\r\n"});
      if (!removed) return skip(step, reason_of(removed.error()));
      line = delete_line();
      break;
    }
    case Disposal::HardLink:
    case Disposal::Clone: {
      // Built before the act, from the copy's own mode, owner and times, because the replacement
      // takes the copy's place. The same text goes to the journal and to the log.
      line = line_start(disposal_name(request_.act), step, size) + replaced_details(copy.st);
      const ActLog act_log{log, line + "\r\n"};
      const auto replaced = request_.act == Disposal::HardLink
                                ? replace_by_link(copy, pair.kept, request_.journal, act_log)
                                : replace_by_clone(copy, pair.kept, request_.journal, act_log);
      if (!replaced) return skip(step, reason_of(replaced.error()));
      // A new hard link moves the kept file's change time, so a later step with the same kept file
      // needs the identity it has now.
      note_kept(step, pair.kept);
      break;
    }
  }
  StepEnd end;
  end.done = true;
  end.act = done;
  // insert reports true only for an inode not met before: two names of one 10-byte file give 10
  // bytes for the first step and 0 for the second.
  if (counted_.insert({copy.identity().device, copy.identity().inode}).second) end.bytes = size;
  write_log(line);
  return end;
}

CleanupOutcome Run::go() {
  // Declared at the top of the function so that the lock is held until go returns, past the last
  // log line and the last cancelled reservation.
  std::optional<vr::results::WorkFolderLock> lock;
  if (!request_.work_folder.empty()) {
    if (!hooks_.waiting_text.empty()) progress_.set_action(hooks_.waiting_text);
    lock = vr::results::WorkFolderLock::take(request_.work_folder, progress_);
    // Without the lock the run ends as stopped before the log is opened, so nothing is written and
    // no file is acted on.
    if (!lock) {
      outcome_.stopped = true;
      return outcome_;
    }
    // Once the folder is ours the wait is over: a question before the first step is counted (the
    // trash refusing a file) no longer stands under the waiting text.
    if (!hooks_.action_text.empty()) progress_.set_action(hooks_.action_text);
  }
  // Opened after the lock is taken, so runs that lock the same work folder do not mix their lines.
  if (!request_.log_path.empty()) log_ = open_for_append(request_.log_path);
  // One descriptor of the journal for the run's many lines.
  struct KeptOpen {
    Journal* journal;
    // The destructor ends the open state on each way out of go; a run without a journal passes
    // null, and both ends then do nothing.
    explicit KeptOpen(Journal* j) : journal(j) {
      if (journal) journal->keep_open(true);
    }
    ~KeptOpen() {
      if (journal) journal->keep_open(false);
    }
    // The destructor of a copy would end the journal's open state while the run still needs it.
    KeptOpen(const KeptOpen&) = delete;
    KeptOpen& operator=(const KeptOpen&) = delete;
  } kept_open(request_.journal);
  // The numbers are the plan's, written before the first step; what was really done shows in the
  // lines that follow.
  write_log(now_text() + "\trun\tkeep=" + std::string(keep_rule_name(request_.keep)) +
            "\tact=" + std::string(disposal_name(request_.act)) + "\tgroups=" + std::to_string(plan_.groups) +
            "\tfiles=" + std::to_string(plan_.steps.size()) + "\tbytes=" + std::to_string(plan_.bytes));

  // The files of protected folders that the rule alone would have acted on are left, and told.
  for (const CleanupStep& step : plan_.protected_steps) skip(step, Reason::protected_folder);

  const std::size_t total = plan_.steps.size();
  std::vector<std::optional<TrashCan::Reservation>> reserved;
  std::size_t window = 0;  // the first step of the reservations
  for (std::size_t i = 0; i < total && !outcome_.stopped; ++i) {
    // True at the first step too, where both are zero. With 150 steps, batches start at 0, 64 and
    // 128 and hold 64, 64 and 22 steps.
    if (request_.act == Disposal::Trash && i == window + reserved.size()) {
      window = i;
      // By now each step of the batch before has gone through act or had its reservation
      // cancelled, so none still waiting is dropped here.
      reserved.clear();
      reserved.resize(std::min(kTrashBatch, total - i));
      reserve(i, i + reserved.size(), reserved);
    }
    // The act is tested first because `reserved` stays empty for the other acts and must not be
    // indexed.
    auto* reservation =
        request_.act == Disposal::Trash && reserved[i - window] ? &*reserved[i - window] : nullptr;
    // Asked before the step's files are opened, so a stop here leaves them untouched; the
    // reservation is cancelled after the loop.
    if (progress_.yield()) {
      outcome_.stopped = true;
      break;
    }
    const CleanupStep& step = plan_.steps[i];
    progress_.set_detail(step.file.path);
    folders_.next_turn();
    auto pair = vr::results::open_pair(seen_, step.file.row, step.kept.row, progress_, &folders_);
    std::optional<StepEnd> end;
    // A stop during the checks is no skip: the step is neither counted nor logged.
    if (!pair && pair.error().fault == RowFault::stopped) {
      outcome_.stopped = true;
      break;
    }
    if (!pair) {
      // The file will not move, so its .trashinfo must not stay behind describing it.
      if (reservation) trash_->cancel(*reservation, request_.journal);
      end = skip(step, reason_of(pair.error().fault));
    } else {
      if (hooks_.before_act) hooks_.before_act(step);
      end = act(step, pair.value(), reservation);
    }
    // Skipped steps were counted in skip. The act is read from the step's end, not from the
    // request, because a refused trash may have become a deletion.
    if (end->done) {
      ++outcome_.done;
      ++outcome_.done_by[index_of(end->act)];
      outcome_.bytes_by[index_of(end->act)] += end->bytes;
      outcome_.bytes += end->bytes;
      outcome_.rows_done.push_back(step.file.row);
    }
    if (hooks_.after_step) hooks_.after_step(i, *end);
    progress_.set_action(hooks_.action_text + "  " + std::to_string(i + 1) + " / " + std::to_string(total));
    // Multiplied before the division, which would otherwise give 0 until the last step: step 3 of
    // 8 shows 37.
    progress_.set_gauge(static_cast<int>((i + 1) * 100 / total));
  }
  // A stop leaves the reservations of the steps not reached: their .trashinfo files go.
  for (auto& r : reserved) {
    // Goes over the whole last batch, so cancel is also called on reservations that were moved or
    // cancelled earlier.
    if (r) trash_->cancel(*r, request_.journal);
  }
  // Rows are added in step order; sorting keeps the list ascending whatever the order of the
  // plan's groups.
  std::sort(outcome_.rows_done.begin(), outcome_.rows_done.end());
  return outcome_;
}

}  // namespace

const ReasonInfo& reason_info(Reason reason) { return kReasons[index_of(reason)]; }

std::size_t CleanupOutcome::skipped() const {
  std::size_t all = 0;
  for (const std::size_t n : skipped_by) all += n;
  return all;
}

std::size_t CleanupOutcome::skipped_for(Reason reason) const { return skipped_by[index_of(reason)]; }

std::string row_trash_log(const std::string& path, std::int64_t size, const std::string& kept,
                          const Trashed& trashed) {
  // Only the two paths are filled in, as trash_line takes the size separately and reads nothing
  // else of the step.
  CleanupStep step;
  step.file.path = path;
  step.kept.path = kept;
  return now_text() + "\trun\tkeep=row\tact=" + std::string(disposal_name(Disposal::Trash)) +
         "\tgroups=1\tfiles=1\tbytes=" + std::to_string(size) + "\r\n" + trash_line(step, size, trashed) +
         "\r\n";
}

std::string log_field(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\':
        // The backslash is doubled so that the escapes can be undone: a real tab becomes \t, while
        // a backslash followed by the letter t becomes \\t.
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

CleanupOutcome run_cleanup(const vr::results::ResultsState& state, const CleanupPlan& plan,
                           const CleanupRequest& request, const CleanupHooks& hooks, Progress& progress) {
  // The Run lives only for this call, so the references it holds to the arguments stay valid
  // throughout.
  return Run(state, plan, request, hooks, progress).go();
}

}  // namespace vr::cleanup
