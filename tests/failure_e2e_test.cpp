// End-to-end tests of runs that fail: the exit status, no output left half-made
// (neither a new interface file nor a renumbering file, nor a temporary file), the
// input and older outputs as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

namespace fs = std::filesystem;

using e2e::Card;
using e2e::ChainModel;
using e2e::ModelDir;
using e2e::WriteLines;
using platform::testing::ReadFile;
using platform::testing::ReadLines;

const std::vector<std::string> kOlderPrt = {"OLDER RENUMBERING FILE"};

class FailedRun : public e2e::NivroRun {
 protected:
  // The chain model with CARDS put before its first GELMNT1 card.
  std::vector<std::string> ChainWith(const std::vector<std::string>& cards) const {
    std::vector<std::string> lines = ReadLines(ModelDir("chain") / "MODEL.FEM");
    auto at = lines.begin();
    while (at != lines.end() && at->rfind("GELMNT1", 0) != 0) ++at;
    lines.insert(at, cards.begin(), cards.end());
    return lines;
  }
  // No output of the run and no temporary file; the older renumbering file in place.
  void ExpectNothingWritten() const {
    EXPECT_FALSE(Exists("OUT.FEM"));
    EXPECT_FALSE(Exists("OUT.FEM.bak"));
    EXPECT_EQ(Lines("OUT.PRT"), kOlderPrt);
    EXPECT_FALSE(Exists("OUT.PRT.bak"));
    EXPECT_EQ(TemporaryFiles(), 0);
  }
};

// A counted record whose continuation card is missing, right before a named card: the
// named card must not be copied as part of it. The fatal input error names the file
// and the record; status 2, no output, the input byte for byte as it was, both when
// the output has its own name and when it replaces the input.
TEST_F(FailedRun, CountedRecordWithoutItsContinuationIsAFatalInputError) {
  const struct {
    const char* record;
    std::vector<std::string> cards;
  } cases[] = {
      {"BNBCD", {Card("BNBCD", 1, 4, 1, 1)}},                    // NDOF 4: one card follows
      {"BNTEMP", {Card("BNTEMP", 0, 0, 1), Card("", 1, 4)}},     // (1+1) x 4 - 2 words
      {"BNINCO", {Card("BNINCO", 0, 0, 0)}},                     // card 2 missing
      {"BLDEP", {Card("BLDEP", 1, 2, 0, 1)}},                    // one card follows
  };
  for (const auto& c : cases) {
    for (const bool same : {false, true}) {
      SCOPED_TRACE(std::string(c.record) + (same ? " same name" : " new name"));
      const std::vector<std::string> input = ChainWith(c.cards);
      WriteLines(dir_ / "MODEL.FEM", input);
      const std::string before = ReadFile(dir_ / "MODEL.FEM");
      WriteLines(dir_ / "OUT.PRT", kOlderPrt);
      EXPECT_EQ(Run("/INTERFACE=LINE",
                    {"MODEL", "NO", "YES", same ? "" : "OUT", "YES", "OUT", "BANDWIDTH"}),
                2);
      EXPECT_EQ(ReadFile(dir_ / "MODEL.FEM"), before);
      EXPECT_FALSE(Exists("MODEL.FEM.bak"));
      ExpectNothingWritten();
      const std::vector<std::string> err = Lines("stderr.txt");
      EXPECT_TRUE(e2e::TextsInOrder(err, {" *** FATAL INPUT ERROR ON UNIT 15, FILE MODEL.FEM",
                                          std::string(" CONTINUATION CARD OF RECORD ") +
                                              c.record + " MISSING",
                                          " *** RECORD: GELMNT1"}));
      EXPECT_TRUE(LogMentions({"CONTINUATION CARD OF RECORD"}));
    }
  }
}

// Every run that ends without its outputs exits with status 3 and leaves no new
// interface file, no new renumbering file, and an older renumbering file in place.
TEST_F(FailedRun, RunsWithoutTheirOutputsExitWithThree) {
  std::vector<std::string> unordered = ReadLines(ModelDir("chain") / "MODEL.FEM");
  for (std::string& l : unordered) {
    if (l.rfind("GCOORD    2.", 0) == 0) l = Card("GCOORD", 7, 3);  // not node 2's card
  }
  std::vector<std::string> no_ident = ReadLines(ModelDir("chain") / "MODEL.FEM");
  no_ident.erase(no_ident.begin());
  std::vector<std::string> node_above_n = ReadLines(ModelDir("chain") / "MODEL.FEM");
  node_above_n[node_above_n.size() - 2] = Card("", 2, 6);
  const std::vector<std::string> full = {"MODEL", "NO", "YES", "OUT", "YES", "OUT", "BANDWIDTH"};
  const struct {
    const char* what;
    std::vector<std::string> model;
    std::vector<std::string> answers;
    const char* logged;
  } cases[] = {
      {"missing input after the tries", ChainModel(0, 5), {"NOSUCH", "NOSUCH", "NOSUCH"},
       "FAILURE TO OPEN FILE"},
      {"no IDENT card", no_ident, full, "No IDENT cards on interface file"},
      {"two nodes", ChainModel(1, 2), full, "PROFILE   BEFORE"},
      {"element node above N", node_above_n, full, "Node number outside the model"},
      {"GCOORD cards out of order", unordered, full,
       "cards are not one per node in ascending internal node number"},
      {"questions ended by ..", ChainModel(0, 5), {"MODEL", "NO", "YES", "OUT", ".."},
       "FEM OUTPUT FILE NAME"},
      {"end of input", ChainModel(0, 5), {"MODEL", "NO", "YES", "OUT", "YES", "OUT"},
       "OUTPUT FILE NAME"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLines(dir_ / "MODEL.FEM", c.model);
    WriteLines(dir_ / "OUT.PRT", kOlderPrt);
    EXPECT_EQ(Run("/INTERFACE=LINE", c.answers), 3);
    ExpectNothingWritten();
    EXPECT_TRUE(LogMentions({c.logged}));
    EXPECT_EQ(Lines("MODEL.FEM"), c.model);
  }
}

// A command file that ends before the run does: the next question is asked on the
// terminal, and its end of input ends the run with status 3.
TEST_F(FailedRun, ShortCommandFileEndsOnTheTerminal) {
  Copy(ModelDir("chain") / "MODEL.FEM", "MODEL.FEM");
  WriteLines(dir_ / "OUT.PRT", kOlderPrt);
  WriteLines(dir_ / "SHORT.JNL", {"MODEL", "NO", "YES", "OUT"});
  EXPECT_EQ(RunCommandFile("SHORT"), 3);
  ExpectNothingWritten();
}

// A file-size limit (SIGXFSZ ignored) cuts an output short: the write error names the
// file, the run ends with status 3, no cut file remains, the older file and the input
// stay as they were.
TEST_F(FailedRun, FileSizeLimitDuringAnOutput) {
  const std::vector<std::string> model = ChainModel(0, 10000);
  const struct {
    const char* what;
    std::vector<std::string> answers;
    const char* message;
  } cases[] = {
      {"renumbering file", {"MODEL", "NO", "NO", "YES", "OUT", "BANDWIDTH"},
       "Error writing the renumbering file: OUT.PRT"},
      {"new interface file", {"MODEL", "NO", "YES", "OUT", "NO", "BANDWIDTH"},
       "Error writing the new interface file: OUT.FEM"},
      {"same-name replace", {"MODEL", "NO", "YES", "", "NO", "BANDWIDTH"},
       "Error writing the new interface file: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLines(dir_ / "MODEL.FEM", model);
    const std::string before = ReadFile(dir_ / "MODEL.FEM");
    WriteLines(dir_ / "OUT.PRT", kOlderPrt);
    // 200 blocks are 100 or 200 KiB: room for the log, not for the 2 MiB of the
    // new interface file or the 10,000 lines of 30 bytes of the renumbering file.
    EXPECT_EQ(Run("/INTERFACE=LINE", c.answers, "trap '' XFSZ; ulimit -f 200; "), 3);
    EXPECT_TRUE(LogMentions({c.message}));
    EXPECT_TRUE(LogMentions({"38:ERROR DURING WRITE"}));
    ExpectNothingWritten();
    EXPECT_EQ(ReadFile(dir_ / "MODEL.FEM"), before);
    EXPECT_FALSE(Exists("MODEL.FEM.bak"));
  }
}

// A brick mesh of 39 x 39 x 39 eight-node elements (64,000 nodes, 1,579,032 list
// entries) at level 0: its lists do not fit into the 1,551,998 words after the node
// arrays. The run says so and ends with status 3 without output.
TEST_F(FailedRun, NodeListsThatDoNotFitInCore) {
  constexpr int kCells = 39;
  constexpr int kSide = kCells + 1;
  auto node = [](int i, int j, int k) { return static_cast<float>(1 + i + kSide * (j + kSide * k)); };
  std::vector<std::string> lines = {Card("IDENT", 0, 1)};
  for (int n = 1; n <= kSide * kSide * kSide; ++n) lines.push_back(Card("GCOORD", static_cast<float>(n)));
  int e = 0;
  for (int k = 0; k < kCells; ++k) {
    for (int j = 0; j < kCells; ++j) {
      for (int i = 0; i < kCells; ++i) {
        ++e;
        lines.push_back(Card("GELMNT1", static_cast<float>(e), static_cast<float>(e), 8));
        lines.push_back(Card("", node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k),
                             node(i, j + 1, k)));
        lines.push_back(Card("", node(i, j, k + 1), node(i + 1, j, k + 1),
                             node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)));
      }
    }
  }
  lines.push_back(Card("IEND"));
  WriteLines(dir_ / "MODEL.FEM", lines);
  WriteLines(dir_ / "OUT.PRT", kOlderPrt);
  EXPECT_EQ(Run("/INTERFACE=LINE", {"MODEL", "NO", "YES", "OUT", "YES", "OUT", "BANDWIDTH"}), 3);
  EXPECT_TRUE(LogMentions({"       TOTAL NUMBER OF NODES    :          64000",
                           " Not enough work space to", " optimize this interface file"}));
  ExpectNothingWritten();
}

}  // namespace
