// Tests of the FEM card transfers: both forms through the units of OPTUNI,
// and the fatal stop on an end of file or a field that is not a number.
#include "optimiser/cards.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "optimiser/optuni.h"
#include "platform/test_dir.h"
#include "platform/units.h"
#include "runtime/startup.h"

namespace nivro {
namespace {

namespace fs = std::filesystem;

// Cards and text lines make a round trip through the FEM units and a file in a temporary
// directory, in both forms, and failed reads must end the process with the card stop code. A test
// gets its file from WRTCRD and WRTLIN or from literal lines, opens it on the input unit and reads
// it with REDCRD or REDLIN. Units outlive a test, so the fixture closes both afterwards. Reads
// that must fail run in a child process, because they do not return.
class FemCardsTest : public platform::testing::TempDirTest {
 public:
  void TearDown() override {
    platform::CloseUnit(OPTUNI().fem_in);
    platform::CloseUnit(OPTUNI().fem_out);
    TempDirTest::TearDown();
  }

  // Static so that WriteAndReadBack, which is no member, can open units too. A failed ASSERT_EQ
  // leaves just this function; its caller goes on.
  static void Open(int unit, const std::string& path, platform::OpenStatus status,
                   platform::Form form) {
    platform::OpenParams p;
    p.file = path;
    p.status = status;
    p.form = form;
    ASSERT_EQ(platform::OpenUnit(unit, p), 0) << path;
  }
  // Opens the FEM input on a file holding LINES.
  void InputOf(const std::vector<std::string>& lines) {
    std::ofstream out(Path("IN.FEM"));
    for (const std::string& l : lines) out << l << '\n';
    // Closing flushes the lines to the file before the unit opens it.
    out.close();
    Open(OPTUNI().fem_in, Path("IN.FEM"), platform::OpenStatus::kOld, platform::Form::kFormatted);
  }
};

// Whole numbers that a float holds exactly and nine printed digits reproduce, so the values read
// back can be compared for equality.
const float kNode[4] = {10.0f, 1.0f, 6.0f, 123456.0f};
const float kEnd[4] = {0, 0, 0, 0};

// Writes GNODE, a text line and IEND in FORM, then reads them back.
void WriteAndReadBack(const std::string& path, std::string_view form, platform::Form pform) {
  FemCardsTest::Open(OPTUNI().fem_out, path, platform::OpenStatus::kNew, pform);
  WRTCRD(form, "GNODE", kNode);
  WRTLIN(form, "Mixed Case text, $$ kept");
  WRTCRD(form, "IEND", kEnd);
  // The records must be complete in the file before the same path is opened as an existing file
  // for input.
  ASSERT_EQ(platform::CloseUnit(OPTUNI().fem_out), 0);

  FemCardsTest::Open(OPTUNI().fem_in, path, platform::OpenStatus::kOld, pform);
  char name[8];
  std::array<float, 4> v{};
  REDCRD(form, name, v);
  EXPECT_EQ(std::string_view(name, 8), "GNODE   ");
  EXPECT_EQ(v, (std::array<float, 4>{10.0f, 1.0f, 6.0f, 123456.0f}));
  char line[72];
  REDLIN(form, line);
  EXPECT_EQ(std::string_view(line, 72), "Mixed Case text, $$ kept" + std::string(48, ' '));
  REDCRD(form, name, v);
  EXPECT_EQ(std::string_view(name, 8), "IEND    ");
  ASSERT_EQ(platform::CloseUnit(OPTUNI().fem_in), 0);
}

TEST_F(FemCardsTest, FormattedCardsAreSeventyTwoColumns) {
  WriteAndReadBack(Path("F.FEM"), "FORMATTED", platform::Form::kFormatted);
  // A card fills 72 columns: 8 for the name, then four values right-aligned in 16 each, so the
  // first value ends at column 24.
  std::vector<std::string> want = {
      "GNODE     1.00000000E+01  1.00000000E+00  6.00000000E+00  1.23456000E+05",
      "Mixed Case text, $$ kept" + std::string(48, ' '),
      "IEND      0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00",
  };
  EXPECT_EQ(ReadLines(Path("F.FEM")), want);
}

// With more than 11 characters this form word misses the quick comparison in IsFormatted and
// reaches the general one.
TEST_F(FemCardsTest, FormIsComparedBlankPadded) {
  // A blank-padded form word still selects the formatted form.
  WriteAndReadBack(Path("P.FEM"), "FORMATTED           ", platform::Form::kFormatted);
  const std::vector<std::string> lines = ReadLines(Path("P.FEM"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].substr(0, 24), "GNODE     1.00000000E+01");
}

TEST_F(FemCardsTest, UnformattedCardsAreOneRecordEach) {
  // A card takes 8 name bytes and four 4-byte floats, 24 in all, so the file comes to 24 + 120 =
  // 144 bytes.
  WriteAndReadBack(Path("U.FEM"), "UNFORMATTED", platform::Form::kUnformatted);
  // Three framed records: 24 + 72 + 24 bytes, each with two 4-byte lengths.
  EXPECT_EQ(fs::file_size(Path("U.FEM")), 3u * 8u + 24u + 72u + 24u);
}

TEST_F(FemCardsTest, BlankFieldsReadAsZero) {
  // Field 1 blank, field 2 "2.5" at columns 25-27, fields 3 and 4 missing.
  InputOf({"BLDEP" + std::string(19, ' ') + "2.5", "IEND"});
  char name[8];
  // Starting at 9 shows that blank and missing fields are set to zero, not left as they were.
  std::array<float, 4> v{9, 9, 9, 9};
  REDCRD("FORMATTED", name, v);
  EXPECT_EQ(v, (std::array<float, 4>{0.0f, 2.5f, 0.0f, 0.0f}));
}

using FemCardsDeathTest = FemCardsTest;

TEST_F(FemCardsDeathTest, EndOfFileBeforeIendStopsTheProgram) {
  InputOf({"IDENT     1.00000000E+00  4.00000000E+00  0.00000000E+00  0.00000000E+00"});
  char name[8];
  std::array<float, 4> v{};
  REDCRD("FORMATTED", name, v);
  ASSERT_EQ(std::string_view(name, 8), "IDENT   ");
  // The child process does the reading, so the unit here stays just after the IDENT card and the
  // REDLIN below meets the same end of file.
  EXPECT_EXIT(REDCRD("FORMATTED", name, v), ::testing::ExitedWithCode(kCardIoStopCode),
              "FATAL INPUT ERROR ON UNIT 15, FILE .*IN.FEM\n +24:END-OF-FILE DURING READ");
  EXPECT_EXIT(REDLIN("FORMATTED", name), ::testing::ExitedWithCode(kCardIoStopCode),
              "24:END-OF-FILE DURING READ");
}

TEST_F(FemCardsDeathTest, FieldThatIsNotANumberStopsWithTheRecord) {
  // Field 2 has a letter O in place of its last zero.
  InputOf({"GNODE     1.00000000E+01  1.0000000OE+00  6.00000000E+00  1.23456000E+05"});
  char name[8];
  std::array<float, 4> v{};
  EXPECT_EXIT(REDCRD("FORMATTED", name, v), ::testing::ExitedWithCode(kCardIoStopCode),
              "64:INPUT CONVERSION ERROR\n \\*\\*\\* RECORD: GNODE     1.00000000E\\+01  1.0000000OE");
}

TEST_F(FemCardsDeathTest, ReportGoesToThePrintFileToo) {
  InputOf({});
  std::string log = Path("NIVRO.MLG");
  // Called inside EXPECT_EXIT, so the child alone opens unit 6; the log is then read here by its
  // path.
  auto read_on_logged_run = [&] {
    Open(6, log, platform::OpenStatus::kNew, platform::Form::kFormatted);
    char name[8];
    float v[4];
    REDCRD("FORMATTED", name, v);
  };
  EXPECT_EXIT(read_on_logged_run(),
      ::testing::ExitedWithCode(kCardIoStopCode), "END-OF-FILE");
  const std::vector<std::string> lines = ReadLines(log);
  // The record line is added just for a conversion error, so an end of file gives two lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind(" *** FATAL INPUT ERROR ON UNIT 15, FILE ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "     24:END-OF-FILE DURING READ");
}

}  // namespace
}  // namespace nivro
