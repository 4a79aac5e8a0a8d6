// Tests of the outputs written aside: the commit puts a complete output in place
// with the backup of an older file, and a failure on the way keeps the input and
// older files where they were and leaves no temporary file.
#include "optimiser/femfiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "commandline/testutil.h"
#include "optimiser/optuni.h"
#include "optimiser/testfem.h"
#include "platform/osfile.h"
#include "platform/units.h"

namespace nivro {
namespace {

namespace fs = std::filesystem;

class AsideOutputTest : public cli::CliTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(cli::CliTest::SetUp());
    OPTDEF();
    platform::testing::WriteFile(dir_ / "MODEL.FEM", "INPUT\n");
  }
  void TearDown() override {
    platform::OsClearFaultsForTest();
    DiscardOutput(OPTUNI().fem_out);
    DiscardOutput(OPTUNI().renum);
    platform::CloseUnit(OPTUNI().fem_in);
    cli::CliTest::TearDown();
  }
  // Opens the input MODEL and the output named OUTPUT ("" the input's name) on
  // their units and writes one record to the output.
  void OpenBoth(const std::string& output) {
    Terminal({"MODEL", output});
    char name[kFileNameLength];
    runtime::TextRef(name).fill();
    OPEFEM(OPTUNI().fem_in, runtime::TextRef(name), "OLD", "FORMATTED");
    OPEFEM(OPTUNI().fem_out, runtime::TextRef(name), "NEW", "FORMATTED");
    ASSERT_TRUE(platform::UnitIsOpen(OPTUNI().fem_out));
    ASSERT_EQ(platform::WriteRecord(OPTUNI().fem_out, "NEW"), 0);
  }
  int TemporaryFiles() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
      n += e.path().filename().string().find(".nivro-") != std::string::npos;
    }
    return n;
  }
};

TEST_F(AsideOutputTest, NothingAppearsBeforeTheCommit) {
  platform::testing::WriteFile(dir_ / "OUT.FEM", "OLDER\n");
  OpenBoth("OUT");
  EXPECT_EQ(ReadFile(dir_ / "OUT.FEM"), "OLDER\n");
  EXPECT_EQ(TemporaryFiles(), 1);
  EXPECT_TRUE(fs::exists(dir_ / (".OUT.FEM.nivro-" + std::to_string(::getpid()) + ".tmp")));
  ASSERT_EQ(CommitOutput(OPTUNI().fem_out, "new interface file"), 0);
  EXPECT_EQ(ReadFile(dir_ / "OUT.FEM"), "NEW\n");
  EXPECT_EQ(ReadFile(dir_ / "OUT.FEM.bak"), "OLDER\n");
  EXPECT_EQ(TemporaryFiles(), 0);
  EXPECT_EQ(CommitOutput(OPTUNI().fem_out, "new interface file"), 0);  // none pending
}

TEST_F(AsideOutputTest, DiscardLeavesNothing) {
  OpenBoth("OUT");
  DiscardOutput(OPTUNI().fem_out);
  EXPECT_FALSE(fs::exists(dir_ / "OUT.FEM"));
  EXPECT_EQ(TemporaryFiles(), 0);
}

// The two renames of a same-name commit (the input to its backup, the new file to
// the input's name): whichever fails, the input ends up under its own name with its
// own content, and the failure names the file.
TEST_F(AsideOutputTest, FailedSameNameCommitKeepsTheInput) {
  for (int nth : {1, 2}) {
    SCOPED_TRACE(nth);
    OpenBoth("");
    log_.clear();
    platform::OsFailNthForTest(platform::OsOp::kRename, nth, EIO);
    EXPECT_EQ(CommitOutput(OPTUNI().fem_out, "new interface file"), -1);
    platform::OsClearFaultsForTest();
    EXPECT_EQ(ReadFile(dir_ / "MODEL.FEM"), "INPUT\n");
    EXPECT_FALSE(fs::exists(dir_ / "MODEL.FEM.bak"));
    EXPECT_EQ(TemporaryFiles(), 0);
    bool reported = false;
    for (const std::string& l : log_) {
      reported = reported || (l.find("Error writing the new interface file:") != std::string::npos &&
                              l.find("MODEL.FEM") != std::string::npos);
    }
    EXPECT_TRUE(reported);
    platform::CloseUnit(OPTUNI().fem_in);
  }
}

// The two outputs are put in place together: whichever step of the commit fails
// (the close of either file, a backup, a rename), neither output appears, the
// input and the older renumbering file are under their names with their own
// content, no backup is left, and the failure names the file.
TEST_F(AsideOutputTest, FailedCommitOfEitherOutputLeavesNeither) {
  const struct {
    platform::OsOp op;
    int nth;
    const char* named;
  } cases[] = {
      {platform::OsOp::kClose, 1, "MODEL.FEM"},   // the new interface file's close
      {platform::OsOp::kClose, 2, "RENUM.PRT"},   // the renumbering file's close
      {platform::OsOp::kRename, 1, "MODEL.FEM"},  // the input to its backup
      {platform::OsOp::kRename, 2, "MODEL.FEM"},  // the new file to the input's name
      {platform::OsOp::kRename, 3, "RENUM.PRT"},  // the older .PRT to its backup
      {platform::OsOp::kRename, 4, "RENUM.PRT"},  // the new .PRT to its name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + " " + std::to_string(c.nth));
    platform::testing::WriteFile(dir_ / "RENUM.PRT", "OLDER\n");
    OpenBoth("");
    Terminal({"RENUM"});
    char name[kFileNameLength];
    runtime::TextRef(name).assign("RENUM");
    OPEPRT(OPTUNI().renum, runtime::TextRef(name));
    ASSERT_EQ(platform::WriteRecord(OPTUNI().renum, "LINES"), 0);
    log_.clear();
    platform::OsFailNthForTest(c.op, c.nth, EIO);
    const OutputToCommit outputs[] = {{OPTUNI().fem_out, "new interface file"},
                                      {OPTUNI().renum, "renumbering file"}};
    EXPECT_NE(CommitOutputs(outputs), 0);
    EXPECT_EQ(platform::OsInjectedFailuresForTest(c.op), 1);
    platform::OsClearFaultsForTest();
    EXPECT_EQ(ReadFile(dir_ / "MODEL.FEM"), "INPUT\n");
    EXPECT_EQ(ReadFile(dir_ / "RENUM.PRT"), "OLDER\n");
    EXPECT_FALSE(fs::exists(dir_ / "MODEL.FEM.bak"));
    EXPECT_FALSE(fs::exists(dir_ / "RENUM.PRT.bak"));
    EXPECT_EQ(TemporaryFiles(), 0);
    EXPECT_EQ(PendingOutputName(OPTUNI().fem_out), "");
    EXPECT_EQ(PendingOutputName(OPTUNI().renum), "");
    bool reported = false;
    for (const std::string& l : log_) {
      reported = reported || (l.find("Error writing the") != std::string::npos &&
                              l.find(c.named) != std::string::npos);
    }
    EXPECT_TRUE(reported);
    platform::CloseUnit(OPTUNI().fem_in);
  }
  // Without a fault both appear, each older file kept as its backup.
  platform::testing::WriteFile(dir_ / "RENUM.PRT", "OLDER\n");
  OpenBoth("");
  Terminal({"RENUM"});
  char name[kFileNameLength];
  runtime::TextRef(name).assign("RENUM");
  OPEPRT(OPTUNI().renum, runtime::TextRef(name));
  ASSERT_EQ(platform::WriteRecord(OPTUNI().renum, "LINES"), 0);
  const OutputToCommit outputs[] = {{OPTUNI().fem_out, "new interface file"},
                                    {OPTUNI().renum, "renumbering file"}};
  ASSERT_EQ(CommitOutputs(outputs), 0);
  EXPECT_EQ(ReadFile(dir_ / "MODEL.FEM"), "NEW\n");
  EXPECT_EQ(ReadFile(dir_ / "MODEL.FEM.bak"), "INPUT\n");
  EXPECT_EQ(ReadFile(dir_ / "RENUM.PRT"), "LINES\n");
  EXPECT_EQ(ReadFile(dir_ / "RENUM.PRT.bak"), "OLDER\n");
  EXPECT_EQ(TemporaryFiles(), 0);
}

// The renumbering file is written aside too, its default extension added.
TEST_F(AsideOutputTest, RenumberingFileIsWrittenAside) {
  platform::testing::WriteFile(dir_ / "RENUM.PRT", "OLDER\n");
  Terminal({""});
  char name[kFileNameLength];
  runtime::TextRef(name).assign("RENUM");
  OPEPRT(OPTUNI().renum, runtime::TextRef(name));
  ASSERT_EQ(platform::WriteRecord(OPTUNI().renum, "LINES"), 0);
  EXPECT_EQ(PendingOutputName(OPTUNI().renum), "RENUM.PRT");
  EXPECT_EQ(ReadFile(dir_ / "RENUM.PRT"), "OLDER\n");
  ASSERT_EQ(CommitOutput(OPTUNI().renum, "renumbering file"), 0);
  EXPECT_EQ(ReadFile(dir_ / "RENUM.PRT"), "LINES\n");
  EXPECT_EQ(ReadFile(dir_ / "RENUM.PRT.bak"), "OLDER\n");
  EXPECT_EQ(PendingOutputName(OPTUNI().renum), "");
}

// The node count, on a first pass and again on passes that take the cards read before:
// the GCOORD cards of every run are counted, and the lines of DATE, TEXT and TD records
// are never taken for cards, even where they read as cards named GCOORD.
using CountTest = testing::FemFileTest;
TEST_F(CountTest, CountsTheSameOnEveryPass) {
  using testing::CardLine;
  std::vector<std::string> lines = {CardLine("IDENT", 1, 0, 0), CardLine("DATE", 1, 0, 2, 72),
                                    CardLine("GCOORD", 90, 0, 0, 0), CardLine("GCOORD", 91, 0, 0, 0)};
  for (int k = 1; k <= 7; ++k) lines.push_back(CardLine("GNODE", static_cast<float>(k), static_cast<float>(k), 1, 0));
  for (int k = 1; k <= 7; ++k) lines.push_back(CardLine("GCOORD", static_cast<float>(k), 0, 0, 0));
  for (int e = 1; e <= 5; ++e) testing::AddGelmnt1(lines, e, 24, {e, e + 1, e + 2, e + 3});
  lines.push_back(CardLine("TEXT", 1, 0, 1, 72));
  lines.push_back(CardLine("GCOORD", 92, 0, 0, 0));  // the TEXT record's line
  lines.push_back(CardLine("BNBCD", 1, 6, 4, 4));
  lines.push_back(CardLine("", 4, 4, 4, 4));
  // A TD record of 8 words (one continuation card) and one line, 100 * 1 in value 3.
  lines.push_back(CardLine("TDNODE", 8, 1, 100, 0));
  lines.push_back(CardLine("", 0, 0, 0, 0));
  lines.push_back(CardLine("GCOORD", 93, 0, 0, 0));  // the TD record's line
  lines.push_back(CardLine("GCOORD", 8, 0, 0, 0));
  lines.push_back(CardLine("GELMNT1", 6, 6, 24));
  lines.push_back(CardLine("", 1, 2, 3, 4));
  lines.push_back(CardLine("GCOORD", 9, 0, 0, 0));
  lines.push_back(CardLine("IEND", 0, 0, 0, 0));
  OpenInput(lines);
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_EQ(platform::RewindUnit(OPTUNI().fem_in), 0);
    std::int32_t count = 0;
    CNTNOD("FORMATTED", count);
    EXPECT_EQ(count, 9) << "pass " << pass;
  }
}

}  // namespace
}  // namespace nivro
