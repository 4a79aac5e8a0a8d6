// End-to-end tests of file names and of the same-name replace: names with control
// characters, read-only and linked inputs, permission bits, and runs interrupted by
// SIGTERM or SIGINT at random points.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e.h"

namespace {

namespace fs = std::filesystem;

using e2e::ChainModel;
using e2e::ModelDir;
using e2e::WriteLines;
using platform::testing::ReadFile;
using platform::testing::ReadLines;

const std::vector<std::string> kOlder = {"OLDER FILE"};

class ReplaceRun : public e2e::NivroRun {
 protected:
  unsigned Mode(const std::string& name) const {
    struct stat st {};
    EXPECT_EQ(::stat((dir_ / name).c_str(), &st), 0) << name;
    return st.st_mode & 07777;
  }
};

// A name holding a NUL reaches no file: the open fails (43) and the question is
// asked again; the file the name would be cut to stays as it was, and no backup of
// it is made.
TEST_F(ReplaceRun, NameWithANulIsAFailedOpen) {
  const std::string nul("OUT\0X", 5);
  const struct {
    const char* what;
    std::vector<std::string> answers;
    const char* written;
  } cases[] = {
      {"input", {std::string("MODEL\0X", 7), "MODEL", "NO", "NO", "YES", "NEW", "B"}, "NEW.PRT"},
      {"new interface file", {"MODEL", "NO", "YES", nul, "NEW", "NO", "B"}, "NEW.FEM"},
      {"renumbering file", {"MODEL", "NO", "NO", "YES", nul, "NEW", "B"}, "NEW.PRT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Copy(ModelDir("chain") / "MODEL.FEM", "MODEL.FEM");
    WriteLines(dir_ / "OUT.FEM", kOlder);
    WriteLines(dir_ / "OUT.PRT", kOlder);
    fs::remove(dir_ / c.written);
    EXPECT_EQ(Run("/INTERFACE=LINE", c.answers), 0);
    EXPECT_TRUE(LogMentions({"FAILURE TO OPEN FILE", "43:FILE NAME "}));
    EXPECT_TRUE(Exists(c.written));
    EXPECT_EQ(Lines("OUT.FEM"), kOlder);
    EXPECT_EQ(Lines("OUT.PRT"), kOlder);
    EXPECT_EQ(Lines("MODEL.FEM"), ReadLines(ModelDir("chain") / "MODEL.FEM"));
    for (const char* bak : {"OUT.FEM.bak", "OUT.PRT.bak", "MODEL.FEM.bak"}) {
      EXPECT_FALSE(Exists(bak)) << bak;
    }
  }
}

// An input the user may not write is refused as the output of a same-name run: the
// open fails (600) and the question comes again; the input is untouched. The output
// name is the input's however it is spelt: the default, another path to it, or
// another symbolic link to it.
TEST_F(ReplaceRun, ReadOnlyInputIsNotReplaced) {
  fs::create_directory(dir_ / "sub");
  for (const char* output : {"", "./MODEL", "sub/../MODEL", "ALIAS"}) {
    SCOPED_TRACE(output);
    Copy(ModelDir("chain") / "MODEL.FEM", "MODEL.FEM");
    fs::permissions(dir_ / "MODEL.FEM", static_cast<fs::perms>(0444));
    fs::remove(dir_ / "ALIAS.FEM");
    fs::create_symlink("MODEL.FEM", dir_ / "ALIAS.FEM");
    fs::remove(dir_ / "OTHER.FEM");
    const std::string before = ReadFile(dir_ / "MODEL.FEM");
    EXPECT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", output, "OTHER", "NO", "B"}), 0);
    EXPECT_TRUE(LogMentions({"FAILURE TO OPEN FILE", "600:ACCESS NOT ALLOWED"}));
    EXPECT_EQ(ReadFile(dir_ / "MODEL.FEM"), before);
    EXPECT_EQ(Mode("MODEL.FEM"), 0444u);
    EXPECT_TRUE(fs::is_symlink(dir_ / "ALIAS.FEM"));
    EXPECT_FALSE(Exists("MODEL.FEM.bak"));
    EXPECT_FALSE(Exists("ALIAS.FEM.bak"));
    e2e::ExpectSameFem(Lines("OTHER.FEM"),
                       ReadLines(ModelDir("chain") / "expected/BANDWIDTH/MODELOUT.FEM"));
    EXPECT_EQ(TemporaryFiles(), 0);
    fs::permissions(dir_ / "MODEL.FEM", static_cast<fs::perms>(0644));
  }
}

// The same-name replace keeps the input's permission bits; an input reached through
// a symbolic link is replaced where the link points, the link stays a link, and the
// older content is kept beside the file as its backup.
TEST_F(ReplaceRun, SameNameKeepsModeAndLinks) {
  const fs::path model = ModelDir("chain");
  const std::vector<std::string> expected = ReadLines(model / "expected/BANDWIDTH/MODELOUT.FEM");
  // A plain input of mode 0640.
  Copy(model / "MODEL.FEM", "MODEL.FEM");
  fs::permissions(dir_ / "MODEL.FEM", static_cast<fs::perms>(0640));
  ASSERT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "", "NO", "B"}), 0);
  e2e::ExpectSameFem(Lines("MODEL.FEM"), expected);
  EXPECT_EQ(Mode("MODEL.FEM"), 0640u);
  EXPECT_EQ(Lines("MODEL.FEM.bak"), ReadLines(model / "MODEL.FEM"));

  // An input that is a link to a file of mode 0600 in another directory.
  fs::remove(dir_ / "MODEL.FEM");
  fs::remove(dir_ / "MODEL.FEM.bak");
  fs::create_directory(dir_ / "store");
  fs::create_symlink("store/REAL.FEM", dir_ / "MODEL.FEM");
  // The output named as the input by the default, by another path to the link, or
  // by the file the link points to: each is the same-name replace.
  for (const char* output : {"", "./MODEL", "store/REAL"}) {
    SCOPED_TRACE(output);
    Copy(model / "MODEL.FEM", "store/REAL.FEM");
    fs::permissions(dir_ / "store/REAL.FEM", static_cast<fs::perms>(0600));
    fs::remove(dir_ / "store/REAL.FEM.bak");
    ASSERT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", output, "NO", "B"}), 0);
    EXPECT_TRUE(fs::is_symlink(dir_ / "MODEL.FEM"));
    EXPECT_EQ(fs::read_symlink(dir_ / "MODEL.FEM"), fs::path("store/REAL.FEM"));
    e2e::ExpectSameFem(Lines("store/REAL.FEM"), expected);
    EXPECT_EQ(Mode("store/REAL.FEM"), 0600u);
    EXPECT_EQ(Lines("store/REAL.FEM.bak"), ReadLines(model / "MODEL.FEM"));
    EXPECT_FALSE(Exists("MODEL.FEM.bak"));
    EXPECT_EQ(TemporaryFiles(), 0);
    for (const auto& e : fs::directory_iterator(dir_ / "store")) {
      EXPECT_EQ(e.path().filename().string().find(".nivro-"), std::string::npos) << e.path();
    }
  }
}

// True when the two interface files are equal but for the DATE record's date and
// time line (the third line: the date record of the run follows IDENT).
bool SameButTheDate(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  std::size_t from = 0;
  for (int line = 0; line < 2; ++line) from = a.find('\n', from) + 1;
  const std::size_t to = a.find('\n', from);
  return a.compare(0, from, b, 0, from) == 0 && a.compare(to, std::string::npos, b, to) == 0;
}

// Starts nivro in DIR in line mode with standard input from STDIN_FILE; with
// IGNORE_HUP as under nohup (SIGHUP ignored from the start).
pid_t StartNivro(const fs::path& dir, const std::string& stdin_file, bool ignore_hup = false) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (ignore_hup) ::signal(SIGHUP, SIG_IGN);
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  const int in = ::open(stdin_file.c_str(), O_RDONLY);
  const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) ::_exit(126);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
  ::execl(NIVRO_BINARY, "nivro", "/INTERFACE=LINE", static_cast<char*>(nullptr));
  ::_exit(127);
}

// SIGTERM and SIGINT at random points of a same-name run on a 10,000-node model:
// the input is either as it was or completely replaced (its backup then the old
// content), no temporary file remains, and the log holds what was written before.
TEST_F(ReplaceRun, InterruptedSameNameRunKeepsTheInput) {
  WriteLines(dir_ / "stdin.txt", {"MODEL", "NO", "YES", "", "YES", "MODEL", "BANDWIDTH"});
  const std::vector<std::string> model = ChainModel(0, 10000);
  // One whole run gives the replaced content and the length of a run.
  WriteLines(dir_ / "MODEL.FEM", model);
  const std::string original = ReadFile(dir_ / "MODEL.FEM");
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  ::waitpid(StartNivro(dir_, "stdin.txt"), &status, 0);
  const auto length = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string replaced = ReadFile(dir_ / "MODEL.FEM");
  ASSERT_NE(replaced, original);

  std::mt19937 random(20261231);
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(length).count();
  std::uniform_int_distribution<long> delay(0, std::max<long>(micros, 1));
  int interrupted = 0;
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    for (const char* f : {"MODEL.FEM.bak", "MODEL.PRT", "MODEL.PRT.bak", "NIVRO.MLG"}) {
      fs::remove(dir_ / f);
    }
    WriteLines(dir_ / "MODEL.FEM", model);
    const int sig = i % 2 == 0 ? SIGTERM : SIGINT;
    const pid_t pid = StartNivro(dir_, "stdin.txt");
    // The run is under way once its log has a record.
    while (!fs::exists(dir_ / "NIVRO.MLG") || fs::file_size(dir_ / "NIVRO.MLG") == 0) {
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(pid, sig);
    ::waitpid(pid, &status, 0);
    const std::string now = ReadFile(dir_ / "MODEL.FEM");
    if (WIFSIGNALED(status)) {
      ++interrupted;
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    if (now == original) {
      EXPECT_FALSE(Exists("MODEL.PRT"));
    } else {
      EXPECT_TRUE(SameButTheDate(now, replaced)) << "the input is neither old nor new";
      EXPECT_TRUE(ReadFile(dir_ / "MODEL.FEM.bak") == original) << "no backup of the input";
    }
    EXPECT_EQ(TemporaryFiles(), 0);
    EXPECT_GT(fs::file_size(dir_ / "NIVRO.MLG"), 0u);
  }
  EXPECT_GT(interrupted, 10);
}

// A run started with SIGHUP ignored (nohup) is not ended by SIGHUP: hang-ups sent
// all through a same-name run leave it to complete and replace the input.
TEST_F(ReplaceRun, RunUnderNohupSurvivesHangUps) {
  WriteLines(dir_ / "stdin.txt", {"MODEL", "NO", "YES", "", "YES", "MODEL", "BANDWIDTH"});
  const std::vector<std::string> model = ChainModel(0, 10000);
  WriteLines(dir_ / "MODEL.FEM", model);
  const std::string original = ReadFile(dir_ / "MODEL.FEM");
  int status = 0;
  const pid_t pid = StartNivro(dir_, "stdin.txt", true);
  int sent = 0;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (fs::exists(dir_ / "NIVRO.MLG") && fs::file_size(dir_ / "NIVRO.MLG") > 0) {
      ::kill(pid, SIGHUP);
      ++sent;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_GT(sent, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(ReadFile(dir_ / "MODEL.FEM"), original);
  EXPECT_EQ(ReadFile(dir_ / "MODEL.FEM.bak"), original);
  EXPECT_TRUE(Exists("MODEL.PRT"));
  EXPECT_EQ(TemporaryFiles(), 0);
}

}  // namespace
