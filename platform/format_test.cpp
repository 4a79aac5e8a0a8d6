// Tests of formatted output, formatted input and list-directed output.
#include "platform/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/iostat.h"

namespace platform {
namespace {

using Items = std::vector<OutItem>;

std::string One(std::string_view format, const Items& items) {
  int status = -99;
  std::string r = FormatOne(format, items, &status);
  EXPECT_EQ(status, 0) << format;
  return r;
}

std::vector<std::string> All(std::string_view format, const Items& items, bool* no_advance = nullptr) {
  std::vector<std::string> records;
  EXPECT_EQ(FormatWrite(format, items, records, no_advance), 0) << format;
  return records;
}

struct OutCase {
  const char* format;
  OutItem item;
  const char* expected;
};

TEST(FormatWrite, SingleEditDescriptors) {
  const OutCase cases[] = {
      // Iw: right-justified, stars when too wide, 64-bit values.
      {"(I5)", std::int64_t{42}, "   42"},
      {"(I5)", std::int64_t{-42}, "  -42"},
      {"(I5)", std::int64_t{12345}, "12345"},
      {"(I5)", std::int64_t{123456}, "*****"},
      {"(I3)", std::int64_t{-100}, "***"},
      {"(I16)", std::int64_t{5000000000}, "      5000000000"},
      {"(I20)", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {"(I0)", std::int64_t{-17}, "-17"},
      // Iw.m: at least m digits; Iw.0 shows zero as blanks.
      {"(I4.4)", std::int64_t{20}, "0020"},
      {"(I6.4)", std::int64_t{-12}, " -0012"},
      {"(I3.0)", std::int64_t{0}, "   "},
      // Fw.d: rounding, the optional zero before the point, stars.
      {"(F8.2)", 3.14159, "    3.14"},
      {"(F8.2)", -3.14159, "   -3.14"},
      {"(F5.3)", 0.5, "0.500"},
      {"(F4.3)", 0.5, ".500"},
      {"(F3.0)", 5.0, " 5."},
      {"(F4.1)", 123.4, "****"},
      {"(F6.2)", 2.5f, "  2.50"},
      // Ew.d: leading "0.", the zero dropped when one column short, 3-digit exponents.
      {"(E12.5)", 1.2345, " 0.12345E+01"},
      {"(E11.5)", 1.2345, "0.12345E+01"},
      {"(E10.5)", 1.2345, ".12345E+01"},
      {"(E12.5)", -1.2345, "-0.12345E+01"},
      {"(E9.5)", 1.2345, "*********"},
      {"(E12.5)", 0.0, " 0.00000E+00"},
      {"(E12.5)", -1.2345e120, "-0.12345+121"},
      {"(E12.3E3)", 1.5e-5, "  0.150E-004"},
      {"(E10.3E1)", 1.5e20, "**********"},
      {"(D12.4)", 1.5, "  0.1500D+01"},
      // Aw: right-justified when shorter, cut to the first w characters when longer.
      {"(A8)", std::string_view("GNODE"), "   GNODE"},
      {"(A3)", std::string_view("GNODE"), "GNO"},
      {"(A)", std::string_view("as is "), "as is "},
      // G with an integer is Iw, with a text Aw.
      {"(G6.2)", std::int64_t{7}, "     7"},
      {"(G6)", std::string_view("ab"), "    ab"},
  };
  for (const OutCase& c : cases) {
    EXPECT_EQ(One(c.format, {c.item}), c.expected) << c.format;
  }
}

TEST(FormatWrite, InterfaceCardWithScaleFactor) {
  // The card writer's format: one digit before the point, eight after.
  const Items card = {std::string_view("GNODE"), 4.0f, -123.5f, 0.0f, 1.0f};
  EXPECT_EQ(One("(A8,1P,4E16.8)", card),
            "   GNODE  4.00000000E+00 -1.23500000E+02  0.00000000E+00  1.00000000E+00");
  EXPECT_EQ(One("(1PE16.8)", {1234567.0f}), "  1.23456700E+06");
  EXPECT_EQ(One("(1PE16.8)", {0.1f}), "  1.00000001E-01");  // the REAL's own digits
  EXPECT_EQ(One("(1PE16.8)", {-2.0e38}), " -2.00000000E+38");
  EXPECT_EQ(One("(A8,1P,4E16.8)", {std::string_view("TOOLONGNAME"), 1.0f}), "TOOLONGN  1.00000000E+00");
  // Negative scale: leading zeros after the point, d+k significant digits.
  EXPECT_EQ(One("(-1PE12.4)", {1.5}), "  0.0150E+02");
  // A scale factor the field cannot show is a format error.
  int status = 0;
  EXPECT_EQ(FormatOne("(5PE12.3)", {{1.5}}, &status), "");
  EXPECT_EQ(status, kIosFormatSyntax);
}

TEST(FormatWrite, GeneralEditingAsNumberLabelsUseIt) {
  const OutCase cases[] = {
      {"(1PG24.06)", 123.456, "             123.456    "},
      {"(1PG24.06)", 2.0, "             2.00000    "},
      {"(1PG24.06)", 0.0, "             0.00000    "},
      {"(1PG24.06)", -0.5, "           -0.500000    "},
      {"(1PG24.06)", 0.05, "            5.000000E-02"},
      {"(1PG24.06)", 1.0e10, "            1.000000E+10"},
      {"(1PG24.06)", 999999.4, "             999999.    "},
      {"(1PG24.06)", 999999.6, "            9.999996E+05"},  // 10**6 at 6 digits: E form, 1P shows 7
      {"(1PG24.06)", 0.09999996, "            0.100000    "},  // rounds to 0.1: F form
      {"(G12.4)", 0.05, "  0.5000E-01"},
      {"(G12.3E3)", 12.0, "   12.0     "},
  };
  for (const OutCase& c : cases) {
    EXPECT_EQ(One(c.format, {c.item}), c.expected) << c.format << " " << std::get<double>(c.item);
  }
}

TEST(FormatWrite, ControlDescriptorsAndRecords) {
  EXPECT_EQ(One("(1X,A26,I16)", {std::string_view("BANDWIDTH BEFORE         :"), std::int64_t{12}}),
            " BANDWIDTH BEFORE         :              12");
  EXPECT_EQ(One("(6X,I6,12X,I6)", {std::int64_t{1}, std::int64_t{7}}), "           1                 7");
  EXPECT_EQ(One("(2A,2X,A)", {std::string_view("%%"), std::string_view(" OPENED DATE: "), std::string_view("x")}),
            "%% OPENED DATE:   x");
  EXPECT_EQ(One("(30(A,1X))", {std::string_view("N"), std::string_view("I"), std::string_view("V")}), "N I V");
  EXPECT_EQ(One("(A,T2,A)", {std::string_view("abc"), std::string_view("X")}), "aXc");
  EXPECT_EQ(One("(A,TL2,A,TR1,A)", {std::string_view("abc"), std::string_view("X"), std::string_view("Y")}), "aXcY");
  EXPECT_EQ(One("('IT''S',\"Q\"\"\",3HA B)", {}), "IT'SQ\"A B");
  EXPECT_EQ(One("A4", {std::string_view("bare")}), "bare");  // without parentheses
  EXPECT_EQ(One(" ( 1 X , I 2 ) ", {std::int64_t{5}}), "  5");  // blanks are insignificant

  // Slashes and literals after the last item are written up to the next data descriptor.
  EXPECT_EQ(All("(/,' INTERNAL BEFORE   INTERNAL AFTER    ',/)", {}),
            (std::vector<std::string>{"", " INTERNAL BEFORE   INTERNAL AFTER    ", ""}));
  EXPECT_EQ(All("(I2,' AND ',I2,' END')", {std::int64_t{1}}), (std::vector<std::string>{" 1 AND "}));
  EXPECT_EQ(All("(I2,:,' AND ',I2)", {std::int64_t{1}}), (std::vector<std::string>{" 1"}));
  EXPECT_EQ(All("(2/)", {}), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(All("(I3)", {}), (std::vector<std::string>{""}));

  // "$" leaves the record open; the trailing blank of a prompt stays.
  bool no_advance = false;
  EXPECT_EQ(All("(' ', A, $)", {std::string_view("NAME?")}, &no_advance), (std::vector<std::string>{" NAME?"}));
  EXPECT_TRUE(no_advance);
  EXPECT_EQ(All("(A,1X,$)", {std::string_view("Q")}, &no_advance), (std::vector<std::string>{"Q "}));
  All("(A)", {std::string_view("x")}, &no_advance);
  EXPECT_FALSE(no_advance);
}

TEST(FormatWrite, RepeatCountsAndReversion) {
  EXPECT_EQ(All("(20I5)", {std::int64_t{1}, std::int64_t{2}}), (std::vector<std::string>{"    1    2"}));
  // Items beyond the format start a new record from the last outer group.
  EXPECT_EQ(All("(A,2(I2,1X))", {std::string_view("H"), std::int64_t{1}, std::int64_t{2}, std::int64_t{3},
                                  std::int64_t{4}, std::int64_t{5}}),
            (std::vector<std::string>{"H 1  2", " 3  4", " 5"}));
  // Without a group, from the start; the scale factor stays in force.
  EXPECT_EQ(All("(1P,2E10.2)", {1.0, 2.0, 3.0}),
            (std::vector<std::string>{"  1.00E+00  2.00E+00", "  3.00E+00"}));
  EXPECT_EQ(All("(2(2I2))", {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4}, std::int64_t{5}}),
            (std::vector<std::string>{" 1 2 3 4", " 5"}));
}

TEST(FormatWrite, ErrorsLeaveNoRecords) {
  struct Bad {
    const char* format;
    Items items;
    int status;
  } cases[] = {
      {"(I5", {std::int64_t{1}}, kIosFormatSyntax},
      {"(I5))", {std::int64_t{1}}, kIosFormatSyntax},
      {"(Q5)", {std::int64_t{1}}, kIosFormatSyntax},
      {"(F8)", {1.0}, kIosFormatSyntax},
      {"(E0.3)", {1.0}, kIosFormatSyntax},
      {"('open)", {}, kIosFormatSyntax},
      {"(0I5)", {std::int64_t{1}}, kIosFormatSyntax},
      {"(G10)", {1.0}, kIosFormatSyntax},
      {"(I5)", {1.5}, kIosFormatMismatch},
      {"(F8.2)", {std::int64_t{1}}, kIosFormatMismatch},
      {"(A)", {std::int64_t{1}}, kIosFormatMismatch},
      {"(I5)", {std::string_view("x")}, kIosFormatMismatch},
      {"(A8,1P,4E16.8)", {std::string_view("X"), 1.f, 2.f, 3.f, 4.f, 5.f}, kIosFormatMismatch},
      {"('X')", {std::int64_t{1}}, kIosInfiniteFormatLoop},
      {"(I5,(1X))", {std::int64_t{1}, std::int64_t{2}}, kIosInfiniteFormatLoop},
  };
  for (const Bad& c : cases) {
    std::vector<std::string> records = {"kept"};
    EXPECT_EQ(FormatWrite(c.format, c.items, records), c.status) << c.format;
    EXPECT_EQ(records, std::vector<std::string>{"kept"}) << c.format;
  }
}

TEST(FormatWrite, NonFiniteValues) {
  EXPECT_EQ(One("(F10.2)", {std::numeric_limits<double>::infinity()}), "  Infinity");
  EXPECT_EQ(One("(E5.2)", {-std::numeric_limits<double>::infinity()}), " -Inf");
  EXPECT_EQ(One("(1PE16.8)", {std::nan("")}), "             NaN");
}

TEST(ListWrite, BlankThenItemsSeparatedByBlanks) {
  EXPECT_EQ(ListWrite(Items{std::string_view("ISTAT,ISPACE"), std::int64_t{-3}, std::int64_t{17}}),
            " ISTAT,ISPACE -3 17");
  EXPECT_EQ(ListWrite(Items{std::string_view(" *** NOT ENOUGH SPACE *** ")}), "  *** NOT ENOUGH SPACE *** ");
  // A REAL with 9 significant digits, a DOUBLE PRECISION with 17.
  EXPECT_EQ(ListWrite(Items{1.5f, 0.1f, 0.0f, -2.0f}), " 1.50000000 0.100000001 0.00000000 -2.00000000");
  EXPECT_EQ(ListWrite(Items{1.0e10f, 1.0e-3f}), " 1.00000000E+10 1.00000005E-03");
  EXPECT_EQ(ListWrite(Items{1.5, 123456789.0f}), " 1.5000000000000000 123456792.");
  EXPECT_EQ(ListWrite(Items{}), "");
}

// --- input ---

TEST(FormatRead, RealFieldsFollowFortranInputRules) {
  struct Case {
    const char* format;
    const char* text;
    double expected;
  } cases[] = {
      {"(F10.2)", "     12345", 123.45},   // implied decimals
      {"(F10.2)", "    123.45", 123.45},   // a point overrides them
      {"(F10.2)", "   1 2 3 4", 12.34},    // blanks are ignored
      {"(F10.2)", "          ", 0.0},      // a blank field is zero
      {"(E16.8)", "  4.00000000E+00", 4.0},
      {"(E16.8)", " -1.23500000E+02", -123.5},
      {"(E16.8)", "  1.5D3", 1500.0},     // D exponent
      {"(E16.8)", "  1.5+3", 1500.0},     // exponent introduced by its sign
      {"(E16.8)", "  1.5e-3", 0.0015},
      {"(F10.2)", "15E1", 1.5},           // implied decimals apply with an exponent too
      {"(D12.0)", "1E12", 1.0e12},
      {"(D12.0)", "12", 12.0},
      {"(D12.0)", "-.5", -0.5},
      {"(2PF10.0)", "300", 3.0},          // the scale factor divides a field without exponent
      {"(2PF10.0)", "3E2", 300.0},        // but not one with an exponent
      {"(G10.2)", "  7", 0.07},
      {"(F4.1)", "1.25678", 1.25},        // only the field's four columns are read
  };
  for (const Case& c : cases) {
    double v = -999;
    EXPECT_EQ(FormatReadText(c.format, c.text, std::vector<InItem>{&v}), 0) << c.format << " " << c.text;
    EXPECT_DOUBLE_EQ(v, c.expected) << c.format << " '" << c.text << "'";
  }
}

TEST(FormatRead, InvalidNumbersGive64) {
  const char* texts[] = {"abc", "1.2.3", "1E", "+", "1.5E+3X", "--1", "1e999999"};
  for (const char* t : texts) {
    double v = 7;
    EXPECT_EQ(FormatReadText("(E16.8)", t, std::vector<InItem>{&v}), kIosInputConversion) << t;
    EXPECT_EQ(v, 7) << t;  // untouched
  }
  float f = 7;
  EXPECT_EQ(FormatReadText("(E16.8)", "1.0E39", std::vector<InItem>{&f}), kIosInputConversion);
  EXPECT_EQ(FormatReadText("(E16.8)", "1.0E-60", std::vector<InItem>{&f}), 0);  // underflow: zero
  EXPECT_EQ(f, 0.0f);
}

TEST(FormatRead, IntegerFields) {
  std::int32_t i = -1;
  std::int64_t j = -1;
  EXPECT_EQ(FormatReadText("(I5,I12)", "  -42  5000000000", std::vector<InItem>{&i, &j}), 0);
  EXPECT_EQ(i, -42);
  EXPECT_EQ(j, 5000000000);
  EXPECT_EQ(FormatReadText("(I5)", " 1 2 ", std::vector<InItem>{&i}), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(FormatReadText("(I5)", "", std::vector<InItem>{&i}), 0);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(FormatReadText("(I11)", "-2147483648", std::vector<InItem>{&i}), 0);
  EXPECT_EQ(i, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(FormatReadText("(I11)", " 2147483648", std::vector<InItem>{&i}), kIosInputConversion);
  EXPECT_EQ(FormatReadText("(I5)", "12.5", std::vector<InItem>{&i}), kIosInputConversion);
  EXPECT_EQ(FormatReadText("(I5)", "  -  ", std::vector<InItem>{&i}), kIosInputConversion);
  EXPECT_EQ(FormatReadText("(I20)", "99999999999999999999", std::vector<InItem>{&j}), kIosInputConversion);
}

TEST(FormatRead, TextFieldsAndCardLayout) {
  char name[8];
  float v[4] = {9, 9, 9, 9};
  const std::vector<InItem> card = {std::span<char>(name), &v[0], &v[1], &v[2], &v[3]};
  // A short record reads as blank-padded: the missing values are zero.
  EXPECT_EQ(FormatReadText("(A8,4E16.8)", "GNODE     1.00000000E+00  2.00000000E+00", card), 0);
  EXPECT_EQ(std::string(name, 8), "GNODE   ");
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 2.0f);
  EXPECT_EQ(v[2], 0.0f);
  EXPECT_EQ(v[3], 0.0f);

  char t4[4];
  EXPECT_EQ(FormatReadText("(A6)", "abcdef", std::vector<InItem>{std::span<char>(t4)}), 0);
  EXPECT_EQ(std::string(t4, 4), "cdef");  // a longer field gives its last characters
  EXPECT_EQ(FormatReadText("(A2)", "abcdef", std::vector<InItem>{std::span<char>(t4)}), 0);
  EXPECT_EQ(std::string(t4, 4), "ab  ");
  EXPECT_EQ(FormatReadText("(A)", "xy", std::vector<InItem>{std::span<char>(t4)}), 0);
  EXPECT_EQ(std::string(t4, 4), "xy  ");
  char line[72];
  EXPECT_EQ(FormatReadText("(A72)", "TEXT LINE", std::vector<InItem>{std::span<char>(line)}), 0);
  EXPECT_EQ(std::string(line, 72), "TEXT LINE" + std::string(63, ' '));
}

TEST(FormatRead, RecordsSlashReversionAndEnd) {
  std::vector<std::string> input = {"  1  2", "  3", "  4  5"};
  std::size_t next = 0;
  auto reader = [&](std::string& r) {
    if (next >= input.size()) return -1;
    r = input[next++];
    return 0;
  };
  std::int32_t a = 0, b = 0, c = 0, d = 0;
  // I3 twice from record 1, the slash moves to record 2, reversion to record 3.
  EXPECT_EQ(FormatRead("(2I3,/,I3)", std::vector<InItem>{&a, &b, &c, &d}, reader), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(next, 3u);
  // More items than records: the end of file.
  EXPECT_EQ(FormatRead("(I3)", std::vector<InItem>{&a}, reader), kIosEof);
  // An internal file has one record.
  EXPECT_EQ(FormatReadText("(I3)", "  1", std::vector<InItem>{&a, &b}), kIosEof);
  // A failing reader's status is passed on.
  EXPECT_EQ(FormatRead("(I3)", std::vector<InItem>{&a}, [](std::string&) { return 39; }), 39);
}

TEST(FormatRead, MismatchesAndBadFormats) {
  std::int32_t i = 0;
  double x = 0;
  char t[2];
  EXPECT_EQ(FormatReadText("(F5.1)", "1", std::vector<InItem>{&i}), kIosFormatMismatch);
  EXPECT_EQ(FormatReadText("(I5)", "1", std::vector<InItem>{&x}), kIosFormatMismatch);
  EXPECT_EQ(FormatReadText("(A)", "1", std::vector<InItem>{&x}), kIosFormatMismatch);
  EXPECT_EQ(FormatReadText("(I5)", "1", std::vector<InItem>{std::span<char>(t)}), kIosFormatMismatch);
  EXPECT_EQ(FormatReadText("('X',I5)", "1", std::vector<InItem>{&i}), kIosFormatSyntax);
  EXPECT_EQ(FormatReadText("(I5", "1", std::vector<InItem>{&i}), kIosFormatSyntax);
  EXPECT_EQ(FormatReadText("(I0)", "1", std::vector<InItem>{&i}), kIosFormatSyntax);
}

TEST(FormatRoundTrip, CardValuesSurviveWriteAndRead) {
  // What the card writer writes, the card reader must get back exactly.
  const float values[] = {0.0f, 1.0f, -1.0f, 3.0f, 16777216.0f, 1.0e-30f, -3.4028234e38f, 0.1f, 123456.789f};
  for (float f : values) {
    const std::string s = One("(1PE16.8)", {f});
    float back = 0;
    ASSERT_EQ(FormatReadText("(E16.8)", s, std::vector<InItem>{&back}), 0) << s;
    EXPECT_EQ(back, f) << s;
  }
}

}  // namespace
}  // namespace platform
