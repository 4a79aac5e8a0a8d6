// Without a display the console stands in for the frame's windows: message
// lines go to standard output, except in line mode with a forced exit, which
// has no message window; no run waits for a box.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/test_dir.h"

namespace {

namespace fs = std::filesystem;

class ConsoleRun : public platform::testing::TempDirTest {
 protected:
  // Runs nivro with ARGS and the answers ANSWERS on standard input, with no
  // display whatever the session has.
  int Run(const std::string& args, const std::string& answers) {
    fs::copy_file(fs::path(NIVRO_TEST_DATA) / "models/chain/MODEL.FEM", dir_ / "MODEL.FEM");
    platform::testing::WriteFile(dir_ / "stdin.txt", answers);
    const std::string cmd = "cd '" + dir_.string() + "' && DISPLAY= '" + NIVRO_BINARY + "' " + args +
                            " < stdin.txt > stdout.txt 2> stderr.txt";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string Out() const { return platform::testing::ReadFile(dir_ / "stdout.txt"); }
};

constexpr const char* kAnswers = "NOSUCH\nMODEL\nNO\nNO\nYES\nMODEL\nBANDWIDTH\n";

TEST_F(ConsoleRun, MessageLinesGoToStandardOutput) {
  ASSERT_EQ(Run("/INTERFACE=LINE", kAnswers), 0);
  const std::string out = Out();
  EXPECT_NE(out.find("FAILURE TO OPEN FILE"), std::string::npos);
  EXPECT_NE(out.find("TOTAL NUMBER OF NODES"), std::string::npos);
}

TEST_F(ConsoleRun, ForcedExitHasNoMessageWindow) {
  ASSERT_EQ(Run("/INTERFACE=LINE /FORCED-EXIT", kAnswers), 0);
  const std::string out = Out();
  EXPECT_NE(out.find("FEM INPUT FILE NAME?"), std::string::npos);  // the prompts still show
  EXPECT_EQ(out.find("FAILURE TO OPEN FILE"), std::string::npos);
  EXPECT_NE(platform::testing::ReadFile(dir_ / "NIVRO.MLG").find("FAILURE TO OPEN FILE"),
            std::string::npos);
}

}  // namespace
