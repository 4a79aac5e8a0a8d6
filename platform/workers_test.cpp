#include "platform/workers.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Every task of a round runs once, however the count compares with the helpers, and the
// round is over when Run returns.
TEST(WorkerPool, EveryTaskRunsOnceBeforeRunReturns) {
  WorkerPool& pool = WorkerPool::Shared(3);
  ASSERT_GE(pool.Helpers(), 1);
  for (int count : {1, 2, pool.Helpers() + 1, 3 * pool.Helpers() + 2}) {
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
    pool.Run(count, [&](int t) { runs[static_cast<std::size_t>(t)]++; });
    for (int t = 0; t < count; ++t) EXPECT_EQ(runs[static_cast<std::size_t>(t)], 1) << count << " " << t;
  }
}

// Task t of a round within the helpers runs on a thread of its own, task 0 on the
// caller's.
TEST(WorkerPool, TasksWithinTheHelpersRunOnThreadsOfTheirOwn) {
  WorkerPool& pool = WorkerPool::Shared(3);
  const int count = std::min(pool.Helpers() + 1, 4);
  std::vector<std::thread::id> ids(static_cast<std::size_t>(count));
  pool.Run(count, [&](int t) { ids[static_cast<std::size_t>(t)] = std::this_thread::get_id(); });
  EXPECT_EQ(ids[0], std::this_thread::get_id());
  for (int a = 0; a < count; ++a)
    for (int b = a + 1; b < count; ++b) EXPECT_NE(ids[static_cast<std::size_t>(a)], ids[static_cast<std::size_t>(b)]);
}

// Rounds of two callers at once do not mix.
TEST(WorkerPool, RoundsOfTwoCallersFollowOneAnother) {
  WorkerPool& pool = WorkerPool::Shared(3);
  std::atomic<long> sum{0};
  auto caller = [&] {
    for (int r = 0; r < 200; ++r) pool.Run(4, [&](int t) { sum += t + 1; });
  };
  std::thread other(caller);
  caller();
  other.join();
  EXPECT_EQ(sum, 2L * 200 * (1 + 2 + 3 + 4));
}

bool Blocked(int sig) {
  sigset_t now;
  pthread_sigmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, sig) == 1;
}

// A helper never takes a signal sent to the process (the main thread may be holding
// termination signals off); the starting thread's mask is as it was.
TEST(WorkerPool, HelpersBlockEverySignalAndTheCallersMaskStays) {
  ASSERT_FALSE(Blocked(SIGTERM));
  WorkerPool& pool = WorkerPool::Shared(2);
  std::vector<int> blocked(3, -1);
  pool.Run(3, [&](int t) { blocked[static_cast<std::size_t>(t)] = Blocked(SIGTERM) && Blocked(SIGINT); });
  EXPECT_EQ(blocked[1], 1);
  EXPECT_EQ(blocked[2], 1);
  EXPECT_EQ(blocked[0], 0);
  bool in_thread = false;
  {
    const HelperThreadStart quiet;
    std::thread([&] { in_thread = Blocked(SIGHUP); }).join();
  }
  EXPECT_TRUE(in_thread);
  EXPECT_FALSE(Blocked(SIGHUP));
}

// A child forked after the pool has run starts a pool of its own instead of waiting for
// helpers that stayed with the parent.
TEST(WorkerPool, AForkedChildRunsItsOwnPool) {
  WorkerPool::Shared(2).Run(3, [](int) {});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atomic<int> done{0};
    WorkerPool::Shared(2).Run(3, [&](int) { done++; });
    ::_exit(done == 3 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace platform
