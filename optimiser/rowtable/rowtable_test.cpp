// Tests of the row-table renumbering: REDUCE against the reference numberings, the row
// table and its scratch file, the MAXLOC limits and ROWREN's hand-over in the work array.
#include "optimiser/rowtable/rowtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "optimiser/rowtable/rowtable_internal.h"
#include "platform/osfile.h"
#include "platform/test_dir.h"
#include "platform/units.h"
#include "runtime/messages.h"

namespace nivro {
namespace {

namespace fs = std::filesystem;
using runtime::OneBased;
using I32 = std::int32_t;

// ---- Reference data ------------------------------------------------------------------

using Lists = std::vector<std::vector<I32>>;  // lists[i-1] = node i's list

Lists ReadGraph(const fs::path& file) {
  std::ifstream in(file);
  I32 n = 0;
  in >> n;
  Lists lists(static_cast<std::size_t>(n));
  for (auto& l : lists) {
    I32 len = 0;
    in >> len;
    l.resize(static_cast<std::size_t>(len));
    for (I32& v : l) in >> v;
  }
  return lists;
}

// One [REDUCE ITYPE k] section of expected.txt.
struct Expected {
  bool present = false;
  bool skipped = false;
  bool within_maxloc = true;
  std::int64_t ibw1 = -1, ipf1 = -1, ibw2 = -1, ipf2 = -1;
  std::vector<I32> renum;
};

Expected ReadExpected(const fs::path& file, int itype) {
  std::ifstream in(file);
  const std::string head = "[REDUCE ITYPE " + std::to_string(itype) + "]";
  Expected e;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      inside = line == head;
      e.present = e.present || inside;
      continue;
    }
    if (!inside) continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "SKIPPED") {
      e.skipped = true;
    } else if (key == "IBW1") {
      std::string k;
      words >> e.ibw1 >> k >> e.ipf1 >> k >> e.ibw2 >> k >> e.ipf2;
    } else if (key == "STATS") {
      e.within_maxloc = line.find("MAXLOC500OK 1") != std::string::npos;
    } else if (key == "RENUM") {
      for (I32 v; words >> v;) e.renum.push_back(v);
    }
  }
  return e;
}

// The case NAME of the renumbering data.
fs::path CaseDir(const std::string& name) {
  const fs::path small = fs::path(NIVRO_TEST_DATA) / "renumbering" / name;
  return fs::exists(small) ? small : fs::path(NIVRO_TEST_DATA) / "renumbering_large" / name;
}

// Every case directory of the renumbering data, the small and the large ones, by name.
std::vector<fs::path> AllCases() {
  std::map<std::string, fs::path> cases;
  for (const char* set : {"renumbering", "renumbering_large"}) {
    for (const auto& d : fs::directory_iterator(fs::path(NIVRO_TEST_DATA) / set)) {
      cases[d.path().filename()] = d;
    }
  }
  std::vector<fs::path> out;
  for (auto& [name, path] : cases) out.push_back(path);
  return out;
}

// ---- Unit 6 capture ------------------------------------------------------------------

// Unit 6 records go to `out` while the fixture lives.
class Unit6Test : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::CloseUnit(6);
    platform::SetStandardOutputForTest(&out_);
  }
  void TearDown() override {
    platform::SetStandardOutputForTest(nullptr);
    platform::OsClearFaultsForTest();
    EXPECT_FALSE(platform::UnitIsOpen(kRowTableUnit));
  }
  std::vector<std::string> out_;
};

// ---- REDUCE over a row table built from lists ----------------------------------------

struct ReduceRun {
  I32 status = -99;
  std::int64_t ibw1 = -1, ipf1 = -1, ibw2 = -1, ipf2 = -1;
  std::vector<I32> renum;
};

ReduceRun RunReduce(const Lists& lists, I32 itype) {
  const I32 n = static_cast<I32>(lists.size());
  I32 maxdeg = 0;
  for (const auto& l : lists) maxdeg = std::max(maxdeg, static_cast<I32>(l.size()));
  std::vector<I32> table(static_cast<std::size_t>(n) * std::max(maxdeg, 1), 0);
  for (I32 i = 1; i <= n; ++i) {
    const auto& l = lists[static_cast<std::size_t>(i - 1)];
    for (std::size_t j = 0; j < l.size(); ++j) table[(i - 1) + j * n] = l[j];
  }
  const auto words = static_cast<std::size_t>(n) + 1;
  std::vector<I32> iold(words), renum(words), ndeg(words), lvl(words), lvls1(words),
      lvls2(words), ccstor(words);
  for (I32 i = 1; i <= n; ++i) iold[static_cast<std::size_t>(i - 1)] = i;
  ReduceRun r;
  r.status = REDUCE(OneBased<const I32>(table.data(), table.size()), n,
                    OneBased<const I32>(iold.data(), words), OneBased<I32>(renum.data(), words),
                    OneBased<I32>(ndeg.data(), words), OneBased<I32>(lvl.data(), words),
                    OneBased<I32>(lvls1.data(), words), OneBased<I32>(lvls2.data(), words),
                    OneBased<I32>(ccstor.data(), words), r.ibw1, r.ipf1, r.ibw2, r.ipf2, itype,
                    n, maxdeg);
  r.renum.assign(renum.begin(), renum.begin() + n);
  return r;
}

class ReduceReferenceTest : public Unit6Test {};

// Every case within the MAXLOC limits gives the reference numbering and figures, for the
// bandwidth (ITYPE 2) and the profile (ITYPE 1) numbering.
TEST_F(ReduceReferenceTest, NumberingsEqualTheReferenceResults) {
  int compared = 0;
  for (const fs::path& dir : AllCases()) {
    const Lists lists = ReadGraph(dir / "graph.txt");
    for (const int itype : {2, 1}) {
      const Expected e = ReadExpected(dir / "expected.txt", itype);
      if (!e.present || e.skipped || !e.within_maxloc) continue;
      SCOPED_TRACE(dir.filename().string() + " ITYPE " + std::to_string(itype));
      const ReduceRun r = RunReduce(lists, itype);
      ASSERT_EQ(r.status, kReduceDone);
      EXPECT_EQ(r.ibw1, e.ibw1);
      EXPECT_EQ(r.ipf1, e.ipf1);
      EXPECT_EQ(r.ibw2, e.ibw2);
      EXPECT_EQ(r.ipf2, e.ipf2);
      EXPECT_EQ(r.renum, e.renum);
      ++compared;
    }
  }
  EXPECT_GE(compared, 46);  // the project's own copies alone give 46
  EXPECT_TRUE(out_.empty());
}

// Every node of degree 0: they take N, N-1, ... and the reversed order is kept (bandwidth
// and profile 0 cannot be worse than the input's).
TEST_F(ReduceReferenceTest, AllIsolatedNodesAreNumberedFromTheTop) {
  const Lists lists = ReadGraph(CaseDir("all_isolated_4") / "graph.txt");
  for (const int itype : {2, 1}) {
    const ReduceRun r = RunReduce(lists, itype);
    ASSERT_EQ(r.status, kReduceDone);
    EXPECT_EQ(r.renum, (std::vector<I32>{4, 3, 2, 1}));
    EXPECT_EQ(r.ibw2, 0);
    EXPECT_EQ(r.ipf2, 0);
  }
}

// Components of one level (a node whose list names only itself, as an element that names
// a node twice leaves it): each is its own pseudo-diameter and takes the next number; a
// chain beside them starts from its end of smaller degree.
TEST_F(ReduceReferenceTest, SelfListedNodesAreComponentsOfOneLevel) {
  struct Case {
    Lists lists;
    std::vector<I32> renum;
  };
  for (const Case& c : {Case{{{1}}, {1}}, Case{{{1}, {2}}, {1, 2}},
                        Case{{{1}, {}, {3, 4}, {3}}, {1, 4, 3, 2}}}) {
    for (const int itype : {2, 1}) {
      const ReduceRun r = RunReduce(c.lists, itype);
      ASSERT_EQ(r.status, kReduceDone);
      EXPECT_EQ(r.renum, c.renum) << itype;
    }
  }
  EXPECT_TRUE(out_.empty());
}

// A pseudo-diameter of 600 levels: FNDIAM's depth message, no numbering.
TEST_F(ReduceReferenceTest, DepthBeyondMaxlocStopsWithTheMessage) {
  const fs::path dir = CaseDir("chain_600_random");
  const Expected e = ReadExpected(dir / "expected.txt", 2);
  for (const int itype : {2, 1}) {
    out_.clear();
    const ReduceRun r = RunReduce(ReadGraph(dir / "graph.txt"), itype);
    EXPECT_EQ(r.status, kReduceLimit);
    EXPECT_EQ(r.ibw1, e.ibw1);
    EXPECT_EQ(r.ipf1, e.ipf1);
    EXPECT_EQ(out_, (std::vector<std::string>{" ERROR IN FNDIAM, IDPTH =     600 MAXLOC MUST INCREASE"}));
  }
}

// A star of 600 leaves: the last level has 599 nodes.
TEST_F(ReduceReferenceTest, WideLastLevelStopsWithTheMessage) {
  const ReduceRun r = RunReduce(ReadGraph(CaseDir("star_600") / "graph.txt"), 2);
  EXPECT_EQ(r.status, kReduceLimit);
  EXPECT_EQ(out_, (std::vector<std::string>{
                      "", "     ERROR FROM FNDIAM ,MAXLOC MUST BE INCREASED,LVLWTH=    599"}));
}

// Last level of exactly MAXLOC nodes passes; one more fails. A star of K leaves, started
// from a leaf, has a last level of K-1 nodes.
TEST_F(ReduceReferenceTest, LastLevelLimitIsInclusive) {
  for (const I32 leaves : {kMaxloc + 1, kMaxloc + 2}) {
    out_.clear();
    Lists lists(static_cast<std::size_t>(leaves) + 1);
    for (I32 k = 2; k <= leaves + 1; ++k) {
      lists[0].push_back(k);
      lists[static_cast<std::size_t>(k - 1)].push_back(1);
    }
    const ReduceRun r = RunReduce(lists, 2);
    if (leaves - 1 <= kMaxloc) {
      EXPECT_EQ(r.status, kReduceDone);
      EXPECT_TRUE(out_.empty());
    } else {
      EXPECT_EQ(r.status, kReduceLimit);
      ASSERT_EQ(out_.size(), 2u);
      EXPECT_EQ(out_[1], "     ERROR FROM FNDIAM ,MAXLOC MUST BE INCREASED,LVLWTH=    501");
    }
  }
}

// A chain of MAXLOC nodes is numbered; one of MAXLOC+1 is too deep.
TEST_F(ReduceReferenceTest, DepthLimitIsInclusive) {
  for (const I32 n : {kMaxloc, kMaxloc + 1}) {
    out_.clear();
    Lists lists(static_cast<std::size_t>(n));
    for (I32 i = 1; i < n; ++i) {
      lists[static_cast<std::size_t>(i - 1)].push_back(i + 1);
      lists[static_cast<std::size_t>(i)].push_back(i);
    }
    const ReduceRun r = RunReduce(lists, 2);
    if (n <= kMaxloc) {
      EXPECT_EQ(r.status, kReduceDone);
      EXPECT_EQ(r.ibw2, 1);
    } else {
      EXPECT_EQ(r.status, kReduceLimit);
      EXPECT_EQ(out_, (std::vector<std::string>{" ERROR IN FNDIAM, IDPTH =     501 MAXLOC MUST INCREASE"}));
    }
  }
}

// A level far wider than MAXLOC in the numbering (not in the last level): the stacks hold
// a whole level. Two hubs joined by 1,200 paths of length 2, plus a tail so that the
// pseudo-diameter runs through the hubs: the middle level holds 1,200 nodes.
TEST_F(ReduceReferenceTest, NumberingStacksHoldAWholeLevel) {
  const I32 paths = 1200;
  const I32 hub1 = 1, hub2 = 2, tail1 = 3, tail2 = 4;
  Lists lists(static_cast<std::size_t>(paths) + 4);
  auto link = [&](I32 a, I32 b) {
    lists[static_cast<std::size_t>(a - 1)].push_back(b);
    lists[static_cast<std::size_t>(b - 1)].push_back(a);
  };
  link(tail1, hub1);
  link(hub2, tail2);
  for (I32 k = 0; k < paths; ++k) {
    link(hub1, 5 + k);
    link(5 + k, hub2);
  }
  const ReduceRun r = RunReduce(lists, 2);
  ASSERT_EQ(r.status, kReduceDone);
  std::vector<I32> sorted = r.renum;
  std::sort(sorted.begin(), sorted.end());
  for (I32 i = 1; i <= static_cast<I32>(sorted.size()); ++i) EXPECT_EQ(sorted[i - 1], i);
  EXPECT_TRUE(out_.empty());

  // The profile numbering meets the hub's 1,200 connections into the next level in
  // MINCON, whose connection list holds MAXLOC nodes.
  const ReduceRun p = RunReduce(lists, 1);
  EXPECT_EQ(p.status, kReduceLimit);
  EXPECT_EQ(out_, (std::vector<std::string>{" ERROR FORM MINCON,MAXLOC MUST BE INCREASED"}));
}

// A row entry above N is refused with a message instead of being followed.
TEST_F(ReduceReferenceTest, EntryAboveNIsReported) {
  const ReduceRun r = RunReduce(Lists{{2}, {1, 3}, {2, 9}}, 2);
  EXPECT_EQ(r.status, kReduceInconsistent);
  EXPECT_EQ(out_, (std::vector<std::string>{" ERROR IN REDUCE, INCONSISTENT CONNECTIVITY TABLE",
                                            "  No renumbering performed "}));
}

// Runs REDUCE (bandwidth) in a child process with unit 6 on a log file, expecting the
// stop through SYSERR; returns the log's lines.
std::vector<std::string> ReduceStopsInChild(const Lists& lists) {
  const std::string dir = platform::testing::MakeTempDir();
  EXPECT_FALSE(dir.empty());
  const std::string log = (fs::path(dir) / "NIVRO.MLG").string();
  EXPECT_EXIT(
      {
        platform::CloseUnit(6);
        platform::OpenParams p;
        p.file = log;
        p.status = platform::OpenStatus::kUnknown;
        if (platform::OpenUnit(6, p) != 0) std::exit(3);
        std::int32_t nstars = 5;
        std::int32_t mstaru = 5;
        runtime::MESSAG(6, nstars, mstaru);
        RunReduce(lists, 2);
        std::exit(4);
      },
      ::testing::ExitedWithCode(1), "");
  std::vector<std::string> lines = platform::testing::ReadLines(log);
  platform::testing::RemoveTempDir(dir);
  return lines;
}

void ExpectComponentLimitStop(const std::vector<std::string>& lines) {
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], " ERROR IN REDUCE,MORE THAN MAXLOC CONNECTED");
  EXPECT_EQ(lines[1], " COMPONENTS. LOCAL ARRAYS MUST BE INCREASED");
  EXPECT_NE(lines[2].find("SYSTEM ERROR IN ROUTINE: REDUCE"), std::string::npos) << lines[2];
}

// More than MAXLOC reduced-graph components end the program through SYSERR.
TEST(ReduceDeathTest, MoreThanMaxlocComponentsStopsThroughSyserr) {
  ExpectComponentLimitStop(
      ReduceStopsInChild(ReadGraph(CaseDir("caterpillar_260x2") / "graph.txt")));
}

// A caterpillar: spine 1..S with two leaves on each spine node (numbered after the spine),
// plus EXTRA leaves on the middle node. The pseudo-diameter runs from the first leaf of
// node 1 to a leaf of node S; the spine and those two ends are fixed, every other leaf is
// free and alone: 2S - 2 + EXTRA reduced-graph components.
Lists Caterpillar(I32 spine, I32 extra) {
  Lists lists(static_cast<std::size_t>(3 * spine + extra));
  auto link = [&](I32 a, I32 b) {
    lists[static_cast<std::size_t>(a - 1)].push_back(b);
    lists[static_cast<std::size_t>(b - 1)].push_back(a);
  };
  for (I32 i = 1; i < spine; ++i) link(i, i + 1);
  I32 leaf = spine;
  for (I32 i = 1; i <= spine; ++i) {
    link(i, ++leaf);
    link(i, ++leaf);
  }
  for (I32 k = 0; k < extra; ++k) link(spine / 2, ++leaf);
  return lists;
}

// Exactly MAXLOC components are combined and numbered; one more stops.
TEST(ReduceDeathTest, ComponentLimitIsInclusive) {
  const Lists at_limit = Caterpillar(251, 0);  // 500 components
  std::vector<std::string> out;
  platform::CloseUnit(6);
  platform::SetStandardOutputForTest(&out);
  const ReduceRun r = RunReduce(at_limit, 2);
  platform::SetStandardOutputForTest(nullptr);
  EXPECT_EQ(r.status, kReduceDone);
  EXPECT_TRUE(out.empty());
  ExpectComponentLimitStop(ReduceStopsInChild(Caterpillar(251, 1)));  // 501
}

// ---- Profile-numbering steps ---------------------------------------------------------

// MINCON over X = {1, 2} and Y = {3 .. NY+2}, with rows ROW1 and ROW2 for nodes 1 and 2.
struct MinconRun {
  bool ok = false;
  I32 m = 0;
  std::vector<I32> c;
};

MinconRun RunMincon(const std::vector<I32>& row1, const std::vector<I32>& row2, I32 ny) {
  const I32 n = ny + 2;
  const I32 ideg = static_cast<I32>(std::max(row1.size(), row2.size()));
  std::vector<I32> table(static_cast<std::size_t>(n) * ideg, 0), ndeg(static_cast<std::size_t>(n), 0);
  for (I32 i = 1; i <= 2; ++i) {
    const auto& row = i == 1 ? row1 : row2;
    ndeg[static_cast<std::size_t>(i - 1)] = static_cast<I32>(row.size());
    for (std::size_t j = 0; j < row.size(); ++j) table[(i - 1) + j * n] = row[j];
  }
  rowtable::ReduceState s;
  s.table = rowtable::RowTable{OneBased<const I32>(table.data(), table.size()), n, ideg};
  s.n = n;
  std::vector<I32> y;
  for (I32 v = 3; v <= n; ++v) y.push_back(v);
  std::vector<I32> mark(static_cast<std::size_t>(n) + 1, 0);
  I32 stamp = 0;
  MinconRun r;
  r.ok = rowtable::MINCON(s, {1, 2}, y, OneBased<const I32>(ndeg.data(), ndeg.size()), mark,
                          stamp, r.m, r.c);
  return r;
}

std::vector<I32> Range(I32 from, I32 count) {
  std::vector<I32> v(static_cast<std::size_t>(count));
  for (I32 k = 0; k < count; ++k) v[static_cast<std::size_t>(k)] = from + k;
  return v;
}

// MINCON: the fewest distinct connections win (the first on ties, a node without any at
// once); counting for a member stops at the best count so far, so only a member that is
// counted past MAXLOC connections meets the limit.
TEST_F(ReduceReferenceTest, MinconPicksTheFewestConnectionsWithinMaxloc) {
  struct Case {
    std::vector<I32> row1, row2;
    I32 ny;
    bool ok;
    I32 m;
    std::vector<I32> c;
  };
  const std::vector<Case> cases = {
      {{5, 3}, {4, 2, 4, 4}, 4, true, 2, {4}},          // duplicates count once
      {{6, 4}, {2, 5, 3}, 4, true, 1, {4, 6}},          // tie of two: the first; C in Y's order
      {{3, 4}, {1}, 4, true, 2, {}},                    // none at all
      {Range(3, kMaxloc), Range(3, 600), 600, true, 1, Range(3, kMaxloc)},  // 2 stops at 500
      {Range(3, kMaxloc), {}, kMaxloc, true, 2, {}},    // 1 counted to MAXLOC, 2 has none
      {Range(3, kMaxloc + 1), {3}, kMaxloc + 1, false, 0, {}},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    out_.clear();
    const Case& c = cases[k];
    const MinconRun r = RunMincon(c.row1, c.row2, c.ny);
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(r.m, c.m);
      EXPECT_EQ(r.c, c.c);
      EXPECT_TRUE(out_.empty());
    } else {
      EXPECT_EQ(out_, (std::vector<std::string>{" ERROR FORM MINCON,MAXLOC MUST BE INCREASED"}));
    }
  }
}

// DELETE keeps the order; an absent member is reported with the set (at most 20 entries).
TEST_F(ReduceReferenceTest, DeleteRemovesFirstOccurrenceOrReports) {
  std::vector<I32> set = {5, 3, 5, 7};
  rowtable::DELETE(set, 5);
  EXPECT_EQ(set, (std::vector<I32>{3, 5, 7}));
  EXPECT_TRUE(out_.empty());
  std::vector<I32> big;
  for (I32 i = 1; i <= 22; ++i) big.push_back(i);
  rowtable::DELETE(big, 99);
  EXPECT_EQ(big.size(), 22u);
  ASSERT_EQ(out_.size(), 2u);
  EXPECT_EQ(out_[0], " ERROR FROM DELETE,    99 NOT IN ");
  EXPECT_EQ(out_[1], "    1    2    3    4    5    6    7    8    9   10   11   12   13   14   15   16   17   18   19   20");
  out_.clear();
  std::vector<I32> empty;
  rowtable::DELETE(empty, 1);
  EXPECT_TRUE(out_.empty());
}

// ---- CONTND: the row table through the scratch file ----------------------------------

// Lists in a CONNEC of the given room, with slots wider than the lists, as FIGELF leaves
// them; DEGREE(3) < 0 marks a node that writes no entry.
struct Adjacency {
  std::vector<I32> degree, rstart, connec, buf;
};

Adjacency SmallAdjacency(std::size_t room) {
  Adjacency a;
  a.degree = {2, 3, -1, 1, 0, 2, 0};
  a.rstart = {1, 5, 9, 13, 17, 21, 25};
  a.connec.assign(room, 77);
  const std::vector<std::vector<I32>> lists = {{2, 4}, {1, 6, 2}, {}, {1}, {}, {2, 2}};
  for (std::size_t i = 0; i < lists.size(); ++i) {
    for (std::size_t j = 0; j < lists[i].size(); ++j) {
      a.connec[static_cast<std::size_t>(a.rstart[i] - 1) + j] = lists[i][j];
    }
  }
  a.buf.assign(7, 0);
  return a;
}

I32 RunContnd(Adjacency& a, I32 lwork, I32& maxdeg) {
  return CONTND(6, maxdeg, 6, lwork, 1, OneBased<I32>(a.buf.data(), a.buf.size()),
                OneBased<const I32>(a.degree.data(), a.degree.size()),
                OneBased<const I32>(a.rstart.data(), a.rstart.size()),
                OneBased<I32>(a.connec.data(), a.connec.size()));
}

class ContndTest : public Unit6Test {};

TEST_F(ContndTest, BuildsTheRowTableColumnByColumn) {
  Adjacency a = SmallAdjacency(40);
  I32 maxdeg = -1;
  ASSERT_EQ(RunContnd(a, 1000, maxdeg), 0);
  EXPECT_EQ(maxdeg, 3);
  // Column j holds entry j of rows 1..6; rows end in zeros.
  const std::vector<I32> table = {2, 1, 0, 1, 0, 2,   // column 1
                                  4, 6, 0, 0, 0, 2,   // column 2
                                  0, 2, 0, 0, 0, 0};  // column 3
  EXPECT_EQ(std::vector<I32>(a.connec.begin(), a.connec.begin() + 18), table);
  EXPECT_EQ(a.connec[18], 77);  // nothing beyond the table
  EXPECT_TRUE(out_.empty());
}

// The table needs N*MAXDEG words: LWORK - 7N - 7 >= N*MAXDEG + 1 fits exactly.
TEST_F(ContndTest, NotEnoughSpaceAtTheExactBound) {
  // N = 6, MAXDEG = 3: 18 words; fits from LWORK = 18 + 1 + 7*6 + 7 = 68.
  Adjacency a = SmallAdjacency(40);
  I32 maxdeg = 0;
  EXPECT_EQ(RunContnd(a, 68, maxdeg), 0);
  EXPECT_TRUE(out_.empty());
  Adjacency b = SmallAdjacency(40);
  const std::vector<I32> before = b.connec;
  EXPECT_EQ(RunContnd(b, 67, maxdeg), -1);
  EXPECT_EQ(out_, (std::vector<std::string>{"  *** NOT ENOUGH SPACE *** "}));
  EXPECT_EQ(b.connec, before);  // the lists are untouched
}

TEST_F(ContndTest, ScratchFileThatCannotBeOpenedIsReported) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", "/nonexistent/nivro_rowtable", 1);
  Adjacency a = SmallAdjacency(40);
  I32 maxdeg = 0;
  const I32 istat = RunContnd(a, 1000, maxdeg);
  if (old) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(istat, -1);
  EXPECT_EQ(out_, (std::vector<std::string>{"  Error on opening scratch file in CONTND "}));
}

// The Nth transfer of the scratch file fails, for every N in turn: each run either never
// meets the fault and builds the table, or reports it and closes the file.
TEST_F(ContndTest, EveryFailingTransferIsReportedCleanly) {
  struct Case {
    platform::OsOp op;
    const char* message;
  };
  for (const Case c : {Case{platform::OsOp::kWrite, "  Error from write in CONTND "},
                       Case{platform::OsOp::kRead, "  Error from read in CONTND "}}) {
    int failures = 0;
    for (int nth = 1; nth < 100; ++nth) {
      out_.clear();
      platform::OsClearFaultsForTest();
      platform::OsFailNthForTest(c.op, nth, EIO);
      Adjacency a = SmallAdjacency(40);
      I32 maxdeg = 0;
      const I32 istat = RunContnd(a, 1000, maxdeg);
      const bool met = platform::OsInjectedFailuresForTest(c.op) > 0;
      platform::OsClearFaultsForTest();
      EXPECT_FALSE(platform::UnitIsOpen(kRowTableUnit));
      if (!met) {
        EXPECT_EQ(istat, 0);
        EXPECT_TRUE(out_.empty());
        break;
      }
      ++failures;
      EXPECT_EQ(istat, -1) << nth;
      EXPECT_EQ(out_, (std::vector<std::string>{c.message, "  No renumbering performed "})) << nth;
    }
    EXPECT_GE(failures, 4);  // at least the records of the four nodes with lists
  }
}

TEST_F(ContndTest, ListOutsideConnecIsReported) {
  Adjacency a = SmallAdjacency(40);
  a.rstart[5] = 40;  // node 6's two words would run past CONNEC(40)
  I32 maxdeg = 0;
  EXPECT_EQ(RunContnd(a, 1000, maxdeg), -1);
  EXPECT_EQ(out_, (std::vector<std::string>{"  *** CONNECTIVITY TABLE INCONSISTENT *** ",
                                            "  No renumbering performed "}));
}

// ---- ROWREN in the run's work array --------------------------------------------------

constexpr I32 kWords = 2000000;

// The run's work array with the adjacency of LISTS laid out for N = NNODES nodes.
struct WorkArray {
  std::vector<I32> w = std::vector<I32>(kWords, 0);
  I32 n = 0;
  OneBased<I32> W() { return OneBased<I32>(w.data(), w.size()); }
  I32 p(int k) const {
    static const I32 add[] = {0, 2, 3, 4, 5, 6, 8, 9};
    return k * n + add[k];
  }
  explicit WorkArray(const Lists& lists) {
    n = static_cast<I32>(lists.size());
    I32 next = 1;
    for (I32 i = 1; i <= n; ++i) {
      const auto& l = lists[static_cast<std::size_t>(i - 1)];
      W()(static_cast<std::size_t>(p(4) + i - 1)) = static_cast<I32>(l.size());
      W()(static_cast<std::size_t>(p(5) + i - 1)) = next;
      for (const I32 v : l) W()(static_cast<std::size_t>(p(7) + next++ - 1)) = v;
    }
    W()(static_cast<std::size_t>(p(5) + n)) = next;
  }
  OneBased<I32> Section(int k, std::size_t words) {
    return W().sub(static_cast<std::size_t>(k == 0 ? 1 : p(k)), words);
  }
  I32 Rowren(I32& choice, std::int64_t& bw0, std::int64_t& pr0, std::int64_t& bw1,
             std::int64_t& pr1) {
    const auto w1 = static_cast<std::size_t>(n) + 1;
    return ROWREN(n, n, choice, kWords, 1, bw0, pr0, bw1, pr1, Section(0, w1), Section(1, w1),
                  Section(2, w1), Section(3, w1), Section(4, w1), Section(5, w1 + 1),
                  Section(6, w1), Section(7, static_cast<std::size_t>(kWords - p(7) + 1)));
  }
  std::vector<I32> Values(int k) {
    OneBased<I32> s = Section(k, static_cast<std::size_t>(n));
    return std::vector<I32>(s.data(), s.data() + n);
  }
};

class RowrenTest : public Unit6Test {};

// ROWREN hands over the bandwidth numbering as NEWNUM (W(p1)) and its inverse as OLDNUM
// (W(1)) whatever the profile answer, with the figures before and after.
TEST_F(RowrenTest, HandsOverTheBandwidthNumbering) {
  for (const char* name : {"chain_13524", "chain_plus_isolated", "rand_sparse_200", "hb_dwt_72",
                           "grid_quad_10x7", "isolated_mixed"}) {
    SCOPED_TRACE(name);
    const fs::path dir = CaseDir(name);
    const Expected e = ReadExpected(dir / "expected.txt", 2);
    for (const I32 answer : {1, 2}) {
      WorkArray wa(ReadGraph(dir / "graph.txt"));
      I32 choice = answer;
      std::int64_t bw0 = -5, pr0 = -5, bw1 = -5, pr1 = -5;
      ASSERT_EQ(wa.Rowren(choice, bw0, pr0, bw1, pr1), kRowrenRenumbered);
      EXPECT_EQ(choice, answer == 2 ? 2 : 0);
      EXPECT_EQ(bw0, e.ibw1);
      EXPECT_EQ(pr0, e.ipf1);
      EXPECT_EQ(bw1, e.ibw2);
      EXPECT_EQ(pr1, e.ipf2);
      const std::vector<I32> newnum = wa.Values(1);
      const std::vector<I32> oldnum = wa.Values(0);
      EXPECT_EQ(newnum, e.renum);
      for (I32 k = 1; k <= wa.n; ++k) EXPECT_EQ(oldnum[newnum[k - 1] - 1], k);
    }
  }
  EXPECT_TRUE(out_.empty());
}

// Bandwidth and profile of NEWNUM over LISTS, as the renumbering file reports them.
void Figures(const Lists& lists, const std::vector<I32>& newnum, std::int64_t& bw,
             std::int64_t& pr) {
  bw = 0;
  pr = 0;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    std::int64_t width = 0;
    for (const I32 v : lists[i]) {
      width = std::max<std::int64_t>(width, newnum[i] - newnum[static_cast<std::size_t>(v - 1)]);
    }
    bw = std::max(bw, width);
    pr += width;
  }
}

// Nodes without any list: a scratch file of one-word records, and the nodes take the
// numbers from the top down.
TEST_F(RowrenTest, ModelWithoutListsIsNumberedFromTheTop) {
  WorkArray wa(Lists(4));
  I32 choice = 2;
  std::int64_t bw0 = -5, pr0 = -5, bw1 = -5, pr1 = -5;
  ASSERT_EQ(wa.Rowren(choice, bw0, pr0, bw1, pr1), kRowrenRenumbered);
  EXPECT_EQ(wa.Values(1), (std::vector<I32>{4, 3, 2, 1}));
  EXPECT_EQ(wa.Values(0), (std::vector<I32>{4, 3, 2, 1}));
  EXPECT_EQ(bw0, 0);
  EXPECT_EQ(pr0, 0);
  EXPECT_EQ(bw1, 0);
  EXPECT_EQ(pr1, 0);
  EXPECT_TRUE(out_.empty());
}

// The run's own bound: the table takes N*MAXDEG of the 2,000,000 - 7N - 8 words from
// CONNEC(1). With N = 2004 that is exactly MAXDEG = 991 (2004 x 998 = 1,999,992). The
// model: a path of 498 nodes with a hub of DEG-1 leaves on its middle, the other nodes
// isolated; the pseudo-diameter is the path, and the leaves make a level of about 990
// nodes, so the numbering's stacks are tried too.
TEST_F(RowrenTest, RowTableBoundOfTheRun) {
  const I32 n = 2004;
  for (const I32 hubdeg : {991, 992}) {
    SCOPED_TRACE(hubdeg);
    out_.clear();
    Lists lists(static_cast<std::size_t>(n));
    auto link = [&](I32 a, I32 b) {
      lists[static_cast<std::size_t>(a - 1)].push_back(b);
      lists[static_cast<std::size_t>(b - 1)].push_back(a);
    };
    // Path 1..498, the hub 499 on its node 249, the leaves from 500 on.
    const I32 pathlen = 498, hub = 499;
    for (I32 k = 1; k < pathlen; ++k) link(k, k + 1);
    link(249, hub);
    for (I32 k = 1; k < hubdeg; ++k) link(hub, hub + k);
    WorkArray wa(lists);
    I32 choice = 1;
    std::int64_t bw0 = 0, pr0 = 0, bw1 = 0, pr1 = 0;
    const I32 status = wa.Rowren(choice, bw0, pr0, bw1, pr1);
    if (hubdeg == 991) {
      EXPECT_EQ(out_, std::vector<std::string>{});
      ASSERT_EQ(status, kRowrenRenumbered);
      const std::vector<I32> newnum = wa.Values(1);
      const std::vector<I32> oldnum = wa.Values(0);
      for (I32 k = 1; k <= n; ++k) ASSERT_EQ(oldnum[newnum[k - 1] - 1], k);
      std::int64_t bw = 0, pr = 0;
      Figures(lists, newnum, bw, pr);
      EXPECT_EQ(bw1, bw);
      EXPECT_EQ(pr1, pr);
      EXPECT_LE(bw1, bw0);
      std::vector<I32> identity(static_cast<std::size_t>(n));
      for (I32 k = 1; k <= n; ++k) identity[static_cast<std::size_t>(k - 1)] = k;
      Figures(lists, identity, bw, pr);
      EXPECT_EQ(bw0, bw);
      EXPECT_EQ(pr0, pr);
    } else {
      EXPECT_EQ(status, kRowrenNotRenumbered);
      EXPECT_EQ(out_, std::vector<std::string>{"  *** NOT ENOUGH SPACE *** "});
    }
  }
}

// A chain of 222,221 nodes in input order fits the work array but is far deeper than
// MAXLOC levels: FNDIAM's message, and no renumbering.
TEST_F(RowrenTest, DeepModelIsNotRenumbered) {
  const I32 n = 222221;
  Lists lists(static_cast<std::size_t>(n));
  for (I32 i = 1; i < n; ++i) {
    lists[static_cast<std::size_t>(i - 1)].push_back(i + 1);
    lists[static_cast<std::size_t>(i)].push_back(i);
  }
  WorkArray wa(lists);
  I32 choice = 2;
  std::int64_t bw0 = 0, pr0 = 0, bw1 = 0, pr1 = 0;
  EXPECT_EQ(wa.Rowren(choice, bw0, pr0, bw1, pr1), kRowrenNotRenumbered);
  EXPECT_EQ(out_, std::vector<std::string>{" ERROR IN FNDIAM, IDPTH =  222221 MAXLOC MUST INCREASE"});
  EXPECT_EQ(bw1, -1);
  EXPECT_EQ(pr1, -1);
}

}  // namespace
}  // namespace nivro
