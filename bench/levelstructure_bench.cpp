// Speed of the level-structure renumbering in core on structured meshes of 10^4 to
// 2x10^5 nodes: 3-node triangles (6 neighbours a node), 4-node quadrilaterals (8),
// 8-node bricks (26) and plates of bricks four nodes thick. From a corner the triangle
// grid's last level is the far corner; the other grids end in a wide last level, and
// the pseudo-diameter search roots one width-limited structure at each of its nodes.
// BM_Search times that search alone, one root at a time, in batches taken in the
// search's order, and in batches of close roots, so the three compare within one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "optimiser/levelstructure/levelstructure.h"
#include "optimiser/levelstructure/levelstructure_internal.h"

namespace {

using runtime::OneBased;

struct Mesh {
  std::int32_t n = 0;
  std::vector<std::int32_t> degree, rstart, connec;
};

// Node grid nx x ny x nz (nz = 1 for a plane); every node is joined to the nodes of the
// elements around it, as the element-card rule gives for quads and bricks.
Mesh grid(std::int32_t nx, std::int32_t ny, std::int32_t nz, bool triangles = false) {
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
              if ((dx | dy | dz) == 0 || a < 0 || b < 0 || c < 0 || a >= nx || b >= ny || c >= nz)
                continue;
              m.connec.push_back(id(a, b, c));
            }
        m.degree.push_back(static_cast<std::int32_t>(m.connec.size()) + 1 - m.rstart.back());
      }
  m.rstart.push_back(static_cast<std::int32_t>(m.connec.size()) + 1);
  return m;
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
  nivro::Graph g;
  g.n = m.n;
  g.degree = OneBased<std::int32_t>(degree.data(), degree.size());
  g.rstart = OneBased<const std::int32_t>(m.rstart.data(), m.rstart.size());
  g.connec = OneBased<std::int32_t>(connec.data(), connec.size());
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

}  // namespace
