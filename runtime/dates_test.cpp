// Tests of the date and time routines: form conversion, day numbers, and
// today's date and time under a fixed clock.
#include "runtime/dates.h"
#include "runtime/test_clock.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime {
namespace {

// Fixes the clock at 18 January 2011, 09:05:03 for the test's lifetime.
class FixedClock : public ::testing::Test {
 protected:
  void SetUp() override {
    const ClockReading r{2011, 1, 18, 9, 5, 3};
    SetClockForTest(&r);
  }
  void TearDown() override { SetClockForTest(nullptr); }
};

// A text of `len` characters prefilled with '#', so that an unwritten OUT shows.
std::string Prefilled(std::size_t len) { return std::string(len, '#'); }

struct DatfmtCase {
  std::string in;
  std::size_t out_len;
  std::string expected;  // "" means OUT is left unchanged
};

TEST(DatfmtTest, ConvertsByInputFormAndOutputLength) {
  const DatfmtCase cases[] = {
      {"20110118", 11, "18-JAN-2011"},
      {"20110118", 13, "18-JAN-2011  "},
      {"20110118", 9, ""},  // too short for DD-MMM-YYYY
      {"20111231", 11, "31-DEC-2011"},
      {"20110118   ", 11, "18-JAN-2011"},
      {"20110118 09:05", 11, "18-JAN-2011"},  // first word only
      {"110118", 9, "18-JAN-11"},
      {"110118", 8, ""},
      {"18-JAN-2011", 8, "20110118"},
      {" 8-JAN-2011", 8, "20110108"},  // blank first digit of the day
      {"18-JAN-2011", 7, ""},
      {"18-JAN-11", 6, "110118"},
      {" 8-DEC-11", 8, "111208  "},
      {"18-XYZ-2011", 8, "20110018"},  // unknown month name is month 0
      {"18-jan-2011", 8, "20110018"},  // names match in upper case only
      {"20111318", 11, ""},            // month 13
      {"20110018", 11, ""},            // month 0
      {"2011011", 11, ""},             // 7 characters: no form
      {"", 11, ""},
  };
  for (const DatfmtCase& c : cases) {
    std::string out = Prefilled(c.out_len);
    DATFMT(c.in, out);
    const std::string want = c.expected.empty() ? Prefilled(c.out_len) : c.expected;
    EXPECT_EQ(out, want) << "IN='" << c.in << "' OUT length " << c.out_len;
  }
}

TEST(DatcnvTest, DayNumbers) {
  struct Case {
    std::string op, date1, date2;
    std::int32_t istat;
  };
  const Case cases[] = {
      {"JULIAN", "20000101", "", 2451545},
      {"julian", "01-JAN-1970", "", 2440588},
      {"JULIAN", "01-MAR-1900", "", 2415080},
      {"JULIAN", "20100228 extra", "", 2455256},  // rest after a blank is ignored
      {"JULIAN", "28-FEB-2100", "", 2488128},
      {"DIF", "18-JAN-2011", "20110101", 17},
      {"Dif", "20110101", "18-jan-2011", -17},
      {"DIF", "18-JAN-2011", "18-JAN-2011", 0},
      {"FORMAT", "18-jan-2011", "", 2},
      {"FORMAT", "20110118", "", 1},
      {"FORMAT", " 8-JAN-2011", "", 2},
      // Days up to 31 pass in every month: 31 February is 1 February + 30.
      {"JULIAN", "31-FEB-2011", "", 2455594 + 30},
  };
  for (const Case& c : cases) {
    std::string d2 = c.date2.empty() ? std::string(11, ' ') : c.date2;
    std::int32_t istat = 12345;
    DATCNV(c.op, c.date1, d2, istat);
    EXPECT_EQ(istat, c.istat) << c.op << " " << c.date1 << " " << c.date2;
  }
}

TEST(DatcnvTest, RejectsBadDatesAndOperations) {
  struct Case {
    std::string op, date1, date2;
  };
  const Case cases[] = {
      {"JULIAN", "00-JAN-2011", ""},  {"JULIAN", "32-JAN-2011", ""},
      {"JULIAN", "20111301", ""},     {"JULIAN", "20110100", ""},
      {"JULIAN", "18-XYZ-2011", ""},  {"JULIAN", "2011-01-18", ""},  // 10 characters
      {"JULIAN", "110118", ""},       {"JULIAN", "", ""},
      {"JULIAN", "2011AB18", ""},     {"DIF", "20110118", "20111301"},
      {"DIF", "20110118", ""},        {"WEEKDAY", "20110118", ""},
  };
  for (const Case& c : cases) {
    std::string d2 = c.date2.empty() ? std::string(11, ' ') : c.date2;
    std::int32_t istat = 0;
    DATCNV(c.op, c.date1, d2, istat);
    EXPECT_EQ(istat, -1) << c.op << " " << c.date1 << " " << c.date2;
  }
}

TEST(DatcnvTest, LongAndShortForms) {
  struct Case {
    std::string op, date1;
    std::size_t out_len;
    std::int32_t istat;
    std::string out;
  };
  const Case cases[] = {
      {"LONG", "20110118", 12, 0, "18-JAN-2011 "},
      {"long", " 8-jan-2011", 11, 0, "08-JAN-2011"},
      {"LONG", "20110118", 10, -1, std::string(10, ' ')},  // too short: left blank
      {"SHORT", "18-JAN-2011", 10, 0, "20110118  "},
      {"SHORT", "20110118", 8, 0, "20110118"},
      {"SHORT", "18-JAN-2011", 7, -1, std::string(7, ' ')},
  };
  for (const Case& c : cases) {
    std::int32_t istat = 99;
    std::string out = Prefilled(c.out_len);
    DATCNV(c.op, c.date1, out, istat);
    EXPECT_EQ(istat, c.istat) << c.op << " " << c.date1 << " " << c.out_len;
    EXPECT_EQ(out, c.out) << c.op << " " << c.date1 << " " << c.out_len;
  }
}

TEST_F(FixedClock, TodayAndNow) {
  struct Case {
    void (*routine)(TextRef);
    const char* name;
    std::size_t len;
    std::string expected;
  };
  const Case cases[] = {
      {GETDT8, "GETDT8", 8, "20110118"},
      {GETDAT, "GETDAT", 10, "20110118  "},
      {DATTOD, "DATTOD", 11, "18-JAN-2011"},
      {DATTOD, "DATTOD", 12, "18-JAN-2011 "},
      {DATTOD, "DATTOD", 9, std::string(9, ' ')},  // too short for the long form: left blank
      {NOWTIM, "NOWTIM", 8, "09:05:03"},
  };
  for (const Case& c : cases) {
    std::string out = Prefilled(c.len);
    c.routine(out);
    EXPECT_EQ(out, c.expected) << c.name << " into " << c.len;
  }
}

TEST(ClockTest, SystemClockGivesPlausibleForms) {
  const ClockReading r = ReadClock();
  EXPECT_GE(r.year, 2020);
  EXPECT_GE(r.month, 1);
  EXPECT_LE(r.month, 12);

  std::string t(8, '#');
  NOWTIM(t);
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[2], ':');
  EXPECT_EQ(t[5], ':');

  // Today's date in both forms names the same day.
  std::string d8(8, ' '), d11(11, ' '), back(8, ' ');
  GETDT8(d8);
  DATTOD(d11);
  DATFMT(d11, back);
  if (d8 == back) {
    SUCCEED();
  } else {
    // Only a midnight between the two reads may separate them.
    std::int32_t dif = 0;
    DATCNV("DIF", d11, d8, dif);
    EXPECT_EQ(dif, 1) << d8 << " " << d11;
  }
}

}  // namespace
}  // namespace runtime
