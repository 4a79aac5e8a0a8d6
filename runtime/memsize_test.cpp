// Tests of the memory-size lookup, memory blocks as offsets and the scratch-name stem.
#include "runtime/memsize.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/startup.h"
#include "runtime/test_config.h"

namespace runtime {
namespace {

using testhelp::ConfigScope;

platform::SystemInfo OnHost(const std::string& host) {
  platform::SystemInfo info = ConfigScope::DefaultInfo();
  info.host_name = host;
  return info;
}

std::int32_t Size(std::string_view area) {
  std::string id = "NIVRO";
  PRGIDN("PUT", TextRef(id));
  std::int32_t isize = -1;
  GETMSZ(area, isize);
  return isize;
}

TEST(MemorySize, ComputerSizeBeforeGeneralSizeKeyByKey) {
  const std::vector<std::string> cfg = {"MSIZE 500000", "MSIZE-NIVRO TESTHOST=800000"};
  {
    ConfigScope scope(cfg, OnHost("TESTHOST"));
    EXPECT_EQ(Size("DHSBUF"), 800000);
  }
  {
    // A first line "computer=size" gives no general size: on another computer
    // MSIZE-NIVRO gives nothing and MSIZE counts.
    ConfigScope scope(cfg, OnHost("OTHER"));
    EXPECT_EQ(Size("DHSBUF"), 500000);
  }
}

TEST(MemorySize, OrderOfTheKeys) {
  struct Case {
    std::vector<std::string> cfg;
    const char* area;
    std::int32_t want;
  } cases[] = {
      {{}, "DHSBUF", 0},
      {{"MSIZE 7"}, "DHSBUF", 7},
      {{"MSIZE 7", "MSIZE-NIVRO 8"}, "DHSBUF", 8},
      {{"MSIZE 7", "MSIZE-NIVRO 8", "MSIZE-NIVRO-DHSBUF 9"}, "DHSBUF", 9},
      {{"MSIZE-NIVRO 8", "MSIZE-NIVRO-DHSBUF 9 TESTHOST=10"}, "DHSBUF", 10},
      // The general size of the first key comes before the computer size of the second.
      {{"MSIZE-NIVRO TESTHOST=8", "MSIZE-NIVRO-DHSBUF 9"}, "DHSBUF", 9},
      {{"MSIZE-NIVRO-DHSBUF 9", "MSIZE 7"}, "OTHER", 7},
      // A blank area skips the first key altogether.
      {{"MSIZE-NIVRO- 9", "MSIZE 7"}, " ", 7},
      // A later line of this computer overrides an earlier one.
      {{"MSIZE TESTHOST=1 OTHER=5 TESTHOST=2"}, "", 2},
      // Values that are no valid integer count as 0.
      {{"MSIZE-NIVRO ABC TESTHOST=X1", "MSIZE 12.5", }, "", 0},
      {{"MSIZE-NIVRO ABC", "MSIZE 3"}, "", 3},
      // The computer name must be followed by "=".
      {{"MSIZE TESTHOSTX=4 TESTHOST 6"}, "", 0},
  };
  for (const Case& c : cases) {
    ConfigScope scope(c.cfg);
    EXPECT_EQ(Size(c.area), c.want) << (c.cfg.empty() ? "" : c.cfg[0]);
  }
}

// Bases far from the heap: a static array and a stack array.
std::int32_t g_base[4];

TEST(MemoryBlocks, ByteBlocksAreReachableFromTheBase) {
  std::int64_t ioff = 0;
  ALLOCB(1000, g_base, ioff);
  ASSERT_NE(ioff, 0);
  char* p = static_cast<char*>(ByteBlock(g_base, ioff));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(g_base),
            static_cast<std::uintptr_t>(ioff));
  std::memset(p, 'x', 1000);  // the whole block is ours (the sanitizer checks it)
  FREEB(g_base, ioff);
  EXPECT_EQ(ioff, 0);
  FREEB(g_base, ioff);  // offset 0: nothing
  EXPECT_EQ(ByteBlock(g_base, 0), nullptr);

  for (std::int64_t n : {0, -1}) {
    ioff = 5;
    ALLOCB(n, g_base, ioff);
    EXPECT_EQ(ioff, 0) << n;
  }
}

TEST(MemoryBlocks, WordBlocksAreReachableFromTheBase) {
  std::int32_t local[2];
  for (const std::int32_t* base : {static_cast<const std::int32_t*>(g_base),
                                   static_cast<const std::int32_t*>(local)}) {
    std::int64_t ioff = 0;
    ALLOCW(256, base, ioff);
    ASSERT_NE(ioff, 0);
    std::int32_t* w = WordBlock(base, ioff);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w) - reinterpret_cast<std::uintptr_t>(base),
              static_cast<std::uintptr_t>(ioff) * 4u);
    for (int i = 0; i < 256; ++i) w[i] = i;
    EXPECT_EQ(w[255], 255);
    FREEW(base, ioff);
    EXPECT_EQ(ioff, 0);
  }
  std::int64_t ioff = 9;
  ALLOCW(0, g_base, ioff);
  EXPECT_EQ(ioff, 0);
  ALLOCW(INT64_MAX / 2, g_base, ioff);  // more bytes than can be counted
  EXPECT_EQ(ioff, 0);
}

class ScratchNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* t = ::getenv("TMPDIR");
    if (t != nullptr) saved_ = t;
    had_ = t != nullptr;
    MemsizeResetForTest();
  }
  void TearDown() override {
    if (had_) ::setenv("TMPDIR", saved_.c_str(), 1);
    else ::unsetenv("TMPDIR");
    MemsizeResetForTest();
  }
  static std::string Stem(std::size_t len = 80) {
    std::string s(len, '#');
    TMPNAM(TextRef(s));
    return s;
  }
  std::string saved_;
  bool had_ = false;
};

TEST_F(ScratchNameTest, UserAndLastFourDigitsOfTheProcessId) {
  ConfigScope scope({});  // user "tester", process id 123456
  ::unsetenv("TMPDIR");
  EXPECT_EQ(Stem(), PaddedString("tester3456", 80));
  ::setenv("TMPDIR", "/scratch", 1);
  EXPECT_EQ(Stem(6), "tester");  // kept from the first call, cut to the text
}

TEST_F(ScratchNameTest, DirectoryFromTmpdirAndTmpForNoUser) {
  platform::SystemInfo info = ConfigScope::DefaultInfo();
  info.user_name.clear();
  info.pid = 7;
  ConfigScope scope({}, info);
  ::setenv("TMPDIR", "/scratch", 1);
  EXPECT_EQ(Stem(), PaddedString("/scratch/TMP0007", 80));
}

}  // namespace
}  // namespace runtime
