// Tests of the DATE record: its 72 columns, the record writer's continuation
// cards and text lines, both forms, and a failed write.
#include "runtime/daterecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_dir.h"
#include "platform/units.h"
#include "runtime/dates.h"
#include "runtime/values.h"
#include "runtime/test_clock.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;

DateRecordSystem TestSystem() { return {"ws042 workstation number one", "analyst", ""}; }

// Fixes the clock, the system values and the installation for one test, in a
// fresh directory.
class DateRecordTest : public platform::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const ClockReading clock{2011, 1, 18, 9, 5, 3};
    SetClockForTest(&clock);
    SetDateRecordSystemSource(&TestSystem);
    ValuesResetForTest();
    char inst[90];
    std::memset(inst, ' ', sizeof inst);
    std::memcpy(inst, "Test centre", 11);
    VALSTO("PUT", "INSTALLATION", inst);
  }
  void TearDown() override {
    SetClockForTest(nullptr);
    SetDateRecordSystemSource(nullptr);
    ValuesResetForTest();
    platform::CloseUnit(kUnit);
    TempDirTest::TearDown();
  }

  // Opens unit kUnit on a new file of the test directory.
  void OpenNew(const std::string& name, platform::Form form) {
    platform::OpenParams p;
    p.file = Path(name);
    p.status = platform::OpenStatus::kNew;
    p.form = form;
    ASSERT_EQ(platform::OpenUnit(kUnit, p), 0);
  }
  std::vector<std::string> Lines(const std::string& name) const { return ReadLines(Path(name)); }

  static constexpr int kUnit = 41;
};

const char* const kNivroLines[4] = {
    "        DATE:     18-JAN-2011         TIME:         09:05:03            ",
    "        PROGRAM:  NIVRO               VERSION:      5.8-04 18-JAN-2011  ",
    "        COMPUTER: WS042 WORKSTATION NUINSTALLATION: TEST CENTRE         ",
    "        USER:     ANALYST             ACCOUNT:                          ",
};

TEST_F(DateRecordTest, LinesFillTheirColumnsInUpperCase) {
  char lines[4 * 72];
  DATTXT("nivro     ", "5.8-04    ", "18-JAN-2011", 4, lines, 72);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string_view(lines + 72 * i, 72), kNivroLines[i]) << i;
}

TEST_F(DateRecordTest, LinesStayBlankWhenTooFewOrTooShort) {
  struct Case {
    int nline, len;
  } cases[] = {{3, 72}, {4, 71}, {1, 80}};
  for (const Case& c : cases) {
    std::vector<char> lines(static_cast<std::size_t>(c.nline * c.len), 'x');
    DATTXT("NIVRO", "5.8-04", "18-JAN-2011", c.nline, lines, c.len);
    EXPECT_EQ(std::string(lines.begin(), lines.end()), std::string(lines.size(), ' '))
        << c.nline << "x" << c.len;
  }
  // Longer lines and further lines are blank past the record's part.
  std::vector<char> wide(5 * 80, 'x');
  DATTXT("NIVRO", "5.8-04", "18-JAN-2011", 5, wide, 80);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(std::string_view(wide.data() + 80 * i, 72), kNivroLines[i]);
    EXPECT_EQ(std::string_view(wide.data() + 80 * i + 72, 8), "        ");
  }
  EXPECT_EQ(std::string_view(wide.data() + 320, 80), std::string(80, ' '));
}

// The DATE card of a run reads DATE, 1.0, 0.0, 4.0, 72.0 and is followed by
// exactly four lines; it matches the reference output where that does not
// change from run to run.
TEST_F(DateRecordTest, DateRecordOfARunIsACardAndFourLines) {
  OpenNew("D.FEM", platform::Form::kFormatted);
  std::int32_t st1 = -9, st2 = -9;
  DATREC(kUnit, true, "NIVRO     ", "5.8-04    ", "18-JAN-2011", st1, st2);
  EXPECT_EQ(st1, 0);
  EXPECT_EQ(st2, 0);
  ASSERT_EQ(platform::CloseUnit(kUnit), 0);
  std::vector<std::string> got = Lines("D.FEM");
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], "DATE      1.00000000E+00  0.00000000E+00  4.00000000E+00  7.20000000E+01");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(got[1 + i], kNivroLines[i]);

  fs::path ref = fs::path(NIVRO_TEST_DATA) / "models/chain/expected/BANDWIDTH/MODELOUT.FEM";
  if (!fs::exists(ref)) return;
  const std::vector<std::string> expected = ReadLines(ref);
  auto at = std::find_if(expected.begin(), expected.end(),
                         [](const std::string& l) { return l.rfind("DATE    ", 0) == 0; });
  ASSERT_LE(at + 5, expected.end());
  for (int i = 0; i < 5; ++i) {
    const std::string& want = at[i];
    ASSERT_EQ(got[i].size(), want.size()) << i;
    for (std::size_t c = 0; c < want.size(); ++c) {
      if (want[c] != '@') {
        EXPECT_EQ(got[i][c], want[c]) << "line " << i << " column " << c + 1;
      }
    }
  }
}

TEST_F(DateRecordTest, RecordWithContinuationCardsAndTdLines) {
  OpenNew("R.FEM", platform::Form::kFormatted);
  std::int32_t st1 = -9, st2 = -9;
  // Nine values: the card, one full continuation card, one padded with zeros.
  const float members[9] = {9, 2, 3, 0, 11, 12, 13, 14, 15};
  RECWRT(kUnit, true, "GSETMEMB", members, {}, 72, st1, st2);
  EXPECT_EQ(st1, 0);
  // A TD record: ANINT(value 3)/100 + ANINT(value 4)/100 = 1 + 2 lines.
  std::string text = std::string(72, 'a') + std::string(72, 'b') + std::string(72, 'c') + "rest";
  const float td[4] = {3, 7, 149.6f, 250};
  RECWRT(kUnit, true, "TDNODE", td, std::span<const char>(text.data(), 3 * 72), 72, st1, st2);
  EXPECT_EQ(st1, 0);
  // Lines longer than 72 are written as their first 72 characters.
  std::string long_lines = std::string(72, 'x') + "YYYY";
  const float one[4] = {1, 0, 1, 72};
  RECWRT(kUnit, true, "TEXT", one, std::span<const char>(long_lines.data(), 76), 76, st1, st2);
  EXPECT_EQ(st1, 0);
  ASSERT_EQ(platform::CloseUnit(kUnit), 0);

  std::vector<std::string> got = Lines("R.FEM");
  std::vector<std::string> want = {
      "GSETMEMB  9.00000000E+00  2.00000000E+00  3.00000000E+00  0.00000000E+00",
      "          1.10000000E+01  1.20000000E+01  1.30000000E+01  1.40000000E+01",
      "          1.50000000E+01  0.00000000E+00  0.00000000E+00  0.00000000E+00",
      "TDNODE    3.00000000E+00  7.00000000E+00  1.49600006E+02  2.50000000E+02",
      std::string(72, 'a'),
      std::string(72, 'b'),
      std::string(72, 'c'),
      "TEXT      1.00000000E+00  0.00000000E+00  1.00000000E+00  7.20000000E+01",
      std::string(72, 'x'),
  };
  EXPECT_EQ(got, want);
}

TEST_F(DateRecordTest, TooFewLinesWritesNothing) {
  OpenNew("S.FEM", platform::Form::kFormatted);
  std::int32_t st1 = 0, st2 = 0;
  std::string two(2 * 72, 'a');
  const float date[4] = {1, 0, 4, 72};
  RECWRT(kUnit, true, "DATE", date, two, 72, st1, st2);
  EXPECT_EQ(st1, -2);
  EXPECT_EQ(st2, 4);
  const float text[4] = {1, 0, 1, 72};
  RECWRT(kUnit, true, "TEXT", text, two, 0, st1, st2);
  EXPECT_EQ(st1, -2);
  ASSERT_EQ(platform::CloseUnit(kUnit), 0);
  EXPECT_TRUE(Lines("S.FEM").empty());
}

TEST_F(DateRecordTest, UnformattedRecordIsACardRecordAndLineRecords) {
  OpenNew("U.FEM", platform::Form::kUnformatted);
  std::int32_t st1 = -9, st2 = -9;
  DATREC(kUnit, false, "NIVRO", "5.8-04", "18-JAN-2011", st1, st2);
  ASSERT_EQ(st1, 0);
  ASSERT_EQ(platform::CloseUnit(kUnit), 0);

  platform::OpenParams p;
  p.file = Path("U.FEM");
  p.status = platform::OpenStatus::kOld;
  p.form = platform::Form::kUnformatted;
  ASSERT_EQ(platform::OpenUnit(kUnit, p), 0);
  std::vector<std::byte> rec;
  ASSERT_EQ(platform::ReadUnformatted(kUnit, rec), 0);
  ASSERT_EQ(rec.size(), 24u);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(rec.data()), 8), "DATE    ");
  float v[4];
  std::memcpy(v, rec.data() + 8, sizeof v);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_EQ(v[2], 4.0f);
  EXPECT_EQ(v[3], 72.0f);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(platform::ReadUnformatted(kUnit, rec), 0);
    ASSERT_EQ(rec.size(), 72u);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(rec.data()), 72), kNivroLines[i]);
  }
  EXPECT_EQ(platform::ReadUnformatted(kUnit, rec), -1);
}

// A write that fails ends the record with its status and the number of the
// write; the disk-full device fails every write that reaches it.
TEST_F(DateRecordTest, FailedWriteIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  platform::OpenParams p;
  p.file = "/dev/full";
  p.status = platform::OpenStatus::kOld;
  ASSERT_EQ(platform::OpenUnit(kUnit, p), 0);
  std::int32_t st1 = 0, st2 = 0;
  DATREC(kUnit, true, "NIVRO", "5.8-04", "18-JAN-2011", st1, st2);
  // Buffered output may fail only when it is flushed: then the close reports it.
  int close_status = platform::CloseUnit(kUnit);
  EXPECT_TRUE(st1 != 0 || close_status != 0);
  if (st1 != 0) {
    EXPECT_GE(st2, 1);
  }
}

}  // namespace
}  // namespace runtime
