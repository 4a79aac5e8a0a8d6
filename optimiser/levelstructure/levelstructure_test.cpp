// Tests of the level-structure renumbering against the results of the published
// algorithm, in core and through an in-memory MD file, and of its failure paths.
#include "optimiser/levelstructure/levelstructure.h"
#include "optimiser/mdwords_standin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "optimiser/bwprof.h"
#include "optimiser/levelstructure/levelstructure_internal.h"

namespace nivro {
namespace {

namespace fs = std::filesystem;
using runtime::OneBased;

// Adjacency in the layout of the connectivity stage, lists packed from CONNEC(1).
struct Adjacency {
  std::int32_t n = 0;
  std::vector<std::int32_t> degree, rstart, connec;
};

// The graph of A over DEGREE and CONNEC, copies of its own that a search may mark.
Graph GraphOf(const Adjacency& a, std::vector<std::int32_t>& degree, std::vector<std::int32_t>& connec) {
  Graph g;
  g.n = a.n;
  g.degree = OneBased<std::int32_t>(degree.data(), degree.size());
  g.rstart = OneBased<const std::int32_t>(a.rstart.data(), a.rstart.size());
  g.connec = OneBased<std::int32_t>(connec.data(), connec.size());
  return g;
}

// Calls EDGE(v, w) for every node v of an NX x NY x NZ king-move grid (numbered from 0 as
// x + NX * (y + NY * z)) and each of its neighbours w, in the order of the offsets.
template <typename Edge>
void KingGrid(std::int32_t nx, std::int32_t ny, std::int32_t nz, Edge&& edge) {
  auto id = [&](std::int32_t x, std::int32_t y, std::int32_t z) { return x + nx * (y + ny * z); };
  for (std::int32_t z = 0; z < nz; ++z)
    for (std::int32_t y = 0; y < ny; ++y)
      for (std::int32_t x = 0; x < nx; ++x)
        for (std::int32_t dz = -1; dz <= 1; ++dz)
          for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
              const std::int32_t a = x + dx, b = y + dy, c = z + dz;
              if ((dx | dy | dz) == 0 || a < 0 || b < 0 || c < 0 || a >= nx || b >= ny || c >= nz) continue;
              edge(id(x, y, z), id(a, b, c));
            }
}

Adjacency FromLists(const std::vector<std::vector<std::int32_t>>& lists) {
  Adjacency a;
  a.n = static_cast<std::int32_t>(lists.size());
  for (const auto& l : lists) {
    a.degree.push_back(static_cast<std::int32_t>(l.size()));
    a.rstart.push_back(static_cast<std::int32_t>(a.connec.size()) + 1);
    a.connec.insert(a.connec.end(), l.begin(), l.end());
  }
  a.rstart.push_back(static_cast<std::int32_t>(a.connec.size()) + 1);
  return a;
}

Adjacency LoadGraph(const fs::path& file) {
  std::ifstream in(file);
  std::int32_t n = 0;
  in >> n;
  std::vector<std::vector<std::int32_t>> lists(n);
  for (auto& l : lists) {
    std::int32_t len = 0;
    in >> len;
    l.resize(len);
    for (auto& e : l) in >> e;
  }
  return FromLists(lists);
}

struct Outcome {
  std::int32_t error = 0, space = 0;
  std::int64_t bandwd = 0, profil = 0;
  std::vector<std::int32_t> permut;
};

struct SweepRange {
  std::int32_t lo = 0, hi = 0, error = 0, space = 0;
  bool same = false;
};

struct Expected {
  std::int64_t bandwidth = 0, profile = 0;  // of the input numbering
  std::int32_t wrklen[2] = {0, 0};
  Outcome gps[2];
  std::vector<SweepRange> sweep[2];
};

Expected LoadExpected(const fs::path& file) {
  std::ifstream in(file);
  Expected e;
  std::string line;
  int section = -1;  // 0/1: GPS OPTPRO k; 2/3: sweep OPTPRO k-2; 4: other
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string w;
    s >> w;
    if (w == "ORIGINAL") {
      s >> w >> e.bandwidth >> w >> e.profile;
    } else if (w == "[GPS") {
      std::string a, b, c;
      int k = 0;
      s >> a;
      if (a == "OPTPRO") {
        s >> k >> b >> c;
        section = k;
        e.wrklen[k] = std::stoi(c.substr(0, c.size() - 1));
      } else {  // [GPS WRKLEN SWEEP OPTPRO k ...]
        s >> b >> c >> k;
        section = 2 + k;
      }
    } else if (!w.empty() && w[0] == '[') {
      section = 4;
    } else if (w == "ERROR" && (section == 0 || section == 1)) {
      Outcome& r = e.gps[section];
      s >> r.error >> w >> r.space >> w >> r.bandwd >> w >> r.profil;
    } else if (w == "PERMUT" && (section == 0 || section == 1)) {
      std::int32_t p;
      while (s >> p) e.gps[section].permut.push_back(p);
    } else if (w == "WRKLEN" && (section == 2 || section == 3)) {
      SweepRange r;
      std::string res;
      s >> r.lo >> r.hi >> w >> r.error >> w >> r.space >> w >> res;
      r.same = res == "same";
      e.sweep[section - 2].push_back(r);
    }
  }
  return e;
}

// Runs GPSREN; buffer > 0 puts the lists on the in-memory MD file with a CONNEC buffer
// of that many words, whose read number FAILAT fails (-1: none; the stand-in counts them).
// HELD: the run reads the lists from the file once into memory, as the program does;
// otherwise it reads them from the file wherever it needs them.
// Checks what must hold after any run, with sentinels around what it may write: DEGREE
// as it was, no word of WORK past WRKLEN changed, and after an error BANDWD = PROFIL =
// -1 and PERMUT untouched.
Outcome renumber(const Adjacency& a, std::int32_t optpro, std::int32_t wrklen,
                 std::size_t buffer = 0, const std::string& what = {},
                 std::int64_t fail_at = -1, bool held = false) {
  constexpr std::int32_t kPast = 16, kMark = -424242;
  const std::int64_t held_words = MdListsHeldWords();
  if (!held) MdListsHeldWords() = 0;
  std::vector<std::int32_t> degree = a.degree;
  std::vector<std::int32_t> connec = a.connec;
  std::int32_t ifile = 0;
  if (buffer > 0) {
    testing::UseMdStandIn(a.connec);
    testing::Md().fail_read_at = fail_at;
    connec.assign(buffer, -7);
    ifile = 1;
  }
  std::vector<std::int32_t> permut(a.n, kMark);
  std::vector<std::int32_t> work(static_cast<std::size_t>(std::max(wrklen, 0)) + kPast, kMark);
  Outcome r;
  GPSREN(a.n, OneBased<std::int32_t>(degree.data(), degree.size()),
         OneBased<const std::int32_t>(a.rstart.data(), a.rstart.size()),
         OneBased<std::int32_t>(connec.data(), connec.size()), ifile, optpro, wrklen,
         OneBased<std::int32_t>(permut.data(), permut.size()),
         OneBased<std::int32_t>(work.data(), work.size()), r.bandwd, r.profil, r.error,
         r.space);
  if (buffer > 0) testing::DropMdStandIn();
  MdListsHeldWords() = held_words;
  EXPECT_EQ(degree, a.degree) << what << ": DEGREE must be as it was";
  for (std::size_t k = std::max(wrklen, 0); k < work.size(); ++k)
    EXPECT_EQ(work[k], kMark) << what << ": WORK(" << k + 1 << ") past WRKLEN written";
  if (r.error != 0) {
    EXPECT_EQ(r.bandwd, -1) << what;
    EXPECT_EQ(r.profil, -1) << what;
    EXPECT_EQ(permut, std::vector<std::int32_t>(a.n, kMark)) << what << ": PERMUT written";
  } else {
    r.permut = permut;
  }
  return r;
}

// Bandwidth and profile of a numbering by the definition (row width max(0, p(i)-p(j))).
std::pair<std::int64_t, std::int64_t> figures(const Adjacency& a,
                                              const std::vector<std::int32_t>& p) {
  std::int64_t bw = 0, pr = 0;
  for (std::int32_t i = 0; i < a.n; ++i) {
    std::int64_t w = 0;
    for (std::int32_t k = 0; k < a.degree[i]; ++k) {
      const std::int32_t j = a.connec[a.rstart[i] - 1 + k] - 1;
      w = std::max<std::int64_t>(w, static_cast<std::int64_t>(p[i]) - p[j]);
    }
    bw = std::max(bw, w);
    pr += w;
  }
  return {bw, pr};
}

void ExpectRun(const Outcome& got, const Outcome& want, const std::string& what) {
  EXPECT_EQ(got.error, want.error) << what;
  EXPECT_EQ(got.space, want.space) << what;
  EXPECT_EQ(got.bandwd, want.bandwd) << what;
  EXPECT_EQ(got.profil, want.profil) << what;
  EXPECT_EQ(got.permut, want.permut) << what;
}

// Every figure of one reference case: both variants at the reference work length and
// every range of the work-length sweeps (each length, or the ends and the middle of a
// range), in core and with the lists on the file (a buffer of the longest list, and one
// of two words; in the sweeps at the first and the last length of a range). ERRORS
// collects the codes met.
void CheckCase(const fs::path& dir, bool every_length, std::set<std::int32_t>& errors) {
  const std::string name = dir.filename().string();
  const Adjacency a = LoadGraph(dir / "graph.txt");
  const Expected e = LoadExpected(dir / "expected.txt");
  const std::vector<std::int32_t> identity = [&] {
    std::vector<std::int32_t> p(a.n);
    std::iota(p.begin(), p.end(), 1);
    return p;
  }();
  EXPECT_EQ(figures(a, identity), std::make_pair(e.bandwidth, e.profile)) << name;
  const std::int32_t maxdeg = *std::max_element(a.degree.begin(), a.degree.end());
  const std::size_t buffers[] = {0, static_cast<std::size_t>(std::max(maxdeg, 1)), 2};
  for (std::int32_t optpro = 0; optpro <= 1; ++optpro) {
    const std::string what = name + " OPTPRO " + std::to_string(optpro);
    for (std::size_t buffer : buffers) {
      const std::string on = what + " buffer " + std::to_string(buffer);
      ExpectRun(renumber(a, optpro, e.wrklen[optpro], buffer, on), e.gps[optpro], on);
    }
    const std::string held = what + " lists held";
    ExpectRun(renumber(a, optpro, e.wrklen[optpro], 2, held, -1, true), e.gps[optpro], held);
    for (const SweepRange& r : e.sweep[optpro]) {
      const std::int32_t step = every_length ? 1 : std::max(1, (r.hi - r.lo) / 2);
      for (std::int32_t w = r.lo; w <= r.hi; w = (w < r.hi && w + step > r.hi) ? r.hi : w + step) {
        for (std::size_t buffer : buffers) {
          if (buffer > 0 && w != r.lo && w != r.hi) continue;
          const std::string at =
              what + " WRKLEN " + std::to_string(w) + " buffer " + std::to_string(buffer);
          for (const bool held : {false, true}) {
            if (held && buffer != 2) continue;
            const std::string on = held ? at + " lists held" : at;
            const Outcome got = renumber(a, optpro, w, buffer, on, -1, held);
            errors.insert(got.error);
            EXPECT_EQ(got.error, r.error) << on;
            EXPECT_EQ(got.space, r.space) << on;
            if (r.same) {
              EXPECT_EQ(got.permut, e.gps[optpro].permut) << on;
              EXPECT_EQ(got.bandwd, e.gps[optpro].bandwd) << on;
              EXPECT_EQ(got.profil, e.gps[optpro].profil) << on;
            }
          }
        }
      }
    }
  }
}

std::vector<fs::path> CaseDirs(const fs::path& root) {
  std::vector<fs::path> dirs;
  if (!fs::is_directory(root)) return dirs;
  for (const auto& d : fs::directory_iterator(root))
    if (fs::exists(d.path() / "expected.txt")) dirs.push_back(d.path());
  std::sort(dirs.begin(), dirs.end());
  return dirs;
}

TEST(LevelStructureReference, ProjectCases) {
  const auto dirs = CaseDirs(fs::path(NIVRO_TEST_DATA) / "renumbering");
  ASSERT_GE(dirs.size(), 20u);
  std::set<std::int32_t> codes;
  for (const auto& d : dirs) CheckCase(d, true, codes);
  // The sweeps above reach every work-space code that the published runs show.
  for (std::int32_t code : {0, 10, 101, 102, 110, 111, 130}) EXPECT_EQ(codes.count(code), 1u) << code;
}

// The larger cases, checked at their own length only.
TEST(LevelStructureReference, LargeCases) {
  const auto dirs = CaseDirs(fs::path(NIVRO_TEST_DATA) / "renumbering_large");
  ASSERT_FALSE(dirs.empty());
  std::set<std::int32_t> codes;
  for (const auto& d : dirs) CheckCase(d, false, codes);
}

// Codes the reference runs do not show and the edges of the input checks, worked out
// by hand from the rules, in core and on the file (buffers of one and three words).
// Every success must be a permutation whose figures are the ones reported.
TEST(LevelStructureErrors, WorkedOutByHand) {
  Adjacency negative = FromLists({{2}, {1, 3}, {2}});
  negative.degree[1] = -2;  // ERROR 1 before anything is marked: DEGREE stays as given
  // Lists that cannot be used: an entry 0, an entry past N, a list past CONNEC.
  const Adjacency zero_entry = FromLists({{2}, {1, 0}});
  const Adjacency past_n = FromLists({{2}, {1, 3}});
  Adjacency past_connec = FromLists({{2}, {1}});
  past_connec.rstart[1] = 3;  // node 2's list would end past CONNEC
  const Adjacency isolated = FromLists({{}, {}, {}, {}});
  const Adjacency chain = FromLists({{3}, {5, 4}, {1, 5}, {2}, {3, 2}});  // 1-3-5-2-4
  const Adjacency tri = FromLists({{}, {3, 4}, {2, 4}, {2, 3}, {}});
  const Adjacency wheel = FromLists({{2, 3, 5}, {1, 3, 4}, {1, 2, 4, 5}, {2, 3, 5}, {1, 3, 4}});
  constexpr std::int32_t kAny = INT32_MIN;  // SPACE of a success: not checked
  struct Case {
    const char* name;
    const Adjacency* a;
    std::int32_t optpro, wrklen, error, space;
  };
  const Case cases[] = {
      {"negative degree", &negative, 0, 100, 1, -1},
      {"negative degree", &negative, 1, 100, 1, -1},
      {"entry 0", &zero_entry, 0, 100, 5, -1},
      {"entry 0", &zero_entry, 1, 100, 5, -1},
      {"entry past N", &past_n, 0, 100, 5, -1},
      {"entry past N", &past_n, 1, 100, 5, -1},
      {"list past CONNEC", &past_connec, 0, 100, 5, -1},
      {"list past CONNEC", &past_connec, 1, 100, 5, -1},
      {"all isolated, WRKLEN 2N-1", &isolated, 0, 7, 10, 1},
      {"all isolated, WRKLEN 2N-1", &isolated, 1, 7, 10, 1},
      // Fewer words than nodes: no word is written past WORK.
      {"all isolated, WRKLEN 3", &isolated, 1, 3, 10, 5},
      {"all isolated, WRKLEN 2N", &isolated, 1, 8, 0, kAny},
      // Between 2N and 3N+NUM-1: AVAILB = 14/3 = 4 < 5.
      {"chain, WRKLEN 14", &chain, 0, 14, 101, -1},
      {"chain, WRKLEN 14", &chain, 1, 14, 101, -1},
      // The published estimate: NLEFT 5, AVAILB 5, pointers reached with M = 3 nodes
      // listed and D = 2 levels opened: 3 * ((5+1-3)*2/5 + (5+1-3)) = 12.
      {"chain, WRKLEN 15", &chain, 0, 15, 110, 12},
      {"chain, WRKLEN 20", &chain, 1, 20, 110, 12},
      // Triangle 2-3-4 and the isolated nodes 1 and 5. NUM = 3, AVAILB = 6, depth 2;
      // nodes 2 and 3 are fixed, 4 is not (OFFDIA 1); the free area has 20-3+1-10-6 = 2
      // words, so no room for a component list (MXCOMP 0): ERROR 131. SPACE stays at
      // the 20 words the three structures needed; one word more is enough.
      {"triangle with isolated nodes, no room for components", &tri, 0, 20, 131, 20},
      {"triangle with isolated nodes, no room for components", &tri, 1, 20, 131, 20},
      {"triangle with isolated nodes, WRKLEN 21", &tri, 0, 21, 0, kAny},
      {"triangle with isolated nodes, WRKLEN 21", &tri, 1, 21, 0, kAny},
      // Wheel-like graph: levels {1}, {2,3,5}, {4}, all nodes fixed, B = 27-5-3-5 = 14.
      // Level 1 queues 2, 3, 5 at words 13, 12, 11; level 2 would need words 2..11 for
      // its own (QMIN 2+3*3+1 = 12 > 11): ERROR 160, SPACE = width 3 + 0 nodes never
      // queued. The bandwidth numbering has no queue; one word more is enough.
      {"wheel, profile queue", &wheel, 1, 27, 160, 3},
      {"wheel, bandwidth", &wheel, 0, 27, 0, kAny},
      {"wheel, WRKLEN 28", &wheel, 1, 28, 0, kAny},
  };
  for (const Case& c : cases)
    for (std::size_t buffer : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}}) {
      // Buffer 4: the lists held in memory.
      const std::string what = std::string(c.name) + " OPTPRO " + std::to_string(c.optpro) +
                               " buffer " + std::to_string(buffer);
      const Outcome r = renumber(*c.a, c.optpro, c.wrklen, buffer, what, -1, buffer == 4);
      EXPECT_EQ(r.error, c.error) << what;
      if (c.space != kAny) {
        EXPECT_EQ(r.space, c.space) << what;
      }
      if (r.error != 0) continue;
      std::vector<std::int32_t> sorted = r.permut, identity(c.a->n);
      std::sort(sorted.begin(), sorted.end());
      std::iota(identity.begin(), identity.end(), 1);
      EXPECT_EQ(sorted, identity) << what;
      EXPECT_EQ(figures(*c.a, r.permut), std::make_pair(r.bandwd, r.profil)) << what;
    }
  // Isolated nodes take the first numbers in their old order.
  EXPECT_EQ(renumber(isolated, 1, 8).permut, (std::vector<std::int32_t>{1, 2, 3, 4}));
}

// Lists that are not symmetric break the stages' assumptions: whatever happens must be
// a clean success (a permutation whose figures are the ones reported) or a clean error.
TEST(LevelStructureErrors, InconsistentListsFailCleanly) {
  std::mt19937 rng(12345);
  std::set<std::int32_t> seen;
  for (int it = 0; it < 3000; ++it) {
    const std::int32_t n = 2 + static_cast<std::int32_t>(rng() % 10);
    std::vector<std::vector<std::int32_t>> lists(n);
    const int entries = static_cast<int>(rng() % (3 * n));
    for (int e = 0; e < entries; ++e)
      lists[rng() % n].push_back(1 + static_cast<std::int32_t>(rng() % n));
    const Adjacency a = FromLists(lists);
    for (std::int32_t optpro : {0, 1}) {
      const Outcome r = renumber(a, optpro, 6 * n + 3);  // checks DEGREE and -1/-1
      seen.insert(r.error);
      if (r.error != 0) continue;
      std::vector<std::int32_t> p = r.permut;
      std::sort(p.begin(), p.end());
      for (std::int32_t i = 0; i < n; ++i) ASSERT_EQ(p[i], i + 1);
      EXPECT_EQ(figures(a, r.permut), std::make_pair(r.bandwd, r.profil));
    }
  }
  EXPECT_EQ(seen.count(0), 1u);
  EXPECT_GT(seen.size(), 2u);  // some inconsistencies are caught
}

// Out of core, lists held in memory give what the lists read from the file give, also
// when they are not symmetric or name a node outside 1..N (then they stay on the file).
TEST(LevelStructureFile, HeldListsAsOnTheFile) {
  std::mt19937 rng(4711);
  std::set<std::int32_t> seen;
  for (int it = 0; it < 600; ++it) {
    const std::int32_t n = 2 + static_cast<std::int32_t>(rng() % 10);
    std::vector<std::vector<std::int32_t>> lists(n);
    const int entries = static_cast<int>(rng() % (3 * n));
    for (int e = 0; e < entries; ++e) {
      const std::int32_t u = static_cast<std::int32_t>(rng() % n), v = static_cast<std::int32_t>(rng() % n);
      lists[u].push_back(v + 1);
      if (rng() % 8 != 0) lists[v].push_back(u + 1);
    }
    if (it % 5 == 0) lists[rng() % n].push_back(it % 10 == 0 ? 0 : n + 1);
    const Adjacency a = FromLists(lists);
    for (std::int32_t optpro : {0, 1}) {
      const std::string what = "case " + std::to_string(it) + " OPTPRO " + std::to_string(optpro);
      const Outcome file = renumber(a, optpro, 6 * n + 3, 2, what);
      seen.insert(file.error);
      ExpectRun(renumber(a, optpro, 6 * n + 3, 2, what + " lists held", -1, true), file, what);
    }
  }
  EXPECT_EQ(seen.count(0), 1u);
  EXPECT_EQ(seen.count(5), 1u);
}

// Out of core, a read that fails ends the run with ERROR 5 wherever it happens, with the
// lists read where they are needed and with them read once into memory.
TEST(LevelStructureFile, FailingReadCountDown) {
  const Adjacency a = LoadGraph(fs::path(NIVRO_TEST_DATA) / "renumbering/degenerate_elements/graph.txt");
  for (const bool held : {false, true}) {
    for (std::int32_t optpro : {0, 1}) {
      const Outcome whole = renumber(a, optpro, 6 * a.n + 3, 3, "whole", -1, held);
      ASSERT_EQ(whole.error, 0);
      const std::int64_t reads = testing::Md().reads;
      if (held) {
        EXPECT_EQ(reads, 1) << "the lists follow one another: one read";
      }
      for (std::int64_t k = 1; k <= reads; ++k) {
        const std::string what = "OPTPRO " + std::to_string(optpro) + " read " + std::to_string(k) +
                                 (held ? " lists held" : "");
        const Outcome r = renumber(a, optpro, 6 * a.n + 3, 3, what, k, held);
        EXPECT_EQ(r.error, 5) << what;
        EXPECT_EQ(r.space, -1) << what;
      }
    }
  }
  // No read routine set: the same clean failure.
  std::vector<std::int32_t> degree = a.degree, buffer(8), permut(a.n), work(6 * a.n + 3);
  std::int64_t bw = 0, pr = 0;
  std::int32_t error = 0, space = 0;
  GPSREN(a.n, OneBased<std::int32_t>(degree.data(), degree.size()),
         OneBased<const std::int32_t>(a.rstart.data(), a.rstart.size()),
         OneBased<std::int32_t>(buffer.data(), buffer.size()), 1, 0,
         static_cast<std::int32_t>(work.size()), OneBased<std::int32_t>(permut.data(), permut.size()),
         OneBased<std::int32_t>(work.data(), work.size()), bw, pr, error, space);
  EXPECT_EQ(error, 5);
  EXPECT_EQ(degree, a.degree);
  EXPECT_EQ(bw, -1);
}

// A level-0 model of 200,000 nodes whose numbering cannot do better than a profile
// above 2^31: r - a - {m middle nodes} - b - e, every middle node joined to a and b.
// Input numbering r=1, a=2, middles 3..m+2, b=m+3, e=m+4 is what both variants find
// (levels {r},{a},{middles},{b},{e}, all fixed); by the row-width definition the
// profile is 1 + m(m+1)/2 + m + 1 and the bandwidth m.
TEST(LevelStructureFigures, ProfileAbove2To31) {
  const std::int32_t m = 199996, n = m + 4;
  std::vector<std::vector<std::int32_t>> lists(n);
  lists[0] = {2};
  lists[1].push_back(1);
  for (std::int32_t v = 3; v <= m + 2; ++v) {
    lists[1].push_back(v);
    lists[v - 1] = {2, m + 3};
    lists[m + 2].push_back(v);
  }
  lists[m + 2].push_back(m + 4);
  lists[m + 3] = {m + 3};
  const Adjacency a = FromLists(lists);
  const std::int64_t profile = 1 + static_cast<std::int64_t>(m) * (m + 1) / 2 + m + 1;
  ASSERT_GT(profile, std::int64_t{INT32_MAX});
  std::vector<std::int32_t> identity(n);
  std::iota(identity.begin(), identity.end(), 1);
  for (std::int32_t optpro : {0, 1}) {
    const Outcome r = renumber(a, optpro, 6 * n + 3);
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.bandwd, m);
    EXPECT_EQ(r.profil, profile);
    EXPECT_EQ(r.permut, identity);
  }
}

// The pseudo-diameter search judges the roots of a pass together (bit-parallel level
// sizes) in core; one by one is the reference. On random graphs, grids, lists that are
// not symmetric, marked nodes and short work areas both must end alike: the same ERROR
// and SPACE, or the same start and end node, depth, widths, columns and column
// contents, and DEGREE as it was. So must batches grouped by closeness, small batches
// (many per window, judged out of the order they were evaluated in) and batches in the
// search's order.
TEST(LevelStructureDiameter, TogetherEqualsOneByOne) {
  std::mt19937 rng(2024);
  int batched_passes = 0, errors = 0, successes = 0;
  for (int it = 0; it < 700; ++it) {
    std::vector<std::vector<std::int32_t>> lists;
    const int kind = static_cast<int>(rng() % 5);
    if (kind <= 1) {
      // King-move grid in 2 or 3 dimensions: wide last levels, many roots per pass.
      const std::int32_t nx = 2 + static_cast<std::int32_t>(rng() % 24);
      const std::int32_t ny = 1 + static_cast<std::int32_t>(rng() % 24);
      const std::int32_t nz = kind == 0 ? 1 : 1 + static_cast<std::int32_t>(rng() % 6);
      lists.resize(static_cast<std::size_t>(nx) * ny * nz);
      KingGrid(nx, ny, nz, [&](std::int32_t v, std::int32_t w) {
        if (rng() % 8 == 0) return;  // a hole now and then
        lists[static_cast<std::size_t>(v)].push_back(w + 1);
      });
      // Mostly symmetric: keep an edge only when both directions survived.
      const bool symmetric = rng() % 3 != 0;
      for (std::size_t v = 0; symmetric && v < lists.size(); ++v) {
        std::vector<std::int32_t> kept;
        for (std::int32_t w : lists[v]) {
          const auto& back = lists[w - 1];
          if (std::find(back.begin(), back.end(), static_cast<std::int32_t>(v) + 1) != back.end())
            kept.push_back(w);
        }
        lists[v] = kept;
      }
    } else {
      // Random graph, symmetric (kind 2, 3, with duplicates and self entries) or not (4).
      const std::int32_t n = 2 + static_cast<std::int32_t>(rng() % 300);
      lists.resize(n);
      const int edges = static_cast<int>(rng() % (3 * n)) + n / 2;
      for (int e = 0; e < edges; ++e) {
        const std::int32_t a = static_cast<std::int32_t>(rng() % n);
        // Mostly near neighbours, so that the structures are deep as well as wide.
        const std::int32_t b = rng() % 4 == 0 ? static_cast<std::int32_t>(rng() % n)
                                              : (a + 1 + static_cast<std::int32_t>(rng() % 5)) % n;
        lists[a].push_back(b + 1);
        if (kind != 4 || rng() % 3 != 0) lists[b].push_back(a + 1);
      }
    }
    const Adjacency a = FromLists(lists);
    if (a.n == 0) continue;
    // Some nodes count as numbered already (marked), as in a later component.
    std::vector<std::int32_t> degree0 = a.degree;
    if (rng() % 3 == 0)
      for (auto& dg : degree0)
        if (rng() % 10 == 0) dg = -dg;
    std::vector<std::int32_t> roots;
    for (std::int32_t i = 0; i < a.n; ++i)
      if (degree0[i] > 0) roots.push_back(i + 1);
    if (roots.empty()) continue;
    const std::int32_t stnode = roots[rng() % roots.size()];
    std::int32_t nleft = 0;
    for (std::int32_t dg : degree0) nleft += dg >= 0;
    const std::int32_t num = 1 + static_cast<std::int32_t>(rng() % 3);
    // Mostly room enough; else barely N words per column (ERROR 110), or just the room
    // of the first structure, so that deeper candidates fail with ERROR 111.
    std::int32_t availb = 2 * a.n + 1;
    const int room = static_cast<int>(rng() % 4);
    if (room == 1) availb = a.n + static_cast<std::int32_t>(rng() % (a.n / 4 + 3));
    const std::int32_t min_batch = 1 + static_cast<std::int32_t>(rng() % 3);

    struct Run {
      bool ok = false;
      Status st;
      Diameter d;
      std::vector<std::int32_t> degree, work;
    };
    auto search = [&](std::int32_t batch, int lanes = LevelSizeBatch::kLanes, bool grouped = true,
                      int threads = 1) {
      Run r;
      r.degree = degree0;
      // The same leftovers in WORK for both searches.
      r.work.resize(static_cast<std::size_t>(num) - 1 + 3 * static_cast<std::size_t>(availb));
      std::mt19937 fill(static_cast<std::uint32_t>(it));
      for (auto& w : r.work) w = static_cast<std::int32_t>(fill());
      std::vector<std::int32_t> connec = a.connec;
      Graph g = GraphOf(a, r.degree, connec);
      r.ok = DiameterSearch(g, OneBased<std::int32_t>(r.work.data(), r.work.size()), num, availb,
                            stnode, nleft, r.d, r.st, batch, lanes, grouped, threads);
      return r;
    };
    if (room >= 2) {
      const Run first = search(0);
      if (first.ok)
        availb = first.d.active + first.d.depth + 1 + static_cast<std::int32_t>(rng() % 3);
    }
    const Run one = search(0);
    // Batches grouped by closeness (the default), small batches so that a window holds
    // many of them and their summaries wait to be judged, and batches in the order of
    // the search.
    std::mt19937 pick(static_cast<std::uint32_t>(it) * 7919u + 1u);
    const int few_lanes = 1 + static_cast<int>(pick() % 12);
    const Run grouped = search(min_batch);
    const Run small = search(min_batch, few_lanes, true);
    const Run ordered = search(min_batch, pick() % 2 == 0 ? LevelSizeBatch::kLanes : few_lanes, false);
    // Several small batches at once on threads, each with the limits known when it is taken.
    // With all the lanes a window of few roots is shared out among the threads.
    const int thread_lanes = pick() % 2 == 0 ? few_lanes : LevelSizeBatch::kLanes;
    const Run threaded =
        search(min_batch, thread_lanes, pick() % 2 == 0, 2 + static_cast<int>(pick() % 7));
    for (const Run* variant : {&grouped, &small, &ordered, &threaded}) {
      const Run& all = *variant;
      const std::string what =
          "case " + std::to_string(it) + " variant " +
          std::to_string(variant == &grouped ? 0 : variant == &small ? 1 : variant == &ordered ? 2 : 3);
      ASSERT_EQ(all.ok, one.ok) << what;
      ASSERT_EQ(all.st.error, one.st.error) << what;
      ASSERT_EQ(all.st.space, one.st.space) << what;
      if (!one.ok) continue;
      ASSERT_EQ(all.degree, degree0) << what;
      ASSERT_EQ(one.degree, degree0) << what;
      const Diameter& x = one.d;
      const Diameter& y = all.d;
      ASSERT_EQ(std::vector<std::int32_t>({y.s1, y.s2, y.active, y.depth, y.wf, y.wb, y.fcol, y.bcol}),
                std::vector<std::int32_t>({x.s1, x.s2, x.active, x.depth, x.wf, x.wb, x.fcol, x.bcol}))
          << what;
      // The forward and the best column: node lists and level pointers.
      for (std::int32_t c : {x.fcol, x.bcol}) {
        const std::size_t base = static_cast<std::size_t>(num) - 1 + static_cast<std::size_t>(c - 1) * availb;
        for (std::int32_t k = 1; k <= x.active; ++k)
          ASSERT_EQ(all.work[base + k - 1], one.work[base + k - 1]) << what << " column " << c;
        for (std::int32_t k = availb - x.depth; k <= availb; ++k)
          ASSERT_EQ(all.work[base + k - 1], one.work[base + k - 1]) << what << " column " << c;
      }
    }
    if (!one.ok) {
      ++errors;
      continue;
    }
    ++successes;
    const Diameter& x = one.d;
    // A last level of 64 roots or more: the search had many roots to judge together.
    const std::size_t last_level = static_cast<std::size_t>(num) - 1 +
                                  static_cast<std::size_t>(x.fcol - 1) * availb + availb - x.depth;
    batched_passes += one.work[last_level] + 64 <= x.active;
  }
  EXPECT_GT(successes, 250);
  EXPECT_GT(errors, 10);
  EXPECT_GT(batched_passes, 10);
}

// The summary of a root answers for every limit up to the one it ran with exactly as
// GPSSLS does, at the limits where the answer changes (each new widest level and one
// above) and with depth limits that make deep structures fail (ERROR 111).
TEST(LevelStructureDiameter, SummaryAnswersLikeGpssls) {
  std::mt19937 rng(5150);
  int abandoned = 0, complete = 0, deep = 0;
  for (int it = 0; it < 120; ++it) {
    const std::int32_t n = 2 + static_cast<std::int32_t>(rng() % 120);
    std::vector<std::vector<std::int32_t>> lists(n);
    for (std::int32_t e = n + static_cast<std::int32_t>(rng() % (2 * n)); e > 0; --e) {
      const std::int32_t a = static_cast<std::int32_t>(rng() % n);
      const std::int32_t b = rng() % 3 == 0 ? static_cast<std::int32_t>(rng() % n)
                                            : (a + 1 + static_cast<std::int32_t>(rng() % 4)) % n;
      lists[a].push_back(b + 1);
      lists[b].push_back(a + 1);
    }
    const Adjacency a = FromLists(lists);
    std::vector<std::int32_t> degree = a.degree, connec = a.connec;
    for (auto& dg : degree)
      if (rng() % 12 == 0) dg = -dg;  // numbered already
    const std::vector<std::int32_t> degree0 = degree;
    Graph g = GraphOf(a, degree, connec);
    std::int32_t stnode = 0;
    for (std::int32_t i = 1; i <= n && stnode == 0; ++i)
      if (degree0[i - 1] > 0) stnode = i;
    if (stnode == 0) continue;
    std::vector<std::int32_t> area(2 * static_cast<std::size_t>(n) + 2);
    OneBased<std::int32_t> full(area.data(), area.size());
    Status st;
    std::int32_t active = 0, depth = 0, width = 0;
    ASSERT_TRUE(GPSRLS(g, full, stnode, n, active, depth, width, st));
    std::vector<std::int32_t> roots(area.begin(), area.begin() + active);
    if (roots.size() > static_cast<std::size_t>(LevelSizeBatch::kLanes))
      roots.resize(LevelSizeBatch::kLanes);
    const std::int32_t mxdpth = 1 + static_cast<std::int32_t>(rng() % (depth + 2));
    const std::int32_t availb = active + mxdpth + 1;
    const std::int32_t limit = rng() % 2 == 0 ? n + 1 : 1 + static_cast<std::int32_t>(rng() % (width + 1));
    const auto lanes = static_cast<int>(roots.size());
    std::vector<std::int32_t> slots(lanes), limits(lanes, limit);
    std::iota(slots.begin(), slots.end(), 0);
    LevelSizeBatch batch(n);
    batch.start(lanes, active, mxdpth);
    batch.run(g, roots.data(), slots.data(), limits.data(), lanes);
    ASSERT_EQ(degree, degree0) << it;
    std::int32_t bound = limit;  // no slot is asked above the widths complete before it
    for (int i = 0; i < lanes; ++i) {
      ASSERT_TRUE(batch.evaluated(i));
      // The limits where GPSSLS may change its answer: one above each widest level.
      std::vector<std::int32_t> asks = {1, bound};
      std::int32_t rdepth = 0, rwidth = 0;
      OneBased<std::int32_t> col(area.data(), static_cast<std::size_t>(availb));
      Status rs;
      ASSERT_TRUE(GPSRLS(g, full, roots[i], n, active, rdepth, rwidth, rs));
      std::int32_t widest = 0;
      for (std::int32_t k = 1; k <= rdepth; ++k) {
        widest = std::max(widest, full(full.size() - k) - full(full.size() - k + 1));
        asks.push_back(widest);
        asks.push_back(widest + 1);
      }
      for (std::int32_t ask : asks) {
        if (ask < 1 || ask > bound) continue;
        const LevelSizeBatch::Outcome r = batch.outcome(i, ask);
        ASSERT_NE(static_cast<int>(r.kind), static_cast<int>(LevelSizeBatch::Kind::kScalar))
            << it << " root " << roots[i] << " limit " << ask;
        Status ss;
        std::int32_t sdepth = -1, swidth = -1;
        const bool ok = GPSSLS(g, col, roots[i], active, mxdpth, ask, sdepth, swidth, ss);
        degree = degree0;  // a failing GPSSLS leaves its marks
        const std::string what = std::to_string(it) + " root " + std::to_string(roots[i]) +
                                 " limit " + std::to_string(ask);
        switch (r.kind) {
          case LevelSizeBatch::Kind::kError111:
            ASSERT_FALSE(ok) << what;
            ASSERT_EQ(ss.error, 111) << what;
            ASSERT_EQ(ss.space, r.space) << what;
            ++deep;
            break;
          case LevelSizeBatch::Kind::kError13:
            ASSERT_FALSE(ok) << what;
            ASSERT_EQ(ss.error, 13) << what;
            break;
          default:
            ASSERT_TRUE(ok) << what << " error " << ss.error;
            ASSERT_EQ(sdepth, r.depth) << what;
            ASSERT_EQ(swidth, r.width) << what;
            ++(r.kind == LevelSizeBatch::Kind::kAbandoned ? abandoned : complete);
            break;
        }
      }
      const std::int32_t w = batch.CompleteWidth(i);
      if (w > 0) bound = std::min(bound, w);
    }
  }
  EXPECT_GT(abandoned, 100);
  EXPECT_GT(complete, 100);
  EXPECT_GT(deep, 100);
}

// Batches of close roots: ORDER is a permutation of the slots, every batch begins with
// the earliest slot left, grows over the adjacency among the roots left within reach
// of its seed and starts anew only where that runs dry; on a king-move grid with any
// slot within reach a batch is a patch round its seed.
TEST(LevelStructureDiameter, GroupsCloseRoots) {
  std::mt19937 rng(77);
  for (int it = 0; it < 60; ++it) {
    std::vector<std::vector<std::int32_t>> lists;
    const bool grid = it % 2 == 0;
    const std::int32_t side = 4 + static_cast<std::int32_t>(rng() % 20);
    if (grid) {
      lists.resize(static_cast<std::size_t>(side) * side);
      for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x)
          for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
              const std::int32_t a = x + dx, b = y + dy;
              if ((dx | dy) != 0 && a >= 0 && b >= 0 && a < side && b < side)
                lists[x + side * y].push_back(a + side * b + 1);
            }
    } else {
      const std::int32_t n = 2 + static_cast<std::int32_t>(rng() % 200);
      lists.resize(n);
      for (std::int32_t e = static_cast<std::int32_t>(rng() % (2 * n)); e > 0; --e) {
        const std::int32_t a = static_cast<std::int32_t>(rng() % n);
        const std::int32_t b = static_cast<std::int32_t>(rng() % n);
        lists[a].push_back(b + 1);  // self entries and duplicates too
        lists[b].push_back(a + 1);
      }
    }
    const Adjacency a = FromLists(lists);
    std::vector<std::int32_t> degree = a.degree, connec = a.connec;
    Graph g = GraphOf(a, degree, connec);
    // The roots: a random part of the nodes, in random slots.
    std::vector<std::int32_t> nodes(a.n);
    std::iota(nodes.begin(), nodes.end(), 1);
    std::shuffle(nodes.begin(), nodes.end(), rng);
    if (!grid) nodes.resize(1 + rng() % nodes.size());
    const auto count = static_cast<std::int32_t>(nodes.size());
    const int lanes = 1 + static_cast<int>(rng() % 20);
    // Any slot within reach, the reach GROUP chooses, or a short one.
    const int kind = it % 3;
    const std::int32_t reach = kind == 0 ? count : kind == 1 ? 0 : 1 + static_cast<std::int32_t>(rng() % (3 * lanes));
    LevelSizeBatch batch(g.n);
    std::vector<std::int32_t> order(count, -1);
    batch.group(g, nodes.data(), count, lanes, reach, order.data());
    std::vector<std::int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> identity(count);
    std::iota(identity.begin(), identity.end(), 0);
    ASSERT_EQ(sorted, identity) << it;
    std::vector<char> left(static_cast<std::size_t>(a.n) + 1, 0);  // roots not yet taken
    for (std::int32_t x : nodes) left[x] = 1;
    for (std::int32_t b = 0; b < count; b += lanes) {
      const std::int32_t e = std::min<std::int32_t>(count, b + lanes);
      ASSERT_EQ(order[b], *std::min_element(order.begin() + b, order.end())) << it;
      std::vector<char> in(static_cast<std::size_t>(a.n) + 1, 0);
      for (std::int32_t k = b; k < e; ++k) in[nodes[order[k]]] = 1;
      // Taken in breadth-first order: each root after a seed is a neighbour of one
      // taken before it in the batch, within reach of the last seed; a new seed only
      // when no root taken in the batch has a neighbour left outside it (any reach).
      std::int32_t seed_slot = order[b];  // the last root that may have been a seed
      for (std::int32_t k = b + 1; k < e; ++k) {
        const std::int32_t x = nodes[order[k]];
        const bool earliest = order[k] == *std::min_element(order.begin() + k, order.end());
        if (earliest) seed_slot = order[k];
        if (reach > 0) {
          ASSERT_LT(order[k], seed_slot + reach) << it;
        }
        bool linked = false;
        for (std::int32_t q = b; q < k && !linked; ++q) {
          const std::int32_t y = nodes[order[q]];
          for (std::int32_t p = a.rstart[y - 1]; p < a.rstart[y]; ++p)
            linked = linked || a.connec[p - 1] == x;
        }
        if (linked) continue;
        ASSERT_TRUE(earliest) << it;
        if (reach < count) continue;
        for (std::int32_t q = b; q < k; ++q) {
          const std::int32_t y = nodes[order[q]];
          for (std::int32_t p = a.rstart[y - 1]; p < a.rstart[y]; ++p) {
            const std::int32_t z = a.connec[p - 1];
            ASSERT_TRUE(!left[z] || in[z]) << it << ": seed " << x << " while " << z << " was left";
          }
        }
      }
      if (grid && reach == count && b == 0 && e == lanes) {
        // The first batch on the whole grid lies in the smallest square round its seed
        // (cut by the grid's edges) that holds LANES nodes.
        const std::int32_t seed = nodes[order[0]] - 1;
        auto far = [&](std::int32_t x) {
          return std::max(std::abs(x % side - seed % side), std::abs(x / side - seed / side));
        };
        std::int32_t r = 0;
        for (;; ++r) {
          std::int32_t inside = 0;
          for (std::int32_t x = 0; x < a.n; ++x) inside += far(x) <= r;
          if (inside >= lanes) break;
        }
        for (std::int32_t k = 0; k < e; ++k) ASSERT_LE(far(nodes[order[k]] - 1), r) << it;
      }
      for (std::int32_t k = b; k < e; ++k) left[nodes[order[k]]] = 0;
    }
  }
}

// The helper threads of a threaded search stay for the process. A process forked from
// it has none of them: its own threaded search must start its own and end, not wait for
// helpers that are not there.
TEST(LevelStructureDiameter, ThreadedSearchInAForkedProcess) {
  const std::int32_t side = 40;
  std::vector<std::vector<std::int32_t>> lists(static_cast<std::size_t>(side) * side);
  for (std::int32_t y = 0; y < side; ++y)
    for (std::int32_t x = 0; x < side; ++x)
      for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
          const std::int32_t a = x + dx, b = y + dy;
          if ((dx | dy) == 0 || a < 0 || b < 0 || a >= side || b >= side) continue;
          lists[static_cast<std::size_t>(x + side * y)].push_back(a + side * b + 1);
        }
  const Adjacency a = FromLists(lists);
  auto search = [&](Diameter& d) {
    std::vector<std::int32_t> degree = a.degree, connec = a.connec;
    std::vector<std::int32_t> work(3 * static_cast<std::size_t>(2 * a.n + 1));
    Graph g = GraphOf(a, degree, connec);
    Status st;
    return DiameterSearch(g, OneBased<std::int32_t>(work.data(), work.size()), 1, 2 * a.n + 1, 1,
                          a.n, d, st, 4, 8, true, 4);
  };
  Diameter parent;
  ASSERT_TRUE(search(parent));
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::alarm(60);  // a search left waiting ends the child instead of the test run
    Diameter d;
    const bool same = search(d) && d.s1 == parent.s1 && d.s2 == parent.s2 && d.depth == parent.depth;
    ::_exit(same ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child's search did not end";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A graph large enough for the batches' graph to be laid out by the pool's threads (a
// shuffled 3-D grid of some 300,000 list entries): the same start and end node, depth,
// widths and columns as the search that judges every root alone.
TEST(LevelStructureDiameter, LargeShuffledGridOnThreadsEqualsOneByOne) {
  const std::int32_t side = 24;
  const std::int32_t n = side * side * side;
  std::vector<std::int32_t> label(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) label[static_cast<std::size_t>(i)] = i + 1;
  std::mt19937 rng(77);
  std::shuffle(label.begin(), label.end(), rng);
  std::vector<std::vector<std::int32_t>> lists(static_cast<std::size_t>(n));
  KingGrid(side, side, side, [&](std::int32_t v, std::int32_t w) {
    lists[static_cast<std::size_t>(label[static_cast<std::size_t>(v)] - 1)].push_back(label[static_cast<std::size_t>(w)]);
  });
  const Adjacency a = FromLists(lists);
  ASSERT_GT(a.connec.size(), std::size_t{1} << 18);
  const std::int32_t availb = 2 * a.n + 1;
  struct Run {
    bool ok = false;
    Diameter d;
    std::vector<std::int32_t> work;
  };
  auto search = [&](std::int32_t min_batch, int threads) {
    Run r;
    std::vector<std::int32_t> degree = a.degree, connec = a.connec;
    r.work.assign(3 * static_cast<std::size_t>(availb), 0);
    Graph g = GraphOf(a, degree, connec);
    Status st;
    r.ok = DiameterSearch(g, OneBased<std::int32_t>(r.work.data(), r.work.size()), 1, availb,
                          label[0], a.n, r.d, st, min_batch, LevelSizeBatch::kLanes, true, threads);
    EXPECT_EQ(degree, a.degree) << "marks left behind";
    return r;
  };
  const Run one = search(0, 1);
  const Run all = search(1, 8);
  ASSERT_TRUE(one.ok);
  ASSERT_TRUE(all.ok);
  EXPECT_EQ(all.d.s1, one.d.s1);
  EXPECT_EQ(all.d.s2, one.d.s2);
  EXPECT_EQ(all.d.depth, one.d.depth);
  EXPECT_EQ(all.d.wf, one.d.wf);
  EXPECT_EQ(all.d.wb, one.d.wb);
  ASSERT_EQ(all.d.fcol, one.d.fcol);
  ASSERT_EQ(all.d.bcol, one.d.bcol);
  // The forward and the best column: node lists and level pointers.
  for (std::int32_t c : {one.d.fcol, one.d.bcol}) {
    const std::size_t base = static_cast<std::size_t>(c - 1) * availb;
    for (std::int32_t k = 1; k <= one.d.active; ++k)
      ASSERT_EQ(all.work[base + k - 1], one.work[base + k - 1]) << "column " << c;
    for (std::int32_t k = availb - one.d.depth; k <= availb; ++k)
      ASSERT_EQ(all.work[base + k - 1], one.work[base + k - 1]) << "column " << c;
  }
}

// Helpers started ahead (as the run does while it reads the cards) change nothing:
// started for this graph, for another size, and in a process that forks after its
// renumbering (the child starts its own).
TEST(LevelStructureRenumbering, HelpersStartedAheadChangeNothing) {
  const std::int32_t side = 80;
  const std::int32_t n = side * side;
  std::vector<std::int32_t> label(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) label[static_cast<std::size_t>(i)] = i + 1;
  std::mt19937 rng(5);
  std::shuffle(label.begin(), label.end(), rng);
  std::vector<std::vector<std::int32_t>> lists(static_cast<std::size_t>(n));
  KingGrid(side, side, 1, [&](std::int32_t v, std::int32_t w) {
    lists[static_cast<std::size_t>(label[static_cast<std::size_t>(v)] - 1)].push_back(label[static_cast<std::size_t>(w)]);
  });
  const Adjacency a = FromLists(lists);
  for (std::int32_t optpro : {0, 1}) {
    const std::string what = "OPTPRO " + std::to_string(optpro);
    const Outcome plain = renumber(a, optpro, 10 * n, 0, what);
    ASSERT_EQ(plain.error, 0) << what;
    PrepareRenumbering(n);
    ExpectRun(renumber(a, optpro, 10 * n, 0, what + " ready"), plain, what + " ready");
    PrepareRenumbering(n + 1);
    ExpectRun(renumber(a, optpro, 10 * n, 0, what + " other size"), plain, what + " other size");
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      ::alarm(60);
      PrepareRenumbering(n);
      const Outcome r = renumber(a, optpro, 10 * n, 0, what + " forked");
      ::_exit(r.error == plain.error && r.permut == plain.permut && r.bandwd == plain.bandwd ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << what << ": the child's renumbering did not end";
    EXPECT_EQ(WEXITSTATUS(status), 0) << what;
    PrepareRenumbering(n);
    ExpectRun(renumber(a, optpro, 10 * n, 0, what + " after the fork"), plain, what + " after the fork");
  }
}

TEST(LevelStructureSorts, StableAndFlagged) {
  std::mt19937 rng(99);
  for (std::int32_t n : {2, 3, 15, 16, 17, 33, 100, 1000}) {
    std::vector<std::int32_t> key(50);
    for (auto& k : key) k = static_cast<std::int32_t>(rng() % 5);
    std::vector<std::int32_t> list(n);
    for (auto& v : list) v = 1 + static_cast<std::int32_t>(rng() % 50);
    const OneBased<const std::int32_t> kv(key.data(), key.size());
    auto by_key = [&](bool increasing) {
      std::vector<std::int32_t> want = list;
      std::stable_sort(want.begin(), want.end(), [&](std::int32_t a, std::int32_t b) {
        return increasing ? key[a - 1] < key[b - 1] : key[a - 1] > key[b - 1];
      });
      return want;
    };
    std::vector<std::int32_t> got = list;
    std::int32_t flag = 7;
    GPSSRT(n, OneBased<std::int32_t>(got.data(), got.size()), kv, flag);
    EXPECT_EQ(got, by_key(true)) << n;
    EXPECT_EQ(flag, 0);
    got = list;
    GPSSRD(n, OneBased<std::int32_t>(got.data(), got.size()), kv, flag);
    EXPECT_EQ(got, by_key(false)) << n;
    // Key list with companion: the companion follows its key, equal keys keep order.
    std::vector<std::int32_t> keys(n), data(n);
    for (std::int32_t i = 0; i < n; ++i) {
      keys[i] = static_cast<std::int32_t>(rng() % 4);
      data[i] = i;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> want;
    for (std::int32_t i = 0; i < n; ++i) want.push_back({keys[i], data[i]});
    std::stable_sort(want.begin(), want.end(), [](auto& a, auto& b) { return a.first > b.first; });
    GPSSRP(n, OneBased<std::int32_t>(keys.data(), keys.size()),
           OneBased<std::int32_t>(data.data(), data.size()), flag);
    for (std::int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(keys[i], want[i].first);
      EXPECT_EQ(data[i], want[i].second);
    }
    GPSSRI(n, OneBased<std::int32_t>(list.data(), list.size()), flag);
    EXPECT_TRUE(std::is_sorted(list.rbegin(), list.rend()));
  }
  std::vector<std::int32_t> one = {5};
  std::int32_t flag = 7;
  GPSSRI(1, OneBased<std::int32_t>(one.data(), 1), flag);
  EXPECT_EQ(flag, 7);  // one entry: left alone, flag not written
  GPSSRI(0, OneBased<std::int32_t>(one.data(), 1), flag);
  EXPECT_EQ(flag, 1);
}

TEST(LevelStructureHandOver, Invprm) {
  const std::vector<std::int32_t> permut = {1, 4, 2, 5, 3};  // the chain 1-3-5-2-4
  std::vector<std::int32_t> work(5), newnum(5), oldnum(5);
  INVPRM(5, OneBased<const std::int32_t>(permut.data(), 5), OneBased<std::int32_t>(work.data(), 5),
         OneBased<std::int32_t>(newnum.data(), 5), OneBased<std::int32_t>(oldnum.data(), 5));
  EXPECT_EQ(newnum, permut);
  EXPECT_EQ(oldnum, (std::vector<std::int32_t>{1, 3, 5, 2, 4}));
}

// A fan (path 1..20, every path node joined to node 21) whose combined level 1 holds 17
// of the 21 nodes: at the smallest lengths that pass the driver's checks the profile
// numbering's first level does not fit below the combined list. It must fail cleanly
// there, and wherever it succeeds give the result of a roomy WORK, with SPACE a length
// that works.
TEST(LevelStructureErrors, WideFirstLevelStaysInsideWork) {
  std::vector<std::vector<std::int32_t>> lists(21);
  for (std::int32_t v = 1; v <= 20; ++v) {
    if (v > 1) lists[v - 1].push_back(v - 1);
    if (v < 20) lists[v - 1].push_back(v + 1);
    lists[v - 1].push_back(21);
    lists[20].push_back(v);
  }
  const Adjacency fan = FromLists(lists);
  for (std::int32_t optpro : {0, 1}) {
    const Outcome roomy = renumber(fan, optpro, 6 * 21 + 3, 0, "roomy");
    ASSERT_EQ(roomy.error, 0);
    EXPECT_EQ(figures(fan, roomy.permut), std::make_pair(roomy.bandwd, roomy.profil));
    EXPECT_EQ(renumber(fan, optpro, roomy.space, 0, "at SPACE").permut, roomy.permut);
    bool failed = false;
    for (std::int32_t w = 2 * 21; w < 6 * 21 + 3; ++w)
      for (std::size_t buffer : {std::size_t{0}, std::size_t{2}}) {
        const std::string what = "OPTPRO " + std::to_string(optpro) + " WRKLEN " +
                                 std::to_string(w) + " buffer " + std::to_string(buffer);
        const Outcome r = renumber(fan, optpro, w, buffer, what);
        if (r.error == 0) {
          EXPECT_EQ(r.permut, roomy.permut) << what;
          EXPECT_EQ(r.profil, roomy.profil) << what;
          EXPECT_EQ(r.space, roomy.space) << what;
        } else {
          failed = true;
        }
      }
    EXPECT_TRUE(failed);
    if (optpro == 1) {
      EXPECT_EQ(renumber(fan, 1, 75, 0, "WRKLEN 75").error, 160);
    }
  }
}

}  // namespace
}  // namespace nivro
