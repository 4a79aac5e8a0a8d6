// Tests of the new interface file and the renumbering file: the layout of the
// renumbering file, node fields of single records, the superelement warnings,
// and inputs that cannot be renumbered.
#include "optimiser/newfem.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "optimiser/cards.h"
#include "optimiser/testfem.h"
#include "runtime/frameservices.h"

namespace nivro {
namespace {

using testing::CardLine;
using testing::TextLine;
using V = std::vector<std::int32_t>;

template <typename T>
runtime::OneBased<const T> CView(const std::vector<T>& v) {
  return runtime::OneBased<const T>(v.data(), v.size());
}
runtime::OneBased<std::int32_t> View(V& v) { return runtime::OneBased<std::int32_t>(v.data(), v.size()); }

class NewFemTest : public testing::FemFileTest {
 protected:
  void SetUp() override {
    testing::FemFileTest::SetUp();
    runtime::SetMessageWindowActive(false);
    platform::SetStandardOutputForTest(&printed_);
  }
  void TearDown() override {
    platform::SetStandardOutputForTest(nullptr);
    runtime::SetMessageWindowActive(true);
    testing::FemFileTest::TearDown();
  }
  // Runs NEWFEM over BODY (after IDENT level 1, type 5) for the numbering NEWNUM.
  std::int32_t Copy(const std::vector<std::string>& body, const V& newnum, float level = 1) {
    std::vector<std::string> lines = {CardLine("IDENT", level, 5)};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back(CardLine("IEND"));
    OpenInput(lines);
    OpenOutput();
    const std::int32_t n = static_cast<std::int32_t>(newnum.size());
    V oldnum(n);
    for (std::int32_t k = 1; k <= n; ++k) oldnum[newnum[k - 1] - 1] = k;
    V gnode(4 * n), gcoord(4 * n);
    const std::int32_t st = NEWFEM("FORMATTED", n, n, CView(oldnum), CView(newnum), View(gnode),
                                   View(gcoord));
    platform::CloseUnit(OPTUNI().fem_out);
    out_ = Lines("OUT.FEM");
    return st;
  }
  // The lines of the output after IDENT and the DATE record of the run.
  std::vector<std::string> Body() const {
    return std::vector<std::string>(out_.begin() + 6, out_.end() - 1);
  }
  bool Printed(const std::string& text) const {
    for (const std::string& p : printed_) {
      if (p.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> printed_;
  std::vector<std::string> out_;
};

TEST_F(NewFemTest, RenumberingFileLayout) {
  OpenOutput("R.PRT");
  const V newnum = {3, 1, 2};
  ASSERT_EQ(WRTPRT(OPTUNI().fem_out, 12, 34567, 1, 2, 3, CView(newnum)), 0);
  platform::CloseUnit(OPTUNI().fem_out);
  EXPECT_EQ(Lines("R.PRT"), (std::vector<std::string>{
                                " BANDWIDTH BEFORE         :              12",
                                " PROFILE   BEFORE         :           34567",
                                " BANDWIDTH  AFTER         :               1",
                                " PROFILE    AFTER         :               2",
                                "",
                                " INTERNAL BEFORE   INTERNAL AFTER    ",
                                "",
                                "           1                 3",
                                "           2                 1",
                                "           3                 2"}));
}

// Iw: a number as wide as its field fills it, a negative one keeps its sign, a wider one
// gives stars.
TEST_F(NewFemTest, RenumberingFileFieldWidths) {
  OpenOutput("R.PRT");
  const V newnum = {1234567, 999999};
  ASSERT_EQ(WRTPRT(OPTUNI().fem_out, 9999999999999999, 10000000000000000, -1, -123456789012345,
                   2, CView(newnum)),
            0);
  platform::CloseUnit(OPTUNI().fem_out);
  EXPECT_EQ(Lines("R.PRT"), (std::vector<std::string>{
                                " BANDWIDTH BEFORE         :9999999999999999",
                                " PROFILE   BEFORE         :****************",
                                " BANDWIDTH  AFTER         :              -1",
                                " PROFILE    AFTER         :-123456789012345",
                                "",
                                " INTERNAL BEFORE   INTERNAL AFTER    ",
                                "",
                                "           1            ******",
                                "           2            999999"}));
}

TEST_F(NewFemTest, NodeFieldsOfSingleRecords) {
  const V newnum = {2, 3, 1};
  const std::vector<std::string> body = {
      // Type 70 (node count -1): one card, copied unchanged.
      CardLine("GELMNT1", 1, 1, 70), CardLine("", 1, 2, 3, 1),
      // A one-node GELMNT2: only value 2 of the fifth card is a node.
      CardLine("GELMNT2", 2, 2), CardLine("", 1), CardLine("", 2), CardLine("", 3),
      CardLine("", 1, 1, 2, 3),
      // BNDOF and TDNODE: a node in value 1 and value 2.
      CardLine("BNDOF", 3, 6, 1), CardLine("TDNODE", 4, 1, 164), TextLine("NAME 1")};
  ASSERT_EQ(Copy(body, newnum), 0);
  EXPECT_EQ(Body(), (std::vector<std::string>{
                        CardLine("GELMNT1", 1, 1, 70), CardLine("", 1, 2, 3, 1),
                        CardLine("GELMNT2", 2, 2), CardLine("", 1), CardLine("", 2),
                        CardLine("", 3), CardLine("", 1, 2, 2, 3), CardLine("BNDOF", 1, 6, 1),
                        CardLine("TDNODE", 4, 2, 164), TextLine("NAME 1")}));
  EXPECT_EQ(out_[1], CardLine("DATE", 1, 0, 4, 72));
}

// A record ends after the cards its counts give: the BNDOF card after each record is
// renumbered, not copied as one of its cards. BNDISPL: (A+1)*M - 2 = 4 words after card 2,
// one card. BNLOAX: the factor 0 on card 4 leaves no card after it (without that factor
// card 2's count of 3 would take the next card).
TEST_F(NewFemTest, RecordsEndAfterTheirCountedCards) {
  const V newnum = {2, 3, 1};
  const std::vector<std::string> body = {
      CardLine("BNDISPL", 1, 0, 1), CardLine("", 2, 3), CardLine("", 7, 7, 7, 7),
      CardLine("BNDOF", 1, 6, 1),
      CardLine("BNLOAX", 2, 0, 0), CardLine("", 1, 3), CardLine("", 0, 1), CardLine("", 0, 0),
      CardLine("BNDOF", 3, 6, 1)};
  ASSERT_EQ(Copy(body, newnum), 0);
  EXPECT_EQ(Body(), (std::vector<std::string>{
                        CardLine("BNDISPL", 1, 0, 1), CardLine("", 3, 3), CardLine("", 7, 7, 7, 7),
                        CardLine("BNDOF", 2, 6, 1),
                        CardLine("BNLOAX", 2, 0, 0), CardLine("", 2, 3), CardLine("", 0, 1),
                        CardLine("", 0, 0), CardLine("BNDOF", 1, 6, 1)}));
}

using NewFemDeathTest = NewFemTest;

// BNLOAX multiplies three card values into its word count: wild values must not overflow
// it, and so many cards run into the named IEND card, which stops the program.
TEST_F(NewFemDeathTest, HugeWordCountRunsIntoTheEndOfTheFile) {
  const std::vector<std::string> body = {CardLine("BNLOAX", 2, 0, 2.0e9f), CardLine("", 1, 2.0e9f),
                                         CardLine("", 0, 1), CardLine("", 0, 2.0e9f)};
  EXPECT_EXIT(Copy(body, {1, 2, 3}), ::testing::ExitedWithCode(kCardIoStopCode),
              "CONTINUATION CARD OF RECORD BNLOAX MISSING");
}

// A counted continuation card that carries a name ends the copy as a fatal input
// error, for every kind of counted record, instead of copying the named card as
// part of the record before it.
TEST_F(NewFemDeathTest, NamedCardWhereAContinuationMustStand) {
  const std::string next = CardLine("GELMNT1", 1, 1, 15);
  const struct {
    const char* record;
    std::vector<std::string> cards;
  } cases[] = {
      {"BNBCD", {CardLine("BNBCD", 1, 4, 4, 4)}},
      {"BNMASS", {CardLine("BNMASS", 1, 6)}},
      {"BLDEP", {CardLine("BLDEP", 1, 2, 0, 1)}},
      {"BNTEMP", {CardLine("BNTEMP", 0, 0, 1), CardLine("", 1, 4)}},
      {"BNINCO", {CardLine("BNINCO", 0, 0, 0)}},
      {"BNLOAX", {CardLine("BNLOAX", 0, 0, 0), CardLine("", 1, 1), CardLine("", 0, 0)}},
      {"BNWALO", {CardLine("BNWALO", 0, 1, 0, 1)}},
      {"BQDP", {CardLine("BQDP", 1, 1)}},
      {"GSETMEMB", {CardLine("GSETMEMB", 6, 0, 0, 1)}},
      {"GELMNT1", {CardLine("GELMNT1", 1, 1, 15)}},
      {"GELMNT2", {CardLine("GELMNT2", 1), CardLine("", 0), CardLine("", 0)}},
      {"TDNODE", {CardLine("TDNODE", 8, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    std::vector<std::string> body = c.cards;
    body.push_back(next);
    std::filesystem::remove(Path("OUT.FEM"));  // the child before wrote it
    EXPECT_EXIT(Copy(body, {1, 2, 3}), ::testing::ExitedWithCode(kCardIoStopCode),
                std::string("CONTINUATION CARD OF RECORD ") + c.record + " MISSING");
  }
}

TEST_F(NewFemTest, GatheredNodeCardsComeInTheNewOrder) {
  const V newnum = {3, 1, 2};
  const std::vector<std::string> body = {
      CardLine("GNODE", 10, 1, 6, 123456), CardLine("GNODE", 20, 2, 6, 123456),
      CardLine("GNODE", 30, 3, 6, 123456), CardLine("GCOORD", 1, 0.5f),
      CardLine("GCOORD", 2, 1.5f), CardLine("GCOORD", 3, 2.5f)};
  ASSERT_EQ(Copy(body, newnum), 0);
  EXPECT_EQ(Body(), (std::vector<std::string>{
                        CardLine("GNODE", 20, 1, 6, 123456), CardLine("GNODE", 30, 2, 6, 123456),
                        CardLine("GNODE", 10, 3, 6, 123456), CardLine("GCOORD", 1, 1.5f),
                        CardLine("GCOORD", 2, 2.5f), CardLine("GCOORD", 3, 0.5f)}));
}

TEST_F(NewFemTest, SuperelementWarnings) {
  ASSERT_EQ(Copy({}, {1, 2, 3}, 1), 0);
  EXPECT_TRUE(Printed("Superelement type        5 is a first level superelement and"));
  EXPECT_TRUE(Printed("assembly in JUNTAL or after hydrodynamic load generation."));
  printed_.clear();
  platform::CloseUnit(OPTUNI().fem_in);
  std::filesystem::remove(Path("OUT.FEM"));
  ASSERT_EQ(Copy({}, {1, 2, 3}, 3), 0);
  EXPECT_TRUE(Printed("Superelement type        5 is a higher level superelement and"));
  EXPECT_TRUE(Printed("must NOT be optimized unless being the top of the assembly."));
}

TEST_F(NewFemTest, InputsThatCannotBeRenumbered) {
  struct Bad {
    const char* what;
    std::vector<std::string> body;
  };
  const Bad cases[] = {
      {"node reference above the nodes", {CardLine("BNDOF", 4, 6, 1)}},
      {"node reference 0", {CardLine("BLDEP", 1, 0, 3, 0)}},
      {"GCOORD cards out of order",
       {CardLine("GCOORD", 2), CardLine("GCOORD", 1), CardLine("GCOORD", 3)}},
      {"fewer GNODE cards than nodes", {CardLine("GNODE", 10, 1), CardLine("GNODE", 20, 2)}},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Copy(c.body, {1, 2, 3}), -1);
    platform::CloseUnit(OPTUNI().fem_in);
    std::filesystem::remove(Path("OUT.FEM"));
  }
}

}  // namespace
}  // namespace nivro
