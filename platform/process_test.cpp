// Tests of process start: the shell line runs whole, programs get their
// argument vector without a shell, exit codes come back when waiting.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/test_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() : path(testing::MakeTempDir()) {}
  ~TempDir() { testing::RemoveTempDir(path); }
};

TEST(RunShellCommand, ReturnsExitStatusWhenWaiting) {
  EXPECT_EQ(RunShellCommand("exit 0", true), 0);
  EXPECT_EQ(RunShellCommand("exit 7", true), 7);
  EXPECT_EQ(RunShellCommand("kill -9 $$", true), 128 + 9);
}

TEST(RunShellCommand, RunsTheWholeLineIncludingShellSyntax) {
  TempDir d;
  // The user's own line, with redirection and a sequence, reaches the shell whole.
  std::string cmd = "echo one > '" + (d.path / "a").string() + "'; echo two >> '" +
                    (d.path / "a").string() + "'";
  ASSERT_EQ(RunShellCommand(cmd, true), 0);
  std::ifstream in(d.path / "a");
  std::string l1, l2;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_EQ(l1, "one");
  EXPECT_EQ(l2, "two");
}

TEST(RunShellCommand, LongCommandIsNotCut) {
  TempDir d;
  std::string word(600, 'x');
  std::string target = (d.path / "long").string();
  ASSERT_EQ(RunShellCommand("printf %s " + word + " > '" + target + "'", true), 0);
  std::ifstream in(target);
  std::string got;
  std::getline(in, got);
  EXPECT_EQ(got, word);
}

TEST(RunShellCommand, NoWaitReturnsAtOnce) {
  TempDir d;
  const fs::path go = d.path / "go", flag = d.path / "done";
  // The child finishes only once "go" exists, which this test makes after the
  // call returned; a call that waited would return after the child gave up
  // (about 10 s), and "done" would never appear.
  const std::string script = "i=0; while [ ! -e '" + go.string() + "' ] && [ $i -lt 200 ]; do sleep 0.05; " +
                             "i=$((i+1)); done; [ -e '" + go.string() + "' ] && touch '" + flag.string() + "'";
  ASSERT_EQ(RunShellCommand(script, false), 0);
  EXPECT_FALSE(fs::exists(flag));  // not finished when the call returned
  testing::WriteFile(go, "");
  for (int i = 0; i < 200 && !fs::exists(flag); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(fs::exists(flag));
}

TEST(SpawnProgram, ArgumentsAreNotInterpretedByAShell) {
  TempDir d;
  std::string odd = (d.path / "x;touch y").string();
  ASSERT_EQ(SpawnProgram("/usr/bin/touch", {"touch", odd}, true), 0);
  EXPECT_TRUE(fs::exists(odd));
  EXPECT_FALSE(fs::exists(d.path / "y"));
  EXPECT_FALSE(fs::exists("y"));
}

TEST(SpawnProgram, MissingProgramAndEmptyPath) {
  EXPECT_EQ(SpawnProgram("/nonexistent/program", {"program"}, true), -1);
  EXPECT_EQ(SpawnProgram("", {}, true), 0);
}

TEST(SpawnProgram, ChildDoesNotInheritCloseOnExecFiles) {
  TempDir d;
  std::string file = (d.path / "f").string();
  int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  // The child checks whether descriptor fd is open in it.
  std::string check = "[ -e /proc/self/fd/" + std::to_string(fd) + " ]";
  EXPECT_EQ(RunShellCommand(check, true), 1);
  close(fd);
  // The same check sees a descriptor that is inherited on purpose.
  int open_fd = open(file.c_str(), O_WRONLY);
  ASSERT_GE(open_fd, 0);
  EXPECT_EQ(RunShellCommand("[ -e /proc/self/fd/" + std::to_string(open_fd) + " ]", true), 0);
  close(open_fd);
}

// A termination signal runs the cleanup, then ends the process as the signal does;
// a signal held back waits until it is let through.
TEST(TerminationSignal, CleanupThenTheSignalsOwnEnd) {
  TempDir dir;
  static std::string mark;
  mark = (dir.path / "cleaned").string();
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    fs::remove(mark);
    EXPECT_EXIT(
        {
          OnTerminationSignal([] { ::close(::open(mark.c_str(), O_CREAT | O_WRONLY, 0600)); });
          ::raise(sig);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(sig), "");
    EXPECT_TRUE(fs::exists(mark)) << sig;
  }
  fs::remove(mark);
  EXPECT_EXIT(
      {
        OnTerminationSignal([] { ::close(::open(mark.c_str(), O_CREAT | O_WRONLY, 0600)); });
        HoldTerminationSignals();
        ::raise(SIGTERM);
        if (fs::exists(mark)) std::_Exit(1);  // not yet
        ReleaseTerminationSignals();
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(fs::exists(mark));
}

// A signal ignored before the handler is installed (nohup) stays ignored; the
// others still end the process.
TEST(TerminationSignal, IgnoredSignalStaysIgnored) {
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        OnTerminationSignal([] {});
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace platform
