// Tests of the standard units, the stop with an exit code and the walkback texts.
#include "runtime/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/units.h"

namespace runtime {
namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class StartupTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/nivro_startup_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Opens UNIT on a new file in the test directory.
  std::string OpenOn(int unit, const std::string& name) {
    platform::CloseUnit(unit);
    platform::OpenParams p;
    p.file = dir_ + "/" + name;
    p.status = platform::OpenStatus::kNew;
    EXPECT_EQ(platform::OpenUnit(unit, p), 0);
    return p.file;
  }

  std::string dir_;
};

TEST(StandardUnits, StoreAndReturn) {
  std::int32_t in = 0, pr = 0;
  GETUNI(2, in, pr);
  EXPECT_EQ(in, 5);
  EXPECT_EQ(pr, 6);
  std::int32_t in2 = 15, pr2 = 16;
  GETUNI(1, in2, pr2);
  std::int32_t a = -1, b = -1;
  GETUNI(3, a, b);  // any other operation does nothing
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  GETUNI(2, a, b);
  EXPECT_EQ(a, 15);
  EXPECT_EQ(b, 16);
  GETUNI(1, in, pr);  // back to 5 and 6
}

TEST_F(StartupTest, WindupAndWalkbackTexts) {
  const std::string log = OpenOn(6, "NIVRO.MLG");
  WINDUP();
  WALK();
  platform::CloseUnit(6);
  EXPECT_EQ(ReadLines(log), (std::vector<std::string>{
                                " ***** WINDUP DUMMY ROUTINE CALLED",
                                "        ",
                                "        ",
                                " %PROGRAM WALKBACK BY AUXLIB:WALK:",
                                " _________________________________",
                                "        ",
                                " %NOT IMPLEMENTED",
                            }));
}

TEST_F(StartupTest, StopFlushesEveryUnitAndExitsWithTheCode) {
  const std::string file = dir_ + "/OUT.FEM";
  EXPECT_EXIT(
      {
        platform::OpenParams p;
        p.file = file;
        p.status = platform::OpenStatus::kNew;
        if (platform::OpenUnit(16, p) != 0) std::exit(9);
        platform::WriteRecord(16, "IDENT   ");
        platform::WriteRecord(16, "PENDING", true);  // a record left open
        STOPRC(3);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadLines(file), (std::vector<std::string>{"IDENT   ", "PENDING"}));
}

}  // namespace
}  // namespace runtime
