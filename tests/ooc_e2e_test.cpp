// End-to-end tests of the out-of-core road: the adjacency on a scratch MD file gives
// the same renumbering file and new interface file as in core, and a failing transfer
// on the MD file ends the run with its messages and without output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/test_dir.h"
#include "runtime/cards.h"
#include "tests/e2e.h"

namespace {

namespace fs = std::filesystem;

using platform::testing::ReadFile;
using platform::testing::ReadLines;

std::string Card(std::string_view name, float v1 = 0, float v2 = 0, float v3 = 0, float v4 = 0) {
  const std::array<float, 4> v{v1, v2, v3, v4};
  std::array<char, runtime::kCardLineLength> line{};
  runtime::FormatCard(name, std::span<const float, 4>(v), std::span<char, 72>(line));
  return std::string(line.data(), line.size());
}

// A grid of NX x NY nodes joined by quadrilaterals (type 24), at superelement level
// LEVEL, its nodes numbered in a scrambled order (a fixed permutation).
std::vector<std::string> QuadGrid(int level, int nx, int ny) {
  const int n = nx * ny;
  std::vector<int> number(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) number[static_cast<std::size_t>(k)] = k + 1;
  std::uint32_t seed = 12345;
  for (int k = n - 1; k > 0; --k) {
    seed = seed * 1103515245u + 12345u;
    std::swap(number[static_cast<std::size_t>(k)], number[(seed >> 8) % static_cast<std::uint32_t>(k + 1)]);
  }
  auto node = [&](int i, int j) { return static_cast<float>(number[static_cast<std::size_t>(j * nx + i)]); };
  std::vector<std::string> lines = {Card("IDENT", static_cast<float>(level), 1)};
  for (int k = 1; k <= n; ++k) lines.push_back(Card("GCOORD", static_cast<float>(k), static_cast<float>(k)));
  int e = 0;
  for (int j = 0; j + 1 < ny; ++j) {
    for (int i = 0; i + 1 < nx; ++i) {
      ++e;
      lines.push_back(Card("GELMNT1", static_cast<float>(e), static_cast<float>(e), 24));
      lines.push_back(Card("", node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)));
    }
  }
  lines.push_back(Card("IEND"));
  return lines;
}

void WriteLines(const fs::path& p, const std::vector<std::string>& lines) {
  std::ofstream out(p);
  for (const std::string& l : lines) out << l << '\n';
}

const char* kModelAnswers[] = {"MODEL", "NO", "YES", "OUT", "YES", "OUT"};

class OutOfCore : public platform::testing::TempDirTest {
 protected:
  // Runs the out-of-core test binary in subdirectory SUB (made afresh, with MODEL.FEM
  // from LINES) in MODE, answering WHAT (BANDWIDTH or PROFILE). Returns the exit code.
  int Run(const std::string& sub, const std::string& mode, const std::vector<std::string>& lines,
          const std::string& what) {
    const fs::path d = dir_ / sub;
    fs::remove_all(d);
    fs::create_directories(d);
    WriteLines(d / "MODEL.FEM", lines);
    std::vector<std::string> answers(std::begin(kModelAnswers), std::end(kModelAnswers));
    answers.push_back(what);
    WriteLines(d / "stdin.txt", answers);
    const std::string cmd = "cd '" + d.string() + "' && TMPDIR='" + d.string() + "' '" +
                            NIVRO_OOC_BINARY + "' " + mode +
                            " /INTERFACE=LINE < stdin.txt > stdout.txt 2> stderr.txt";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string Bytes(const std::string& sub, const std::string& name) const {
    return ReadFile(dir_ / sub / name);
  }
  std::vector<std::string> Log(const std::string& sub) const { return ReadLines(dir_ / sub / "NIVRO.MLG"); }
  // Names in SUB other than the ones the test put there and the run's files.
  std::vector<std::string> Strays(const std::string& sub) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_ / sub)) {
      const std::string n = e.path().filename().string();
      if (n != "MODEL.FEM" && n != "stdin.txt" && n != "stdout.txt" && n != "stderr.txt" &&
          n != "NIVRO.MLG" && n != "OUT.FEM" && n != "OUT.PRT" && n != "OUT.JNL")
        out.push_back(n);
    }
    return out;
  }
};

const char kOocLine[] = "Out of core version of NIVRO is used, Connectivity table stored on file.";

// Each model of the project, forced out of core with a pool of four buffers, gives the
// renumbering file and the new interface file of the in-core run, byte for byte, with
// the lists held in memory and with them kept on the file.
TEST_F(OutOfCore, ModelsGiveTheInCoreFiles) {
  std::vector<std::string> models;
  for (const auto& e : fs::directory_iterator(fs::path(NIVRO_TEST_DATA) / "models"))
    if (fs::exists(e.path() / "MODEL.FEM")) models.push_back(e.path().filename().string());
  std::sort(models.begin(), models.end());
  ASSERT_GE(models.size(), 13u);
  for (const std::string& model : models) {
    const std::vector<std::string> lines =
        ReadLines(fs::path(NIVRO_TEST_DATA) / "models" / model / "MODEL.FEM");
    for (const char* what : {"BANDWIDTH", "PROFILE"}) {
      SCOPED_TRACE(model + " " + what);
      ASSERT_EQ(Run("core", "core", lines, what), 0);
      EXPECT_FALSE(Bytes("core", "OUT.FEM").empty());
      for (const char* mode : {"ooc-small", "file-ooc-small"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Run("ooc", mode, lines, what), 0);
        EXPECT_EQ(Bytes("ooc", "OUT.PRT"), Bytes("core", "OUT.PRT"));
        EXPECT_EQ(Bytes("ooc", "OUT.FEM"), Bytes("core", "OUT.FEM"));
        EXPECT_TRUE(e2e::TextsInOrder(Log("ooc"), {kOocLine, "MD-FILE    1 OPENED ON UNIT  11"}));
        EXPECT_TRUE(Strays("ooc").empty());
      }
    }
  }
}

// A 50 x 40 grid at level 2 goes out of core by itself (its 2,000 slots of 2,000 words
// are far more than the pool holds); at level 1 it stays in core. Both give the same
// renumbering, and new interface files that differ only in the IDENT card.
TEST_F(OutOfCore, NaturalRoadOfALevel2Grid) {
  for (const char* what : {"BANDWIDTH", "PROFILE"}) {
    SCOPED_TRACE(what);
    ASSERT_EQ(Run("l1", "core", QuadGrid(1, 50, 40), what), 0);
    ASSERT_EQ(Run("l2", "core", QuadGrid(2, 50, 40), what), 0);
    EXPECT_FALSE(e2e::TextsInOrder(Log("l1"), {kOocLine}));
    EXPECT_TRUE(e2e::TextsInOrder(Log("l2"), {kOocLine, "NUMBER OF BUFFERS=  777"}));
    EXPECT_EQ(Bytes("l2", "OUT.PRT"), Bytes("l1", "OUT.PRT"));
    std::vector<std::string> f1 = ReadLines(dir_ / "l1" / "OUT.FEM");
    std::vector<std::string> f2 = ReadLines(dir_ / "l2" / "OUT.FEM");
    ASSERT_EQ(f1.size(), f2.size());
    ASSERT_FALSE(f1.empty());
    EXPECT_NE(f1[0], f2[0]);
    f2[0] = f1[0];
    EXPECT_EQ(f1, f2);
    EXPECT_TRUE(Strays("l2").empty());
  }
}

// At level 2 the slots of N words pass the file's word limit from 46,341 nodes on:
// such a model is refused before its lists are built.
TEST_F(OutOfCore, Level2BeyondTheFileLimitIsRefused) {
  EXPECT_EQ(Run("big", "core", QuadGrid(2, 46341, 1), "BANDWIDTH"), 3);
  EXPECT_TRUE(e2e::TextsInOrder(Log("big"), {" Not enough work space to",
                                             " optimize this interface file",
                                             " with connectivity table on file."}));
  EXPECT_FALSE(e2e::TextsInOrder(Log("big"), {"BANDWIDTH BEFORE"}));
  EXPECT_FALSE(fs::exists(dir_ / "big" / "OUT.FEM"));
  EXPECT_FALSE(fs::exists(dir_ / "big" / "OUT.PRT"));
}

// A transfer of the MD file that fails (a full device, a write that makes no progress,
// a read error) ends the run with the reports of the layers and of the stage that met
// it: FIGELF's line, the out-of-core end, or "ISTAT,ISPACE" and the out-of-core end;
// exit status 3. No new interface file, no renumbering file and no scratch file are
// left. So with the lists held in memory while they are built and renumbered, and with
// them kept on the file (the road of lists too large to hold).
TEST_F(OutOfCore, FailingTransfersEndTheRun) {
  const std::vector<std::string> grid = QuadGrid(1, 50, 40);
  struct Case {
    std::string mode;
    std::vector<std::string> lines;  // expected in the log, in order
  };
  for (const std::string road : {"", "file-"}) {
    SCOPED_TRACE(road.empty() ? "lists held" : "lists on the file");
    ASSERT_EQ(Run("count", road + "ooc-small", grid, "BANDWIDTH"), 0);
    const std::string counts = Bytes("count", "stderr.txt");
    long long reads = 0, writes = 0;
    ASSERT_EQ(std::sscanf(counts.c_str(), "MD transfers: reads %lld writes %lld", &reads, &writes), 2)
        << counts;
    const std::string w = "W-" + std::to_string(writes / 2);
    std::vector<Case> cases = {
        {"fail-W-1-28", {"Error status from direct access CIO write:", " ERROR WRITING BUFFER TO FILE",
                         " *** ERROR RETURN FROM MAWS02 ***", " *** FIGELF Error writing connection table."}},
        {"fail-R-" + std::to_string(reads) + "-5",
         {"Error status from direct access CIO read:", " *** ERROR RETURN FROM MARS02 ***",
          "ISTAT,ISPACE", "OUT OF CORE OPTIMAZATION FAILED"}},
    };
    if (road.empty()) {
      // The lists go to the file once, at the end of the elements: most writes are the
      // compaction's, and FIGELF's one read is that of the bandwidth before.
      cases.push_back({"fail-" + w + "-0", {"BANDWIDTH BEFORE", "Error status from direct access CIO write:",
                                            "OUT OF CORE OPTIMAZATION FAILED"}});
      cases.push_back({"fail-R-1-5", {"Error status from direct access CIO read:", "Input/output error",
                                      " *** ERROR RETURN FROM MARS02 ***",
                                      " *** FIGELF Error writing connection table."}});
    } else {
      cases.push_back({"fail-" + w + "-0", {"Error status from direct access CIO write:",
                                            " *** FIGELF Error writing connection table."}});
      cases.push_back({"fail-R-10-5", {"Error status from direct access CIO read:", "Input/output error",
                                       " *** ERROR RETURN FROM IBWT02 ***", " *** ERROR RETURN FROM MAWS02 ***",
                                       " *** FIGELF Error writing connection table."}});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(c.mode);
      EXPECT_EQ(Run("f", road + c.mode, grid, "BANDWIDTH"), 3);
      EXPECT_FALSE(e2e::TextsInOrder(Log("f"), {"BANDWIDTH  AFTER"}));
      EXPECT_TRUE(e2e::TextsInOrder(Log("f"), c.lines));
      EXPECT_FALSE(fs::exists(dir_ / "f" / "OUT.FEM"));
      EXPECT_FALSE(fs::exists(dir_ / "f" / "OUT.PRT"));
      EXPECT_TRUE(Strays("f").empty());
    }
  }
  // In the small level-0 model with its lists on the file the last read of the file
  // falls in the compaction.
  const std::vector<std::string> level0 =
      ReadLines(fs::path(NIVRO_TEST_DATA) / "models" / "level0" / "MODEL.FEM");
  long long reads = 0;
  ASSERT_EQ(Run("count", "file-ooc-small", level0, "BANDWIDTH"), 0);
  ASSERT_EQ(std::sscanf(Bytes("count", "stderr.txt").c_str(), "MD transfers: reads %lld", &reads), 1);
  EXPECT_EQ(Run("f", "file-fail-R-" + std::to_string(reads) + "-5", level0, "BANDWIDTH"), 3);
  EXPECT_TRUE(e2e::TextsInOrder(Log("f"), {"BANDWIDTH BEFORE", "Error status from direct access CIO read:",
                                           "OUT OF CORE OPTIMAZATION FAILED"}));
  EXPECT_FALSE(e2e::TextsInOrder(Log("f"), {"ISTAT,ISPACE"}));
  EXPECT_FALSE(fs::exists(dir_ / "f" / "OUT.FEM"));
}

}  // namespace
