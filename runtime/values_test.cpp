// Tests of the value store and the message lists.
#include "runtime/values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/units.h"

namespace runtime {
namespace {

// Exercises the value store and the tagged message lists through VALSTO and MSGLST, checking what
// is stored, fetched, cut, refused and printed. Both stores outlive a single call, so they are
// emptied before and after each test, and no test depends on what another left behind. The helpers
// turn the fixed-width, blank-padded buffers into trimmed strings, so expected values carry no
// trailing blanks.
class ValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { ValuesResetForTest(); }
  void TearDown() override { ValuesResetForTest(); }

  std::string Get(const std::string& key) {
    // As long as the longest stored value, so nothing is cut here; GET fills it with blanks for an
    // unknown key, which trims to "".
    char v[90];
    VALSTO("GET", key, v);
    return std::string(TrimmedText(std::string_view(v, 90)));
  }
  void Put(const std::string& key, std::string value) {
    VALSTO("PUT", key, TextRef(value));
  }
  // Appends texts under TAG; returns ISTAT.
  std::int32_t Append(const char* tag, std::vector<std::string> texts) {
    std::vector<TextRef> refs(texts.begin(), texts.end());
    // ISTAT starts at 9, which is neither 0 nor -1, so a call that leaves it unset fails the
    // checks.
    std::int32_t ngot = 0, istat = 9;
    MSGLST("APPEND", tag, refs, static_cast<std::int32_t>(refs.size()), ngot, istat);
    return istat;
  }
  // Fetches up to N texts of TAG.
  std::vector<std::string> Fetch(const char* tag, std::int32_t n, std::int32_t& istat) {
    // Buffers are longer than the 132 kept characters and filled with '#', which trimming does not
    // remove: a fetch that failed to blank the tail would show.
    std::vector<std::string> bufs(n, std::string(140, '#'));
    std::vector<TextRef> refs(bufs.begin(), bufs.end());
    std::int32_t ngot = -1;
    // The lower-case OP also checks that it is upper-cased.
    MSGLST("get", tag, refs, n, ngot, istat);
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < ngot; ++i) out.emplace_back(TrimmedText(bufs[i]));
    return out;
  }
};

TEST_F(ValuesTest, PutGetReplace) {
  EXPECT_EQ(Get("INSTALLATION"), "");
  Put("INSTALLATION", "ACME");
  Put("INSTALLATION", "ACME OSLO");
  EXPECT_EQ(Get("INSTALLATION"), "ACME OSLO");
  EXPECT_EQ(Get("INSTALLATION  "), "ACME OSLO");  // keys compare blank-padded
  EXPECT_EQ(Get("installation"), "");             // and exactly otherwise
  // A receiver shorter than the value gets its first characters: "ACME OSLO" becomes "ACME".
  char v[4];
  VALSTO("GET", "INSTALLATION", v);
  EXPECT_EQ(std::string(v, 4), "ACME");
  std::string junk = "x";
  VALSTO("DROP", "INSTALLATION", TextRef(junk));
  EXPECT_EQ(Get("INSTALLATION"), "ACME OSLO");
}

TEST_F(ValuesTest, HundredKeysAtMost) {
  for (int i = 1; i <= 100; ++i) Put("K" + std::to_string(i), "v" + std::to_string(i));
  Put("K101", "lost");
  EXPECT_EQ(Get("K101"), "");
  // Replacing needs no free entry, so it works with the store full.
  Put("K100", "changed");  // existing keys still change
  EXPECT_EQ(Get("K100"), "changed");
  EXPECT_EQ(Get("K1"), "v1");
}

TEST_F(ValuesTest, ListsAppendGetClear) {
  EXPECT_EQ(Append("CFGFIL", {" Configuration file opened: a", " second"}), 0);
  EXPECT_EQ(Append("OTHER", {"other line"}), 0);
  std::int32_t istat = 9;
  EXPECT_EQ(Fetch("CFGFIL", 5, istat),
            (std::vector<std::string>{" Configuration file opened: a", " second"}));
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(Fetch("CFGFIL", 1, istat), (std::vector<std::string>{" Configuration file opened: a"}));
  EXPECT_EQ(istat, -1);  // more entries than room

  std::int32_t ngot = 0;
  MSGLST("Clear", "CFGFIL", {}, 0, ngot, istat);
  EXPECT_TRUE(Fetch("CFGFIL", 5, istat).empty());
  EXPECT_EQ(Fetch("OTHER", 5, istat), (std::vector<std::string>{"other line"}));
  MSGLST("CLEAR", "", {}, 0, ngot, istat);
  EXPECT_TRUE(Fetch("OTHER", 5, istat).empty());
}

TEST_F(ValuesTest, ListsHoldAtMost120Entries) {
  for (int i = 0; i < 119; ++i) ASSERT_EQ(Append("T", {"x"}), 0);
  // With 119 entries stored one place is left: "a" becomes entry 120, "b" and "c" are dropped, and
  // ISTAT is -1.
  EXPECT_EQ(Append("T", {"a", "b", "c"}), -1);
  std::int32_t istat = 0;
  std::vector<std::string> got = Fetch("T", 200, istat);
  EXPECT_EQ(got.size(), 120u);
  EXPECT_EQ(got.back(), "a");
  // Clearing T makes room again.
  std::int32_t ngot = 0;
  MSGLST("CLEAR", "T", {}, 0, ngot, istat);
  EXPECT_EQ(Append("T", {"new"}), 0);
}

TEST_F(ValuesTest, PrintWritesOnThePrintUnit) {
  Append("CFGFIL", {" Configuration file failed: x  ", ""});
  Append("OTHER", {"other"});
  std::vector<std::string> sink;
  platform::SetStandardOutputForTest(&sink);
  std::int32_t ngot = 0, istat = 0;
  MSGLST("PRINT", "CFGFIL", {}, 0, ngot, istat);
  // The blank tag prints all three entries after the two of CFGFIL, giving five lines; the empty
  // text comes out as one blank.
  MSGLST("PRINT", " ", {}, 0, ngot, istat);
  // The sink is a local vector, so output is redirected back before it goes out of scope.
  platform::SetStandardOutputForTest(nullptr);
  EXPECT_EQ(sink, (std::vector<std::string>{" Configuration file failed: x", " ",
                                            " Configuration file failed: x", " ", "other"}));
}

}  // namespace
}  // namespace runtime
