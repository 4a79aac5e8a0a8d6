// Tests of the system identification: machine identifier, computer text,
// letter case, user and batch flag, environment and process id.
#include "runtime/sysident.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "runtime/args.h"
#include "runtime/dates.h"
#include "runtime/test_config.h"
#include "runtime/test_clock.h"

namespace runtime {
namespace {

using testhelp::ConfigScope;

std::string Text(const char* buf, std::size_t n) { return std::string(buf, n); }

TEST(MachineIdentifier, BuiltFromTheAddressTailAsTheAdaptersAnswer) {
  using A = platform::HardwareAddress;
  const A a{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};  // ((0x33*256+0x22)*256+0x55)*256+0x44
  const A b{0xaa, 0xbb, 0xcc, 0xff, 0x00, 0x01};  // 0xffcc0100 with the top bit cleared
  const A zero_tail{0x02, 0x03, 0x00, 0x00, 0x00, 0x00};
  struct Case {
    std::vector<A> list;
    std::int32_t want;
  } cases[] = {
      {{}, 0},
      {{a}, 0x33225544},
      {{b}, 0x7fcc0100},
      {{a, b}, 0x7fcc0100},       // the last adapter wins
      {{b, a}, 0x33225544},
      {{a, zero_tail}, 0x33225544},  // a last value of 0: the first value
      {{zero_tail}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MachineIdentifier(c.list), c.want) << c.list.size();
  }
}

TEST(SystemIdentification, WithoutAdaptersTheIdentifierIsYearAndMonth) {
  platform::SystemInfo info = ConfigScope::DefaultInfo();
  info.addresses.clear();
  ConfigScope scope({}, info);
  const ClockReading now{2026, 3, 5, 14, 7, 9};
  SetClockForTest(&now);
  std::int32_t id = -1;
  CPUID(id);
  EXPECT_EQ(id, 202603);
  const ClockReading later{2027, 1, 1, 0, 0, 0};
  SetClockForTest(&later);
  CPUID(id);  // kept from the first call
  EXPECT_EQ(id, 202603);
  SetClockForTest(nullptr);
}

TEST(SystemIdentification, ComputerTextWithoutInstallation) {
  ConfigScope scope({"LETTER-CASE upper"});
  char computer[50], cputype[50], opsys[50];
  std::int32_t id = 0, icase = -1;
  SYSIDN(computer, cputype, opsys, id, icase);
  EXPECT_EQ(Text(computer, 50), PaddedString(", TESTHOST", 50));
  EXPECT_EQ(Text(cputype, 50), PaddedString("x86_64", 50));
  EXPECT_EQ(Text(opsys, 50), PaddedString("Linux 6.1.0", 50));
  EXPECT_EQ(id, 0x33225544);
  EXPECT_EQ(icase, 0);  // "upper" is not "UPPER"
}

TEST(SystemIdentification, ComputerTextAfterTheInstallationWhenItFits) {
  struct Case {
    std::string installation;
    std::string want;
  } cases[] = {
      {"ACME", "ACME TESTHOST"},
      {std::string(48, 'I'), std::string(48, 'I') + " T"},  // 48 + 2 = 50: the name is cut
      {std::string(49, 'I'), std::string(49, 'I')},         // no room: the name is left out
  };
  for (const Case& c : cases) {
    ConfigScope scope({"INSTALLATION " + c.installation + " SECOND", "LETTER-CASE UPPER"});
    char computer[50], cputype[20], opsys[50];
    std::int32_t id = 0, icase = 0;
    SYSIDN(computer, cputype, opsys, id, icase);
    EXPECT_EQ(Text(computer, 50), PaddedString(c.want, 50)) << c.installation;
    EXPECT_EQ(icase, 1);
  }
}

TEST(SystemIdentification, ValuesAreKeptAfterTheFirstCall) {
  ConfigScope scope({"INSTALLATION ACME"});
  char computer[50], cputype[50], opsys[50];
  std::int32_t id = 0, icase = 0;
  SYSIDN(computer, cputype, opsys, id, icase);
  platform::SystemInfo other = ConfigScope::DefaultInfo();
  other.host_name = "OTHER";
  platform::SetSystemInfoForTest(&other);
  SYSIDN(computer, cputype, opsys, id, icase);
  EXPECT_EQ(Text(computer, 50), PaddedString("ACME TESTHOST", 50));
}

TEST(SystemIdentification, UserAccountAndBatchFlag) {
  ConfigScope scope({});
  ArgResetForTest();
  char user[20], account[20];
  std::int32_t batch = -1;
  std::memset(account, 'x', sizeof account);
  USRINF(user, account, batch);
  EXPECT_EQ(Text(user, 20), PaddedString("tester", 20));
  EXPECT_EQ(Text(account, 20), std::string(20, ' '));
  EXPECT_EQ(batch, 0);

  SysIdentResetForTest();
  ASSERT_EQ(ArgSet("RUN-MODE", "batch"), 0);
  EXPECT_TRUE(BATCHQ());
  ArgResetForTest();
  EXPECT_TRUE(BATCHQ());  // asked once, kept for the run
  ArgResetForTest();
}

TEST(SystemIdentification, MissingNamesGiveBlanks) {
  platform::SystemInfo info = ConfigScope::DefaultInfo();
  info.host_name.clear();
  info.user_name.clear();
  ConfigScope scope({}, info);
  char name[80], user[20];
  COMPNM(name);
  USERNM(user);
  EXPECT_EQ(Text(name, 80), std::string(80, ' '));
  EXPECT_EQ(Text(user, 20), std::string(20, ' '));
  char computer[50], cputype[50], opsys[50];
  std::int32_t id = 0, icase = 0;
  SYSIDN(computer, cputype, opsys, id, icase);
  EXPECT_EQ(Text(computer, 50), PaddedString(",", 50));
}

TEST(SystemIdentification, EnvironmentValues) {
  ::setenv("NIVRO_HA_TEST_VAR", "abcdefghij", 1);
  char small[4], big[20];
  GETENV("NIVRO_HA_TEST_VAR   ", small);
  EXPECT_EQ(Text(small, 4), "abcd");
  GETENV("NIVRO_HA_TEST_VAR", big);
  EXPECT_EQ(Text(big, 20), PaddedString("abcdefghij", 20));
  ::unsetenv("NIVRO_HA_TEST_VAR");
  GETENV("NIVRO_HA_TEST_VAR", big);
  EXPECT_EQ(Text(big, 20), std::string(20, ' '));

  const std::string long_name(80, 'N');
  ::setenv(long_name.c_str(), "value", 1);
  GETENV(long_name, big);
  EXPECT_EQ(Text(big, 20), std::string(20, ' '));  // more than 79 characters
  ::unsetenv(long_name.c_str());

  std::string value(300, 'v');
  ::setenv("NIVRO_HA_LONG_VALUE", value.c_str(), 1);
  std::string out(300, '#');
  GETENV("NIVRO_HA_LONG_VALUE", out);
  EXPECT_EQ(out, std::string(255, 'v') + std::string(45, ' '));  // cut at 255
  ::unsetenv("NIVRO_HA_LONG_VALUE");
}

TEST(SystemIdentification, ProcessIdWithoutSignBit) {
  std::int32_t pid = 0;
  GETPID(pid);
  EXPECT_EQ(pid, static_cast<std::int32_t>(::getpid()));
  platform::SystemInfo info = ConfigScope::DefaultInfo();
  info.pid = -5;
  ConfigScope scope({}, info);
  GETPID(pid);
  EXPECT_EQ(pid, 2147483643);
}

TEST(SystemIdentification, RealSystemAnswersAreWellFormed) {
  SysIdentResetForTest();
  std::int32_t id = -1;
  CPUID(id);
  EXPECT_GE(id, 0);
  char name[80];
  COMPNM(name);
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(std::string(TrimmedText(std::string_view(name, 80))), std::string(host).substr(0, 50));
  SysIdentResetForTest();
}

}  // namespace
}  // namespace runtime
