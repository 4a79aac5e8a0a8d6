// Tests of the system identification queries and the INQUIRE by file name.
#include "platform/sysinfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "platform/test_dir.h"
#include "platform/unitinquire.h"
#include "platform/units.h"

namespace platform {
namespace {

TEST(SystemInfo, RealAnswers) {
  std::string os, release, machine;
  ASSERT_TRUE(KernelIdentity(os, release, machine));
  EXPECT_EQ(os, "Linux");
  EXPECT_FALSE(release.empty());
  EXPECT_FALSE(machine.empty());
  EXPECT_EQ(ProcessId(), static_cast<std::int64_t>(getpid()));
  // The list may be empty on a machine with only a loopback interface; the loop then checks
  // nothing, and the test still passes.
  for (const HardwareAddress& a : HardwareAddresses()) {
    EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](unsigned char b) { return b != 0; }));
  }
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(HostName(), host);
}

TEST(SystemInfo, TestSeamReplacesEveryAnswerButTheEnvironment) {
  SystemInfo info;
  info.host_name = "H";
  info.user_name = "U";
  info.os_name = "OS";
  info.os_release = "R";
  info.machine = "M";
  info.addresses = {{1, 2, 3, 4, 5, 6}};
  info.pid = 42;
  SetSystemInfoForTest(&info);
  std::string os, release, machine;
  EXPECT_TRUE(KernelIdentity(os, release, machine));
  // Joining the three texts checks in one comparison that each answer landed in its own parameter:
  // "OS", "R" and "M" in any other order would not give "OSRM".
  EXPECT_EQ(os + release + machine, "OSRM");
  EXPECT_EQ(HostName(), "H");
  EXPECT_EQ(UserName(), "U");
  EXPECT_EQ(HardwareAddresses(), info.addresses);
  EXPECT_EQ(ProcessId(), 42);
  setenv("NIVRO_HA_SEAM", "v", 1);
  EXPECT_EQ(EnvValue("NIVRO_HA_SEAM"), std::optional<std::string>("v"));
  unsetenv("NIVRO_HA_SEAM");
  EXPECT_FALSE(EnvValue("NIVRO_HA_SEAM").has_value());
  SetSystemInfoForTest(nullptr);
  EXPECT_EQ(ProcessId(), static_cast<std::int64_t>(getpid()));
}

using UnitInquireTest = testing::TempDirTest;

TEST_F(UnitInquireTest, FindsTheUnitHoweverTheNameIsSpelt) {
  const std::string path = Path("Print.Log");
  OpenParams p;
  p.file = path;
  p.status = OpenStatus::kNew;
  ASSERT_EQ(OpenUnit(41, p), 0);
  EXPECT_EQ(UnitOfOpenFile(path), 41);
  // Trailing blanks do not count as part of the name.
  EXPECT_EQ(UnitOfOpenFile(path + "   "), 41);
  EXPECT_EQ(UnitOfOpenFile(Path("PRINT.LOG")), 41);  // letter case is not significant
  // A "/./" step changes the text of the path but not the file it leads to.
  EXPECT_EQ(UnitOfOpenFile(dir_.string() + "/./Print.Log"), 41);
  EXPECT_EQ(UnitOfOpenFile(Path("other.log")), -1);
  EXPECT_EQ(UnitOfOpenFile("   "), -1);
  ASSERT_EQ(CloseUnit(41), 0);
  // The unit is found by name only while it is open; after CloseUnit the same path gives -1.
  EXPECT_EQ(UnitOfOpenFile(path), -1);
}

}  // namespace
}  // namespace platform
