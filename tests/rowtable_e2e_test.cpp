// End-to-end tests of the row-table fallback: the nivro binary with the level-structure
// driver forced to fail, and a model too deep for either method.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/test_dir.h"
#include "tests/e2e.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory per test (dir_), removed afterwards.
class RowTableRunTest : public platform::testing::TempDirTest {
 protected:
  void CopyIn(const fs::path& from) {
    const fs::path to = dir_ / from.filename();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
  }

  // Runs nivro in the directory with the command file COMMAND; FORCED_ERROR, when not
  // empty, is the ERROR the level-structure driver is taken to return. Returns the exit
  // code (-1 when the process did not exit normally).
  int Run(const std::string& command, const std::string& forced_error) {
    // The forcing program is nivro with the code as its first word (tests/forced_main.cpp).
    std::string cmd = "cd '" + dir_.string() + "' && ";
    cmd += forced_error.empty() ? std::string("'" NIVRO_BINARY "'")
                                : "'" NIVRO_FORCED_BINARY "' " + forced_error;
    cmd += " /INTERFACE=LINE /COMMAND-FILE=" + command +
           " /FORCED-EXIT < /dev/null > stdout.txt 2> stderr.txt";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// With the level-structure driver failing, the row-table method renumbers for bandwidth
// whatever the answer, and the run writes the files the bandwidth run writes (the
// reference numberings of both methods agree on these connected models).
TEST_F(RowTableRunTest, ForcedLevelStructureFailureGoesOnWithTheRowTable) {
  struct Case {
    fs::path model;
    const char* command;
    const char* out;
    const char* prt;
  };
  const fs::path chain = fs::path(NIVRO_TEST_DATA) / "models" / "chain";
  const fs::path dwt = fs::path(NIVRO_TEST_DATA) / "models" / "dwt_59";
  const std::vector<Case> cases = {{chain, "RUN", "MODELOUT.FEM", "MODEL.PRT"},
                                   {chain, "RUNP", "MODELOUTP.FEM", "MODELP.PRT"},
                                   {dwt, "RUN", "MODELOUT.FEM", "MODEL.PRT"},
                                   {dwt, "RUNP", "MODELOUTP.FEM", "MODELP.PRT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model.filename().string() + " " + c.command);
    TearDown();
    SetUp();
    for (const char* f : {"MODEL.FEM", "RUN.JNL", "RUNP.JNL"}) CopyIn(c.model / f);
    ASSERT_EQ(Run(c.command, "101"), 0);
    const fs::path expected = c.model / "expected" / "BANDWIDTH";
    EXPECT_EQ(ReadFile(dir_ / c.prt), ReadFile(expected / "MODEL.PRT"));
    e2e::ExpectSameFem(ReadLines(dir_ / c.out), ReadLines(expected / "MODELOUT.FEM"));
    const std::vector<std::string> log = ReadLines(dir_ / "NIVRO.MLG");
    EXPECT_TRUE(e2e::LinesInOrder(log, {" ISTAT,ISPACE 101 -1"}));
    EXPECT_TRUE(e2e::LinesInOrder(log, ReadLines(expected / "messages.txt")));
    EXPECT_EQ(ReadFile(c.model / "MODEL.FEM"), ReadFile(dir_ / "MODEL.FEM"));
  }
}

// A chain of 140,000 nodes at level 0 in input order: the level-structure driver runs out
// of work space in core, and its pseudo-diameter is far deeper than the row-table
// method's 500 levels. The run ends after the messages with status 3: no renumbering
// file, no new interface file, the input untouched.
TEST_F(RowTableRunTest, DeepChainEndsCleanlyWithoutOutput) {
  const int n = 140000;
  {
    std::ofstream fem(dir_ / "MODEL.FEM");
    char line[80];
    auto card = [&](const char* name, double a, double b, double c, double d) {
      std::snprintf(line, sizeof line, "%-8s%16.8E%16.8E%16.8E%16.8E\n", name, a, b, c, d);
      fem << line;
    };
    card("IDENT", 0, 1, 0, 0);
    for (int i = 1; i <= n; ++i) card("GCOORD", i, i, 0, 0);
    for (int e = 1; e < n; ++e) {
      card("GELMNT1", e, e, 15, 0);
      card("", e, e + 1, 0, 0);
    }
    card("IEND", 0, 0, 0, 0);
    std::ofstream jnl(dir_ / "RUN.JNL");
    jnl << "MODEL\nNO\nYES\nMODELOUT\nYES\nMODEL\nBANDWIDTH\n";
  }
  const std::string input = ReadFile(dir_ / "MODEL.FEM");
  ASSERT_EQ(Run("RUN", ""), 3);

  const std::vector<std::string> log = ReadLines(dir_ / "NIVRO.MLG");
  EXPECT_TRUE(e2e::LinesInOrder(log, {"       TOTAL NUMBER OF NODES    :         140000",
                                      "       BANDWIDTH BEFORE         :              1",
                                      "       PROFILE   BEFORE         :         139999"}));
  bool istat = false;
  for (const std::string& l : log) istat = istat || l.rfind(" ISTAT,ISPACE ", 0) == 0;
  EXPECT_TRUE(istat);
  EXPECT_TRUE(
      e2e::LinesInOrder(log, {" ERROR IN FNDIAM, IDPTH =  140000 MAXLOC MUST INCREASE"}));
  for (const std::string& l : log) EXPECT_EQ(l.find("AFTER"), std::string::npos) << l;

  EXPECT_EQ(ReadFile(dir_ / "MODEL.FEM"), input);
  EXPECT_FALSE(fs::exists(dir_ / "MODEL.PRT"));
  EXPECT_FALSE(fs::exists(dir_ / "MODELOUT.FEM"));
}

}  // namespace
