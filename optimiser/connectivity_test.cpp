// Tests of the connectivity builder: the list rule, slot growth, the record
// kinds it passes over, exclusion of fixed nodes, bad element cards, and the
// adjacency of the reference cases.
#include "optimiser/connectivity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "optimiser/cards.h"
#include "optimiser/mdwords_standin.h"
#include "optimiser/testfem.h"
#include "platform/workers.h"

namespace nivro {
namespace {

using testing::AddGelmnt1;
using testing::CardLine;
using testing::TextLine;

// The sections of one FIGELF call for N nodes, and its results.
struct Built {
  std::int32_t n = 0;
  std::vector<std::int32_t> excl, tmp, degree, rstart, connec, elnod;
  std::int32_t nexcl1 = -1, nexcl2 = -1, istat = 99;
  std::int64_t bw0 = -1, pr0 = -1;

  // The list of node I.
  std::vector<std::int32_t> List(std::int32_t i) const {
    const auto b = connec.begin() + (rstart[i - 1] - 1);
    return {b, b + degree[i - 1]};
  }
};

template <typename T>
runtime::OneBased<T> View(std::vector<T>& v) {
  return runtime::OneBased<T>(v.data(), v.size());
}

Built Build(std::int32_t n, std::int32_t lim, std::int32_t slevel = 1, std::int32_t exflag = 1,
            std::int32_t maxdeg = 2147483647, std::int32_t ooc = 0) {
  Built b;
  b.n = n;
  b.excl.assign(n + 1, -7);
  b.tmp.assign(n + 1, -7);
  b.degree.assign(n + 1, -7);
  b.rstart.assign(n + 2, -7);
  b.connec.assign(lim, -7);
  b.elnod.assign(n + 1, -7);
  FIGELF("FORMATTED", n, maxdeg, lim, b.nexcl1, b.nexcl2, exflag, View(b.excl), View(b.tmp),
         View(b.degree), View(b.rstart), View(b.connec), ooc, View(b.elnod), b.bw0, b.pr0, n,
         slevel, b.istat);
  return b;
}

// A GELMNT2 record of the given nodes: the record card, three cards, the count card
// with the first three nodes, then the other nodes four a card.
std::vector<std::string> Gelmnt2(int number, const std::vector<int>& nodes) {
  auto at = [&](std::size_t i) { return i < nodes.size() ? static_cast<float>(nodes[i]) : 0.0f; };
  std::vector<std::string> lines = {CardLine("GELMNT2", static_cast<float>(number), 1),
                                    CardLine(""), CardLine(""), CardLine(""),
                                    CardLine("", static_cast<float>(nodes.size()), at(0), at(1),
                                             at(2))};
  for (std::size_t i = 3; i < nodes.size(); i += 4) {
    lines.push_back(CardLine("", at(i), at(i + 1), at(i + 2), at(i + 3)));
  }
  return lines;
}

class FigelfTest : public testing::FemFileTest {
 protected:
  // IDENT, the element lines, IEND.
  void Input(const std::vector<std::string>& body, float level = 1) {
    std::vector<std::string> lines = {CardLine("IDENT", level, 1)};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back(CardLine("IEND"));
    OpenInput(lines);
  }
  static std::vector<std::string> Elements(const std::vector<std::vector<int>>& elements) {
    std::vector<std::string> lines;
    int k = 0;
    for (const auto& e : elements) AddGelmnt1(lines, ++k, testing::TypeForNodes(e.size()), e);
    return lines;
  }
};

struct FigureCase {
  const char* what;
  std::int32_t n;
  std::vector<std::vector<int>> elements;
  std::int64_t bw0, pr0;
};

TEST_F(FigelfTest, BandwidthAndProfileOfTheNumberingRead) {
  const FigureCase cases[] = {
      {"chain 1-3-5-2-4", 5, {{1, 3}, {3, 5}, {5, 2}, {2, 4}}, 3, 7},
      {"triangle of beams", 3, {{1, 2}, {2, 3}, {1, 3}}, 2, 3},
      {"node 3 in no element", 4, {{1, 2}, {2, 4}}, 2, 3},
      {"quadrilateral", 4, {{1, 2, 3, 4}}, 3, 6},
  };
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.what);
    Input(Elements(c.elements));
    Built b = Build(c.n, 10000);
    EXPECT_EQ(b.istat, 0);
    EXPECT_EQ(b.bw0, c.bw0);
    EXPECT_EQ(b.pr0, c.pr0);
    EXPECT_EQ(b.nexcl1, 0);
    EXPECT_EQ(b.nexcl2, 0);
    for (std::int32_t i = 1; i <= c.n; ++i) EXPECT_EQ(b.excl[i - 1], i);
    platform::CloseUnit(OPTUNI().fem_in);
  }
}

TEST_F(FigelfTest, ListRuleAppendsOnlyWhatTheListDidNotHoldBefore) {
  // a-b twice; the collapsed quadrilateral (1,2,3,3) enters 3 twice in the
  // lists of 1 and 2, and 3 into its own list.
  Input(Elements({{4, 5}, {5, 4}, {1, 2, 3, 3}}));
  Built b = Build(5, 10000);
  ASSERT_EQ(b.istat, 0);
  EXPECT_EQ(b.List(4), (std::vector<std::int32_t>{5}));
  EXPECT_EQ(b.List(5), (std::vector<std::int32_t>{4}));
  EXPECT_EQ(b.List(1), (std::vector<std::int32_t>{2, 3, 3}));
  EXPECT_EQ(b.List(2), (std::vector<std::int32_t>{1, 3, 3}));
  EXPECT_EQ(b.List(3), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(FigelfTest, FullSlotGrowsByEightyAndMovesTheLaterLists) {
  // Node 1 meets 81 distinct neighbours 2..82 at level 1.
  std::vector<std::vector<int>> star;
  for (int v = 2; v <= 82; ++v) star.push_back({1, v});
  Input(Elements(star));
  Built b = Build(82, 100 * 82);
  ASSERT_EQ(b.istat, 0);
  ASSERT_EQ(b.degree[0], 81);
  std::vector<std::int32_t> expect;
  for (int v = 2; v <= 82; ++v) expect.push_back(v);
  EXPECT_EQ(b.List(1), expect);
  for (std::int32_t i = 2; i <= 83; ++i) EXPECT_EQ(b.rstart[i - 1], 1 + (i - 1) * 80 + 80) << i;
  for (std::int32_t i = 2; i <= 82; ++i) EXPECT_EQ(b.List(i), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(b.bw0, 81);
}

TEST_F(FigelfTest, CompactionInsideAGrowthKeepsTheNextListAndTheLayout) {
  // 85 nodes at level 1 in exactly 85 slots of 80 words. Nodes 1..80 form one
  // element (79 entries each), 81..84 a quadrilateral; then (2, 81, 82, 83) brings
  // node 2 from 79 to 82 entries: INC = 80, T = 0 + RSTART(85) + 80 = 6801 >= LIM,
  // so the lists are compacted with node 2 counted at 82 words: slot 1 shrinks to
  // 79 words, node 2 (now at 80) reaches past RSTART(3) = 161 and node 3 stays; from
  // node 3 on each list closes its gap of one word. T = 6335 + 80 then fits, and
  // RSTART(3..86) grow by the same INC of 80. Nodes 81, 82, 83 then outgrow their
  // compacted slots of 3 words, each growing by 80.
  std::vector<int> block;
  for (int v = 1; v <= 80; ++v) block.push_back(v);
  std::vector<std::string> body = Gelmnt2(1, block);
  AddGelmnt1(body, 2, 24, {81, 82, 83, 84});
  AddGelmnt1(body, 3, 24, {2, 81, 82, 83});
  Input(body);
  Built b = Build(85, 80 * 85);
  ASSERT_EQ(b.istat, 0);
  std::vector<std::int32_t> expect = {1, 80};
  for (int k = 3; k <= 81; ++k) expect.push_back(241 + 79 * (k - 3));
  for (int r : {6486, 6569, 6652, 6655, 7121}) expect.push_back(r);
  EXPECT_EQ(std::vector<std::int32_t>(b.rstart.begin(), b.rstart.begin() + 86), expect);
  std::vector<std::int32_t> list3 = {1, 2}, list2 = {1};
  for (int v = 4; v <= 80; ++v) list3.push_back(v);
  for (int v = 3; v <= 83; ++v) list2.push_back(v);
  EXPECT_EQ(b.List(3), list3);  // the words after node 2's old list are node 3's
  EXPECT_EQ(b.List(2), list2);
  EXPECT_EQ(b.List(81), (std::vector<std::int32_t>{82, 83, 84, 2}));
  EXPECT_EQ(b.List(83), (std::vector<std::int32_t>{81, 82, 84, 2}));
  EXPECT_EQ(b.List(84), (std::vector<std::int32_t>{81, 82, 83}));
  EXPECT_EQ(b.bw0, 81);  // node 83 to node 2
}

TEST_F(FigelfTest, HigherLevelGivesSlotsOfNWords) {
  Input(Elements({{1, 2}, {2, 3}}), 2);
  Built b = Build(3, 100, 2);
  ASSERT_EQ(b.istat, 0);
  EXPECT_EQ((std::vector<std::int32_t>(b.rstart.begin(), b.rstart.begin() + 4)),
            (std::vector<std::int32_t>{1, 4, 7, 10}));
  EXPECT_EQ(b.List(2), (std::vector<std::int32_t>{1, 3}));
}

TEST_F(FigelfTest, ListsThatDoNotFitReportNoRoom) {
  // 3 nodes in 79 words: the slots of 80 words never fit, even compacted,
  // once the lists need more words than there are.
  std::vector<std::vector<int>> elements;
  for (int v = 2; v <= 60; ++v) elements.push_back({1, v});
  Input(Elements(elements));
  Built b = Build(60, 100);
  EXPECT_EQ(b.istat, -1);
}

TEST_F(FigelfTest, LevelZeroLayoutIsCompactedWhenItPassesTheEnd) {
  // Slots of 80 words for 10 nodes need 800 words; the lists themselves need 18.
  std::vector<std::vector<int>> chain;
  for (int v = 1; v < 10; ++v) chain.push_back({v, v + 1});
  Input(Elements(chain), 0);
  Built b = Build(10, 200, 0);
  ASSERT_EQ(b.istat, 0);
  EXPECT_EQ(b.bw0, 1);
  EXPECT_EQ(b.pr0, 9);
  EXPECT_EQ(b.List(10), (std::vector<std::int32_t>{9}));
}

TEST_F(FigelfTest, OtherRecordsAndTextLinesArePassedOver) {
  std::vector<std::string> body = {
      CardLine("TEXT", 1, 0, 2, 72), TextLine("GELMNT1 IN A TEXT LINE"), TextLine("IEND"),
      CardLine("DATE", 1, 0, 1, 72), TextLine("IEND IN A DATE LINE"),
      CardLine("TDSETNAM", 6, 1, 100, 100), CardLine("", 2), TextLine("IEND"), TextLine("X"),
      CardLine("XUNKNOWN", 1, 2, 3, 4), CardLine("", 1, 2), CardLine("XUNKNOWN", 3),
      CardLine("BNBCD", 2, 6, 4, 4), CardLine("", 4, 4, 4, 4)};
  std::vector<std::string> el = Elements({{1, 3}, {2, 3}});
  body.insert(body.end(), el.begin(), el.end());
  Input(body);
  Built b = Build(3, 1000);
  ASSERT_EQ(b.istat, 0);
  EXPECT_EQ(b.List(3), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(b.nexcl1, 0);  // exclusion option 1 leaves the fixed node 2 in
}

// A DATE line count that is not whole is rounded, as the node count and the copy
// round it: a count of 1.6 passes over two lines.
TEST_F(FigelfTest, DateLineCountIsRoundedAsByTheOtherReaders) {
  std::vector<std::string> body = {CardLine("DATE", 1, 0, 1.6f, 72), TextLine("FIRST LINE"),
                                   TextLine("IEND")};
  std::vector<std::string> el = Elements({{1, 2}});
  body.insert(body.end(), el.begin(), el.end());
  Input(body);
  Built b = Build(2, 1000);
  ASSERT_EQ(b.istat, 0);
  EXPECT_EQ(b.List(1), (std::vector<std::int32_t>{2}));
}

// A counted continuation card of an element that carries a name is a fatal input
// error: the element does not take the named card's values as its nodes.
TEST_F(FigelfTest, NamedCardInAnElementIsAFatalInputError) {
  const std::vector<std::string> cases[] = {
      {CardLine("GELMNT1", 1, 1, 15), CardLine("GCOORD", 1, 2)},
      {CardLine("GELMNT2", 1), CardLine("", 0), CardLine("BNBCD", 1, 2)},
      {CardLine("GELMNT2", 1), CardLine("", 0), CardLine("", 0), CardLine("", 0),
       CardLine("", 6, 1, 2, 3), CardLine("GELMNT1", 4, 5, 6)},
  };
  for (const auto& body : cases) {
    Input(body);
    EXPECT_EXIT(Build(6, 1000), ::testing::ExitedWithCode(kCardIoStopCode),
                "CONTINUATION CARD OF RECORD GELMNT[12] MISSING");
  }
}

TEST_F(FigelfTest, Gelmnt2ElementsOfFewAndManyNodes) {
  std::vector<std::string> body = {
      // Two nodes: no card after the count card.
      CardLine("GELMNT2", 9001, 1), CardLine("", 1), CardLine("", 2), CardLine("", 3),
      CardLine("", 2, 1, 2, 0),
      // Seven nodes: nodes 4-7 on one more card.
      CardLine("GELMNT2", 9002, 2), CardLine("", 1), CardLine("", 2), CardLine("", 3),
      CardLine("", 7, 3, 4, 5), CardLine("", 6, 7, 8, 9)};
  Input(body);
  Built b = Build(9, 10000);
  ASSERT_EQ(b.istat, 0);
  EXPECT_EQ(b.List(1), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(b.List(3), (std::vector<std::int32_t>{4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(b.List(9), (std::vector<std::int32_t>{3, 4, 5, 6, 7, 8}));
}

TEST_F(FigelfTest, Gelmnt2GrowthIsReportedOnThePrintUnit) {
  // One GELMNT2 element of 82 nodes: node 1 gets 81 neighbours in its slot of 80.
  std::vector<std::string> body = {CardLine("GELMNT2", 1, 1), CardLine(""), CardLine(""),
                                   CardLine(""), CardLine("", 82, 1, 2, 3)};
  for (int v = 4; v <= 82; v += 4) {
    body.push_back(CardLine("", static_cast<float>(v), static_cast<float>(v + 1),
                            static_cast<float>(v + 2 <= 82 ? v + 2 : 0),
                            static_cast<float>(v + 3 <= 82 ? v + 3 : 0)));
  }
  Input(body);
  std::vector<std::string> printed;
  platform::SetStandardOutputForTest(&printed);
  Built b = Build(82, 20000);
  platform::SetStandardOutputForTest(nullptr);
  ASSERT_EQ(b.istat, 0);
  EXPECT_EQ(b.degree[0], 81);
  ASSERT_GE(printed.size(), 2u);
  EXPECT_EQ(printed[0], "     FIGELM  Expanding connectivity table.");
  // INC 80; T = DEGREE(82) + RSTART(82) + INC = 0 + 6481 + 80; node 1; MAXNOD 1.
  EXPECT_EQ(printed[1],
            "             IEXP:      80 ITMP:    6561 NODELI:       1 MAXTMP:       1 MAXWOR:"
            "     20000");
}

TEST_F(FigelfTest, DegreeAboveMaxdegInGelmnt2IsReportedAndReadingGoesOn) {
  // MAXDEG 1: node 1 of the triangle gets its second neighbour. The entry is made,
  // the later element is entered too, and the status is -1 at IEND.
  std::vector<std::string> body = Gelmnt2(1, {1, 2, 3});
  std::vector<std::string> el = Gelmnt2(2, {4, 5});
  body.insert(body.end(), el.begin(), el.end());
  Input(body);
  Built b = Build(5, 1000, 1, 1, 1);
  EXPECT_EQ(b.istat, -1);
  EXPECT_EQ(b.List(1), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(b.List(4), (std::vector<std::int32_t>{5}));
}

TEST_F(FigelfTest, DegreeAboveMaxdegInGelmnt1IsAnInternalError) {
  Input(Elements({{1, 2, 3}}));
  EXPECT_EXIT(Build(3, 1000, 1, 1, 1), ::testing::ExitedWithCode(1), "");
}

TEST_F(FigelfTest, BadElementCardsEndTheBuildWithAStatus) {
  struct Bad {
    const char* what;
    std::vector<std::string> body;
    std::int32_t istat;
  };
  std::vector<std::string> above, zero, type;
  AddGelmnt1(above, 1, 15, {1, 4});
  AddGelmnt1(zero, 1, 15, {0, 2});
  AddGelmnt1(type, 1, 71, {1, 2});
  std::vector<std::string> too_many = {CardLine("GELMNT2", 1, 1), CardLine(""), CardLine(""),
                                       CardLine(""), CardLine("", 9, 1, 2, 3),
                                       CardLine("", 1, 2, 3, 1), CardLine("", 2, 3)};
  const Bad cases[] = {{"node above N", above, -1},
                       {"node 0", zero, -1},
                       {"unknown element type", type, -1},
                       {"more nodes than the element list holds", too_many, -1}};
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    Input(c.body);
    Built b = Build(3, 1000);
    EXPECT_EQ(b.istat, c.istat);
    platform::CloseUnit(OPTUNI().fem_in);
  }
}

TEST_F(FigelfTest, FullyFixedNodesAreTakenOutWithExclusionOption2) {
  // Chain 1-2-3-4-5-6; node 2 fully fixed (6 codes 4.0 for 6 dofs), node 5
  // fixed in 5 of 6 dofs only.
  std::vector<std::string> body = {CardLine("BNBCD", 2, 6, 4, 4), CardLine("", 4, 4, 4, 4),
                                   CardLine("BNBCD", 5, 6, 4, 4), CardLine("", 4, 4, 4, 1)};
  std::vector<std::string> el = Elements({{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}});
  body.insert(body.end(), el.begin(), el.end());
  Input(body);
  Built b = Build(6, 10000, 1, 2);
  ASSERT_EQ(b.istat, 0);
  EXPECT_EQ(b.nexcl1, 1);
  EXPECT_EQ(b.nexcl2, 0);
  EXPECT_EQ(b.tmp[0], 2);  // the fixed node
  // Node 6 took slot 2: active nodes 1..5 are 1, 6, 3, 4, 5 of the input, the
  // lists 3-4, 4-5, 5-slot2 remain: bandwidth 3 (slot 2 to 5), profile 1+3.
  EXPECT_EQ(b.List(1), (std::vector<std::int32_t>{}));
  EXPECT_EQ(b.List(2), (std::vector<std::int32_t>{5}));
  EXPECT_EQ(b.bw0, 3);
  EXPECT_EQ(b.pr0, 4);
  EXPECT_EQ(b.elnod[1], -6);  // PERM: slot 2 holds node 6
  EXPECT_EQ(b.elnod[5], 2);   // node 6 went to slot 2
}

// The adjacency of every reference case of the renumbering data: the lists in
// their order, and bandwidth and profile of the input numbering, in the layout of
// 80-word slots (level 1, the run's LIM) and in the one that lays the lists out one
// after the other (level 0 with no more words than the lists take); one word less
// than the lists take is no room.
TEST_F(FigelfTest, ReferenceAdjacency) {
  std::vector<std::filesystem::directory_entry> cases;
  for (const char* set : {"renumbering", "renumbering_large"}) {
    const std::filesystem::path root = std::filesystem::path(NIVRO_TEST_DATA) / set;
    for (const auto& entry : std::filesystem::directory_iterator(root)) cases.push_back(entry);
  }
  int checked = 0;
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream graph(entry.path() / "graph.txt");
    std::int32_t n = 0;
    graph >> n;
    std::vector<std::vector<std::int32_t>> lists(n);
    std::int32_t words = 0;
    for (auto& list : lists) {
      std::int32_t len = 0;
      graph >> len;
      list.resize(len);
      for (auto& v : list) graph >> v;
      words += len;
    }
    std::vector<std::vector<int>> elements;
    std::ifstream el(entry.path() / "elements.txt");
    for (std::string line; std::getline(el, line);) {
      std::istringstream in(line);
      int count = 0;
      if (!(in >> count)) continue;
      std::vector<int> e(count);
      for (int& v : e) in >> v;
      elements.push_back(e);
    }
    std::int64_t bw = -1, pr = -1;
    std::ifstream exp(entry.path() / "expected.txt");
    for (std::string word; exp >> word;) {
      if (word == "ORIGINAL") {
        std::string k;
        exp >> k >> bw >> k >> pr;
        break;
      }
    }
    struct Layout {
      const char* what;
      std::int32_t lim, slevel;
    };
    const Layout layouts[] = {{"slots of 80 words", 1999998 - 7 * n, 1},
                              {"lists one after the other", std::max(words, 1), 0}};
    for (const Layout& lay : layouts) {
      SCOPED_TRACE(lay.what);
      Input(Elements(elements), static_cast<float>(lay.slevel));
      Built b = Build(n, lay.lim, lay.slevel);
      EXPECT_EQ(b.istat, 0);
      for (std::int32_t i = 1; i <= n; ++i) ASSERT_EQ(b.List(i), lists[i - 1]) << "node " << i;
      EXPECT_EQ(b.bw0, bw);
      EXPECT_EQ(b.pr0, pr);
      if (lay.slevel == 0) {
        for (std::int32_t i = 1; i <= n; ++i) {
          ASSERT_EQ(b.rstart[i], b.rstart[i - 1] + b.degree[i - 1]) << "node " << i;
        }
        EXPECT_EQ(b.rstart[0], 1);
      }
      platform::CloseUnit(OPTUNI().fem_in);
    }
    if (words > 1) {
      Input(Elements(elements), 0);
      EXPECT_EQ(Build(n, words - 1, 0).istat, -1);
      platform::CloseUnit(OPTUNI().fem_in);
    }
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace nivro

namespace nivro {
namespace {

// The lists of a build on the in-memory MD file, as lists.
std::vector<std::vector<std::int32_t>> FileLists(const Built& b) {
  std::vector<std::vector<std::int32_t>> out;
  const std::vector<std::int32_t>& w = testing::Md().words;
  for (std::int32_t i = 1; i <= b.n; ++i) {
    const auto from = w.begin() + (b.rstart[i - 1] - 1);
    out.emplace_back(from, from + b.degree[i - 1]);
  }
  return out;
}

std::vector<std::vector<std::int32_t>> CoreLists(const Built& b) {
  std::vector<std::vector<std::int32_t>> out;
  for (std::int32_t i = 1; i <= b.n; ++i) out.push_back(b.List(i));
  return out;
}

// Out of core the lists, their layout, the exclusion and the figures are those of the
// in-core build, whatever the size of the buffer that the moves go through: with the
// lists held in memory until IEND, with them held until they outgrow a bound of a few
// words (then on the file), and with them on the file from the start.
TEST_F(FigelfTest, ListsOnTheFileMatchTheInCoreBuild) {
  // Node 3 and then node 1 outgrow their slots; node 1's growth moves node 3's long list.
  std::vector<std::vector<int>> grow;
  for (int v = 4; v <= 170; ++v) grow.push_back({3, v});
  for (int v = 4; v <= 90; ++v) grow.push_back({1, v});
  grow.push_back({1, 2});
  // The highest node met outgrows its slot: no list above it moves.
  std::vector<std::vector<int>> top;
  for (int v = 1; v <= 99; ++v) top.push_back({100, v});
  std::vector<std::string> fixed = {CardLine("BNBCD", 2, 6, 4, 4), CardLine("", 4, 4, 4, 4),
                                    CardLine("BNBCD", 6, 2, 4, 4), CardLine("", 0, 0, 0, 0)};
  const std::vector<std::string> chain = Elements({{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6},
                                                  {6, 7}, {7, 8}, {3, 3, 8}});
  fixed.insert(fixed.end(), chain.begin(), chain.end());
  struct Case {
    const char* what;
    std::vector<std::string> body;
    std::int32_t n, slevel, exflag;
  } cases[] = {{"growth", Elements(grow), 170, 1, 1},
               {"highest node grows", Elements(top), 100, 1, 1},
               {"level 2", Elements(grow), 170, 2, 1},
               {"exclusion 3", fixed, 8, 1, 3},
               {"exclusion 2", fixed, 8, 1, 2}};
  for (const Case& c : cases) {
    platform::CloseUnit(OPTUNI().fem_in);
    Input(c.body);
    const Built core = Build(c.n, 1999998, c.slevel, c.exflag);
    ASSERT_EQ(core.istat, 0) << c.what;
    for (const auto& [lim, held] : {std::pair<std::int32_t, std::int64_t>{1000, 0}, {7, 0},
                                    {1000, 1 << 26}, {1000, 100}, {7, 100}}) {
      // LIM: one move, or list by list in pieces.
      SCOPED_TRACE(std::string(c.what) + " LIM " + std::to_string(lim) + " held " + std::to_string(held));
      const std::int64_t held_words = MdListsHeldWords();
      MdListsHeldWords() = held;
      testing::UseMdStandIn();
      platform::RewindUnit(OPTUNI().fem_in);
      const Built file = Build(c.n, lim, c.slevel, c.exflag, 2147483647, 1);
      const std::int64_t writes = testing::Md().writes;
      testing::DropMdStandIn();
      MdListsHeldWords() = held_words;
      if (held > 1000 && c.exflag == 1) {
        EXPECT_LE(writes, 5) << "lists held until IEND are written in a few transfers";
      }
      ASSERT_EQ(file.istat, 0);
      EXPECT_EQ(file.degree, core.degree);
      EXPECT_EQ(std::vector<std::int32_t>(file.rstart.begin(), file.rstart.end() - 1),
                std::vector<std::int32_t>(core.rstart.begin(), core.rstart.end() - 1));
      EXPECT_EQ(FileLists(file), CoreLists(core));
      EXPECT_EQ(file.bw0, core.bw0);
      EXPECT_EQ(file.pr0, core.pr0);
      EXPECT_EQ(file.nexcl1, core.nexcl1);
      EXPECT_EQ(file.nexcl2, core.nexcl2);
      // TMP(1..NEXCL2+NEXCL1): the neighbours and the fixed nodes taken out (the rest
      // of TMP is work space).
      const auto taken = static_cast<std::ptrdiff_t>(core.nexcl1 + core.nexcl2);
      EXPECT_EQ(std::vector<std::int32_t>(file.tmp.begin(), file.tmp.begin() + taken),
                std::vector<std::int32_t>(core.tmp.begin(), core.tmp.begin() + taken));
      EXPECT_EQ(file.elnod, core.elnod);
    }
  }
}

// A failed transfer on the file ends the build with the error flag and FIGELF's line:
// while the elements are read (lists on the file), when the lists held in memory are
// written at IEND, and when the bandwidth before reads them.
TEST_F(FigelfTest, FailedTransferOnTheFileEndsTheBuild) {
  for (const bool held : {false, true}) {
    for (const bool fail_read : {false, true}) {
      SCOPED_TRACE(std::string(fail_read ? "read" : "write") + (held ? " held" : " on the file"));
      platform::CloseUnit(OPTUNI().fem_in);
      Input(Elements({{1, 2}, {2, 3}, {3, 1}}));
      const std::int64_t held_words = MdListsHeldWords();
      if (!held) MdListsHeldWords() = 0;
      testing::UseMdStandIn();
      if (fail_read) testing::Md().fail_read_at = held ? 1 : 3;
      else testing::Md().fail_write_at = held ? 1 : 2;
      std::vector<std::string> printed;
      platform::SetStandardOutputForTest(&printed);
      const Built b = Build(3, 100, 1, 1, 2147483647, 1);
      platform::SetStandardOutputForTest(nullptr);
      testing::DropMdStandIn();
      MdListsHeldWords() = held_words;
      EXPECT_EQ(b.istat, fail_read ? -1 : -7);
      ASSERT_FALSE(printed.empty());
      EXPECT_EQ(printed.back(), " *** FIGELF Error writing connection table.");
    }
  }
}

}  // namespace
}  // namespace nivro

namespace nivro {
namespace {

// The quadrilaterals of a grid of SIDE x SIDE nodes (numbered row by row), in random order.
std::vector<std::vector<int>> ShuffledQuadGrid(int side, std::mt19937& pick) {
  std::vector<std::vector<int>> quads;
  for (int y = 1; y < side; ++y) {
    for (int x = 1; x < side; ++x) {
      const int a = (y - 1) * side + x;
      quads.push_back({a, a + 1, a + side + 1, a + side});
    }
  }
  std::shuffle(quads.begin(), quads.end(), pick);
  return quads;
}

// Elements that wait and are built by several threads at IEND give the lists, the
// layout, the figures, the status and the printed lines of entering each at once: in
// core with the lists outside the work array, out of core with them held in memory, on
// random models with repeated nodes in an element, GELMNT2 records, and nodes of so many
// neighbours (or a MAXDEG so small) that the waiting ends part of the way through.
TEST_F(FigelfTest, WaitingElementsBuildTheListsOfOneByOne) {
  std::mt19937 pick(2027);
  auto below = [&](int k) { return static_cast<int>(pick() % static_cast<unsigned>(k)); };
  const std::int32_t min_nodes = ListsWaitMinNodes();
  const std::int64_t held_words = MdListsHeldWords();
  int waited_all = 0, waited_part = 0, printed_any = 0;
  // Builds BODY (COUNT elements) one by one and with waiting elements, and compares.
  auto compare = [&](const std::vector<std::string>& body, std::int32_t n, int count,
                     std::int32_t maxdeg, bool ooc, std::int32_t slevel, std::int32_t lim,
                     std::int64_t held) {
    Built built[2];
    std::vector<std::string> printed[2];
    std::vector<std::vector<std::int32_t>> lists[2];
    std::int64_t waited = 0;
    MdListsHeldWords() = held;
    for (int road = 0; road < 2; ++road) {
      ListsWaitMinNodes() = road == 0 ? 2147483647 : 0;
      platform::CloseUnit(OPTUNI().fem_in);
      Input(body, static_cast<float>(slevel));
      if (ooc) testing::UseMdStandIn();
      platform::SetStandardOutputForTest(&printed[road]);
      ::testing::internal::CaptureStderr();
      built[road] = Build(n, lim, slevel, 1, maxdeg, ooc ? 1 : 0);
      printed[road].push_back(::testing::internal::GetCapturedStderr());
      platform::SetStandardOutputForTest(nullptr);
      // The lists as far as they lie within the words (after a failure they need not).
      const Built& b = built[road];
      const std::size_t words = ooc ? testing::Md().words.size() : b.connec.size();
      for (std::int32_t i = 1; i <= n; ++i) {
        const std::int64_t from = b.rstart[i - 1] - 1, d = b.degree[i - 1];
        if (from < 0 || d < 0 || static_cast<std::size_t>(from + d) > words) break;
        const std::int32_t* w = (ooc ? testing::Md().words.data() : b.connec.data()) + from;
        lists[road].emplace_back(w, w + d);
      }
      if (ooc) testing::DropMdStandIn();
      if (road == 1) waited = FigelfElementsWaited();
    }
    ListsWaitMinNodes() = min_nodes;
    MdListsHeldWords() = held_words;
    EXPECT_EQ(built[1].istat, built[0].istat);
    EXPECT_EQ(built[1].degree, built[0].degree);
    EXPECT_EQ(built[1].rstart, built[0].rstart);
    EXPECT_EQ(lists[1], lists[0]);
    EXPECT_EQ(built[1].bw0, built[0].bw0);
    EXPECT_EQ(built[1].pr0, built[0].pr0);
    EXPECT_EQ(printed[1], printed[0]);
    if (waited == count) ++waited_all;
    if (waited > 0 && waited < count) ++waited_part;
    if (printed[0].size() > 1 || !printed[0].back().empty()) ++printed_any;
  };
  for (int m = 0; m < 48; ++m) {
    const int n = 30 + below(400);
    const bool hub = m % 4 == 1;          // a node in most elements
    const bool small_maxdeg = m % 8 == 3; // GELMNT2 only, degrees above MAXDEG reported
    std::vector<std::string> body;
    const int count = n / 2 + below(2 * n);
    for (int e = 1; e <= count; ++e) {
      const bool g2 = small_maxdeg || below(4) == 0;
      const int sizes[] = {2, 3, 4, 8};
      const int size = g2 ? 2 + below(11) : sizes[below(4)];
      const int at = 1 + below(n);
      std::vector<int> nodes;
      for (int k = 0; k < size; ++k) nodes.push_back(std::clamp(at + below(25) - 12, 1, n));
      if (below(6) == 0) nodes[static_cast<std::size_t>(below(size))] = nodes[0];  // a node twice
      if (hub && below(3) != 0) nodes.back() = 1;
      if (g2) {
        const std::vector<std::string> lines = Gelmnt2(e, nodes);
        body.insert(body.end(), lines.begin(), lines.end());
      } else {
        AddGelmnt1(body, e, testing::TypeForNodes(nodes.size()), nodes);
      }
    }
    const std::int32_t maxdeg = small_maxdeg ? 12 : 2147483647;
    SCOPED_TRACE("model " + std::to_string(m));
    // In core at level 0 the lists lie outside the work array (80 N words do not fit).
    compare(body, n, count, maxdeg, false, 0, 40 * n, held_words);
    compare(body, n, count, maxdeg, true, m % 3 == 0 ? 2 : 1, 5000, held_words);
  }
  // Grids of quadrilaterals in random order: the lists hold about 8 entries a node, the
  // bounds reach 12, so with room for 10 the waiting ones are built part of the way and
  // the rest wait after them.
  for (const int side : {24, 31, 40}) {
    const int n = side * side;
    const std::vector<std::vector<int>> quads = ShuffledQuadGrid(side, pick);
    const int count = static_cast<int>(quads.size());
    SCOPED_TRACE("grid " + std::to_string(side));
    compare(Elements(quads), n, count, 2147483647, false, 0, 10 * n, held_words);
    compare(Elements(quads), n, count, 2147483647, true, 1, 5000, 16 * n + 4 * 10 * n);
  }
  EXPECT_GT(waited_all, 20);
  EXPECT_GT(waited_part, 5);
  EXPECT_GT(printed_any, 3);
}

}  // namespace
}  // namespace nivro

namespace nivro {
namespace {

// Lists held in memory until IEND go to the file in runs that the pool's threads put
// together, a range of lists each: the file then holds, word for word, what the lists
// written one at a time leave there (a grid of 10,201 nodes in random order: one run of
// all of them, nodes of no list at its end).
TEST_F(FigelfTest, HeldListsPutTogetherByThreadsAsWrittenOneByOne) {
  platform::WorkerPool::Shared(3);
  const int side = 101;
  const std::int32_t n = side * side + 40;  // the last 40 nodes have no list
  std::mt19937 pick(7);
  const std::vector<std::vector<int>> quads = ShuffledQuadGrid(side, pick);
  const std::int64_t held_words = MdListsHeldWords();
  std::vector<std::int32_t> words[2];
  Built built[2];
  for (int road = 0; road < 2; ++road) {
    MdListsHeldWords() = road == 0 ? 0 : held_words;
    platform::CloseUnit(OPTUNI().fem_in);
    Input(Elements(quads));
    testing::UseMdStandIn();
    built[road] = Build(n, 5000, 1, 1, 2147483647, 1);
    words[road] = testing::Md().words;
    testing::DropMdStandIn();
  }
  MdListsHeldWords() = held_words;
  ASSERT_EQ(built[1].istat, 0);
  EXPECT_EQ(built[1].degree, built[0].degree);
  EXPECT_EQ(built[1].rstart, built[0].rstart);
  EXPECT_EQ(words[1].size(), words[0].size());
  EXPECT_TRUE(words[1] == words[0]);
}

}  // namespace
}  // namespace nivro
