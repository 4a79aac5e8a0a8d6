// Tests of the conversions between text values and terminated strings.
#include "runtime/textconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace runtime {
namespace {

TEST(TextToStr, TrailingBlanksAndEdges) {
  EXPECT_EQ(std::string(text_to_str("AB  ").view()), "AB");
  EXPECT_EQ(std::string(text_to_str("  A B ").view()), "  A B");
  EXPECT_EQ(std::string(text_to_str("    ").view()), " ");  // only blanks: one blank
  String empty = text_to_str("");
  ASSERT_FALSE(empty.none());
  EXPECT_EQ(std::string(empty.view()), "");
}

TEST(StrToText, PadsAndReportsCut) {
  char t[5];
  EXPECT_EQ(str_to_text("AB", t), 0);
  EXPECT_EQ(std::string(t, 5), "AB   ");
  EXPECT_EQ(str_to_text("ABCDEFG", t), 1);
  EXPECT_EQ(std::string(t, 5), "ABCDE");
  EXPECT_EQ(str_to_text(nullptr, t), 0);
  EXPECT_EQ(std::string(t, 5), "     ");
}

TEST(TextArrays, BothDirections) {
  std::string block = "ONE TWO    ";  // three texts of 4: "ONE ", "TWO ", "   "
  block.resize(12, ' ');
  StringArray a = text_array_to_str(3, block, 4);
  ASSERT_EQ(a.size(), 3);
  EXPECT_EQ(std::string(a[0].view()), "ONE");
  EXPECT_EQ(std::string(a[1].view()), "TWO");
  EXPECT_EQ(std::string(a[2].view()), " ");
  EXPECT_TRUE(text_array_to_str(4, block, 4).none());  // block too short

  StringArray opt;
  ASSERT_TRUE(text_array_to_str_opt(block, opt, 3, 4));
  EXPECT_EQ(std::string(opt[1].view()), "TWO");
  EXPECT_TRUE(opt[2].none());  // a blank text gives none

  const char* list[] = {"ABCDEF", nullptr, "XY"};
  String t = str_array_to_text(list, 3, 4);
  EXPECT_EQ(std::string(t.view()), "ABCD    XY  ");
}

TEST(CTrim, EndsAndTrims) {
  char buf[] = "AB \t\nXYZ";
  c_trim(buf, 5);
  EXPECT_EQ(std::string(buf), "AB");
  EXPECT_EQ(buf[2], '\0');
  EXPECT_EQ(buf[4], '\0');
  EXPECT_EQ(c_strlen(buf), 2);
  EXPECT_EQ(c_strlen(nullptr), 0);
}

}  // namespace
}  // namespace runtime
