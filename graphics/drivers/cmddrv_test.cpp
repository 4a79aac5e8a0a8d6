// Command-file driver: the file byte for byte against bytes built from its
// record rules; the name prompt in a child process.
#include "graphics/drivers/cmddrv.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "graphics/drivers/install.h"
#include "graphics/kernel/devices.h"
#include "graphics/kernel/init.h"
#include "graphics/kernel/kstate.h"
#include "graphics/kernel/stream.h"
#include "graphics/kernel/test_driver.h"
#include "platform/osfile.h"
#include "platform/test_dir.h"
#include "platform/units.h"

namespace quib {
namespace {

using Words = std::vector<std::int32_t>;

std::int32_t F(float f) { return std::bit_cast<std::int32_t>(f); }

void PutLE(std::string& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 255));
}

// One record of the file: the frame, "BIUQ", WORDS (words 2..), zeros to 280
// words, the frame again.
std::string Record(const Words& words) {
  std::string out;
  PutLE(out, 1120);
  out += "BIUQ";
  for (std::int32_t w : words) PutLE(out, static_cast<std::uint32_t>(w));
  out.append(4 * (279 - words.size()), '\0');
  PutLE(out, 1120);
  return out;
}

constexpr std::int32_t kClear = 8 + 16 * 4 + 256 * 255;  // 65352

class CommandFileTest : public testing::KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    InstallDrivers();
    dir_ = platform::testing::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
    path_ = dir_ + "/pict.cmd";
  }
  void TearDown() override {
    platform::testing::RemoveTempDir(dir_);
    KernelTest::TearDown();
  }
  void Open(bool keep_z = false) {
    const std::string_view texts[] = {path_};
    DEVOPT({}, 0, {}, 0, texts, 1);
    if (keep_z) {
      const std::int32_t options[] = {0, 0, 1};
      NITOPT(options, 3);
    }
    NITDEV(8);
  }
  static void Draw(float x, float y, float z) {
    const float p[3] = {x, y, z};
    OUTOPP(5, 3, std::span<const float>(p), 3);
  }
  std::string File() const { return platform::testing::ReadFile(path_); }

  std::string dir_;
  std::string path_;
};

TEST_F(CommandFileTest, ReleaseRightAfterOpeningWritesOneRecord) {
  Open();
  EXPECT_TRUE(out_.empty());
  EXPECT_EQ(K().device_record[0][0], 0);
  EXPECT_EQ(K().device_record[0][2], 9);
  RLSDEV(8);
  EXPECT_EQ(File(), Record({kClear}));
}

TEST_F(CommandFileTest, PointsLoseTheirZUnlessOptionThreeIsOne) {
  Open();
  Draw(1.5f, 2.5f, 3.5f);
  RLSDEV(8);
  EXPECT_EQ(File(), Record({0x435, F(1.5f), F(2.5f), kClear}));
  Open(true);
  Draw(1.5f, 2.5f, 3.5f);
  RLSDEV(8);
  EXPECT_EQ(File(), Record({0x35, F(1.5f), F(2.5f), F(3.5f), kClear}));
}

TEST_F(CommandFileTest, RecordsFillAndBlocksGoOnAfterTheMagic) {
  Open();
  Words first;
  for (int i = 0; i < 93; ++i) {  // 279 words: exactly one record
    Draw(static_cast<float>(i), 1.0f, 0.0f);
    first.insert(first.end(), {0x435, F(static_cast<float>(i)), F(1.0f)});
  }
  EXPECT_EQ(File(), Record(first));  // written as soon as it is full
  RLSDEV(8);
  // The last record holds only the clear instruction: no stale words of the first.
  EXPECT_EQ(File(), Record(first) + Record({kClear}));

  Open();
  Words one;
  for (int i = 0; i < 92; ++i) {
    Draw(2.0f, static_cast<float>(i), 0.0f);
    one.insert(one.end(), {0x435, F(2.0f), F(static_cast<float>(i))});
  }
  const std::array<float, 6> window = {10, 5, 5, 2.5f, 1, 0.5f};
  OUTOPP(4, 11, std::span<const float>(window), 6);
  const Words block = {4 + 16 * 11 + 256 * 6, F(10), F(5), F(5), F(2.5f), F(1), F(0.5f)};
  one.insert(one.end(), block.begin(), block.begin() + 3);
  Words two(block.begin() + 3, block.end());
  two.push_back(kClear);
  RLSDEV(8);
  EXPECT_EQ(File(), Record(one) + Record(two));
}

TEST_F(CommandFileTest, DescribeAnswers) {
  Open();
  std::int32_t ints[1];
  float reals[6] = {};
  DATDEV(ints, 0, reals, 6);
  const float expected[6] = {1, 1, 1, 1, std::bit_cast<float>(std::uint32_t{0x3B0039B3}), 0.001f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(reals[i], expected[i]) << i;
  RLSDEV(8);
}

TEST_F(CommandFileTest, WriteFailureIsADriverError) {
  const auto lines = testing::StopLines(dir_ + "/print.txt", [this] {
    Open();
    platform::OsFailNthForTest(platform::OsOp::kWrite, 1, 28);
    for (int i = 0; i < 93; ++i) Draw(1, 1, 0);
  });
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], " **QUIB ERROR            23");
  EXPECT_EQ(lines[5], " * VALUE                 -1");
}

TEST_F(CommandFileTest, FailedWriteKeepsTheWordsOfTheRecord) {
  Open();
  Words kept;
  for (int i = 0; i < 92; ++i) {  // 277 words: two short of a full record
    Draw(static_cast<float>(i), 1.0f, 0.0f);
    kept.insert(kept.end(), {0x435, F(static_cast<float>(i)), F(1.0f)});
  }
  // The driver is called directly: through the kernel a driver error ends the run.
  auto point = [](float x, float y) {
    InterfaceBlock& b = IFB();
    b(kStatus) = 0;
    b(kWordCount) = 4;
    b(kInstruction) = 5 + 16 * 3;
    b.SetFloat(kInstruction + 1, x);
    b.SetFloat(kInstruction + 2, y);
    b.SetFloat(kInstruction + 3, 0.0f);
    std::int32_t fcode = 2;
    CMDDRV(fcode);
    return b(kStatus);
  };
  platform::OsFailNthForTest(platform::OsOp::kWrite, 1, 28);
  EXPECT_EQ(point(7.0f, 8.0f), -1);  // fills the record; its write fails
  platform::OsClearFaultsForTest();
  // The unit failed for good: the record goes on in a new file on it.
  platform::CloseUnit(8);
  platform::OpenParams p;
  p.file = dir_ + "/again.cmd";
  p.status = platform::OpenStatus::kUnknown;
  p.form = platform::Form::kUnformatted;
  ASSERT_EQ(platform::OpenUnit(8, p), 0);
  EXPECT_EQ(point(9.0f, 10.0f), 0);
  kept.insert(kept.end(), {0x435, F(9.0f), F(10.0f)});
  EXPECT_EQ(platform::testing::ReadFile(dir_ + "/again.cmd"), Record(kept));
  RLSDEV(8);
}

TEST(DriverVersion, Fields) {
  std::array<char, 10> ident, version, impupd, further, date;
  std::array<char, 24> title;
  DRVVER(runtime::TextRef(ident.data(), ident.size()), runtime::TextRef(title.data(), title.size()),
         runtime::TextRef(version.data(), version.size()),
         runtime::TextRef(impupd.data(), impupd.size()),
         runtime::TextRef(further.data(), further.size()), runtime::TextRef(date.data(), date.size()));
  EXPECT_EQ(std::string(ident.data(), 10), "QUIBDRV   ");
  EXPECT_EQ(std::string(title.data(), 24), "QUIB driver library     ");
  EXPECT_EQ(std::string(version.data(), 10), "1.3-01    ");
  EXPECT_EQ(std::string(impupd.data(), 10), std::string(10, ' '));
  EXPECT_EQ(std::string(date.data(), 10), "10-FEB-200");
}

// ---- The name prompt, in a child process ------------------------------------

class CommandFilePrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = platform::testing::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { platform::testing::RemoveTempDir(dir_); }
  // Runs, in a child process whose working directory is the test's and whose
  // standard input is INPUT, the opening of device 8 without a file name and
  // its release; returns the child's exit status and its standard output lines.
  // With FIRST, the program reads a record of unit 5 before the opening, which
  // must be FIRST (else exit status 98).
  int RunChild(const std::string& input, std::vector<std::string>& out,
               const char* first = nullptr) {
    platform::testing::WriteFile(dir_ + "/in.txt", input);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir_.c_str()) != 0 || !std::freopen("in.txt", "r", stdin) ||
          !std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr)) {
        ::_exit(99);
      }
      std::string record;
      if (first && (platform::ReadRecord(5, record) != 0 || record != first)) ::_exit(98);
      InstallDrivers();
      QUIB();
      NITDEV(8);
      RLSDEV(8);
      std::fflush(nullptr);
      ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    out = platform::testing::ReadLines(dir_ + "/out.txt");
    return WEXITSTATUS(status);
  }
  bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::string dir_;
};

TEST_F(CommandFilePrompt, NameIsAskedOnTheTerminal) {
  std::vector<std::string> out;
  EXPECT_EQ(RunChild("asked.cmd\n", out), 0);
  EXPECT_TRUE(Has(out, " Name of file where QUIB-F commands are to be stored:"));
  EXPECT_EQ(platform::testing::ReadFile(dir_ + "/asked.cmd"), Record({kClear}));
}

TEST_F(CommandFilePrompt, NameFollowsWhatTheProgramHasReadBefore) {
  std::vector<std::string> out;
  EXPECT_EQ(RunChild("first line\nasked.cmd\n", out, "first line"), 0);
  EXPECT_TRUE(Has(out, " Name of file where QUIB-F commands are to be stored:"));
  EXPECT_EQ(platform::testing::ReadFile(dir_ + "/asked.cmd"), Record({kClear}));
}

TEST_F(CommandFilePrompt, BlankNameIsRefused) {
  std::vector<std::string> out;
  EXPECT_EQ(RunChild("\n", out), 1);
  EXPECT_TRUE(Has(out, " Name of file where QUIB-F commands are to be stored:"));
  EXPECT_TRUE(Has(out, " Error when opening file"));
  EXPECT_TRUE(Has(out, " **QUIB ERROR            13"));
  EXPECT_TRUE(Has(out, " * VALUE                  8"));
}

TEST_F(CommandFilePrompt, UnopenableNameIsRefused) {
  std::vector<std::string> out;
  EXPECT_EQ(RunChild("no/such/dir/x.cmd\n", out), 1);
  EXPECT_TRUE(Has(out, " Error when opening file"));
  EXPECT_TRUE(Has(out, " **QUIB ERROR            13"));
}

}  // namespace
}  // namespace quib
