// The search's worker pool: only the threads in use take jobs, and with none the thread that
// waits runs them itself, still ticking and stoppable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "search/search_context.h"

namespace vr::search {
namespace {

// Runs `jobs` jobs of about 200 microseconds each and returns the threads that ran them.
std::set<std::thread::id> run_jobs_on(Workers& workers, int jobs) {
  std::mutex mutex;
  std::set<std::thread::id> ran_on;
  std::atomic<int> done{0};
  for (int k = 0; k < jobs; ++k) {
    workers.submit([&] {
      ::usleep(200);
      std::lock_guard lock(mutex);
      ran_on.insert(std::this_thread::get_id());
      ++done;
    });
  }
  EXPECT_FALSE(workers.wait([] { return false; }));
  EXPECT_EQ(done, jobs);
  return ran_on;
}

TEST(Workers, OnlyTheThreadsInUseTakeJobs) {
  Workers workers(8);
  const std::thread::id caller = std::this_thread::get_id();
  // Fewer, more, then fewer again than the threads already started: every job still runs.
  for (const unsigned in_use : {6u, 2u, 8u, 1u, 3u}) {
    SCOPED_TRACE(in_use);
    workers.use(in_use);
    EXPECT_EQ(workers.size(), in_use);
    const std::set<std::thread::id> ran_on = run_jobs_on(workers, 120);
    EXPECT_LE(ran_on.size(), in_use);
    EXPECT_EQ(ran_on.count(caller), 0u);
  }
  workers.use(20);
  EXPECT_EQ(workers.size(), 8u);  // never more than the limit
}

TEST(Workers, WithNoThreadInUseTheWaitingThreadRunsTheJobsAndTicks) {
  Workers workers(4);
  workers.use(3);
  run_jobs_on(workers, 20);  // threads started, then parked
  workers.use(0);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> on_caller{0}, seen_cancelled{0};
  const int jobs = 20;
  for (int k = 0; k < jobs; ++k) {
    workers.submit([&] {
      // Each job queues a short follow-up, which runs before the next job.
      workers.submit([&] { on_caller += std::this_thread::get_id() == caller; }, true);
      ::usleep(2000);
      on_caller += std::this_thread::get_id() == caller;
      seen_cancelled += workers.cancelled();
    });
  }
  int ticks = 0;
  // Ticks come at most every 5 ms, after a job: at least one after every third job of 2 ms.
  EXPECT_FALSE(workers.wait([&] { return ++ticks < 0; }, 5));
  EXPECT_EQ(on_caller, 2 * jobs);
  EXPECT_GE(ticks, jobs / 3 - 1);

  // A stop: the jobs left still run, and see the pool cancelled.
  on_caller = 0;
  for (int k = 0; k < jobs; ++k) {
    workers.submit([&] {
      ::usleep(2000);
      on_caller += std::this_thread::get_id() == caller;
      seen_cancelled += workers.cancelled();
    });
  }
  EXPECT_TRUE(workers.wait([] { return true; }, 5));
  EXPECT_EQ(on_caller, jobs);
  EXPECT_GE(seen_cancelled, jobs - 3);
  EXPECT_TRUE(workers.cancelled());
}

TEST(Workers, WorkersForAnAmount) {
  EXPECT_EQ(workers_for(0, 1024), 0u);
  EXPECT_EQ(workers_for(1023, 1024), 0u);  // too little for a worker: the calling thread's
  EXPECT_EQ(workers_for(1024, 1024), 1u);
  EXPECT_EQ(workers_for(3071, 1024), 2u);
  EXPECT_EQ(workers_for(std::uint64_t{1} << 62, 1), std::numeric_limits<unsigned>::max());
}

}  // namespace
}  // namespace vr::search
