// The process's worker pool: helpers blocked between rounds, never joined.
#include "platform/workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace platform {

// Run publishes a round under the mutex (task, share count, helpers still owed) and raises the
// round number. Helpers asleep in Serve see the number change, run their shares unlocked and count
// PENDING down, and Run returns at zero. The task is only borrowed by pointer, so it must outlive
// the round, which that wait ensures.
struct WorkerPool::State {
  const pid_t pid = ::getpid();
  std::atomic<int> helpers{0};  // helpers 1..HELPERS serve the rounds
  std::mutex round_mutex;  // one round at a time
  std::mutex mutex;
  std::condition_variable wake, done;
  const std::function<void(int)>* task = nullptr;
  int count = 0, parts = 0, pending = 0;
  std::uint64_t round = 0;

  // Participant ID's share of the round: tasks ID, ID + PARTS, ...
  static void Share(const std::function<void(int)>& t, int id, int count, int parts) {
    for (int k = id; k < count; k += parts) t(k);
  }

  void Serve(int id, std::uint64_t seen) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return round != seen; });
      seen = round;
      if (id >= parts) continue;
      const std::function<void(int)>* t = task;
      const int n = count, p = parts;
      lock.unlock();
      Share(*t, id, n, p);
      lock.lock();
      // Only the caller in Run waits on DONE, and the round mutex admits one caller, so one
      // wake-up is enough.
      if (--pending == 0) done.notify_one();
    }
  }

  // A helper takes part from the round after the one under way when it is started.
  void Grow(int want) {
    std::lock_guard<std::mutex> hold(round_mutex);
    while (helpers < want) {
      const int id = helpers + 1;
      // Read here and not in the new thread: a thread that started late would take a round already
      // published for an old one, and PENDING would never reach zero.
      const std::uint64_t seen = round;  // no round runs: ROUND_MUTEX is held
      try {
        const HelperThreadStart quiet;
        std::thread([this, id, seen] { Serve(id, seen); }).detach();
      } catch (const std::system_error&) {
        return;
      }
      // Raised only once the thread exists, so Run never deals a share to a helper that failed to
      // start.
      helpers = id;
    }
  }
};

WorkerPool::WorkerPool() : state_(new State) {}

namespace {
std::mutex g_guard;
WorkerPool* g_pool = nullptr;
}  // namespace

WorkerPool& WorkerPool::Shared(int helpers) {
  std::lock_guard<std::mutex> lock(g_guard);
  if (g_pool == nullptr || g_pool->state_->pid != ::getpid()) g_pool = new WorkerPool;
  g_pool->state_->Grow(helpers);
  return *g_pool;
}

WorkerPool* WorkerPool::Started() {
  std::lock_guard<std::mutex> lock(g_guard);
  if (g_pool == nullptr || g_pool->state_->pid != ::getpid()) return nullptr;
  return g_pool->state_->helpers > 0 ? g_pool : nullptr;
}

int WorkerPool::Helpers() const { return state_->helpers; }

void WorkerPool::Run(int count, const std::function<void(int)>& task) {
  State& s = *state_;
  std::lock_guard<std::mutex> hold(s.round_mutex);
  // With 3 helpers, a count of 11 gives 4 parts and helper 1 runs tasks 1, 5 and 9; a count of 0
  // gives one part that runs nothing.
  const int parts = std::clamp(count, 1, s.helpers + 1);
  if (parts == 1) {
    State::Share(task, 0, count, 1);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.task = &task;
    s.count = count;
    s.parts = parts;
    s.pending = parts - 1;
    ++s.round;
  }
  s.wake.notify_all();
  State::Share(task, 0, count, parts);
  std::unique_lock<std::mutex> lock(s.mutex);
  s.done.wait(lock, [&] { return s.pending == 0; });
}

HelperThreadStart::HelperThreadStart() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved_);
}

HelperThreadStart::~HelperThreadStart() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

int AutomaticHelpers() {
  const unsigned cores = std::thread::hardware_concurrency();
  // An unknown processor count is reported as 0 and gives no helpers; 32 processors give 15.
  return static_cast<int>(std::clamp(cores, 1u, 16u)) - 1;
}

}  // namespace platform
