// Tests of the standard units, the stop with an exit code and the walkback texts.
#include "runtime/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/test_dir.h"
#include "platform/units.h"
#include "runtime/args.h"
#include "runtime/files.h"
#include "runtime/dates.h"
#include "runtime/frameservices.h"
#include "runtime/test_config.h"
#include "runtime/values.h"
#include "runtime/test_clock.h"

namespace runtime {
namespace {

class StartupTest : public platform::testing::TempDirTest {
 protected:
  // Opens UNIT on a new file in the test directory.
  std::string OpenOn(int unit, const std::string& name) {
    platform::CloseUnit(unit);
    platform::OpenParams p;
    p.file = Path(name);
    p.status = platform::OpenStatus::kNew;
    EXPECT_EQ(platform::OpenUnit(unit, p), 0);
    return p.file;
  }
};

TEST(StandardUnits, StoreAndReturn) {
  std::int32_t in = 0, pr = 0;
  GETUNI(2, in, pr);
  EXPECT_EQ(in, 5);
  EXPECT_EQ(pr, 6);
  std::int32_t in2 = 15, pr2 = 16;
  GETUNI(1, in2, pr2);
  std::int32_t a = -1, b = -1;
  GETUNI(3, a, b);  // any other operation does nothing
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  GETUNI(2, a, b);
  EXPECT_EQ(a, 15);
  EXPECT_EQ(b, 16);
  GETUNI(1, in, pr);  // back to 5 and 6
}

TEST_F(StartupTest, WindupAndWalkbackTexts) {
  const std::string log = OpenOn(6, "NIVRO.MLG");
  WINDUP();
  WALK();
  platform::CloseUnit(6);
  EXPECT_EQ(ReadLines(log), (std::vector<std::string>{
                                " ***** WINDUP DUMMY ROUTINE CALLED",
                                "        ",
                                "        ",
                                " %PROGRAM WALKBACK BY AUXLIB:WALK:",
                                " _________________________________",
                                "        ",
                                " %NOT IMPLEMENTED",
                            }));
}

TEST_F(StartupTest, StopFlushesEveryUnitAndExitsWithTheCode) {
  const std::string file = Path("OUT.FEM");
  EXPECT_EXIT(
      {
        platform::OpenParams p;
        p.file = file;
        p.status = platform::OpenStatus::kNew;
        if (platform::OpenUnit(16, p) != 0) std::exit(9);
        platform::WriteRecord(16, "IDENT   ");
        platform::WriteRecord(16, "PENDING", true);  // a record left open
        STOPRC(3);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadLines(file), (std::vector<std::string>{"IDENT   ", "PENDING"}));
}

// ---- Start-up sequence, print file, input file ----------------------------------

// Runs in a fresh current directory with a fixed clock and configuration.
class PrgbegTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_cwd_ = cwd;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    SetClockForTest(&now_);
    ValuesResetForTest();
  }
  void TearDown() override {
    std::int32_t iostat = 0;
    CLSPRU(6, iostat);
    CLSGEN(5, iostat);
    ValuesResetForTest();
    SetClockForTest(nullptr);
    EXPECT_EQ(chdir(saved_cwd_.c_str()), 0);
    StartupTest::TearDown();
  }
  static std::int32_t Begin() {
    std::int32_t istat = 0;
    PRGBEG(PaddedString("NIVRO", 10), PaddedString("INTERFACE FILE OPTIMISER", 100),
           PaddedString("5.8-04", 10), PaddedString("None", 10), std::string(100, ' '),
           "01-JAN-2026", "SHORT", istat);
    return istat;
  }
  static void Put(const char* key, const std::string& value) {
    std::string v = value;
    VALSTO("PUT", key, TextRef(v));
  }
  static std::string Value(const char* key) {
    char v[90];
    VALSTO("GET", key, v);
    return std::string(TrimmedText(std::string_view(v, sizeof v)));
  }

  const ClockReading now_{2026, 3, 5, 14, 7, 9};
  std::string saved_cwd_;
};

TEST_F(PrgbegTest, PrintFileStartsWithTheShortBannerAndKeepsTheOldOneAsBackup) {
  testhelp::ConfigScope scope({"INSTALLATION ACME", " WORKS"});
  ASSERT_EQ(Begin(), 1);
  EXPECT_EQ(platform::UnitFileName(6), "NIVRO.MLG");
  platform::WriteRecord(6, " FIRST RUN");
  PRGEND("NIVRO");
  EXPECT_EQ(platform::UnitFileName(6), "");  // back on standard output

  const std::vector<std::string> first = ReadLines(Path("NIVRO.MLG"));
  ASSERT_GT(first.size(), 30u);
  EXPECT_EQ(first[0], " ");
  EXPECT_EQ(first[17].substr(34, 10), "N I V R O ");
  int r = -1;
  for (std::size_t i = 0; i < first.size() && r < 0; ++i) {
    if (first[i].rfind("  Program id   : 5.8-04", 0) == 0) r = static_cast<int>(i);
  }
  ASSERT_GT(r, 20);
  EXPECT_EQ(first[r].substr(42), "Computer         : x86_64");
  EXPECT_EQ(first[r + 2].substr(0, 37), "  Access time  : 05-MAR-2026 14:07:09");
  EXPECT_EQ(first[r + 4].substr(42), "Installation     : ACME TESTHOST");
  for (const std::string& line : first) EXPECT_LE(line.size(), 79u);
  EXPECT_EQ(first.back(), " FIRST RUN");
  EXPECT_EQ(first[first.size() - 2], " ");
  // The installation name: the first value, one blank, the second.
  EXPECT_EQ(Value("INSTALLATION"), "ACME WORKS");

  ASSERT_EQ(Begin(), 1);
  platform::WriteRecord(6, " SECOND RUN");
  PRGEND("NIVRO");
  EXPECT_EQ(ReadLines(Path("NIVRO.MLG.bak")), first);
  EXPECT_EQ(ReadLines(Path("NIVRO.MLG")).back(), " SECOND RUN");
}

TEST_F(PrgbegTest, NoInstallationKeyStoresNothing) {
  testhelp::ConfigScope scope({"LETTER-CASE LOWER"});
  ASSERT_EQ(Begin(), 1);
  PRGEND("NIVRO");
  EXPECT_EQ(Value("INSTALLATION"), "");
}

TEST_F(PrgbegTest, InstallationLinesJoinWithin80Characters) {
  const std::string a(40, 'A'), b(37, 'B'), c(10, 'C'), d = "D";
  // a + " " + b = 78 characters; then 78 + 2 = 80 still admits the blank and
  // the first character of c; d no longer fits and is skipped.
  testhelp::ConfigScope scope({"INSTALLATION " + a, " " + b, " " + c, " " + d});
  ASSERT_EQ(Begin(), 1);
  PRGEND("NIVRO");
  EXPECT_EQ(Value("INSTALLATION"), (a + " " + b + " " + c).substr(0, 80));
}

TEST_F(PrgbegTest, OutnameNoopenOpensNothing) {
  testhelp::ConfigScope scope({});
  Put("OUTNAME", "NOOPEN");
  std::vector<std::string> sink;
  platform::SetStandardOutputForTest(&sink);
  ASSERT_EQ(Begin(), 1);
  platform::SetStandardOutputForTest(nullptr);
  EXPECT_EQ(platform::UnitFileName(6), "");
  EXPECT_FALSE(std::filesystem::exists(Path("NIVRO.MLG")));
  EXPECT_GT(sink.size(), 30u);  // the banner went where unit 6 goes unopened
}

TEST_F(PrgbegTest, OutnameNamesThePrintFile) {
  testhelp::ConfigScope scope({});
  Put("OUTNAME", "run.log");
  ASSERT_EQ(Begin(), 1);
  EXPECT_EQ(platform::UnitFileName(6), "run.log");
  PRGEND("NIVRO");
  EXPECT_GT(ReadLines(Path("run.log")).size(), 30u);
  EXPECT_FALSE(std::filesystem::exists(Path("NIVRO.MLG")));
}

TEST_F(PrgbegTest, OutnameOpenAlreadyOpensNothing) {
  testhelp::ConfigScope scope({});
  const std::string path = OpenOn(30, "shared.log");
  Put("OUTNAME", path);
  std::vector<std::string> sink;
  platform::SetStandardOutputForTest(&sink);
  ASSERT_EQ(Begin(), 1);
  platform::SetStandardOutputForTest(nullptr);
  EXPECT_EQ(platform::UnitFileName(6), "");
  EXPECT_EQ(platform::CloseUnit(30), 0);
}

TEST_F(PrgbegTest, InputFileOpenedWhenNamedAndClosedAtWindup) {
  testhelp::ConfigScope scope({});
  WriteFile(Path("answers.txt"), "FIRST ANSWER\n");
  Put("INPNAME", "answers.txt");
  Put("INPFILE", "answers.txt");
  ASSERT_EQ(Begin(), 1);
  std::string line;
  ASSERT_EQ(platform::ReadRecord(5, line), 0);
  EXPECT_EQ(line, "FIRST ANSWER");
  PRGEND("NIVRO");
  EXPECT_EQ(platform::UnitFileName(5), "");
}

// Message boxes of the failure road, recorded in a file so that the parent
// of a death test can read them.
std::string g_box_file;
void RecordBox(std::int32_t kind, std::string_view text) {
  std::ofstream out(g_box_file, std::ios::app);
  out << kind << ":" << text << "\n";
}

TEST_F(PrgbegTest, PrintFileThatCannotBeOpenedStops) {
  testhelp::ConfigScope scope({});
  std::filesystem::create_directory(Path("NIVRO.MLG"));  // a directory is never moved away
  g_box_file = Path("boxes.txt");
  EXPECT_EXIT(
      {
        SetFrameServices({nullptr, nullptr, &RecordBox});
        Begin();
      },
      ::testing::ExitedWithCode(1), "");
  const std::vector<std::string> boxes = ReadLines(g_box_file);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "102:Error opening NIVRO.MLG");
  // The second box holds the I/O status text: the number in 6 columns, ":", the text.
  ASSERT_GT(boxes[1].size(), 11u);
  EXPECT_EQ(boxes[1].substr(0, 4), "102:");
  EXPECT_EQ(boxes[1][10], ':');
  EXPECT_NE(boxes[1].substr(4, 6).find_first_of("0123456789"), std::string::npos);
}

TEST_F(PrgbegTest, InBatchOnlyTheFirstBoxIsShown) {
  testhelp::ConfigScope scope({});
  g_box_file = Path("boxes.txt");
  Put("INPNAME", "missing.txt");
  EXPECT_EXIT(
      {
        SetFrameServices({nullptr, nullptr, &RecordBox});
        ArgSet("RUN-MODE", "BATCH");
        Begin();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(ReadLines(g_box_file), std::vector<std::string>{"102:Error opening missing.txt"});
}

TEST(ProgramIdent, PutKeepsAnIdentAndGetCutsOrPads) {
  std::string id = "NIVRO";
  PRGIDN("PUT", TextRef(id));
  std::string blank(10, ' ');
  PRGIDN("put", TextRef(blank));  // a blank ident leaves the stored one
  std::string got(25, '#');
  PRGIDN("GET", TextRef(got));
  EXPECT_EQ(got, PaddedString("NIVRO", 25));
  std::string longer = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  PRGIDN("P", TextRef(longer));
  std::string ten(10, '#');
  PRGIDN("X", TextRef(ten));
  EXPECT_EQ(ten, "ABCDEFGHIJ");
  std::string twenty(22, '#');
  PRGIDN("G", TextRef(twenty));
  EXPECT_EQ(twenty, "ABCDEFGHIJKLMNOPQRST  ");
  PRGIDN("PUT", TextRef(id));
}

TEST(StartupConstants, LowestKeyAndIdleHook) {
  EXPECT_EQ(LOWKEY(), -2147483647);
  IDLHOK();
}

}  // namespace
}  // namespace runtime
