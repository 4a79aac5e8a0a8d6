// Tests of the start banner (layouts, label block, notes, addresses, letter
// case) and of the big-letter font.
#include "runtime/banner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/units.h"
#include "runtime/args.h"
#include "runtime/dates.h"
#include "runtime/test_config.h"
#include "runtime/test_clock.h"

namespace runtime {
namespace {

using testhelp::ConfigScope;

// The identifier of the default test adapter 00:11:22:33:44:55 in 10 columns.
const std::string kCpuId = " " + std::to_string(0x33225544);

// The banner of STYLE as the records written on the print unit (standard
// output, captured).
std::vector<std::string> Banner(std::string_view style, std::string_view notes = "",
                                std::string_view title = "INTERFACE FILE OPTIMISER") {
  // The captured output and the fixed clock are both handed over as pointers to locals of this
  // call, so both are withdrawn again before the function returns.
  std::vector<std::string> sink;
  platform::SetStandardOutputForTest(&sink);
  const ClockReading now{2026, 3, 5, 14, 7, 9};
  SetClockForTest(&now);
  // The texts go in padded with blanks to fixed lengths, so the tests that check centring also
  // check that trailing blanks do not count: NIVRO is 5 letters here, not 10.
  BANNER(6, PaddedString("NIVRO", 10), PaddedString(title, 100), PaddedString("5.8-04", 10),
         PaddedString("None", 10), PaddedString(notes, 100), "01-JAN-2026", style);
  SetClockForTest(nullptr);
  platform::SetStandardOutputForTest(nullptr);
  return sink;
}

// Index of the line that starts the label block (its "Program id" item at
// column C1), -1 when there is none.
int LabelLine(const std::vector<std::string>& lines, std::size_t c1) {
  // C1 counts from 1. The 15 characters of the label fill columns C1 to C1 + 14, and the size is
  // tested first because substr throws when its start lies beyond the end of a short record.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() >= c1 + 14 && lines[i].substr(c1 - 1, 15) == "Program id   : ") {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Records are written without their trailing blanks, so a line is widened again before columns are
// picked from it by position. A text longer than N is returned whole, never cut.
std::string Pad(std::string s, std::size_t n) {
  s.resize(std::max(n, s.size()), ' ');
  return s;
}

class BannerTest : public ::testing::Test {
 protected:
  // Arguments are reset on both sides of each test, since a RUN-MODE left set to Batch would turn
  // the default style of the next test from SHORT into LONG.
  void SetUp() override { ArgResetForTest(); }
  void TearDown() override { ArgResetForTest(); }
};

TEST_F(BannerTest, ShortLayout) {
  ConfigScope scope({"INSTALLATION ACME-ENGINEERING-WORKS"});
  const std::vector<std::string> l = Banner("SHORT");
  // The vector counts from 0, so line n of the banner is l[n - 1]; the size is asserted because
  // the fixed indexes below reach l[19].
  ASSERT_GT(l.size(), 30u);
  EXPECT_EQ(l[0], " ");  // no page eject: line 1 stays blank, written as one blank
  for (const std::string& line : l) {
    EXPECT_GE(line.size(), 1u);
    EXPECT_LE(line.size(), 79u) << line;
  }
  // The narrow rendering of TALVO on lines 4 to 13, from column 7, within 66 columns.
  for (int i = 4; i <= 13; ++i) {
    // Columns 7 to 72 must hold at least one star and nothing but stars and blanks; columns 73 to
    // 76 must be empty, which bounds the heading on the right.
    const std::string row = Pad(l[i - 1], 79);
    EXPECT_NE(row.substr(6, 66).find('*'), std::string::npos) << i;
    EXPECT_EQ(row.substr(6, 66).find_first_not_of("* "), std::string::npos) << i;
    EXPECT_EQ(row.substr(72, 4), "    ") << i;
  }
  // The ident in spaced letters centred on column 40, the title two lines below.
  EXPECT_EQ(Pad(l[17], 79).substr(34, 10), "N I V R O ");
  // Columns 4 to 34 being blank pins the start of the ident to column 35: five letters of two
  // columns each make 10, and 40 - 5 = 35.
  EXPECT_EQ(Pad(l[17], 79).substr(3, 31), std::string(31, ' '));
  const std::string title = "INTERFACE FILE OPTIMISER";  // 24 characters: column 40 - 12
  EXPECT_EQ(Pad(l[19], 79).substr(27, 24), title);
  EXPECT_EQ(Pad(l[19], 79).substr(3, 24), std::string(24, ' '));

  // The label block: left items in column 3, right items in column 43.
  const int r = LabelLine(l, 3);
  // The block has to lie below the title at index 19; the same test also stops on -1, before R is
  // used as an index.
  ASSERT_GT(r, 20);
  const std::string left(2, ' ');
  // Padding the left item to 42 characters puts the right one in column 43.
  EXPECT_EQ(l[r], Pad(left + "Program id   : 5.8-04", 42) + "Computer         : x86_64");
  EXPECT_EQ(l[r + 1], Pad(left + "Release date : 01-JAN-2026", 42) + "Impl. update     : None");
  EXPECT_EQ(l[r + 2],
            Pad(left + "Access time  : 05-MAR-2026 14:07:09", 42) + "Operating system : Linux 6.1.0");
  EXPECT_EQ(l[r + 3], Pad(left + "User id      : tester", 42) + "CPU id           : " + kCpuId);
  // The installation text of 25 characters, cut at column 79.
  EXPECT_EQ(l[r + 4], std::string(42, ' ') + "Installation     : ACME-ENGINEERING-W");
  // No notes, no addresses: two blank lines end the banner.
  ASSERT_EQ(l.size(), static_cast<std::size_t>(r + 7));
  EXPECT_EQ(l[r + 5], " ");
  EXPECT_EQ(l[r + 6], " ");
}

TEST_F(BannerTest, StyleNoneWritesNothingButLowerCaseIsTheDefault) {
  ConfigScope scope({});
  EXPECT_TRUE(Banner("NONE").empty());
  EXPECT_TRUE(Banner("NONE ").empty());
  // Styles are compared exactly, so "none" is an unknown style and gets the default, which is
  // SHORT outside a batch run.
  EXPECT_EQ(Banner("none"), Banner("SHORT"));
  EXPECT_EQ(Banner("SHORT      "), Banner("SHORT"));
}

TEST_F(BannerTest, WideAndLongAreOneLayoutWithPageEject) {
  ConfigScope scope({});
  const std::vector<std::string> wide = Banner("WIDE");
  // Whole banners can be compared because each call runs at the same fixed clock reading, so the
  // access time does not differ.
  EXPECT_EQ(wide, Banner("LONG"));
  ASSERT_GT(wide.size(), 40u);
  EXPECT_EQ(wide[0], "1");
  for (const std::string& line : wide) EXPECT_LE(line.size(), 131u);
  // The frame from column 16 to 114 on lines 3 to 36; inside it the wide
  // rendering of TALVO on lines 7 to 16, from column 32, within 67 columns.
  EXPECT_EQ(wide[2], std::string(15, ' ') + std::string(99, '*'));
  // The slices meet without a gap: frame in column 16, blanks in 17 to 31, letters in 32 to 98,
  // blanks in 99 to 113, frame in 114.
  for (int i = 4; i <= 16; ++i) {
    const std::string row = Pad(wide[i - 1], 131);
    EXPECT_EQ(row[15], '*') << i;
    EXPECT_EQ(row[113], '*') << i;
    EXPECT_EQ(row.substr(16, 15), std::string(15, ' ')) << i;
    EXPECT_EQ(row.substr(98, 15), std::string(15, ' ')) << i;
    const std::string letters = row.substr(31, 67);
    if (i < 7) {
      EXPECT_EQ(letters, std::string(67, ' ')) << i;
    } else {
      EXPECT_EQ(letters.substr(0, 11), i <= 8 ? std::string(11, '*') : "    ***    ") << i;
      EXPECT_EQ(letters.find_first_not_of("* "), std::string::npos) << i;
    }
  }
  const int r = LabelLine(wide, 16);
  ASSERT_GT(r, 33);
  EXPECT_EQ(wide[r], Pad(std::string(15, ' ') + "Program id   : 5.8-04", 79) +
                         "Computer         : x86_64");
  // The configuration gives no INSTALLATION, so nothing stands before the comma.
  EXPECT_EQ(wide[r + 4], std::string(79, ' ') + "Installation     : , TESTHOST");
  // The ident in big letters on lines 24 to 30, centred on column 65.
  std::vector<std::string> rows(7, std::string(131, ' '));
  // BIGLET draws through these references into ROWS, so ROWS must not be resized or destroyed
  // while they are in use.
  std::vector<TextRef> refs(rows.begin(), rows.end());
  std::int32_t ncol = 0;
  BIGLET("NIVRO", '*', refs, ncol);
  // Five glyphs of 7 columns and four gaps of 2 give 35 + 8 = 43.
  ASSERT_EQ(ncol, 43);
  for (int i = 0; i < 7; ++i) {
    // 43 columns centred on 65 start in column 65 - 21 = 44, index 43, and end in column 86.
    EXPECT_EQ(Pad(wide[23 + i], 131).substr(65 - 21 - 1, 43), rows[i].substr(0, 43)) << i;
  }
  // The title centred on column 65, on line 33.
  EXPECT_EQ(Pad(wide[32], 131).substr(64 - 12, 24), "INTERFACE FILE OPTIMISER");
}

TEST_F(BannerTest, DefaultStyleIsWideInABatchRun) {
  ConfigScope scope({});
  ASSERT_EQ(ArgSet("RUN-MODE", "Batch"), 0);
  SysIdentResetForTest();
  // "ANY" is not a known style, so it takes the default, and the argument set above makes that the
  // wide layout.
  EXPECT_EQ(Banner("ANY"), Banner("WIDE"));
}

TEST_F(BannerTest, NarrowAndSmallHeadings) {
  ConfigScope scope({});
  const std::vector<std::string> narrow = Banner("NARROW");
  EXPECT_EQ(narrow[0], "1");
  EXPECT_EQ(Pad(narrow[21], 79).substr(34, 10), "N I V R O ");
  for (const std::string& line : narrow) EXPECT_LE(line.size(), 79u);

  const std::vector<std::string> small = Banner("SHORT/SMALL");
  EXPECT_EQ(small[0], " ");
  // The small heading sets two blanks between its letters, so TALVO fills columns 33 to 45.
  EXPECT_EQ(Pad(small[4], 79).substr(32, 13), "T  A  L  V  O");
  EXPECT_EQ(Pad(small[6], 79).substr(34, 10), "N I V R O ");
  EXPECT_EQ(Pad(small[8], 79).substr(27, 24), "INTERFACE FILE OPTIMISER");
  for (const std::string& line : small) {
    EXPECT_EQ(line.find("**      **"), std::string::npos) << "no big rendering: " << line;
  }

  const std::vector<std::string> small_eject = Banner("NARROW/SMALL");
  EXPECT_EQ(small_eject[0], "1");
  EXPECT_EQ(Pad(small_eject[5], 79).substr(32, 13), "T  A  L  V  O");
  EXPECT_EQ(Pad(small_eject[8], 79).substr(34, 10), "N I V R O ");
  EXPECT_EQ(Pad(small_eject[11], 79).substr(27, 24), "INTERFACE FILE OPTIMISER");
  EXPECT_LT(LabelLine(small, 3), LabelLine(small_eject, 3));
}

TEST_F(BannerTest, NotesFiftyCharactersALine) {
  ConfigScope scope({});
  // One character more than a notes line holds, so the X must come out alone on a second line.
  const std::string notes = std::string(50, 'n') + "X";  // 51 characters
  const std::vector<std::string> l = Banner("SHORT", notes);
  const int r = LabelLine(l, 3);
  ASSERT_GE(r, 0);
  EXPECT_EQ(l[r + 6], "  Special notes for this program version :");
  EXPECT_EQ(l[r + 7], "     " + std::string(50, 'n'));
  EXPECT_EQ(l[r + 8], "     X");
  EXPECT_EQ(l.size(), static_cast<std::size_t>(r + 11));

  const std::vector<std::string> narrow = Banner("NARROW", notes);
  const int rn = LabelLine(narrow, 3);
  EXPECT_EQ(narrow[rn + 7], "  Special notes for this program version :");
}

TEST_F(BannerTest, BlankNotesHaveNoHeading) {
  ConfigScope scope({});
  // The notes reach BANNER as 100 blanks, not as an empty text, so this checks that blank content
  // drops the heading.
  for (const std::string& line : Banner("SHORT")) {
    EXPECT_EQ(line.find("Special notes"), std::string::npos);
  }
}

TEST_F(BannerTest, AtMostFiveAddressLines) {
  // The second configuration line starts with a blank and continues the list; the quotes keep A2
  // WITH BLANKS together as one address. A6 and A7 are beyond the five that are printed.
  ConfigScope scope({"LOCAL-ADDRESSES A1 'A2 WITH BLANKS' A3", " A4 A5 A6 A7"});
  const std::vector<std::string> l = Banner("SHORT");
  const int r = LabelLine(l, 3);
  ASSERT_GE(r, 0);
  const std::vector<std::string> want = {"A1", "A2 WITH BLANKS", "A3", "A4", "A5"};
  std::vector<std::string> got;
  // Starts at the first line after the five label lines and gathers what is not blank, so an
  // address too many or out of order shows up in the comparison.
  for (std::size_t i = static_cast<std::size_t>(r + 5); i < l.size(); ++i) {
    if (l[i] != " ") got.push_back(l[i]);
  }
  std::vector<std::string> want_lines;
  for (const std::string& w : want) want_lines.push_back("     " + w);
  EXPECT_EQ(got, want_lines);
  EXPECT_EQ(l.back(), " ");
  EXPECT_EQ(l[l.size() - 2], " ");
  EXPECT_EQ(l[l.size() - 3], "     A5");
}

TEST_F(BannerTest, UpperCaseWhenTheConfigurationSaysSo) {
  ConfigScope scope({"LETTER-CASE UPPER"});
  const std::vector<std::string> l = Banner("SHORT");
  bool label = false;
  for (const std::string& line : l) {
    std::string up = line;
    // The cast matters: toupper is undefined for a negative char value.
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(line, up);
    // Without this flag the test would pass on a banner that lost its label block, since the
    // remaining lines could all be in upper case.
    label = label || line.find("PROGRAM ID   : ") != std::string::npos;
  }
  EXPECT_TRUE(label);
  EXPECT_EQ(LabelLine(l, 3), -1);
}

TEST_F(BannerTest, BlankUserLeavesTheUserItemOut) {
  platform::SystemInfo info = ConfigScope::DefaultInfo();
  info.user_name.clear();
  ConfigScope scope({}, info);
  const std::vector<std::string> l = Banner("SHORT");
  const int r = LabelLine(l, 3);
  ASSERT_GE(r, 0);
  // The right item keeps its line and column when the left one is missing; the lines below do not
  // move up.
  EXPECT_EQ(l[r + 3], std::string(42, ' ') + "CPU id           : " + kCpuId);
  for (const std::string& line : l) EXPECT_EQ(line.find("Account"), std::string::npos);
}

TEST_F(BannerTest, LongTitleContinues) {
  ConfigScope scope({});
  std::string title = std::string(80, 'T');
  title += "  SECOND PART";  // characters 81 to 93
  std::vector<std::string> sink;
  platform::SetStandardOutputForTest(&sink);
  BANNER(6, "NIVRO", title, "5.8-04", "None", "", "01-JAN-2026", "SHORT");
  platform::SetStandardOutputForTest(nullptr);
  // 80 characters from column 40 - 40 = 0 cannot start left of column 1.
  bool first = false, second = false;
  for (const std::string& line : sink) {
    // A line holds 79 columns, so one of the 80 letters is lost and a full line of 79 is the most
    // that can be found.
    first = first || line.find(std::string(79, 'T')) != std::string::npos;
    if (line.find("SECOND PART") != std::string::npos) {
      second = true;
      // The two blanks before SECOND do not count: 11 characters start in column 35, index 34,
      // whereas centring all 13 would put the S at index 35.
      EXPECT_EQ(line.find("SECOND PART"), 40u - 11u / 2u - 1u);  // centred on column 40
    }
  }
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

TEST_F(BannerTest, OtherUnitIsWrittenDirectly) {
  ConfigScope scope({});
  const std::string file = (scope.Root() / "banner.txt").string();
  platform::OpenParams p;
  p.file = file;
  p.status = platform::OpenStatus::kNew;
  ASSERT_EQ(platform::OpenUnit(20, p), 0);
  std::vector<std::string> sink;
  platform::SetStandardOutputForTest(&sink);
  BANNER(20, "NIVRO", "TITLE", "1.0", "None", "", "01-JAN-2026", "SHORT");
  platform::SetStandardOutputForTest(nullptr);
  ASSERT_EQ(platform::CloseUnit(20), 0);
  EXPECT_TRUE(sink.empty());
  std::string line;
  int n = 0;
  ASSERT_EQ(platform::OpenUnit(20, {file, platform::OpenStatus::kOld}), 0);
  while (platform::ReadRecord(20, line) == 0) {
    if (n == 17) {
      EXPECT_EQ(Pad(line, 79).substr(34, 10), "N I V R O ");
    }
    ++n;
  }
  platform::CloseUnit(20);
  // Shows that the loop really got past record 17; had reading ended at once, the ident would
  // never have been compared.
  EXPECT_GT(n, 25);
}

// ---- BIGLET -------------------------------------------------------------------

std::vector<std::string> Big(std::string_view text, char pen, std::size_t len, std::int32_t& ncol) {
  // Filled with question marks, so that a position BIGLET fails to blank or draw shows up in the
  // comparison.
  std::vector<std::string> rows(7, std::string(len, '?'));
  std::vector<TextRef> refs(rows.begin(), rows.end());
  BIGLET(text, pen, refs, ncol);
  return rows;
}

TEST(BigLetters, GlyphsOfTheFont) {
  std::int32_t ncol = 0;
  // Two columns more than the glyph needs, which must come back as blanks while NCOL stays 7.
  std::vector<std::string> a = Big("A", '#', 9, ncol);
  EXPECT_EQ(ncol, 7);
  EXPECT_EQ(a, (std::vector<std::string>{" #####   ", "#     #  ", "#     #  ", "#######  ",
                                         "#     #  ", "#     #  ", "#     #  "}));
  std::vector<std::string> one = Big("1", '#', 5, ncol);
  EXPECT_EQ(ncol, 5);
  EXPECT_EQ(one, (std::vector<std::string>{"  #  ", " ##  ", "# #  ", "  #  ", "  #  ", "  #  ",
                                           "#####"}));
  std::vector<std::string> star = Big("A", '*', 7, ncol);
  EXPECT_EQ(star[0], " ***** ");
}

TEST(BigLetters, ColumnsUsed) {
  // A skipped character leaves no gap, so "A-B" takes 7 + 2 + 7 = 16 columns, while an inner blank
  // is a glyph of 7, so "A B" takes 7 + 2 + 7 + 2 + 7 = 25. Blanks at the end are dropped, so a
  // blank text uses 0.
  struct Case {
    const char* text;
    std::int32_t want;
  } cases[] = {
      {"NIVRO", 43}, {"A-B", 16}, {"K", 6}, {".", 5}, {"A B", 25}, {"", 0}, {"   ", 0}, {"-", 0},
      {"1.K", 5 + 2 + 5 + 2 + 6},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a 0 must have been set by BIGLET itself.
    std::int32_t ncol = -9;
    Big(c.text, '*', 131, ncol);
    EXPECT_EQ(ncol, c.want) << c.text;
  }
  std::int32_t n1 = 0, n2 = 0;
  EXPECT_EQ(Big("ab", '*', 40, n1), Big("AB", '*', 40, n2));
  EXPECT_EQ(n1, n2);
}

TEST(BigLetters, StopsAtTheFirstGlyphThatDoesNotFit) {
  std::int32_t ncol = 0;
  // After A and its gap 9 columns are used, and B would need 9 + 7 = 16 of the 10. The gap stays
  // counted, so NCOL is 9 here but 7 for A alone.
  std::vector<std::string> rows = Big("AB", '#', 10, ncol);
  EXPECT_EQ(ncol, 9);
  EXPECT_EQ(rows[3], "#######   ");
  rows = Big("", '#', 10, ncol);
  EXPECT_EQ(ncol, 0);
  EXPECT_EQ(rows[0], std::string(10, ' '));
}

TEST(BigLetters, BanlinWritesOnlyWithFlagZero) {
  std::vector<std::string> sink;
  platform::SetStandardOutputForTest(&sink);
  BANLIN(0, "LINE ONE");
  BANLIN(1, "LINE TWO");
  platform::SetStandardOutputForTest(nullptr);
  // Comparing the whole list also proves that the call with flag 1 added no record, not even a
  // blank one.
  EXPECT_EQ(sink, std::vector<std::string>{"LINE ONE"});
}

}  // namespace
}  // namespace runtime
