// Speed of the connectivity builder FIGELF on the run's work array, reading formatted
// element cards from the FEM input unit:
// - a chain of 140,000 2-node elements at superelement level 0, where the slots of 80
//   words a node do not fit into the work array;
// - 8-node brick meshes at level 0: 39^3 nodes (59,319, the largest cube whose lists
//   fit) and 46^3 nodes (97,336, whose 2.4 million list words do not fit: FIGELF must
//   give up with ISTAT -1, and the figure is how long that takes);
// - a plane mesh of 4-node quadrilaterals, 120 x 150 = 18,000 nodes at level 1, where
//   the slots of 80 words fit.
// Each iteration rewinds the input and builds the lists once; the counters give the
// status and the bandwidth and profile of the numbering read.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "optimiser/connectivity.h"
#include "optimiser/optuni.h"
#include "platform/units.h"
#include "runtime/messages.h"

namespace {

using runtime::OneBased;

constexpr std::int64_t kWords = 2000000;
std::vector<std::int32_t> g_w(kWords);

// The words W(START .. START+LEN-1), 1-based.
OneBased<std::int32_t> W(std::int64_t start, std::int64_t len) {
  return OneBased<std::int32_t>(g_w.data() + (start - 1), static_cast<std::size_t>(len));
}

// A FEM input in a temporary directory: IDENT of the level, the elements, IEND.
class FemFile {
 public:
  explicit FemFile(const std::string& name, float level) {
    path_ = (std::filesystem::temp_directory_path() / ("nivro_bench_" + name + ".FEM")).string();
    f_ = std::fopen(path_.c_str(), "w");
    Card("IDENT", level, 1, 0, 0);
  }
  void Card(const char* name, double a, double b, double c, double d) {
    std::fprintf(f_, "%-8s%16.8E%16.8E%16.8E%16.8E\n", name, a, b, c, d);
  }
  // A GELMNT1 element of TYPE with NODES, four a card, the last card padded with zeros.
  void Element(int number, int type, const std::vector<int>& nodes) {
    Card("GELMNT1", number, number, type, 0);
    for (std::size_t i = 0; i < nodes.size(); i += 4) {
      double v[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < 4 && i + k < nodes.size(); ++k) v[k] = nodes[i + k];
      Card("", v[0], v[1], v[2], v[3]);
    }
  }
  // Closes the file and opens it as the FEM input.
  void Open() {
    Card("IEND", 0, 0, 0, 0);
    std::fclose(f_);
    platform::CloseUnit(nivro::OPTUNI().fem_in);
    platform::OpenParams p;
    p.file = path_;
    p.status = platform::OpenStatus::kOld;
    if (platform::OpenUnit(nivro::OPTUNI().fem_in, p) != 0) std::abort();
  }
  ~FemFile() {
    platform::CloseUnit(nivro::OPTUNI().fem_in);
    std::filesystem::remove(path_);
  }

 private:
  std::string path_;
  std::FILE* f_ = nullptr;
};

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  nivro::OPTDEF();
  std::int32_t nstars = 5, mstaru = 5;
  runtime::MESSAG(6, nstars, mstaru);
}

// FIGELF over the open input with the run's layout of the work array for N nodes.
void Build(benchmark::State& state, std::int32_t n, std::int32_t slevel) {
  const std::int64_t np1 = n + 1;
  const std::int64_t p2 = 2 * np1 + 1, p3 = 3 * np1 + 1, p4 = 4 * np1 + 1, p5 = 5 * np1 + 1,
                     p6 = 6 * static_cast<std::int64_t>(n) + 8,
                     p7 = 7 * static_cast<std::int64_t>(n) + 9;
  const std::int32_t lim = 1999998 - 7 * n;
  std::int32_t nexcl1 = 0, nexcl2 = 0, istat = 0;
  std::int64_t bw0 = 0, pr0 = 0;
  for (auto _ : state) {
    platform::RewindUnit(nivro::OPTUNI().fem_in);
    nivro::FIGELF("FORMATTED  ", n, 2147483647, lim, nexcl1, nexcl2, 1, W(p6, np1), W(p3, np1),
                  W(p4, np1), W(p5, np1 + 1), W(p7, kWords - p7 + 1), 0, W(p2, np1), bw0, pr0,
                  n, slevel, istat);
    benchmark::DoNotOptimize(g_w.data());
  }
  state.counters["nodes"] = n;
  state.counters["istat"] = istat;
  state.counters["bandwidth"] = static_cast<double>(bw0);
  state.counters["profile"] = static_cast<double>(pr0);
  state.counters["rstart_nact"] = istat == 0 ? W(p5, np1)(static_cast<std::size_t>(n)) : -1;
}

void BM_ChainLevel0(benchmark::State& state) {
  Setup();
  const int n = static_cast<int>(state.range(0));
  FemFile fem("chain", 0);
  for (int e = 1; e < n; ++e) fem.Element(e, 15, {e, e + 1});
  fem.Open();
  Build(state, n, 0);
}
BENCHMARK(BM_ChainLevel0)->Arg(140000)->ArgName("nodes")->Unit(benchmark::kMillisecond);

void BM_BrickLevel0(benchmark::State& state) {
  Setup();
  const int s = static_cast<int>(state.range(0));
  FemFile fem("brick", 0);
  auto id = [&](int x, int y, int z) { return 1 + x + s * (y + s * z); };
  int e = 0;
  for (int z = 0; z + 1 < s; ++z)
    for (int y = 0; y + 1 < s; ++y)
      for (int x = 0; x + 1 < s; ++x) {
        fem.Element(++e, 21,
                    {id(x, y, z), id(x + 1, y, z), id(x + 1, y + 1, z), id(x, y + 1, z),
                     id(x, y, z + 1), id(x + 1, y, z + 1), id(x + 1, y + 1, z + 1),
                     id(x, y + 1, z + 1)});
      }
  fem.Open();
  Build(state, s * s * s, 0);
}
BENCHMARK(BM_BrickLevel0)->Arg(39)->Arg(46)->ArgName("side")->Unit(benchmark::kMillisecond);

void BM_QuadLevel1(benchmark::State& state) {
  Setup();
  const int nx = 120, ny = static_cast<int>(state.range(0)) / nx;
  FemFile fem("quad", 1);
  auto id = [&](int x, int y) { return 1 + x + nx * y; };
  int e = 0;
  for (int y = 0; y + 1 < ny; ++y)
    for (int x = 0; x + 1 < nx; ++x)
      fem.Element(++e, 24, {id(x, y), id(x + 1, y), id(x + 1, y + 1), id(x, y + 1)});
  fem.Open();
  Build(state, nx * ny, 1);
}
BENCHMARK(BM_QuadLevel1)->Arg(18000)->ArgName("nodes")->Unit(benchmark::kMillisecond);

}  // namespace
