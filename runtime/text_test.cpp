// Tests of the text value helpers and utilities.
#include "runtime/text.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime {
namespace {

using namespace std::string_literals;

TEST(TextHelpers, CopyPadCompare) {
  char buf[6];
  CopyText(buf, "AB");
  EXPECT_EQ(std::string(buf, 6), "AB    ");
  CopyText(buf, "ABCDEFGH");
  EXPECT_EQ(std::string(buf, 6), "ABCDEF");
  TextRef t(buf);
  t.sub(2, 3).assign("x");  // TEXT(2:3) = 'x'
  EXPECT_EQ(t.view(), "Ax DEF");
  EXPECT_EQ(t(1), 'A');

  EXPECT_EQ(PaddedString("AB", 4), "AB  ");
  EXPECT_EQ(PaddedString("ABCDE", 3), "ABC");
  EXPECT_EQ(TrimmedText("AB \0 "s), "AB");
  EXPECT_EQ(WithoutTrailingBlanks("AB \0 "s), "AB \0"s);  // only blanks go
  EXPECT_EQ(WithoutTrailingBlanks("   "), "");
  EXPECT_TRUE(TextEqual("OFF", "OFF   "));
  EXPECT_FALSE(TextEqual("OFF", "OFFX"));
  EXPECT_FALSE(TextEqual("off", "OFF"));
  EXPECT_GT(CompareText("AB", "AB\x01"), 0);  // the padding blank (32) sorts above 1
  EXPECT_LT(CompareText("A", "\xC4"), 0);  // bytes compare unsigned
}

TEST(TextHelpers, TrimmedLengthAndFirstPosition) {
  struct Case {
    std::string text;
    int lennul;
    int fstnbl;
  } cases[] = {
      {"", 0, 1},
      {"        ", 0, 9},
      {" \0 \0"s, 0, 5},
      {"AB\0\0\0"s, 2, 1},
      {"  A B  ", 5, 3},
      {"\tX", 2, 1},  // a TAB is significant
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LENNUL(c.text), c.lennul) << '"' << c.text << '"';
    EXPECT_EQ(FSTNBL(c.text), c.fstnbl) << '"' << c.text << '"';
  }
}

TEST(TextUtilities, CaseConversionModes) {
  struct Case {
    std::string text;
    std::string mode;
    std::string expected;
  } cases[] = {
      {"abc Def", "Upper", "ABC DEF"},
      {"abc Def", "up", "ABC DEF"},
      {"ABC d\xE4", "Lower", "abc d\xE4"},
      {"Node Number", "Initial", "Node Number"},
      {"NODE NUMBER", "Initial", "Node Number"},
      {"NODE-NUMBER", "Initial", "Node-number"},
      {"  AB CD", "left", "AB CD  "},
      {"AB CD  ", "LEFT", "AB CD  "},
      {"AB    ", "Right", "    AB"},
      {"  AB  ", "R", "    AB"},
      {"AB      ", "C", "   AB   "},
      {"ABC     ", "C", "  ABC   "},
      {"ABC     ", "CENTREL", "   ABC  "},
      {"ABC     ", "centrel", "   ABC  "},
      {"     ABC", "C", "  ABC   "},
      {"   AB   ", "C", "   AB   "},
      {" A B C ", "+H", " A-B-C "},
      {"-A-B-", "-H", "-A B-"},
      {"A-B_C", "X:-_", "ABC  "},
      {"A\tB\t", "-Tab", "A B "},
      {"ABC", "Q", "ABC"},
      {"ABC", "", "ABC"},
      {"    ", "C", "    "},
      {"    ", "R", "    "},
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    CASCNV(t, c.mode);
    EXPECT_EQ(t, c.expected) << "mode " << c.mode << " on '" << c.text << "'";
  }
}

TEST(TextUtilities, QuoteAnswer) {
  struct Case {
    std::string text;
    std::size_t out_len;
    std::string expected;
  } cases[] = {
      {"'A B'", 8, "'A B'   "},
      {"A B", 8, "'A B'   "},
      {"IT'S OK", 12, "'IT''S OK'  "},
      {"ABC", 5, "ABC  "},
      {"        ", 4, "    "},
      {"A B", 3, "'A "},  // a short output is cut, never overrun
      {" ABC", 6, "' ABC'"},
  };
  for (const Case& c : cases) {
    std::string out(c.out_len, '#');
    QUOTXT(c.text, out);
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(TextUtilities, WordBytesHighestFirst) {
  char ch4[4];
  INTCHR(0x41424344, ch4);
  EXPECT_EQ(std::string(ch4, 4), "ABCD");
  INTCHR(-1, ch4);
  EXPECT_EQ(std::string(ch4, 4), "\xFF\xFF\xFF\xFF");
}

TEST(TextUtilities, RealToLabelAutomaticPrecision) {
  struct Case {
    float value;
    std::string expected;  // left-justified result
  } cases[] = {
      {123.456f, "123.456"}, {2.0f, "2.0"},     {0.05f, "5.0E-02"}, {0.0f, "0.0"},
      {1.0e10f, "1.0E+10"},  {-2.5f, "-2.5"},   {0.1f, "0.1"},      {1.5e-7f, "1.5E-07"},
      {1000000.0f, "1.0E+06"},
  };
  for (const Case& c : cases) {
    char text[24];
    std::int32_t nchar = -7;
    NUMTXT(c.value, "L", "P", 0, text, 24, nchar);
    EXPECT_EQ(std::string(text, 24), PaddedString(c.expected, 24)) << c.value;
    EXPECT_EQ(nchar, static_cast<std::int32_t>(c.expected.size())) << c.value;
  }
}

TEST(TextUtilities, RealToLabelJustificationAndForms) {
  char text[24];
  std::int32_t nchar = 0;
  NUMTXT(123.456f, "R", "P", 0, text, 24, nchar);  // the system's own call
  EXPECT_EQ(std::string(text, 24), std::string(17, ' ') + "123.456");
  EXPECT_EQ(nchar, 24);

  char small[10];
  NUMTXT(2.0f, "C", "P", 0, small, 9, nchar);
  EXPECT_EQ(std::string(small, 10), "   2.0    ");
  EXPECT_EQ(nchar, 9);

  NUMTXT(3.14159f, "L", "(F8.2)", 0, small, 10, nchar);
  EXPECT_EQ(std::string(small, 10), "3.14      ");
  EXPECT_EQ(nchar, 4);

  NUMTXT(3.0f, "R", "(Q8.2)", 0, small, 6, nchar);  // a bad format
  EXPECT_EQ(std::string(small, 6), "******");
  EXPECT_EQ(nchar, 6);

  NUMTXT(3.0f, "R", "X", 0, small, 6, nchar);  // neither form
  EXPECT_EQ(std::string(small, 10), std::string(10, ' '));
}

TEST(TextUtilities, IntegerToLabel) {
  struct Case {
    std::int32_t value;
    std::string just;
    std::int32_t width;
    std::string expected;
    std::int32_t nchar;
  } cases[] = {
      {-123, "Z", 6, "-00123  ", 6}, {123, "Z", 6, "000123  ", 6}, {0, "Z", 6, "000000  ", 6},
      {42, "R", 6, "    42  ", 6},   {42, "C", 6, "  42    ", 6}, {-42, "L", 6, "-42     ", 3},
      {-2147483647 - 1, "L", 8, "-2147483648"s.substr(0, 8), 11},
      {7, "R", 99, "       7", 8},  // a width past the text is held to it
  };
  for (const Case& c : cases) {
    char text[8];
    std::int32_t nchar = 0;
    INTTXT(c.value, c.just, text, c.width, nchar);
    EXPECT_EQ(std::string(text, 8), c.expected) << c.value << ' ' << c.just;
    EXPECT_EQ(nchar, c.nchar) << c.value << ' ' << c.just;
  }
}

TEST(TextUtilities, AbbreviateLabel) {
  struct Case {
    std::string text;
    std::int32_t maxlen;
    std::string expected;
  } cases[] = {
      {"MAXIMUM DISPLACEMENT", 12, "MAXIM DISPLA"},
      {"DISPLACEMENTS", 5, "DISPLACEMENTS"},  // a single word stays
      {"SHORT TEXT", 12, "SHORT TEXT"},       // fits already
      {"NODE-NUMBERING  SCHEME", 16, "NODE-NUMBE SCHE"},  // two blanks become one
      {"ABCDEFGH ABCDEFGH", 13, "ABCDEF ABCDEF"},
      {"ABCDEFGH ABCDEFGH", 14, "ABCDEFG ABCDEF"},  // the later word loses the odd one
      {"AAAA BBBB CCCC", 5, "AAAA BBBB CCCC"},      // no long word to cut
      // The 10th word runs to the end, separators included.
      {"A B C D E F G H I JJJJJJ KKKKKK", 25, "A B C D E F G H I JJJJJJ"},
      {"  LEADING  WORDS", 12, "  LEAD WORD"},  // leading separators stay
  };
  for (const Case& c : cases) {
    std::string t = PaddedString(c.text, 24);
    ABBTXT(t, c.maxlen);
    EXPECT_EQ(t, PaddedString(c.expected, 24)) << c.text;
  }
}

TEST(TextUtilities, TextToNumber) {
  struct Case {
    std::string text;
    std::int32_t value;
    std::int32_t ierr;
  } cases[] = {
      {"12", 12, 0},          {"12.5", 12, -2},        {"-12.5", -12, -2},
      {"1E12", 2147483647, -1}, {"-1D12", -2147483647, -1}, {"ABC", 0, -3},
      {"        ", 0, 0},     {"", 0, 0},              {" 1 2 ", 12, 0},
      {"2147483647", 2147483647, 0},
  };
  for (const Case& c : cases) {
    std::int32_t ierr = 99;
    EXPECT_EQ(TXTIVL(c.text, ierr), c.value) << c.text;
    EXPECT_EQ(ierr, c.ierr) << c.text;
  }
}

TEST(TextUtilities, TextToRealErrors) {
  std::int32_t ierr = 0;
  EXPECT_DOUBLE_EQ(TXTREA("1.5D2", ierr), 150.0);
  EXPECT_EQ(ierr, 0);
  EXPECT_DOUBLE_EQ(TXTREA("12X4", ierr), 0.0);  // not a number: the read's status
  EXPECT_GT(ierr, 0);
  EXPECT_DOUBLE_EQ(TXTREA(std::string(99, ' ') + "1", ierr), 0.0);  // too long for the format
  EXPECT_GT(ierr, 0);
  EXPECT_DOUBLE_EQ(TXTREA(std::string(98, ' ') + "1", ierr), 1.0);
  EXPECT_EQ(ierr, 0);
}

TEST(TextUtilities, OddInputsStayInsideTheirTexts) {
  std::int32_t nchar = 0;
  char text[6];
  const float odd[] = {1.0f / 0.0f, -1.0f / 0.0f, 0.0f / 0.0f, 3.4e38f, -1.0e-38f};
  for (float v : odd) {
    NUMTXT(v, "R", "P", 0, text, 6, nchar);
    EXPECT_LE(nchar, 6);
    NUMTXT(v, "C", "P", 40, text, -3, nchar);
    EXPECT_EQ(nchar, 0);
  }
  NUMTXT(1.0f, "R", "P", 0, TextRef(), 24, nchar);  // an empty text
  EXPECT_EQ(nchar, 0);
  INTTXT(123456789, "Z", text, 6, nchar);          // wider than the field
  EXPECT_EQ(std::string(text, 6), "******");
  INTTXT(-12345, "R", text, 5, nchar);
  EXPECT_EQ(std::string(text, 6), "***** ");
  NUMTXT(123.456f, "C", "P", 0, text, 6, nchar);
  EXPECT_EQ(std::string(text, 6), "******");
  std::string none;
  CASCNV(none, "C");
  ABBTXT(none, -1);
  std::string t = "ABCDEFGH IJKLMNOP";
  ABBTXT(t, -5);  // no word is cut below 4 characters
  EXPECT_EQ(t, "ABCD IJKL        ");
  std::int32_t ierr = 0;
  EXPECT_EQ(TXTIVL("1E400", ierr), 0);  // beyond a double: the read fails
  EXPECT_GT(ierr, 0);
}

}  // namespace
}  // namespace runtime
