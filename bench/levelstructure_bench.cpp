// Speed of the level-structure renumbering in core on structured meshes of 10^4 to
// 2x10^5 nodes: 3-node triangles (6 neighbours a node), 4-node quadrilaterals (8),
// 8-node bricks (26) and plates of bricks four nodes thick. From a corner the triangle
// grid's last level is the far corner; the other grids end in a wide last level, and
// the pseudo-diameter search roots one width-limited structure at each of its nodes.
// BM_Search times that search alone, one root at a time, in batches taken in the
// search's order, and in batches of close roots, so the three compare within one run.
// BM_ShuffledSolid renumbers bricks and tetrahedra whose nodes are numbered at random,
// BM_SearchSolid times their search on one thread and on the threads it takes (least:1,
// on the threads, every root's limit the best width from the start: the work that no
// order of evaluation can spare), and BM_KingSolid is Boost's King ordering of the same
// graphs (Boost's headers only).
#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/king_ordering.hpp>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "optimiser/levelstructure/levelstructure.h"
#include "optimiser/levelstructure/levelstructure_internal.h"

namespace {

using runtime::OneBased;

struct Mesh {
  std::int32_t n = 0;
  std::vector<std::int32_t> degree, rstart, connec;
};

// The graph of M for the search, over the caller's copies of its degrees and lists
// (the search marks nodes in DEGREE).
nivro::Graph SearchGraph(const Mesh& m, std::vector<std::int32_t>& degree,
                         std::vector<std::int32_t>& connec) {
  nivro::Graph g;
  g.n = m.n;
  g.degree = OneBased<std::int32_t>(degree.data(), degree.size());
  g.rstart = OneBased<const std::int32_t>(m.rstart.data(), m.rstart.size());
  g.connec = OneBased<std::int32_t>(connec.data(), connec.size());
  return g;
}

// Node grid nx x ny x nz (nz = 1 for a plane); every node is joined to the nodes of the
// elements around it, as the element-card rule gives for quads and bricks.
// TETS: the cube split into six tetrahedra along its main diagonal, so a node is joined
// only to the offsets whose nonzero steps share one sign (14 neighbours).
Mesh grid(std::int32_t nx, std::int32_t ny, std::int32_t nz, bool triangles = false,
          bool tets = false) {
  Mesh m;
  m.n = nx * ny * nz;
  auto id = [&](std::int32_t x, std::int32_t y, std::int32_t z) { return 1 + x + nx * (y + ny * z); };
  for (std::int32_t z = 0; z < nz; ++z)
    for (std::int32_t y = 0; y < ny; ++y)
      for (std::int32_t x = 0; x < nx; ++x) {
        m.rstart.push_back(static_cast<std::int32_t>(m.connec.size()) + 1);
        for (std::int32_t dz = -1; dz <= 1; ++dz)
          for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
              const std::int32_t a = x + dx, b = y + dy, c = z + dz;
              if (triangles && dx == dy) continue;  // each square split along one diagonal
              if (tets && (dx * dy < 0 || dy * dz < 0 || dx * dz < 0)) continue;
              if ((dx | dy | dz) == 0 || a < 0 || b < 0 || c < 0 || a >= nx || b >= ny || c >= nz)
                continue;
              m.connec.push_back(id(a, b, c));
            }
        m.degree.push_back(static_cast<std::int32_t>(m.connec.size()) + 1 - m.rstart.back());
      }
  m.rstart.push_back(static_cast<std::int32_t>(m.connec.size()) + 1);
  return m;
}

// The mesh with its nodes numbered at random (fixed seed), each list in the order of
// the new numbers, as a model merged from pieces reaches the renumbering.
Mesh shuffled(const Mesh& m) {
  std::vector<std::int32_t> to(static_cast<std::size_t>(m.n));  // to[old - 1] = new
  for (std::int32_t i = 0; i < m.n; ++i) to[static_cast<std::size_t>(i)] = i + 1;
  std::mt19937_64 rng(12345);
  std::shuffle(to.begin(), to.end(), rng);
  std::vector<std::int32_t> from(static_cast<std::size_t>(m.n));  // from[new - 1] = old
  for (std::int32_t i = 0; i < m.n; ++i) from[static_cast<std::size_t>(to[static_cast<std::size_t>(i)] - 1)] = i + 1;
  Mesh r;
  r.n = m.n;
  for (std::int32_t k = 1; k <= m.n; ++k) {
    const std::int32_t old = from[static_cast<std::size_t>(k - 1)];
    r.rstart.push_back(static_cast<std::int32_t>(r.connec.size()) + 1);
    const std::int32_t first = m.rstart[static_cast<std::size_t>(old - 1)] - 1;
    const std::int32_t len = m.degree[static_cast<std::size_t>(old - 1)];
    for (std::int32_t q = 0; q < len; ++q)
      r.connec.push_back(to[static_cast<std::size_t>(m.connec[static_cast<std::size_t>(first + q)] - 1)]);
    r.degree.push_back(len);
  }
  r.rstart.push_back(static_cast<std::int32_t>(r.connec.size()) + 1);
  return r;
}

void renumber(benchmark::State& state, const Mesh& m, std::int32_t optpro) {
  const std::int32_t wrklen = 6 * m.n + 3;
  std::vector<std::int32_t> degree = m.degree, connec = m.connec, permut(m.n), work(wrklen);
  std::int64_t bw = 0, pr = 0;
  std::int32_t error = 0, space = 0;
  for (auto _ : state) {
    nivro::GPSREN(m.n, OneBased<std::int32_t>(degree.data(), degree.size()),
                  OneBased<const std::int32_t>(m.rstart.data(), m.rstart.size()),
                  OneBased<std::int32_t>(connec.data(), connec.size()), 0, optpro, wrklen,
                  OneBased<std::int32_t>(permut.data(), permut.size()),
                  OneBased<std::int32_t>(work.data(), work.size()), bw, pr, error, space);
    benchmark::DoNotOptimize(permut.data());
  }
  if (error != 0) state.SkipWithError("renumbering failed");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(m.connec.size()));
  state.counters["nodes"] = m.n;
  state.counters["entries"] = static_cast<double>(m.connec.size());
  state.counters["bandwidth"] = static_cast<double>(bw);
  state.counters["profile"] = static_cast<double>(pr);
}

void BM_Tri(benchmark::State& state) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  static Mesh m;
  if (m.n != side * side) m = grid(side, side, 1, true);
  renumber(state, m, static_cast<std::int32_t>(state.range(1)));
}
BENCHMARK(BM_Tri)
    ->ArgsProduct({{100, 316, 447}, {0, 1}})
    ->ArgNames({"side", "optpro"})
    ->Unit(benchmark::kMillisecond);

// Plane grids of 100x100, 316x316 and 447x447 nodes; brick grids of 22^3, 46^3, 58^3.
void BM_Quad(benchmark::State& state) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  static Mesh m;
  if (m.n != side * side) m = grid(side, side, 1);
  renumber(state, m, static_cast<std::int32_t>(state.range(1)));
}
BENCHMARK(BM_Quad)
    ->ArgsProduct({{100, 316, 447}, {0, 1}})
    ->ArgNames({"side", "optpro"})
    ->Unit(benchmark::kMillisecond);

void BM_Brick(benchmark::State& state) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  static Mesh m;
  if (m.n != side * side * side) m = grid(side, side, side);
  renumber(state, m, static_cast<std::int32_t>(state.range(1)));
}
BENCHMARK(BM_Brick)
    ->ArgsProduct({{22, 46, 58}, {0, 1}})
    ->ArgNames({"side", "optpro"})
    ->Unit(benchmark::kMillisecond);

// Plates of 100x100x4 and 224x224x4 nodes.
void BM_Plate(benchmark::State& state) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  static Mesh m;
  if (m.n != side * side * 4) m = grid(side, side, 4);
  renumber(state, m, static_cast<std::int32_t>(state.range(1)));
}
BENCHMARK(BM_Plate)
    ->ArgsProduct({{100, 224}, {0}})
    ->ArgNames({"side", "optpro"})
    ->Unit(benchmark::kMillisecond);

// The pseudo-diameter search of the whole mesh from its corner node 1 (the start node
// the driver picks): mode 0 one root at a time, 1 batches in the search's order, 2
// batches of close roots (what GPSDIA does).
void BM_Search(benchmark::State& state) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  const bool brick = state.range(1) != 0;
  const auto mode = static_cast<int>(state.range(2));
  static Mesh m;
  const std::int32_t n = brick ? side * side * side : side * side;
  if (m.n != n) m = brick ? grid(side, side, side) : grid(side, side, 1);
  const std::int32_t availb = 2 * m.n + 1;
  std::vector<std::int32_t> degree = m.degree, connec = m.connec, work(3 * availb);
  nivro::Graph g = SearchGraph(m, degree, connec);
  nivro::Diameter d;
  nivro::Status st;
  bool ok = true;
  for (auto _ : state) {
    ok = nivro::DiameterSearch(g, OneBased<std::int32_t>(work.data(), work.size()), 1, availb, 1,
                               m.n, d, st, mode == 0 ? 0 : 4, nivro::LevelSizeBatch::kLanes,
                               mode == 2);
    benchmark::DoNotOptimize(work.data());
  }
  if (!ok) state.SkipWithError("search failed");
  state.counters["nodes"] = m.n;
  state.counters["depth"] = d.depth;
  state.counters["width"] = d.wb;
}
BENCHMARK(BM_Search)
    ->ArgsProduct({{316}, {0}, {0, 1, 2}})
    ->ArgsProduct({{34}, {1}, {0, 1, 2}})
    ->ArgNames({"side", "brick", "mode"})
    ->Unit(benchmark::kMillisecond);

// Fully shuffled solids: bricks (26 neighbours) and tetrahedra (14) of 37^3 (50,653) and
// 54^3 (157,464) nodes, renumbered by GPSREN, and Boost's King ordering of the same
// graph (adjacency list built outside the timing) to compare with.
const Mesh& ShuffledSolid(std::int32_t side, bool tets) {
  static Mesh m;
  static std::int32_t made_side = 0;
  static bool made_tets = false;
  if (made_side != side || made_tets != tets) {
    m = shuffled(grid(side, side, side, false, tets));
    made_side = side;
    made_tets = tets;
  }
  return m;
}

void BM_ShuffledSolid(benchmark::State& state) {
  const Mesh& m = ShuffledSolid(static_cast<std::int32_t>(state.range(0)), state.range(1) != 0);
  renumber(state, m, static_cast<std::int32_t>(state.range(2)));
}
BENCHMARK(BM_ShuffledSolid)
    ->ArgsProduct({{37, 54}, {0, 1}, {0}})
    ->ArgNames({"side", "tets", "optpro"})
    ->Unit(benchmark::kMillisecond);

// The pseudo-diameter search alone on the shuffled solids, on one thread and on as many
// as the search takes.
void BM_SearchSolid(benchmark::State& state) {
  const Mesh& m = ShuffledSolid(static_cast<std::int32_t>(state.range(0)), state.range(1) != 0);
  const auto threads = static_cast<int>(state.range(2));
  const bool least = state.range(3) != 0;
  const std::int32_t availb = 2 * m.n + 1;
  std::vector<std::int32_t> degree = m.degree, connec = m.connec, work(3 * availb);
  nivro::Graph g = SearchGraph(m, degree, connec);
  // The driver's start node: the first of smallest degree.
  std::int32_t stnode = 1;
  for (std::int32_t i = 1; i <= m.n; ++i)
    if (m.degree[static_cast<std::size_t>(i - 1)] < m.degree[static_cast<std::size_t>(stnode - 1)]) stnode = i;
  nivro::Diameter d;
  nivro::Status st;
  bool ok = true;
  std::int32_t first_limit = 0;
  if (least) {
    ok = nivro::DiameterSearch(g, OneBased<std::int32_t>(work.data(), work.size()), 1, availb, stnode,
                               m.n, d, st, 4, nivro::LevelSizeBatch::kLanes, true, threads);
    first_limit = d.wb + 1;
  }
  for (auto _ : state) {
    ok = ok && nivro::DiameterSearch(g, OneBased<std::int32_t>(work.data(), work.size()), 1, availb, stnode,
                                     m.n, d, st, 4, nivro::LevelSizeBatch::kLanes, true, threads,
                                     first_limit);
    benchmark::DoNotOptimize(work.data());
  }
  if (!ok) state.SkipWithError("search failed");
  state.counters["depth"] = d.depth;
  state.counters["width"] = d.wb;
}
BENCHMARK(BM_SearchSolid)
    ->ArgsProduct({{37, 54}, {0, 1}, {1, 0}, {0}})
    ->Args({54, 0, 0, 1})
    ->ArgNames({"side", "tets", "threads", "least"})
    ->Unit(benchmark::kMillisecond);

void BM_KingSolid(benchmark::State& state) {
  const Mesh& m = ShuffledSolid(static_cast<std::int32_t>(state.range(0)), state.range(1) != 0);
  std::vector<std::pair<std::int32_t, std::int32_t>> edges;
  for (std::int32_t i = 1; i <= m.n; ++i) {
    const std::int32_t first = m.rstart[static_cast<std::size_t>(i - 1)] - 1;
    for (std::int32_t q = 0; q < m.degree[static_cast<std::size_t>(i - 1)]; ++q) {
      const std::int32_t j = m.connec[static_cast<std::size_t>(first + q)];
      if (i < j) edges.emplace_back(i - 1, j - 1);
    }
  }
  using G = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
  const G g(edges.begin(), edges.end(), static_cast<std::size_t>(m.n));
  std::vector<std::size_t> inverse(static_cast<std::size_t>(m.n));
  for (auto _ : state) {
    boost::king_ordering(g, inverse.rbegin());
    benchmark::DoNotOptimize(inverse.data());
  }
  state.counters["nodes"] = m.n;
}
BENCHMARK(BM_KingSolid)
    ->ArgsProduct({{37, 54}, {0, 1}})
    ->ArgNames({"side", "tets"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
