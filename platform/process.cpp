// Process start for the command processor and for programs: posix_spawn with
// an argument vector, waitpid for the end.
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// Children started without waiting that have not been collected yet.
std::vector<pid_t> detached;

// Collects those of our detached children that have ended since. Only our own
// children are waited for, so no other part of the program loses a status.
void ReapFinished() {
  std::erase_if(detached, [](pid_t pid) {
    pid_t r = waitpid(pid, nullptr, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

// Waits for `pid`; its exit status, 128 + signal when it was killed, -1 when
// the wait failed.
int WaitFor(pid_t pid) {
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, 0);
    if (r == pid) break;
    if (r < 0 && errno == EINTR) continue;
    return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int Spawn(const std::string& path, const std::vector<std::string>& args, bool wait) {
  ReapFinished();
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The standard streams are inherited; every file the program opens itself is
  // close-on-exec, so nothing else reaches the child.
  int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return -1;
  if (!wait) {
    detached.push_back(pid);
    return 0;
  }
  return WaitFor(pid);
}

}  // namespace

int RunShellCommand(std::string_view command, bool wait) {
  return Spawn("/bin/sh", {"sh", "-c", std::string(command)}, wait);
}

int SpawnProgram(const std::string& path, const std::vector<std::string>& argv, bool wait) {
  if (path.empty()) return 0;
  return Spawn(path, argv, wait);
}

namespace {

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The cleanup the handler calls; set before the handler is installed.
void (*volatile g_cleanup)() = nullptr;

void OnSignal(int sig) {
  if (void (*f)() = g_cleanup) f();
  // Ends the process as the signal would have without a handler.
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kTerminationSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void OnTerminationSignal(void (*cleanup)()) {
  g_cleanup = cleanup;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sa.sa_mask = TerminationSet();  // one cleanup at a time
  for (int sig : kTerminationSignals) {
    // A signal ignored from the start (nohup, a background job) stays ignored:
    // the user asked for the run to survive it.
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

void HoldTerminationSignals() {
  const sigset_t set = TerminationSet();
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

void ReleaseTerminationSignals() {
  const sigset_t set = TerminationSet();
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace platform
