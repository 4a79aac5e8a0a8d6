// A pool of helper threads that run the parts of a task beside the calling thread,
// kept for the life of the process: starting and joining threads costs more than the
// work of a model of some ten thousand nodes.
#pragma once

#include <functional>

#include <signal.h>

namespace platform {

class WorkerPool {
 public:
  // The pool of this process, grown to HELPERS threads where the system gives them. A
  // process forked from one with a pool starts its own (the helpers stay behind).
  static WorkerPool& Shared(int helpers);

  // The pool of this process when it has been started with helpers, else nullptr.
  static WorkerPool* Started();

  int Helpers() const;

  // Runs TASK(0..COUNT-1) and returns once all are done. With COUNT at most one more
  // than the helpers, task 0 runs on the calling thread and task t on helper t; more
  // tasks are dealt out the same way in turn. Rounds of several
  // callers follow one another; a task must not start a round of its own.
  void Run(int count, const std::function<void(int)>& task);

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

 private:
  WorkerPool();
  ~WorkerPool() = delete;  // never destroyed: the helpers outlive any caller
  struct State;
  State* state_;
};

// While one lives, the calling thread blocks every signal, so that the threads it starts
// meanwhile begin with every signal blocked: a signal sent to the process is then taken
// by one of the program's own threads, which can hold it off (HoldTerminationSignals)
// where no signal may come, and never by a helper.
class HelperThreadStart {
 public:
  HelperThreadStart();
  ~HelperThreadStart();
  HelperThreadStart(const HelperThreadStart&) = delete;
  HelperThreadStart& operator=(const HelperThreadStart&) = delete;

 private:
  sigset_t saved_;
};

// The helpers worth having on this machine beside the calling thread: one fewer than
// its processors, at most 15.
int AutomaticHelpers();

}  // namespace platform
