// Tests of the status list, finding and starting programs, foreground and
// batch runs, and the system-command routine.
#include "runtime/launch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_dir.h"
#include "runtime/registry.h"
#include "runtime/test_config.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;
using testhelp::ConfigScope;

using platform::testing::ReadFile;

// Waits up to 10 s for a program started without waiting to leave its file.
std::string AwaitFile(const std::string& path) {
  for (int i = 0; i < 1000 && !fs::exists(path + ".done"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ReadFile(path);
}

// An executable script at PATH that writes its argument count and arguments,
// one a line, to OUT (then OUT.done), and exits with CODE.
void Script(const std::string& path, const std::string& out, int code = 0) {
  std::ofstream s(path);
  s << "#!/bin/sh\n"
    << "{ echo $#; for a in \"$@\"; do echo \"$a\"; done; } > '" << out << "'\n"
    << "touch '" << out << ".done'\n"
    << "exit " << code << "\n";
  s.close();
  ::chmod(path.c_str(), 0755);
}

// The version routine VERSION_0 answers with these fields.
std::string g_program = "NIVRO";
std::string g_version = "5.8-04";
void Version(TextRef ident, TextRef title, TextRef version, TextRef impupd, TextRef notes,
             TextRef date) {
  ident.assign(g_program);
  title.assign("INTERFACE FILE OPTIMISER");
  version.assign(g_version);
  impupd.assign("None");
  notes.assign("");
  date.assign("01-JAN-2026");
}

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegResetForTest();
    LaunchResetForTest();
    scope_ = std::make_unique<ConfigScope>(std::vector<std::string>{});
    root_ = scope_->Root().string();
    fs::create_directories(scope_->Home() + "bin");
    out_ = root_ + "/args.txt";
  }
  void TearDown() override {
    RegResetForTest();
    LaunchResetForTest();
    scope_.reset();
  }
  void Register() {
    std::int32_t istat = 0;
    REGFUN(AsRegRoutine(&Version), "VERSION_0", istat);
    ASSERT_EQ(istat, 0);
  }
  // Runs STALST with the status-list program in the bin directory and returns
  // what it received.
  std::string StatusListArgs() {
    fs::remove(out_);
    fs::remove(out_ + ".done");
    Script(scope_->Home() + "bin/status_motif.exe", out_);
    std::int32_t istat = -1;
    STALST(istat);
    EXPECT_EQ(istat, 0);
    return AwaitFile(out_);
  }

  std::unique_ptr<ConfigScope> scope_;
  std::string root_, out_;
};

TEST_F(LaunchTest, StatusListGetsProgramAndVersion) {
  Register();
  struct Case {
    const char* program;
    const char* version;
    const char* args;  // what the status list receives
  } cases[] = {
      {"NIVRO", "5.8-04", "1\n/program=NIVRO/version=5.8-04\n"},
      {"NIVRO", "V5.8-04", "1\n/program=NIVRO/version=5.8-04\n"},
      {"NIVRO", "5.8-04 beta", "1\n/program=NIVRO/version=5.8-04\n"},
      {"NIVRO", "V", "1\n/program=NIVRO\n"},
      {"NIVRO", "", "1\n/program=NIVRO\n"},
      {"NIVRO", "D1", "1\n/program=NIVRO\n"},
      {"NIVRO", "M2", "1\n/program=NIVRO\n"},
      {"NIVRO", "VD1", "1\n/program=NIVRO\n"},
      {"NIVRO", "d1", "1\n/program=NIVRO/version=d1\n"},
      {"MY PROG", "1.0", "1\n/program=MY PROG/version=1.0\n"},
      {"talvo manager", "1.0", "0\n"},
  };
  for (const Case& c : cases) {
    g_program = c.program;
    g_version = c.version;
    EXPECT_EQ(StatusListArgs(), c.args) << c.program << " " << c.version;
  }
  g_program = "NIVRO";
  g_version = "5.8-04";
}

TEST_F(LaunchTest, StatusListWithoutVersionRoutineHasNoArguments) {
  EXPECT_EQ(StatusListArgs(), "0\n");
}

TEST_F(LaunchTest, StatusListFallsBackToStatusAndReportsNone) {
  Script(scope_->Home() + "bin/status.exe", out_);
  std::int32_t istat = -1;
  STALST(istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(AwaitFile(out_), "0\n");
  fs::remove(scope_->Home() + "bin/status.exe");
  STALST(istat);
  EXPECT_EQ(istat, 1);
}

TEST_F(LaunchTest, FindingSuitePrograms) {
  EXPECT_EQ(suite_bin_dir().view(), scope_->Home() + "/bin/");
  Script(scope_->Home() + "bin/foo.exe", out_);
  EXPECT_EQ(prog_find(0, "Foo").view(), scope_->Home() + "/bin/foo.exe");
  const std::string own = root_ + "/own_foo";
  Script(own, out_);
  ::setenv("TALVO_Foo", own.c_str(), 1);
  EXPECT_EQ(prog_find(1, "Foo").view(), own);
  EXPECT_EQ(prog_find(0, "Foo").view(), scope_->Home() + "/bin/foo.exe");
  ::setenv("TALVO_Foo", (root_ + "/missing").c_str(), 1);
  EXPECT_EQ(prog_find(1, "Foo").view(), scope_->Home() + "/bin/foo.exe");
  ::unsetenv("TALVO_Foo");
  EXPECT_TRUE(prog_find(0, "bar").none());
  EXPECT_TRUE(prog_find(0, nullptr).none());
}

TEST(LaunchNoHome, ProgramsAreLookedForInTheCurrentDirectory) {
  ConfigScope scope({});
  ::unlink(((scope.Root() / "ini") / "morventa.ini").c_str());
  EXPECT_TRUE(suite_bin_dir().none());
  const std::string saved = fs::current_path().string();
  fs::current_path(scope.Root());
  Script((scope.Root() / "status.exe").string(), (scope.Root() / "a").string());
  EXPECT_EQ(prog_find(0, "STATUS").view(), "status.exe");
  fs::current_path(saved);
}

TEST_F(LaunchTest, SpawnWaitsForTheExitCode) {
  const std::string prog = root_ + "/prog";
  Script(prog, out_, 3);
  EXPECT_EQ(prog_spawn(prog, "one two", 0), 3);
  EXPECT_EQ(ReadFile(out_), "1\none two\n");  // the argument text is one word
  EXPECT_EQ(prog_spawn(prog, nullptr, 0), 3);
  EXPECT_EQ(ReadFile(out_), "0\n");
  EXPECT_EQ(prog_spawn(root_ + "/missing", nullptr, 0), -1);
  EXPECT_EQ(prog_spawn(nullptr, "x", 0), 0);
  fs::remove(out_ + ".done");
  EXPECT_EQ(prog_spawn(prog, "later", 1), 0);
  EXPECT_EQ(AwaitFile(out_), "1\nlater\n");
}

TEST_F(LaunchTest, ForegroundRunStopsAtTheFirstFailure) {
  const std::string ok = root_ + "/ok", bad = root_ + "/bad";
  Script(ok, root_ + "/ok.out", 0);
  Script(bad, root_ + "/bad.out", 1);
  const std::string after = root_ + "/after";
  Script(after, root_ + "/after.out", 0);

  prog_run(ok, "A", nullptr, nullptr, nullptr, bad, after, 'F');
  EXPECT_FALSE(fs::exists(root_ + "/ok.out"));  // the before-command failed
  prog_run(bad, "A", nullptr, nullptr, nullptr, nullptr, after, 'f');
  EXPECT_TRUE(fs::exists(root_ + "/bad.out"));
  EXPECT_FALSE(fs::exists(root_ + "/after.out"));  // the program failed
  prog_run(ok, "A", nullptr, nullptr, nullptr, nullptr, after, 'F');
  EXPECT_EQ(ReadFile(root_ + "/ok.out"), "1\nA\n");
  EXPECT_TRUE(fs::exists(root_ + "/after.out"));
  fs::remove(root_ + "/ok.out");
  prog_run(ok, "A", nullptr, nullptr, nullptr, nullptr, nullptr, 'X');
  prog_run(nullptr, "A", nullptr, nullptr, nullptr, nullptr, nullptr, 'F');
  EXPECT_FALSE(fs::exists(root_ + "/ok.out"));
}

TEST_F(LaunchTest, BatchFileLines) {
  batch_set_dir(String::copy_of(root_));
  String path = batch_write("all.bat", "prog", "/a=1", "in.txt", "out.txt", "work", "setup", "done");
  ASSERT_EQ(path.view(), root_ + "/all.bat");
  EXPECT_EQ(ReadFile(root_ + "/all.bat"),
            "REM Run a program in batch from DOS\r\nREM\r\nCHDIR work\r\nCALL setup\r\n"
            "prog /a=1 < in.txt > out.txt \r\ndone\r\n");
  path = batch_write("min.bat", "prog", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(ReadFile(root_ + "/min.bat"),
            "REM Run a program in batch from DOS\r\nREM\r\nprog \r\n");
  EXPECT_TRUE(batch_write(nullptr, "prog", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
                  .none());
  batch_set_dir(String::copy_of(root_ + "/nodir"));
  EXPECT_TRUE(batch_write("x.bat", "prog", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
                  .none());
}

TEST_F(LaunchTest, StoredBatchNameServesOneRun) {
  batch_set_dir(String::copy_of(root_));
  batch_set_name(String::copy_of("once.bat"));
  prog_run("prog", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 'B');
  EXPECT_TRUE(fs::exists(root_ + "/once.bat"));
  EXPECT_FALSE(fs::exists(root_ + "/runbatch.bat"));
  prog_run("prog2", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 'b');
  EXPECT_EQ(ReadFile(root_ + "/runbatch.bat"),
            "REM Run a program in batch from DOS\r\nREM\r\nprog2 \r\n");
  fs::remove(root_ + "/runbatch.bat");
  batch_set_name(String::copy_of("named.bat"));
  batch_set_name(String::copy_of("   "));  // blanks restore the default at once
  prog_run("prog3", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 'B');
  EXPECT_TRUE(fs::exists(root_ + "/runbatch.bat"));
  EXPECT_FALSE(fs::exists(root_ + "/named.bat"));
}

TEST_F(LaunchTest, SystemCommandAndItsTraceSwitch) {
  std::int32_t v = -1;
  EXPECT_EQ(sys_option('G', "system", &v), 1);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(sys_option('G', "SYS", &v), 0);
  EXPECT_EQ(sys_option('X', "SYSTEM", &v), 0);
  EXPECT_EQ(sys_option('G', "SYSTEM", nullptr), 0);

  const std::string marker = root_ + "/ran";
  ::testing::internal::CaptureStdout();
  sys_command(("touch '" + marker + "'").c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(fs::exists(marker));

  v = 1;
  EXPECT_EQ(sys_option('s', "System", &v), 1);
  ::testing::internal::CaptureStdout();
  sys_command("true");
  sys_command(nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "true\nAttempt to pass NULL string to system!\n");
  v = 0;
  EXPECT_EQ(sys_option('P', "SYSTEM", &v), 1);
  ::testing::internal::CaptureStdout();
  sys_command(nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace runtime
