// Tests of the parameter access by name, the message file and the print line.
#include "datahandling/params.h"

#include <gtest/gtest.h>

#include "datahandling/dhs_test_util.h"
#include "datahandling/msgfile.h"

namespace quardo {
namespace {

using testing::DhsTest;

// Checks what IDHS00 stores and prints for accepted, refused and ignored requests, and then the
// output of CMSG00 and PrintLine. The tests run on a fixture that collects printed lines in out_,
// and they compare these lines with the expected text, blanks included. Parameter effects are read
// back through DHSPAR, so the printed line and the stored value are checked separately.
TEST_F(DhsTest, Idhs00WritesWithSettingsLinesAndRefusesReadOnlyNames) {
  struct Case {
    const char* name;
    std::int32_t value;
    const char* line;  // expected settings or refusal line, "" none
  } cases[] = {
      {"LENEXT", 800000, "     Extended buffer:   LENEXT =      800000"},
      {"DIRTRA", 500, "     Direct transfer:   IDRTRA =   500"},
      {"NCDA", 5, "     Not allowed to change parameter: NCDA"},
      {"lenext", 5, "     Not allowed to change parameter: lenext"},
      {"LZERO", 1, "     Zeroing of files:  IZERO  =     0"},
  };
  for (const Case& c : cases) {
    // Without this a line printed for an earlier case could satisfy the check of a later one.
    out_.clear();
    std::int32_t v = c.value;
    IDHS00(c.name, v, 1);
    EXPECT_TRUE(Printed(c.line)) << c.name;
  }
  EXPECT_EQ(DHSPAR().NCDA, 0);
  EXPECT_EQ(DHSPAR().LENEXT, 800000);
  // A refused write must not raise the error flag, since other routines would then return at once.
  EXPECT_EQ(DHSPAR().IERR, 0);
  out_.clear();
  std::int32_t five = 5;
  IDHS00("NMDF", five, 1);
  EXPECT_TRUE(Printed(" *** ERROR return from IDHS00 ***"));
  EXPECT_EQ(DHSPAR().NMDF, 0);
}

TEST_F(DhsTest, Idhs00IgnoresUnknownSwitchesAndBadLogicals) {
  std::int32_t v = 7;
  IDHS00("IPSWXY", v, 1);
  // The read must leave the caller's 7 untouched, as no switch has this name.
  IDHS00("IPSWXY", v, 2);
  EXPECT_EQ(v, 7);
  std::int32_t two = 2;
  IDHS00("LZERO", two, 1);
  // 1 is the start value, so the refused 2 has left it alone.
  EXPECT_EQ(DHSPAR().LZERO, 1);
  EXPECT_TRUE(out_.empty());
  std::int32_t md = 3;
  IDHS00("IPSWMD  ", md, 1);
  EXPECT_EQ(DHSPAR().IPSWMD, 3);
  std::int32_t r = 0;
  IDHS00("NOSUCH", r, 2);
  EXPECT_TRUE(Printed("     Parameter name not recognized :NOSUCH"));
}

TEST_F(DhsTest, Idhs00WorksWhileTheErrorFlagIsNegative) {
  DHSPAR().IERR = -7;
  std::int32_t v = 0;
  IDHS00("IERR", v, 2);
  EXPECT_EQ(v, -7);
  std::int32_t zero = 0;
  IDHS00("IERR", zero, 1);
  EXPECT_EQ(DHSPAR().IERR, 0);
}

TEST_F(DhsTest, Cmsg00WithoutUnitPrintsTwoLines) {
  CMSG00("     a message");
  ASSERT_EQ(out_.size(), 2u);
  EXPECT_EQ(out_[0], " ROUTINE CMSG00 CALLED:");
  // One blank is put before the text: five leading blanks go in and six come out.
  EXPECT_EQ(out_[1], "      a message");
}

TEST_F(DhsTest, Cmsg00AppendsEntriesToTheMessageFile) {
  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_);
  SetMessageFileUnitForTest(77);
  CMSG00("first");
  CMSG00("second");
  SetMessageFileUnitForTest(0);
  // The directory is restored before the assertions because a failing ASSERT_EQ leaves the test at
  // once and later tests would run in the wrong place.
  std::filesystem::current_path(cwd);
  const auto lines = platform::testing::ReadLines(dir_ / "QUARDO.MLG");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 11), " first DATE");
  EXPECT_NE(lines[1].find(" TIME"), std::string::npos);
}

TEST_F(DhsTest, PrintLineTruncatesLongTextsAndBlanksTheCaller) {
  std::string t(200, 'x');
  PrintLine(t);
  EXPECT_TRUE(Printed(" Next line has  200 characters - truncated to 132"));
  EXPECT_EQ(out_.back(), std::string(131, 'x'));
  // The caller's string is overwritten with blanks but keeps its length of 200.
  EXPECT_EQ(t, std::string(200, ' '));
}

}  // namespace
}  // namespace quardo
