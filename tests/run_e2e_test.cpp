// End-to-end tests of the nivro program: each runs the binary in a fresh
// directory in line mode and compares the files it writes with reference data.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

namespace fs = std::filesystem;

using e2e::Card;
using e2e::ChainModel;
using e2e::ExpectSameFem;
using e2e::ModelDir;
using e2e::NivroRun;
using e2e::WriteLines;
using platform::testing::ReadLines;

struct ModelRun {
  std::string jnl;     // RUN or RUNP
  std::string mode;    // expected/<mode>/
  std::string output;  // new interface file
  std::string prt;     // renumbering file
};

const ModelRun kRuns[] = {{"RUN", "BANDWIDTH", "MODELOUT.FEM", "MODEL.PRT"},
                          {"RUNP", "PROFILE", "MODELOUTP.FEM", "MODELP.PRT"}};

class ReferenceModel : public NivroRun, public ::testing::WithParamInterface<std::string> {};

TEST_P(ReferenceModel, WritesTheExpectedFiles) {
  const fs::path model = ModelDir(GetParam());
  ASSERT_TRUE(fs::exists(model)) << model;
  for (const ModelRun& r : kRuns) {
    SCOPED_TRACE(r.mode);
    Copy(model / "MODEL.FEM", "MODEL.FEM");
    Copy(model / (r.jnl + ".JNL"), r.jnl + ".JNL");
    ASSERT_EQ(RunCommandFile(r.jnl), 0);
    const fs::path expected = model / "expected" / r.mode;
    EXPECT_EQ(Lines(r.prt), ReadLines(expected / r.prt));
    ExpectSameFem(Lines(r.output), ReadLines(expected / r.output));
    EXPECT_TRUE(LogHas(ReadLines(expected / "messages.txt")));
    EXPECT_EQ(TemporaryFiles(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, ReferenceModel,
                         ::testing::Values("chain", "all_records", "text_date_header",
                                           "superelement_level2", "level0", "grid_quad_10x7",
                                           "brick_6x5x4", "dwt_59", "dwt_198", "dwt_512",
                                           "gmsh_tri2d_1k", "gmsh_quad2d_1k", "gmsh_tet3d_1k"));

// The chain model with its answers typed on standard input.
TEST_F(NivroRun, AnswersOnStandardInput) {
  const fs::path model = ModelDir("chain");
  Copy(model / "MODEL.FEM", "MODEL.FEM");
  ASSERT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "MODELOUT", "YES", "MODEL", "BANDWIDTH"}),
            0);
  EXPECT_EQ(Lines("MODEL.PRT"), ReadLines(model / "expected/BANDWIDTH/MODEL.PRT"));
  ExpectSameFem(Lines("MODELOUT.FEM"), ReadLines(model / "expected/BANDWIDTH/MODELOUT.FEM"));
}

// A missing input file is reported and the question asked again.
TEST_F(NivroRun, MissingInputFileIsAskedAgain) {
  const fs::path model = ModelDir("chain");
  Copy(model / "MODEL.FEM", "MODEL.FEM");
  ASSERT_EQ(Run("/INTERFACE=LINE",
                {"NOSUCH", "MODEL", "NO", "NO", "YES", "MODEL", "BANDWIDTH"}),
            0);
  EXPECT_TRUE(LogMentions({"FAILURE TO OPEN FILE", "29:FILE NOT FOUND"}));
  EXPECT_EQ(Lines("MODEL.PRT"), ReadLines(model / "expected/BANDWIDTH/MODEL.PRT"));
}

// Answering the output question with the input name replaces the input by the
// new content, keeps the input as MODEL.FEM.bak and leaves no temporary file.
TEST_F(NivroRun, SameNameReplacesTheInput) {
  const fs::path model = ModelDir("chain");
  Copy(model / "MODEL.FEM", "MODEL.FEM");
  ASSERT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "", "NO", "BANDWIDTH"}), 0);
  ExpectSameFem(Lines("MODEL.FEM"), ReadLines(model / "expected/BANDWIDTH/MODELOUT.FEM"));
  EXPECT_EQ(Lines("MODEL.FEM.bak"), ReadLines(model / "MODEL.FEM"));
  EXPECT_EQ(TemporaryFiles(), 0);
}

// The chain model whose BNBCD record announces more continuation cards than
// follow: the copy runs into the end of the file, a fatal input error.
std::vector<std::string> ChainEndingEarly() {
  std::vector<std::string> lines = ReadLines(ModelDir("chain") / "MODEL.FEM");
  lines.insert(lines.end() - 1, Card("BNBCD", 1, 40, 1, 1));
  return lines;
}

// A stop in the middle of the copy keeps the input intact on the same-name path.
TEST_F(NivroRun, StopDuringSameNameCopyKeepsTheInput) {
  const std::vector<std::string> input = ChainEndingEarly();
  WriteLines(dir_ / "MODEL.FEM", input);
  EXPECT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "", "NO", "BANDWIDTH"}), 2);
  EXPECT_EQ(Lines("MODEL.FEM"), input);
  EXPECT_EQ(TemporaryFiles(), 0);
}

// A stop in the middle of the copy leaves no output and an older output as it was.
TEST_F(NivroRun, StopDuringCopyLeavesNoHalfWrittenOutput) {
  WriteLines(dir_ / "MODEL.FEM", ChainEndingEarly());
  WriteLines(dir_ / "OUT.FEM", {"OLDER OUTPUT"});
  EXPECT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "OUT", "NO", "BANDWIDTH"}), 2);
  EXPECT_EQ(Lines("OUT.FEM"), (std::vector<std::string>{"OLDER OUTPUT"}));
  EXPECT_FALSE(Exists("OUT.FEM.bak"));
  EXPECT_EQ(TemporaryFiles(), 0);
}

// A complete run keeps an older output file as its backup.
TEST_F(NivroRun, OlderOutputBecomesBackup) {
  const fs::path model = ModelDir("chain");
  Copy(model / "MODEL.FEM", "MODEL.FEM");
  WriteLines(dir_ / "OUT.FEM", {"OLDER OUTPUT"});
  ASSERT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "OUT", "NO", "BANDWIDTH"}), 0);
  EXPECT_EQ(Lines("OUT.FEM.bak"), (std::vector<std::string>{"OLDER OUTPUT"}));
  ExpectSameFem(Lines("OUT.FEM"), ReadLines(model / "expected/BANDWIDTH/MODELOUT.FEM"));
}

// An older output that cannot be kept as the backup (a directory stands
// under the backup's name) is not overwritten: the failure is reported and
// neither the new file nor a temporary file is left.
TEST_F(NivroRun, OlderOutputStaysWhenItsBackupFails) {
  Copy(ModelDir("chain") / "MODEL.FEM", "MODEL.FEM");
  WriteLines(dir_ / "OUT.FEM", {"OLDER OUTPUT"});
  fs::create_directory(dir_ / "OUT.FEM.bak");
  WriteLines(dir_ / "OUT.FEM.bak" / "KEEP", {"X"});
  ASSERT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "OUT", "NO", "BANDWIDTH"}), 3);
  EXPECT_EQ(Lines("OUT.FEM"), (std::vector<std::string>{"OLDER OUTPUT"}));
  EXPECT_TRUE(LogMentions({"Error writing the new interface file:"}));
  EXPECT_EQ(TemporaryFiles(), 0);
}

// A card field that is not a number stops the program with code 2 and writes
// no output.
TEST_F(NivroRun, MalformedCardStopsWithoutOutput) {
  std::vector<std::string> lines = ReadLines(ModelDir("chain") / "MODEL.FEM");
  lines[5].replace(10, 4, "X.YZ");  // value 1 of the third GNODE card
  WriteLines(dir_ / "MODEL.FEM", lines);
  EXPECT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "OUT", "YES", "OUT", "BANDWIDTH"}), 2);
  EXPECT_FALSE(Exists("OUT.FEM"));
  EXPECT_EQ(TemporaryFiles(), 0);
  EXPECT_FALSE(Exists("OUT.PRT"));
}

// The first card must be IDENT.
TEST_F(NivroRun, NoIdentCard) {
  std::vector<std::string> lines = ReadLines(ModelDir("chain") / "MODEL.FEM");
  lines.erase(lines.begin());
  WriteLines(dir_ / "MODEL.FEM", lines);
  EXPECT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "OUT", "NO", "BANDWIDTH"}), 3);
  EXPECT_TRUE(LogMentions({"No IDENT cards on interface file"}));
  EXPECT_FALSE(Exists("OUT.FEM"));
}

// An element card that names a node above the number of nodes is rejected.
TEST_F(NivroRun, NodeAboveNInAnElement) {
  std::vector<std::string> lines = ReadLines(ModelDir("chain") / "MODEL.FEM");
  lines[lines.size() - 2] = Card("", 2, 6);  // the last element names node 6 of 5
  WriteLines(dir_ / "MODEL.FEM", lines);
  EXPECT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "OUT", "YES", "OUT", "BANDWIDTH"}), 3);
  EXPECT_TRUE(LogMentions({"Node number outside the model in an element card",
                           "Node number             :              6"}));
  EXPECT_FALSE(Exists("OUT.FEM"));
  EXPECT_FALSE(Exists("OUT.PRT"));
}

struct DecisionCase {
  int level;
  int n;
  bool in_core;
};

// The in-core bound: 100 N <= 1,999,998 - 7N at level 1, N*N at level 2. Beyond it the
// lists go to a scratch MD file, with the same results.
TEST_F(NivroRun, OutOfCoreDecisionBound) {
  const DecisionCase cases[] = {
      {1, 18691, true}, {1, 18692, false}, {2, 1410, true}, {2, 1411, false}};
  for (const DecisionCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.n));
    WriteLines(dir_ / "MODEL.FEM", ChainModel(c.level, c.n));
    fs::remove(dir_ / "OUT.FEM");
    fs::remove(dir_ / "OUT.PRT");
    ASSERT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "OUT", "YES", "OUT", "BANDWIDTH"}), 0);
    const bool ooc_message = LogMentions(
        {"Out of core version of NIVRO is used, Connectivity table stored on file."});
    EXPECT_EQ(ooc_message, !c.in_core);
    EXPECT_TRUE(Exists("OUT.FEM"));
    EXPECT_TRUE(Exists("OUT.PRT"));
    const std::vector<std::string> prt = Lines("OUT.PRT");
    ASSERT_EQ(prt.size(), static_cast<std::size_t>(c.n) + 7);
    EXPECT_EQ(prt[0], " BANDWIDTH BEFORE         :               1");
    EXPECT_EQ(prt[2], " BANDWIDTH  AFTER         :               1");
  }
}

// In core the new interface file needs 10N + 10 words at most: at level 0 a
// given number of 199,999 nodes passes that bound (and then lacks room for
// the renumbering), 200,000 nodes are stopped before the connectivity.
TEST_F(NivroRun, WorkSpaceBoundOfTheNewInterfaceFile) {
  const struct {
    const char* nodes;
    bool connectivity_built;
  } cases[] = {{"199999", true}, {"200000", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodes);
    WriteLines(dir_ / "MODEL.FEM", ChainModel(0, 5));
    ASSERT_EQ(Run("/INTERFACE=LINE", {"MODEL", c.nodes, "YES", "OUT", "YES", "OUT", "BANDWIDTH"}),
              3);
    EXPECT_TRUE(LogMentions({"TOTAL NUMBER OF NODES    :         " + std::string(c.nodes),
                             " Not enough work space to", " optimize this interface file"}));
    EXPECT_EQ(LogMentions({"BANDWIDTH BEFORE"}), c.connectivity_built);
    EXPECT_FALSE(Exists("OUT.FEM"));
    EXPECT_FALSE(Exists("OUT.PRT"));
  }
}

// Two active nodes are too few to renumber: nothing is written.
TEST_F(NivroRun, TwoNodesWriteNothing) {
  WriteLines(dir_ / "MODEL.FEM", ChainModel(1, 2));
  ASSERT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "OUT", "YES", "OUT", "BANDWIDTH"}), 3);
  EXPECT_TRUE(LogMentions({"PROFILE   BEFORE         :              1"}));
  EXPECT_FALSE(Exists("OUT.PRT"));
  EXPECT_FALSE(Exists("OUT.FEM"));
}

// An integer answer to the node question sets the number of nodes.
TEST_F(NivroRun, GivenNumberOfNodes) {
  const fs::path model = ModelDir("chain");
  Copy(model / "MODEL.FEM", "MODEL.FEM");
  ASSERT_EQ(Run("/INTERFACE=LINE", {"MODEL", "5", "NO", "YES", "OUT", "BANDWIDTH"}), 0);
  EXPECT_EQ(Lines("OUT.PRT"), ReadLines(model / "expected/BANDWIDTH/MODEL.PRT"));
}

}  // namespace
