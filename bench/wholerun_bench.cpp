// Whole-run benchmark: generates test models into a temporary folder and times, in
// interleaved runs, the nivro program (start to exit: reading, connectivity,
// renumbering, renumbering file, new interface file, log), the Boost King-ordering peer
// (read + order + write) and the I/O floor (read the input, write as much). Prints one
// table: medians, the ratios to the peer and to the floor, the same mesh run out of
// core (superelement level 2) where that road exists, and the peak memory.
//   wholerun_bench [--quick] [--repeats N] [--only TEXT] [--keep] [--against NIVRO]
// --against runs another nivro binary (an earlier build) on every model as well and
// checks that its renumbering file and new interface file are the same bytes (the text
// lines of the DATE record excepted). Exit status 1 when the peer failed or an output
// differed from the other build's; a model that nivro does not renumber shows n/a.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/modelgen.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  double ms = 0;
  long rss_kb = 0;
  int status = -1;
};

// Runs ARGV in DIR with standard input from /dev/null and its output into files there.
Outcome Spawn(const fs::path& dir, const std::vector<std::string>& argv) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  Outcome o;
  if (pid < 0) return o;
  int status = 0;
  rusage ru{};
  while (::wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
  }
  o.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  o.rss_kb = ru.ru_maxrss;
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

struct Case {
  bench::ModelSpec recipe;
  std::string label;
  bool with_out_of_core = false;  // also run the mesh at level 2
};

std::string Label(const bench::ModelSpec& s) {
  char b[96];
  std::snprintf(b, sizeof b, "%s %dk %s L%d", bench::ShapeName(s.shape), s.target_nodes / 1000,
                bench::NumberingName(s.numbering), s.level);
  return b;
}

std::vector<Case> Matrix(bool quick) {
  using bench::Numbering;
  using bench::Shape;
  struct Row {
    std::int32_t nodes, level;
    Numbering numbering;
  };
  std::vector<Row> rows = {{10000, 0, Numbering::kMeshed}, {10000, 0, Numbering::kShuffled}};
  if (!quick) {
    rows.insert(rows.end(), {{10000, 1, Numbering::kMeshed},
                             {18000, 0, Numbering::kMeshed},
                             {18000, 0, Numbering::kBlocks},
                             {50000, 0, Numbering::kBlocks},
                             {50000, 0, Numbering::kShuffled},
                             {160000, 0, Numbering::kBlocks},
                             {160000, 0, Numbering::kShuffled},
                             {160000, 1, Numbering::kBlocks},
                             {160000, 1, Numbering::kShuffled}});
  }
  std::vector<Case> cases;
  std::uint64_t seed = 1;
  for (Shape shape : {Shape::kQuad, Shape::kTri, Shape::kBrick, Shape::kTet}) {
    for (const Row& r : rows) {
      Case c;
      c.recipe = bench::ModelSpec{shape, r.nodes, r.level, r.numbering, seed++};
      c.label = Label(c.recipe);
      c.with_out_of_core = r.level == 0;
      cases.push_back(c);
    }
  }
  return cases;
}

// A folder holding MODEL.FEM and the command input file of a bandwidth run.
void Prepare(const fs::path& dir, const bench::ModelSpec& recipe, bench::ModelFacts& facts) {
  fs::create_directories(dir);
  facts = bench::WriteModel(recipe, (dir / "MODEL.FEM").string());
  std::FILE* f = std::fopen((dir / "RUN.JNL").c_str(), "w");
  if (f == nullptr) throw std::runtime_error("cannot write the command input file");
  std::fputs("MODEL\nNO\nYES\nMODELOUT\nYES\nMODEL\nBANDWIDTH\n", f);
  std::fclose(f);
}

void Clean(const fs::path& dir) {
  for (const char* name : {"MODELOUT.FEM", "MODEL.PRT", "NIVRO.MLG", "peer.txt", "floor.FEM"}) {
    std::error_code ec;
    fs::remove(dir / name, ec);
  }
}

bool NivroWrote(const fs::path& dir) {
  std::error_code ec;
  return fs::file_size(dir / "MODELOUT.FEM", ec) > 0 && !ec && fs::exists(dir / "MODEL.PRT");
}

// Same lines, except within the four lines after a DATE card (date, time, user, host).
// Read line by line: the runner's own memory at a fork would count in the child's peak.
bool SameOutput(const fs::path& a, const fs::path& b, bool fem) {
  std::FILE* fa = std::fopen(a.c_str(), "r");
  std::FILE* fb = std::fopen(b.c_str(), "r");
  bool same = fa != nullptr && fb != nullptr;
  char x[512], y[512];
  std::size_t date_until = 0;
  for (std::size_t i = 0; same; ++i) {
    const bool more_a = std::fgets(x, sizeof x, fa) != nullptr;
    const bool more_b = std::fgets(y, sizeof y, fb) != nullptr;
    if (more_a != more_b) same = false;
    if (!more_a || !same) break;
    if (fem && std::strncmp(x, "DATE    ", 8) == 0) date_until = i + 5;
    if (std::strcmp(x, y) != 0 && i >= date_until) same = false;
  }
  if (fa != nullptr) std::fclose(fa);
  if (fb != nullptr) std::fclose(fb);
  return same;
}

// Runs REFERENCE on the model of DIR in a folder of its own; true when it writes what
// the last nivro run in DIR wrote.
bool SameAsReference(const fs::path& dir, const std::string& reference) {
  const fs::path ref = dir / "reference";
  fs::create_directories(ref);
  for (const char* name : {"MODEL.FEM", "RUN.JNL"}) {
    fs::copy_file(dir / name, ref / name, fs::copy_options::overwrite_existing);
  }
  Clean(ref);
  Spawn(ref, {reference, "/INTERFACE=LINE", "/COMMAND-FILE=RUN", "/FORCED-EXIT"});
  const bool same = NivroWrote(dir) == NivroWrote(ref) &&
                    (!NivroWrote(dir) || (SameOutput(dir / "MODEL.PRT", ref / "MODEL.PRT", false) &&
                                          SameOutput(dir / "MODELOUT.FEM", ref / "MODELOUT.FEM", true)));
  std::error_code ec;
  fs::remove_all(ref, ec);
  return same;
}

std::string Cell(std::optional<double> v, const char* fmt) {
  if (!v) return "n/a";
  char b[32];
  std::snprintf(b, sizeof b, fmt, *v);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false, keep = false;
  int repeats = 5;
  std::string only, reference;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--quick") {
      quick = true;
    } else if (a == "--keep") {
      keep = true;
    } else if (a == "--repeats" && i + 1 < argc) {
      repeats = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--against" && i + 1 < argc) {
      reference = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: wholerun_bench [--quick] [--repeats N] [--only TEXT] [--keep] [--against NIVRO]\n");
      return 2;
    }
  }
  char templ[] = "/tmp/nivro-bench-XXXXXX";
  if (::mkdtemp(templ) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = templ;
  const std::string nivro = NIVRO_BINARY, peer = PEER_BINARY, floor = FLOOR_BINARY;
  const std::vector<std::string> nivro_args = {nivro, "/INTERFACE=LINE", "/COMMAND-FILE=RUN",
                                               "/FORCED-EXIT"};

  std::printf("Whole run, medians of %d interleaved runs (ms); models in %s\n", repeats, root.c_str());
  std::printf("%-24s %7s %9s %9s %6s %8s %7s %9s %6s %8s %8s\n", "model", "nodes", "nivro",
              "peer", "ratio", "floor", "xfloor", "ooc", "ooc/in", "rss MB", "peer MB");
  int failures = 0;
  for (const Case& c : Matrix(quick)) {
    if (!only.empty() && c.label.find(only) == std::string::npos) continue;
    const fs::path dir = root / std::to_string(c.recipe.seed);
    const fs::path odir = root / (std::to_string(c.recipe.seed) + "-ooc");
    bench::ModelFacts facts, ofacts;
    Prepare(dir, c.recipe, facts);
    if (c.with_out_of_core) {
      bench::ModelSpec o = c.recipe;
      o.level = 2;
      Prepare(odir, o, ofacts);
    }
    std::vector<double> tn, tp, tf, to;
    long rss = 0, prss = 0;
    bool nivro_ok = true, ooc_ok = c.with_out_of_core;
    for (int r = 0; r < repeats; ++r) {
      Clean(dir);
      const Outcome n = Spawn(dir, nivro_args);
      nivro_ok = nivro_ok && n.status == 0 && NivroWrote(dir);
      tn.push_back(n.ms);
      rss = std::max(rss, n.rss_kb);
      const Outcome p = Spawn(dir, {peer, "MODEL.FEM", "peer.txt"});
      if (p.status != 0) ++failures;
      tp.push_back(p.ms);
      prss = std::max(prss, p.rss_kb);
      tf.push_back(Spawn(dir, {floor, "MODEL.FEM", "floor.FEM"}).ms);
      if (ooc_ok) {
        Clean(odir);
        const Outcome o = Spawn(odir, nivro_args);
        ooc_ok = o.status == 0 && NivroWrote(odir);
        to.push_back(o.ms);
      }
    }
    std::string verdict;
    if (!reference.empty()) {
      const bool same = SameAsReference(dir, reference) && (!c.with_out_of_core || SameAsReference(odir, reference));
      verdict = same ? "  same as reference" : "  DIFFERS FROM REFERENCE";
      if (!same) ++failures;
    }
    const double mn = Median(tn), mp = Median(tp), mf = Median(tf);
    std::optional<double> vn, ratio, xfloor, vo, oratio;
    if (nivro_ok) {
      vn = mn;
      ratio = mn / mp;
      xfloor = mn / mf;
    }
    if (ooc_ok) {
      vo = Median(to);
      if (nivro_ok) oratio = *vo / mn;
    }
    std::printf("%-24s %7d %9s %9.1f %6s %8.1f %7s %9s %6s %8.1f %8.1f%s\n", c.label.c_str(),
                facts.nodes, Cell(vn, "%.1f").c_str(), mp, Cell(ratio, "%.2f").c_str(), mf,
                Cell(xfloor, "%.1f").c_str(), Cell(vo, "%.1f").c_str(), Cell(oratio, "%.2f").c_str(),
                rss / 1024.0, prss / 1024.0, verdict.c_str());
    std::fflush(stdout);
    if (!keep) {
      std::error_code ec;
      fs::remove_all(dir, ec);
      fs::remove_all(odir, ec);
    }
  }
  std::printf("n/a: the run wrote no new interface file (see NIVRO.MLG of the model with --keep)\n");
  if (!keep) {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return failures == 0 ? 0 : 1;
}
