// Tests of the I/O status texts and the C library's error texts.
#include "runtime/iostext.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "runtime/text.h"

namespace runtime {
namespace {

TEST(IoStatusText, TableEntriesAndFallback) {
  struct Case {
    std::int32_t status;
    std::size_t len;
    std::string expected;  // before padding to len
  } cases[] = {
      {29, 72, "    29:FILE NOT FOUND"},
      {27, 72, "    27:TOO MANY RECORDS IN I/O STATEMEMT"},
      {21, 72, "    21:DUPLICATE FILE SPECIFICATIONS"},
      {616, 72, "   616:INVALID NUMBER IN INPUT"},
      {602, 72, "   602:FILE NOT FOUND"},
      {48, 30, "    48:INVALID ARGUMENT TO FOR"},  // cut to the text's length
      {-1, 40, "OPERATING SYSTEM MESSAGE NO.:     -1"},
      {58, 36, "OPERATING SYSTEM MESSAGE NO.:     58"},  // a gap in the table
      {1234567, 40, "OPERATING SYSTEM MESSAGE NO.: ******"},
      {9999, 35, "OPERATING SYSTEM MESSAGE NO.:"},  // too short for the number
      {0, 80, "OPERATING SYSTEM MESSAGE NO.:      0"},
  };
  for (const Case& c : cases) {
    std::string text(c.len, '#');
    IOSTXT(c.status, text);
    EXPECT_EQ(text, PaddedString(c.expected, c.len)) << c.status;
  }
}

TEST(IoStatusText, EveryEntryIsItsNumberAndAColon) {
  const std::int32_t statuses[] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                                   35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                   49, 50, 51, 52, 53, 54, 55, 56, 57, 59, 60, 61, 62, 63,
                                   64, 66, 67, 68, 600, 601, 602, 603, 605, 607, 608, 612,
                                   613, 616};
  EXPECT_EQ(std::size(statuses), 56u);
  for (std::int32_t s : statuses) {
    std::string text(72, ' ');
    IOSTXT(s, text);
    char head[8];
    std::snprintf(head, sizeof head, "%6d:", s);
    EXPECT_EQ(text.substr(0, 7), head);
    EXPECT_GT(LENNUL(text), 8) << s;
  }
}

TEST(IoStatusText, ErrorNumberTextIsNulPadded) {
  std::string text(40, '#');
  OSETXT(ENOENT, text);
  const std::string expected = std::strerror(ENOENT);
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_EQ(text.substr(expected.size()), std::string(40 - expected.size(), '\0'));
  EXPECT_EQ(LENNUL(text), static_cast<std::int32_t>(expected.size()));

  std::string small(4, '#');
  OSETXT(ENOENT, small);
  EXPECT_EQ(small, expected.substr(0, 4));
}

}  // namespace
}  // namespace runtime
