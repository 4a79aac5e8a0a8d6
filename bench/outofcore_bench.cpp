// Whole runs of the program on the out-of-core road, each in a child process (so that
// its peak resident size is its own), in a fresh temporary directory:
// - a tetrahedral mesh of 10,164 nodes (22 x 22 x 21, six tetrahedra a cube) at level
//   1, in core and forced out of core with the default pool and with a pool of four
//   buffers; the counters give the times, their ratios to the in-core run (the goal:
//   at most 3) and whether the renumbering files agree;
// - the largest first-level superelement, a 615 x 271 quadrilateral grid of 166,665
//   nodes, and 166,666 nodes (one isolated node more), which is refused with
//   " with connectivity table on file.";
// - the largest higher-level superelement, a 2,317 x 20 grid of 46,340 nodes at level 2
//   (slots of N words: an 8.6 GB file in words), with the peak disk space it took.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "datahandling/params.h"
#include "optimiser/connectivity.h"
#include "optimiser/entry.h"
#include "optimiser/run.h"
#include "runtime/startup.h"

namespace {

namespace fs = std::filesystem;

// A FEM input: IDENT of the level, the node cards, the elements, IEND; node numbers
// scrambled by a fixed permutation, so that the renumbering has work to do.
class Model {
 public:
  Model(float level, int nodes) : nodes_(nodes), number_(static_cast<std::size_t>(nodes)) {
    for (int k = 0; k < nodes; ++k) number_[static_cast<std::size_t>(k)] = k + 1;
    std::mt19937 rng(7);
    std::shuffle(number_.begin(), number_.end(), rng);
    Card("IDENT", level, 1, 0, 0);
    for (int k = 1; k <= nodes; ++k) Card("GCOORD", k, k, 0, 0);
  }
  // Element of TYPE with the nodes at 0-based grid indices IDX.
  void Element(int type, const std::vector<int>& idx) {
    ++elements_;
    Card("GELMNT1", elements_, elements_, type, 0);
    for (std::size_t i = 0; i < idx.size(); i += 4) {
      double v[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < 4 && i + k < idx.size(); ++k)
        v[k] = number_[static_cast<std::size_t>(idx[i + k])];
      Card("", v[0], v[1], v[2], v[3]);
    }
  }
  std::string Text() {
    Card("IEND", 0, 0, 0, 0);
    return out_.str();
  }

 private:
  void Card(const char* name, double a, double b, double c, double d) {
    char line[100];
    std::snprintf(line, sizeof line, "%-8s%16.8E%16.8E%16.8E%16.8E\n", name, a, b, c, d);
    out_ << line;
  }
  int nodes_;
  int elements_ = 0;
  std::vector<int> number_;
  std::ostringstream out_;
};

std::string QuadGrid(float level, int nx, int ny, int extra_nodes = 0) {
  Model m(level, nx * ny + extra_nodes);
  for (int y = 0; y + 1 < ny; ++y)
    for (int x = 0; x + 1 < nx; ++x)
      m.Element(24, {x + nx * y, x + 1 + nx * y, x + 1 + nx * (y + 1), x + nx * (y + 1)});
  return m.Text();
}

std::string TetMesh(int nx, int ny, int nz) {
  Model m(1, nx * ny * nz);
  static const int kTets[6][4] = {{0, 1, 3, 7}, {0, 1, 5, 7}, {0, 2, 3, 7},
                                  {0, 2, 6, 7}, {0, 4, 5, 7}, {0, 4, 6, 7}};
  for (int z = 0; z + 1 < nz; ++z)
    for (int y = 0; y + 1 < ny; ++y)
      for (int x = 0; x + 1 < nx; ++x) {
        int c[8];
        for (int i = 0; i < 8; ++i)
          c[i] = (x + (i & 1)) + nx * ((y + ((i >> 1) & 1)) + ny * (z + ((i >> 2) & 1)));
        for (const auto& t : kTets) m.Element(60, {c[t[0]], c[t[1]], c[t[2]], c[t[3]]});
      }
  return m.Text();
}

enum class Road { kCore, kOutOfCore, kSmallPool };

bool Always(std::int32_t, std::int64_t, std::int64_t) { return true; }
void SmallPool() {
  quardo::DHSPAR().LENGT = 4600;
  quardo::DHSPAR().LENEXT = 0;
}

struct Outcome {
  double seconds = 0;
  double max_rss_kb = 0;
  double peak_disk_bytes = 0;
  std::string prt;  // the renumbering file
  std::string log;  // NIVRO.MLG
};

// Runs the program on FEM in a fresh directory, in a child process, on ROAD.
Outcome RunProgram(const std::string& fem, Road road) {
  const fs::path dir = fs::temp_directory_path() / ("nivro_ooc_bench_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "MODEL.FEM") << fem;
  std::ofstream(dir / "answers.txt") << "MODEL\nNO\nYES\nOUT\nYES\nOUT\nBANDWIDTH\n";
  struct statvfs before {};
  ::statvfs(dir.c_str(), &before);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) std::_Exit(90);
    ::setenv("TMPDIR", dir.c_str(), 1);
    if (!std::freopen("answers.txt", "r", stdin) || !std::freopen("/dev/null", "w", stdout))
      std::_Exit(91);
    if (road != Road::kCore) nivro::SetOutOfCoreDecision(Always);
    if (road == Road::kSmallPool) nivro::SetMdOpeningHook(SmallPool);
    runtime::STOPRC(nivro::ProgramEntry({"/INTERFACE=LINE"}));
  }
  Outcome o;
  struct rusage ru {};
  int status = 0;
  double min_free = static_cast<double>(before.f_bavail) * before.f_frsize;
  for (;;) {
    const pid_t r = ::wait4(pid, &status, WNOHANG, &ru);
    if (r == pid || r < 0) break;
    struct statvfs now {};
    if (::statvfs(dir.c_str(), &now) == 0)
      min_free = std::min(min_free, static_cast<double>(now.f_bavail) * now.f_frsize);
    ::usleep(20000);
  }
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  o.max_rss_kb = static_cast<double>(ru.ru_maxrss);
  o.peak_disk_bytes = static_cast<double>(before.f_bavail) * before.f_frsize - min_free;
  auto slurp = [&](const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  o.prt = slurp("OUT.PRT");
  o.log = slurp("NIVRO.MLG");
  fs::remove_all(dir);
  return o;
}

void BM_Tet10kForcedOutOfCore(benchmark::State& state) {
  const std::string fem = TetMesh(22, 22, 21);
  for (auto _ : state) {
    const Outcome core = RunProgram(fem, Road::kCore);
    const Outcome ooc = RunProgram(fem, Road::kOutOfCore);
    const Outcome small = RunProgram(fem, Road::kSmallPool);
    state.SetIterationTime(ooc.seconds);
    state.counters["core_s"] = core.seconds;
    state.counters["ooc_s"] = ooc.seconds;
    state.counters["small_pool_s"] = small.seconds;
    state.counters["ooc_over_core"] = ooc.seconds / core.seconds;
    state.counters["small_over_core"] = small.seconds / core.seconds;
    state.counters["same_prt"] = !core.prt.empty() && core.prt == ooc.prt && core.prt == small.prt;
  }
}
BENCHMARK(BM_Tet10kForcedOutOfCore)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Level1Largest(benchmark::State& state) {
  const int extra = static_cast<int>(state.range(0));  // 0: 166,665 nodes; 1: 166,666
  const std::string fem = QuadGrid(1, 615, 271, extra);
  for (auto _ : state) {
    const Outcome o = RunProgram(fem, Road::kCore);
    state.SetIterationTime(o.seconds);
    state.counters["nodes"] = 615 * 271 + extra;
    state.counters["max_rss_kb"] = o.max_rss_kb;
    state.counters["peak_disk_mb"] = o.peak_disk_bytes / 1e6;
    state.counters["renumbered"] = !o.prt.empty();
    state.counters["refused"] = o.log.find(" with connectivity table on file.") != std::string::npos;
  }
}
BENCHMARK(BM_Level1Largest)->Arg(0)->Arg(1)->ArgName("extra")->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Level2Largest(benchmark::State& state) {
  const std::string fem = QuadGrid(2, 2317, 20);
  for (auto _ : state) {
    const Outcome o = RunProgram(fem, Road::kCore);
    state.SetIterationTime(o.seconds);
    state.counters["nodes"] = 2317 * 20;
    state.counters["file_words_gb"] = 4.0 * 46340.0 * 46340.0 / 1e9;
    state.counters["max_rss_kb"] = o.max_rss_kb;
    state.counters["peak_disk_mb"] = o.peak_disk_bytes / 1e6;
    state.counters["renumbered"] = !o.prt.empty();
  }
}
BENCHMARK(BM_Level2Largest)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
