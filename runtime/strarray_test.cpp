// Tests of string arrays: allocation, release, copies and fixed columns.
#include "runtime/strarray.h"

#include <gtest/gtest.h>

namespace runtime {
namespace {

TEST(StringArrayTest, AllocAndFree) {
  EXPECT_TRUE(int_alloc(0).none());
  EXPECT_TRUE(int_alloc(-3).none());
  StringArray a = int_alloc(3);
  ASSERT_FALSE(a.none());
  EXPECT_EQ(a.size(), 3);
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_TRUE(a[i].none());
  a[1] = str_dup("X");

  list_free(0, a);  // n = 0 releases nothing
  ASSERT_FALSE(a.none());
  EXPECT_STREQ(a[1].c_str(), "X");
  list_free(3, a);
  EXPECT_TRUE(a.none());
  list_free(3, a);  // a second release finds none and does nothing
  EXPECT_TRUE(a.none());
}

TEST(StringArrayTest, DupAndMaxLen) {
  const char* src[] = {"AB", nullptr, "CDEF"};
  StringArray copy = list_dup(3, src);
  ASSERT_EQ(copy.size(), 3);
  EXPECT_STREQ(copy[0].c_str(), "AB");
  EXPECT_TRUE(copy[1].none());
  EXPECT_STREQ(copy[2].c_str(), "CDEF");
  EXPECT_NE(copy[0].c_str(), src[0]);  // a copy, not the same bytes
  EXPECT_TRUE(list_dup(0, src).none());
  EXPECT_TRUE(list_dup(2, nullptr).none());

  EXPECT_EQ(list_max_len(3, copy), 4);
  EXPECT_EQ(list_max_len(2, copy), 2);
  EXPECT_EQ(list_max_len(0, copy), 0);
  EXPECT_EQ(list_max_len(3, nullptr), 0);
}

TEST(StringArrayTest, SplitCutsFixedColumns) {
  const std::int32_t widths[] = {3, 2, 4};
  // Total = 3 * 1 + 9 = 12; the text is cut there.
  StringArray cols = list_split("ABC DE FGHI JKL", 3, widths, 1);
  ASSERT_EQ(cols.size(), 3);
  EXPECT_STREQ(cols[0].c_str(), "ABC");
  EXPECT_STREQ(cols[1].c_str(), "DE");
  EXPECT_STREQ(cols[2].c_str(), "FGHI");

  // A short text is blank-padded.
  StringArray padded = list_split("AB", 3, widths, 1);
  ASSERT_EQ(padded.size(), 3);
  EXPECT_STREQ(padded[0].c_str(), "AB ");
  EXPECT_STREQ(padded[1].c_str(), "  ");
  EXPECT_STREQ(padded[2].c_str(), "    ");

  EXPECT_TRUE(list_split(nullptr, 3, widths, 1).none());
  EXPECT_TRUE(list_split("ABC", 0, widths, 1).none());
  EXPECT_TRUE(list_split("ABC", 4, widths, 1).none());  // fewer widths than columns
}

TEST(StringArrayTest, JoinLaysOutColumns) {
  const std::int32_t widths[] = {3, 2, 4};
  const char* entries[] = {"A", "BC", "DEF"};
  // Length = 3 + (1 + 2) + (1 + 4) = 11.
  EXPECT_STREQ(list_join(entries, 3, widths, 1).c_str(), "A   BC DEF ");

  // A long entry runs into the gap and the next column, where the next entry
  // overwrites it; the last entry is cut at the end.
  const char* longs[] = {"ABCDEFG", "X", "123456789"};
  EXPECT_STREQ(list_join(longs, 3, widths, 1).c_str(), "ABCDXFG1234");

  const char* gaps[] = {nullptr, "B", nullptr};
  EXPECT_STREQ(list_join(gaps, 3, widths, 1).c_str(), "    B      ");
  EXPECT_TRUE(list_join(entries, 0, widths, 1).none());
  EXPECT_TRUE(list_join(nullptr, 3, widths, 1).none());
}

TEST(StringArrayTest, SplitThenJoinRoundTrip) {
  const std::int32_t widths[] = {4, 4};
  StringArray cols = list_split("NODE  123", 2, widths, 2);
  ASSERT_EQ(cols.size(), 2);
  EXPECT_STREQ(cols[0].c_str(), "NODE");
  EXPECT_STREQ(cols[1].c_str(), "123 ");
  EXPECT_STREQ(list_join(cols, 2, widths, 2).c_str(), "NODE  123 ");
}

}  // namespace
}  // namespace runtime
