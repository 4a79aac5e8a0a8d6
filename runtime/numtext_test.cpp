// Tests of number parsing, the date parser and the integer, real and date texts.
#include "runtime/numtext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace runtime {
namespace {

// The sentinel -99.0 lies outside the table, so a text that is accepted without a store would fail
// the value check. The value is compared only for accepted texts, because a rejected one may still
// have written to v.
TEST(NumberParseTest, Doubles) {
  struct Case {
    const char* text;
    std::int32_t ok;
    double value;  // checked when ok
  };
  // The last two rows pin the open upper bound: 1.7976931348623157e308 is the largest finite
  // double and is refused, while the double just below it passes. "inf" and "0x10" are forms
  // strtod would take, but the grammar here does not.
  const Case cases[] = {
      {"12", 1, 12.0},      {"12 ", 1, 12.0},     {"12\t\n", 1, 12.0}, {" 12", 0, 0},
      {"1.5D3", 1, 1500.0}, {"1.5d-1", 1, 0.15},  {"-2.5E+2", 1, -250.0},
      {"+.5", 1, 0.5},      {"5.", 1, 5.0},       {"12abc", 0, 0},     {"-", 0, 0},
      {".", 0, 0},          {"1e999", 0, 0},      {"-1e999", 0, 0},    {"", 0, 0},
      {"   ", 0, 0},        {"1e", 0, 0},         {"1 2", 0, 0},       {"inf", 0, 0},
      {"-inf", 0, 0},       {"0x10", 0, 0},       {"1.7976931348623157e308", 0, 0},
      {"1.7976931348623155e308", 1, 1.7976931348623155e308},
  };
  for (const Case& c : cases) {
    double v = -99.0;
    EXPECT_EQ(str_to_double(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  double v = -99.0;
  EXPECT_EQ(str_to_double(nullptr, &v), 0);
  EXPECT_EQ(v, -99.0);
}

// Pins the order inside str_to_double: the first character is checked, then the value is converted
// and stored, then trailing text and range are judged. A caller therefore cannot rely on *pd
// keeping its old value after a 0.
TEST(NumberParseTest, DoubleStoresTheValueBeforeTheFinalChecks) {
  double v = -99.0;
  EXPECT_EQ(str_to_double("12abc", &v), 0);
  EXPECT_EQ(v, 12.0);
  EXPECT_EQ(str_to_double("1e999", &v), 0);
  EXPECT_TRUE(std::isinf(v));
  // v holds infinity from the previous call, so it needs a fresh sentinel before an untouched
  // result can be shown.
  v = -99.0;
  EXPECT_EQ(str_to_double(" 12", &v), 0);  // rejected before conversion
  EXPECT_EQ(v, -99.0);
}

TEST(NumberParseTest, Floats) {
  float f = -1.0f;
  EXPECT_EQ(str_to_float("0.25", &f), 1);
  EXPECT_EQ(f, 0.25f);
  f = -1.0f;
  // 1e39 is an ordinary double but exceeds the largest float, about 3.4028e38; 3.4e38 below still
  // fits.
  EXPECT_EQ(str_to_float("1e39", &f), 0);
  EXPECT_EQ(f, -1.0f);
  EXPECT_EQ(str_to_float("-1e39", &f), 0);
  EXPECT_EQ(str_to_float("3.4e38", &f), 1);
  EXPECT_EQ(str_to_float("x", &f), 0);
}

TEST(NumberParseTest, Integers) {
  struct Case {
    const char* text;
    std::int32_t ok;
    std::int32_t value;
  };
  // Both bounds are exclusive, so 2147483647 is refused although it fits the type. "1e10" is
  // integral and fails on range alone, "7.5" on its fraction alone.
  const Case cases[] = {
      {"2147483646", 1, 2147483646}, {"-2147483646", 1, -2147483646}, {"2147483647", 0, 0},
      {"-2147483647", 0, 0},         {"7.0", 1, 7},                   {"7.5", 0, 0},
      {"12.0", 1, 12},               {"1.2e1", 1, 12},                {"-3", 1, -3},
      {"70", 1, 70},                 {"abc", 0, 0},                   {"1e10", 0, 0},
  };
  for (const Case& c : cases) {
    std::int32_t i = -99;
    EXPECT_EQ(str_to_int(c.text, &i), c.ok) << c.text;
    EXPECT_EQ(i, c.ok ? c.value : -99) << c.text;  // set only on success
  }
}

TEST(DateParseTest, AcceptedDates) {
  struct Case {
    const char* text;
    std::int32_t day, month, year;
  };
  // Ambiguous month prefixes go to the earlier month: "MA" fits March and May and gives 3, "JU"
  // fits June and July and gives 6. Unlike the number parsers, leading blanks are accepted.
  const Case cases[] = {
      {"27-DEC-2026", 27, 12, 2026},     {"27.12.2026", 27, 12, 2026},
      {"1 jan 99", 1, 1, 99},            {"5/OKT/2004 12:00", 5, 10, 2004},
      {"27-MA-2026", 27, 3, 2026},       {"27-JU-2026", 27, 6, 2026},
      {"45-DEC-2026", 45, 12, 2026},     {"  3-marts-1999  ", 3, 3, 1999},
      {"3-MAJ-1999", 3, 5, 1999},        {"3-MART-1999", 3, 3, 1999},
      {"3-JULI-1999", 3, 7, 1999},       {"9-September-2001", 9, 9, 2001},
  };
  for (const Case& c : cases) {
    std::int32_t d = 0, m = 0, y = 0;
    EXPECT_EQ(date_parse(c.text, &d, &m, &y), 1) << c.text;
    EXPECT_EQ(d, c.day) << c.text;
    EXPECT_EQ(m, c.month) << c.text;
    EXPECT_EQ(y, c.year) << c.text;
  }
}

TEST(DateParseTest, RejectedDates) {
  // A month must be a leading part of a name, not the reverse, so "DECEMBERS" fails. The empty
  // month in "27--2026" must be refused explicitly, since an empty text is a leading part of every
  // name.
  const char* cases[] = {"27-13-2026", "27-DEC",   "27-0-2026",  "DEC-27-2026", "27-DECEMBERS-2026",
                         "27-XYZ-2026", "27--2026", "27-DEC-",   "",            "   ",
                         "27"};
  for (const char* c : cases) {
    std::int32_t d = -1, m = -1, y = -1;
    EXPECT_EQ(date_parse(c, &d, &m, &y), 0) << c;
    EXPECT_EQ(d, -1) << c;  // nothing set on failure
    EXPECT_EQ(m, -1) << c;
    EXPECT_EQ(y, -1) << c;
  }
  std::int32_t d, m, y;
  EXPECT_EQ(date_parse(nullptr, &d, &m, &y), 0);
}

TEST(NumberTextTest, IntText) {
  EXPECT_STREQ(int_text(0).c_str(), "0");
  // Written as a subtraction because 2147483648 does not fit a 32-bit int before the minus sign is
  // applied.
  EXPECT_STREQ(int_text(-2147483647 - 1).c_str(), "-2147483648");
  EXPECT_STREQ(int_text(42).c_str(), "42");
}

TEST(NumberTextTest, Tidy) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Zeros are dropped only after a decimal point, so "100" keeps its own. "2.000e+00" loses both
  // its extra zeros and its exponent, while the nonzero exponent of "1e+020" is kept digit for
  // digit.
  const Case cases[] = {
      {"2", "2.0"},       {"1.5", "1.5"},     {"1e+020", "1.0e+020"},
      {"100", "100.0"},   {"1.50000", "1.5"}, {"3.", "3.0"},
      {"2.000e+00", "2.0"}, {"1.25E-07", "1.25E-07"}, {"-0", "-0.0"},
      {"120.0", "120.0"}, {"inf", "inf"},     {"-nan", "-nan"},
  };
  for (const Case& c : cases) EXPECT_STREQ(real_text_tidy(c.in).c_str(), c.out) << c.in;
  EXPECT_TRUE(real_text_tidy(nullptr).none());
}

TEST(NumberTextTest, DefaultFormatsFollowTheArithmetic) {
  // Single precision gives 6 significant digits, double precision 14.
  EXPECT_STREQ(real_text_single(2.0).c_str(), "2.0");
  EXPECT_STREQ(real_text_single(1.0 / 3.0).c_str(), "0.333333");
  EXPECT_STREQ(real_text_double(1.0 / 3.0).c_str(), "0.33333333333333");
  EXPECT_STREQ(real_text_double(100.0).c_str(), "100.0");
  EXPECT_STREQ(real_text_double(1e20).c_str(), "1.0e+20");
  // Seven integer digits exceed the precision of 6, so %g rounds and switches to exponent form.
  EXPECT_STREQ(real_text_single(1234567.0).c_str(), "1.23457e+06");
}

// The formats are state that outlives each call, so this test ends by restoring both defaults;
// DefaultFormatsFollowTheArithmetic depends on them.
TEST(NumberTextTest, SettingAFormat) {
  EXPECT_EQ(real_format_double("%.3f"), 1);
  EXPECT_STREQ(real_text_double(2.5).c_str(), "2.5");
  EXPECT_EQ(real_format_double("%.3e"), 1);
  EXPECT_STREQ(real_text_double(2.5).c_str(), "2.5");
  EXPECT_STREQ(real_text_double(2.5e10).c_str(), "2.5e+10");
  // Formats that printf could not safely apply to one double are refused.
  const char* unsafe[] = {"%s", "%d", "%g %g", "%*g", "%n", "no conversion", "%Lg", "%"};
  // "%.3e" is still in force here. The default would write 2.5e10 as "25000000000.0", so a refused
  // format that reset the setting would be noticed.
  for (const char* f : unsafe) {
    EXPECT_EQ(real_format_double(f), 0) << f;
    EXPECT_STREQ(real_text_double(2.5e10).c_str(), "2.5e+10") << f;  // unchanged
  }
  EXPECT_EQ(real_format_double("100%% %g"), 1);
  // "%%" does not count as a conversion, and tidying works on the converted number, not on the
  // literal 100 before it.
  EXPECT_STREQ(real_text_double(2.0).c_str(), "100% 2.0");
  // None computes the default afresh.
  EXPECT_EQ(real_format_double(nullptr), 1);
  EXPECT_STREQ(real_text_double(1.0 / 3.0).c_str(), "0.33333333333333");
  EXPECT_EQ(real_format_single("%.2g"), 1);
  EXPECT_STREQ(real_text_single(1.0 / 3.0).c_str(), "0.33");
  EXPECT_EQ(real_format_single(nullptr), 1);
  EXPECT_STREQ(real_text_single(1.0 / 3.0).c_str(), "0.333333");
}

TEST(NumberTextTest, DateText) {
  EXPECT_STREQ(date_text(9, 12, 2026).c_str(), "09-DEC-2026");
  // The day is checked against 31 whatever the month, so 31 February is written as given.
  EXPECT_STREQ(date_text(31, 2, 2026).c_str(), "31-FEB-2026");
  EXPECT_STREQ(date_text(5, 3, 2004).c_str(), "05-MAR-2004");
  EXPECT_STREQ(date_text(15, 1, 7).c_str(), "15-JAN-7");
  EXPECT_STREQ(date_text(1, 1, 123456).c_str(), "01-JAN-123456");
  // Each call breaks one bound and keeps the other two arguments valid, so every limit is tested
  // by itself.
  EXPECT_TRUE(date_text(0, 12, 2026).none());
  EXPECT_TRUE(date_text(32, 12, 2026).none());
  EXPECT_TRUE(date_text(1, 0, 2026).none());
  EXPECT_TRUE(date_text(1, 13, 2026).none());
  EXPECT_TRUE(date_text(1, 1, 0).none());
}

}  // namespace
}  // namespace runtime
