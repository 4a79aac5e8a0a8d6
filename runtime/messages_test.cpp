// Tests of the message module: buffer, value fields, issuing, routing, stops.
#include "runtime/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/test_dir.h"
#include "platform/units.h"
#include "runtime/frameservices.h"
#include "runtime/text.h"

namespace runtime {
namespace {

using namespace std::string_literals;

// What the frame stand-ins of the tests received.
struct Captured {
  // True by default, so message lines reach the recorder; RoutingOfLinesAndEndCodes turns it off
  // to check that the print file still gets its lines.
  bool window_active = true;
  std::vector<std::string> window;
  std::vector<std::string> boxes;
  std::vector<std::string> journal;
};
// Shared by the recorders and the tests. It sits at namespace level because the journal hook is a
// plain function pointer and its lambda cannot capture anything. SetUp replaces it with a new
// object, so nothing recorded carries over into the next test.
Captured g_cap;

// The print file on unit 6 in a fresh directory, the frame replaced by
// recorders, and the module initialised as the program does (5 stars,
// highest severity 5, default severity 2).
class MessagesTest : public platform::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    log_ = Path("NIVRO.MLG");
    // Unit 6 may still be connected to another file, so it is closed before being opened on this
    // test's own log. The unit has to be open before the first write of the module, since MSGWRT
    // writes nothing otherwise.
    platform::CloseUnit(6);
    platform::OpenParams p;
    p.file = log_;
    p.status = platform::OpenStatus::kUnknown;
    ASSERT_EQ(platform::OpenUnit(6, p), 0);
    g_cap = Captured{};
    FrameServices fs;
    fs.message_window_active = [] { return g_cap.window_active; };
    fs.message_window_put = [](std::string_view line) { g_cap.window.emplace_back(line); };
    fs.message_box = [](std::int32_t kind, std::string_view text) {
      g_cap.boxes.push_back(std::to_string(kind) + ":" + std::string(text));
    };
    SetFrameServices(fs);
    // Variables rather than literals, because MESSAG takes both by reference and corrects them in
    // place. With 5 stars the text of a record starts after 1 print blank, 5 prefix columns and 1
    // blank.
    std::int32_t nstars = 5, mstaru = 5;
    MESSAG(6, nstars, mstaru);
    MSGDSU(2);
    MSGOUT(0, -1, " ");  // forget lines kept by an earlier test's unfinished message
  }
  void TearDown() override {
    platform::CloseUnit(6);
    // Puts back default services and drops the journal hook, so that code running after this test
    // does not write into g_cap.
    SetFrameServices(FrameServices{});
    SetLogMessageHook(nullptr);
    TempDirTest::TearDown();
  }

  std::vector<std::string> Log() {
    // Records can still be waiting in the unit's buffer, hence the flush before the file is read.
    // The result holds every record since SetUp, not just the latest ones, so the tests compare
    // the last record, search for a block, or list the whole file.
    platform::FlushUnit(6);
    return ReadLines(log_);
  }

  // Takes every line out of the buffer.
  static std::vector<std::string> PopAll() {
    std::vector<std::string> lines;
    for (;;) {
      // As long as a buffer line, so MSGPOP cuts nothing here.
      char line[80];
      std::int32_t len = 0;
      MSGPOP(line, len);
      // Only a negative length ends the loop; a blank line has length 0 and is kept as an empty
      // string.
      if (len < 0) break;
      lines.emplace_back(line, static_cast<std::size_t>(len));
    }
    return lines;
  }

  std::string log_;
};

// The misuse block as MSGILL prints it for a non-fatal report.
// The value is an integer of 8 digits after one blank.
std::vector<std::string> MisuseBlock(const std::string& routine, const std::string& text,
                                     long long value, const std::vector<std::string>& buffer) {
  char number[32];
  // The value 24 becomes a blank, six blanks of padding and "24", nine characters in total. A
  // value of more than 8 digits would widen the field instead of being cut.
  std::snprintf(number, sizeof number, " %8lld", value);
  std::vector<std::string> b = {"***** ILLEGAL USE OF \"MESSAG\" MODULE *****",
                                "      SUBROUTINE: " + routine, "      " + text + number};
  if (buffer.empty()) {
    b.push_back("      MESSAGE BUFFER IS EMPTY.");
  } else {
    b.push_back("      CONTENTS OF MESSAGE BUFFER:");
    for (const std::string& l : buffer) b.push_back("      " + l);
  }
  b.push_back(" ");
  return b;
}

bool Contains(const std::vector<std::string>& haystack, const std::vector<std::string>& block) {
  // Searches for the block as consecutive records, so a record printed in the middle of a misuse
  // block makes the match fail. An empty block would match anything.
  return std::search(haystack.begin(), haystack.end(), block.begin(), block.end()) !=
         haystack.end();
}

TEST_F(MessagesTest, PrefixAndEndCodeBySeverity) {
  // The stars are right-justified in the 5 prefix columns: severity 2 gives the print blank, three
  // blanks, two stars, a blank and the text. A box needs both the flag and a severity at or above
  // the error threshold of 4, so 104 shows one while 103 and 99 (default severity 2) do not.
  struct Case {
    std::int32_t isev;
    std::string record;  // the print file's record
    std::string box;     // the error box, "" for none
  } cases[] = {
      {0, "       ABC", ""},
      {2, "    ** ABC", ""},
      {4, "  **** ABC", ""},
      {5, " ***** ABC", ""},
      {7, " ***** ABC", ""},    // capped at MSTARU
      {-1, "    ** ABC", ""},   // the default severity
      {-100, "       ABC", ""}, // plain
      {103, "   *** ABC", ""},  // a warning with the box flag: no box
      {99, "    ** ABC", ""},
      {104, "  **** ABC", "102: **** ABC"},
      {105, " ***** ABC", "102:***** ABC"},
  };
  // The log grows across the cases; comparing its size with the previous one proves that each
  // MSGUSE wrote exactly one record.
  std::size_t records = 0;
  for (const Case& c : cases) {
    g_cap.boxes.clear();
    g_cap.window.clear();
    MSGPUT("ABC");
    MSGUSE(c.isev);
    const std::vector<std::string> log = Log();
    // Must be an assertion that ends the test, because back() on an empty log would be undefined.
    ASSERT_EQ(log.size(), records + 1) << c.isev;
    records = log.size();
    EXPECT_EQ(log.back(), c.record) << c.isev;
    // The window receives the same line as the print file but without the leading print blank,
    // which is why the first character is dropped.
    EXPECT_EQ(g_cap.window, std::vector<std::string>{c.record.substr(1)}) << c.isev;
    EXPECT_EQ(g_cap.boxes, c.box.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{c.box})
        << c.isev;
    EXPECT_TRUE(PopAll().empty());  // issuing empties the buffer
  }
}

TEST_F(MessagesTest, FurtherLinesAndLineFeeds) {
  // The second line gets seven blanks where the first has its print blank, stars and separator, so
  // the texts line up. A line feed inside a line is split later, when the records are written, so
  // "CD" has just the print blank in front.
  MSGPUT("FIRST");
  MSGPUT("SECOND");
  MSGUSE(2);
  MSGPUT("AB\nCD");  // one message line, two records
  MSGUSE(0);
  MSGUSE(0);  // an empty buffer issues nothing
  EXPECT_EQ(Log(), (std::vector<std::string>{"    ** FIRST", "       SECOND", "       AB", " CD"}));
}

TEST_F(MessagesTest, LongTextIsSplitWithContinuationMarks) {
  std::string text;
  // The running alphabet makes a split at a wrong character visible. Of the 200 letters the first
  // line takes 78 plus " &", the middle one 76 between "& " and " &", and the last the remaining
  // 46; the first two lines are exactly 80 wide.
  for (int i = 0; i < 200; ++i) text += static_cast<char>('A' + i % 26);
  MSGPUT(text + "    ");
  EXPECT_EQ(PopAll(), (std::vector<std::string>{text.substr(0, 78) + " &",
                                                "& " + text.substr(78, 76) + " &",
                                                "& " + text.substr(154)}));
  // The second piece needs no closing mark, so "& " and 78 letters fill the 80 columns exactly.
  MSGPUT(text.substr(0, 156));  // 78 remain after the first piece: no middle piece
  EXPECT_EQ(PopAll(), (std::vector<std::string>{text.substr(0, 78) + " &",
                                                "& " + text.substr(78, 78)}));
  MSGPUT(std::string(80, 'X'));  // exactly one line
  EXPECT_EQ(PopAll(), std::vector<std::string>{std::string(80, 'X')});
}

TEST_F(MessagesTest, FullBufferIsEmptiedWithAReport) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 24; ++i) {
    lines.push_back("L" + std::to_string(i));
    MSGPUT(lines.back());
  }
  MSGPUT("NEW");
  EXPECT_TRUE(Contains(Log(), MisuseBlock("MSGPUT", "CLEARING BUFFER: TOO MANY LINES IN BUFFER:", 24,
                                          lines)));
  EXPECT_EQ(PopAll(), std::vector<std::string>{"NEW"});

  // A split that fills the buffer loses its tail without a report.
  for (int i = 1; i <= 23; ++i) MSGPUT("L");
  const std::size_t before = Log().size();
  MSGPUT(std::string(200, 'Z'));
  EXPECT_EQ(Log().size(), before);
  const std::vector<std::string> got = PopAll();
  ASSERT_EQ(got.size(), 24u);
  EXPECT_EQ(got.back(), std::string(78, 'Z') + " &");
}

TEST_F(MessagesTest, ValueFields) {
  struct Case {
    std::string line;
    // Selects MSGFTX with text or MSGFIN with value; the other member is ignored.
    bool is_text;
    std::int64_t value;
    std::string text;
    std::string expected;
  } cases[] = {
      {"N=$$$$$", false, 42, "", "N=   42"},
      {"N=$$$$$", false, 123456, "", "N=*****"},
      {"N=$$$$$", true, 0, "ABCDEF", "N=*****"},
      {"N=$$$$$", true, 0, "ABCD", "N=ABCD"},
      {"N=$$$$$ END", true, 0, "AB  ", "N=AB    END"},
      {"V=$$$$$", false, -1234, "", "V=-1234"},
      {"V=$$$$", false, -12345, "", "V=****"},
      {"X $$$.$$ Y", false, 7, "", "X      7 Y"},  // the letter is part of the field
      {"B=$$$$$$$$$$$$$$", false, 3000000000LL, "", "B=    3000000000"},
      {"TYPE $$$$$$$$ IS", true, 0, "GELMNT1", "TYPE GELMNT1  IS"},
  };
  for (const Case& c : cases) {
    MSGPUT(c.line);
    if (c.is_text) {
      MSGFTX(c.text);
    } else {
      MSGFIN(c.value);
    }
    EXPECT_EQ(PopAll(), std::vector<std::string>{c.expected}) << c.line;
  }
  // An unchanged log shows that a value too wide for its field is marked by stars alone, without a
  // misuse block.
  EXPECT_EQ(Log(), std::vector<std::string>{});  // no report on the way

  // Each call fills the next field after the one filled before, so 1 goes into the two columns of
  // A and 22 into the three of B.
  MSGPUT("A=$$ B=$$$");
  MSGFIN(1);
  MSGFIN(22);
  EXPECT_EQ(PopAll(), std::vector<std::string>{"A= 1 B= 22"});

  // A field runs on from the end of one line into the next.
  MSGPUT(std::string(78, '-') + "$$");
  MSGPUT("$$$ END");
  MSGFIN(12345);
  EXPECT_EQ(PopAll(), (std::vector<std::string>{std::string(78, '-') + "12", "345 END"}));
}

TEST_F(MessagesTest, FieldScan) {
  struct Case {
    // Columns count from 1 and the width includes the point or letter: "AB $$$$.$$" starts at 4
    // and is 4 + 1 + 2 = 7 wide with 2 decimals. Decimals are the "$" signs after the point or
    // letter, so "$$$E" has none. The letters of "FEET" do not touch a "$" and are not part of the
    // field.
    std::string line;
    std::int32_t start, width, ndec;
    char letter;
  } cases[] = {
      {"$$$$$", 1, 5, 0, 'I'},      {"AB $$$$.$$", 4, 7, 2, 'F'}, {".$$", 1, 3, 2, 'F'},
      {"E$$$", 1, 4, 3, 'E'},       {"$$G$", 1, 4, 1, 'G'},       {"FEET $$", 6, 2, 0, 'I'},
      {"X $$$E", 3, 4, 0, 'E'},
  };
  for (const Case& c : cases) {
    // FINDLC locates a field without filling it, so the lines of the previous case are still there
    // and would shift the expected line number 2.
    MSGCLR();
    MSGPUT("HEADER");
    MSGPUT(c.line);
    std::int32_t line = 0, start = 0, width = 0, ndec = 0;
    // Not a letter FINDLC can return, so a result that was never set would be noticed.
    char letter = '?';
    FINDLC(line, start, width, ndec, letter);
    EXPECT_EQ(line, 2) << c.line;
    EXPECT_EQ(start, c.start) << c.line;
    EXPECT_EQ(width, c.width) << c.line;
    EXPECT_EQ(ndec, c.ndec) << c.line;
    EXPECT_EQ(letter, c.letter) << c.line;
  }
  MSGCLR();
}

TEST_F(MessagesTest, MissingFieldAppendsAfterAReport) {
  MSGPUT("NO FIELD");
  // The reported position 1921 is one past the 1920 characters of the buffer, meaning the scan ran
  // to the end. The first block shows "NO FIELD" and the second "NO FIELD 42": the report comes
  // before the value is appended.
  MSGFIN(42);
  MSGFTX("XY");
  EXPECT_EQ(PopAll(), std::vector<std::string>{"NO FIELD 42 XY"});
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(Contains(log, MisuseBlock("FINDLC", "$$ FIELD NOT FOUND, J=", 1921, {"NO FIELD"})));
  EXPECT_TRUE(
      Contains(log, MisuseBlock("FINDLC", "$$ FIELD NOT FOUND, J=", 1921, {"NO FIELD 42"})));
}

TEST_F(MessagesTest, AppendRules) {
  MSGPUT("COUNT:");
  MSGAIN(1, 17);
  // The trailing blanks of the text are not kept, so the next value, appended with 0 blanks,
  // follows "NODES" directly.
  MSGAPP(2, "NODES   ");
  MSGAIN(0, -5);
  MSGAPP(1, "   ");  // a blank text adds nothing
  MSGAIN(1, 5000000000LL);  // profiles can pass 2**31
  EXPECT_EQ(PopAll(), std::vector<std::string>{"COUNT: 17  NODES-5 5000000000"});

  MSGAPP(3, "FIRST");  // an empty buffer starts with a blank line
  EXPECT_EQ(PopAll(), std::vector<std::string>{"   FIRST"});

  // The limit is column 78 - 5 = 73. After 60 letters and a blank, "BBBB" takes columns 62 to 65,
  // and the C run would reach column 78, so the text is split at the blank before it. That blank
  // is dropped.
  const std::string a60(60, 'A');
  MSGPUT(a60);
  MSGAPP(1, "BBBB CCCCCCCCCCCC DDDD");  // split at the last blank that fits column 73
  EXPECT_EQ(PopAll(), (std::vector<std::string>{a60 + " BBBB", "CCCCCCCCCCCC DDDD"}));

  MSGPUT(a60);
  MSGAPP(1, "CCCCCCCCCCCCCCC");  // no blank: all on a new line
  EXPECT_EQ(PopAll(), (std::vector<std::string>{a60, "CCCCCCCCCCCCCCC"}));

  MSGPUT(std::string(73, 'A'));
  MSGAPP(0, "X");  // starts past the limit
  EXPECT_EQ(PopAll(), (std::vector<std::string>{std::string(73, 'A'), "X"}));

  MSGPUT(std::string(72, 'A'));
  MSGAPP(0, "X");  // ends on the limit
  EXPECT_EQ(PopAll(), std::vector<std::string>{std::string(72, 'A') + "X"});

  MSGPUT("AB");
  // Adding this gap to the line length in 32 bits would overflow. The expected result is a new
  // line holding just the text, without the blanks.
  MSGAPP(2147483647, "X");  // a huge gap goes past the limit, never round it
  EXPECT_EQ(PopAll(), (std::vector<std::string>{"AB", "X"}));
}

TEST_F(MessagesTest, PopMovesTheScanBack) {
  MSGPUT("FIRST $$");
  MSGPUT("SECOND $$");
  MSGFIN(1);
  // Shorter than the stored line "FIRST  1", which has 8 characters. The length returned is that
  // of the cut text, 5, not that of the stored line.
  char line[5];
  std::int32_t len = 0;
  MSGPOP(line, len);
  EXPECT_EQ(std::string(line, 5), "FIRST");  // cut to LINE's length
  EXPECT_EQ(len, 5);
  MSGFIN(2);  // the next field is now on line 1
  EXPECT_EQ(PopAll(), std::vector<std::string>{"SECOND  2"});
}

TEST_F(MessagesTest, SuppressionLevels) {
  MSGLVL("OFF", 2);
  MSGPUT("S2");
  MSGUSE(2);
  EXPECT_TRUE(PopAll().empty());  // discarded, and the buffer emptied
  // Severity 3 lies above the suppressed range 0..2 and is still issued, while "S2" never shows up
  // in the log.
  MSGPUT("S3");
  MSGUSE(3);
  MSGLVL("ON", 2);
  MSGPUT("S2 AGAIN");
  MSGUSE(2);
  EXPECT_EQ(Log(), (std::vector<std::string>{"   *** S3", "    ** S2 AGAIN"}));
  MSGLVL("ON", 2);  // an ON without its OFF
  EXPECT_TRUE(Contains(Log(), MisuseBlock("MSGLVL", "ILLEGAL \"ON: CALL. LEVEL=", 2, {})));

  MSGLVL("OFF", 4);
  // RESET clears severities 0..MSTARU-1, here 0..4, whatever level is passed. The counter raised
  // for severity 4 is therefore back to zero and "S4" is printed.
  MSGLVL("RESET", 0);
  MSGPUT("S4");
  MSGUSE(4);
  EXPECT_EQ(Log().back(), "  **** S4");
}

TEST_F(MessagesTest, ThresholdsAndDefaultSeverity) {
  MSGSEV(2, 4);  // ignored
  EXPECT_TRUE(
      Contains(Log(), MisuseBlock("MSGSEV", "CALL IGNORED: IWAR MUST BE < IERR. IERR:", 2, {})));
  MSGPUT("E");
  MSGUSE(104);
  EXPECT_EQ(g_cap.boxes, std::vector<std::string>{"102: **** E"});

  // With the error threshold lowered to 3, code 103 now shows the box that it does not show under
  // the initial threshold of 4.
  MSGSEV(3, 1);
  g_cap.boxes.clear();
  MSGPUT("E3");
  MSGUSE(103);
  EXPECT_EQ(g_cap.boxes, std::vector<std::string>{"102:  *** E3"});

  // 9 is clamped to MSTARU, which is 5, and the clamped value is the one reported. From here on
  // the default severity prints five stars, also for the illegal code -5 below.
  MSGDSU(9);
  EXPECT_TRUE(Contains(Log(), MisuseBlock("MSGDSU", "ILLEGAL VALUE OF LSTARU. USING:", 5, {})));
  MSGPUT("D");
  MSGUSE(-1);
  EXPECT_EQ(Log().back(), " ***** D");

  MSGPUT("BAD");
  MSGUSE(-5);  // reported, then issued with the default severity
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(Contains(log, MisuseBlock("MSGUSE", "ILLEGAL VALUE OF ISEV=", -5, {"BAD"})));
  EXPECT_EQ(log.back(), " ***** BAD");
}

TEST_F(MessagesTest, InitialisationCorrectsTheStarCounts) {
  std::int32_t nstars = 5, mstaru = 12;
  // MSTARU is cut from 12 to 10 first, and NSTARS is then raised to that corrected value, so both
  // end at 10. The prefix is now ten columns wide, and a message of severity 0 starts after 1 + 10
  // + 1 blanks.
  MESSAG(6, nstars, mstaru);
  EXPECT_EQ(mstaru, 10);
  EXPECT_EQ(nstars, 10);
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(Contains(log, MisuseBlock("MESSAG", "MSTARU TOO LARGE. MAX VALUE USED:", 10, {})));
  EXPECT_TRUE(Contains(
      log, MisuseBlock("MESSAG", "NSTARS AND MSTARU INCOMPATIBLE. USING NSTARS:", 10, {})));
  MSGPUT("TOP");
  MSGUSE(10);
  EXPECT_EQ(Log().back(), " ********** TOP");
  MSGPUT("LOW");
  MSGUSE(0);
  EXPECT_EQ(Log().back(), "            LOW");
}

TEST_F(MessagesTest, IoStatusLine) {
  MSGOPR(29);
  EXPECT_EQ(PopAll(), std::vector<std::string>{"    29:FILE NOT FOUND"});
}

TEST_F(MessagesTest, RoutingOfLinesAndEndCodes) {
  SetLogMessageHook([](std::int32_t kind, std::string_view text) {
    g_cap.journal.push_back(std::to_string(kind) + ":" + std::string(TrimmedText(text)));
  });
  // Kind 0 goes to the journal and kind -1 does not, but both lines are kept for the error box.
  // Code 102 then shows the first of them and not the latest.
  MSGOUT(-1, 0, "JOURNAL LINE");
  MSGOUT(-1, -1, "NOT JOURNALLED");
  EXPECT_EQ(g_cap.journal, std::vector<std::string>{"0:JOURNAL LINE"});

  MSGOUT(110, -1, " ");  // other codes keep the lines
  MSGOUT(-5, -1, " ");
  MSGOUT(102, -1, " ");
  EXPECT_EQ(g_cap.boxes, std::vector<std::string>{"102:JOURNAL LINE"});

  MSGOUT(-1, -1, "FORGOTTEN");
  MSGOUT(0, -1, " ");
  MSGOUT(102, -1, " ");  // nothing kept since the end of the last message
  EXPECT_EQ(g_cap.boxes.back(), "102:");

  g_cap.window_active = false;  // no message window: print file only
  g_cap.window.clear();
  MSGOUT(-1, -1, "NOTICE");
  MSGOUT(0, -1, " ");
  EXPECT_TRUE(g_cap.window.empty());
  // Four lines and no more: the end codes sent in between write no record of their own.
  EXPECT_EQ(Log(), (std::vector<std::string>{" JOURNAL LINE", " NOT JOURNALLED", " FORGOTTEN",
                                             " NOTICE"}));

  g_cap.window_active = true;  // the window gets at most 127 characters
  g_cap.window.clear();
  MSGOUT(-1, -1, std::string(130, 'W'));
  EXPECT_EQ(g_cap.window, std::vector<std::string>{std::string(127, 'W')});
  EXPECT_EQ(Log().back(), " " + std::string(130, 'W'));
}

TEST_F(MessagesTest, EndCodesByTheirRemainder) {
  struct Case {
    std::int32_t code;
    // The remainder by 100 decides only for codes from 0 up: 200 and 202 act like 0 and 2, 110
    // leaves 10 and does nothing, and -100 and -102 do nothing although they differ from accepted
    // codes just by sign.
    bool ends;  // the kept lines are forgotten
    bool box;   // the code itself shows the error box
  } cases[] = {
      {0, true, false},    {1, true, false},     {2, true, false},    {100, true, false},
      {101, true, false},  {102, true, true},    {200, true, false},  {202, true, true},
      {110, false, false}, {3, false, false},    {99, false, false},  {-2, false, false},
      {-100, false, false}, {-102, false, false},
  };
  for (const Case& c : cases) {
    MSGOUT(0, -1, " ");
    MSGOUT(-1, -1, "KEPT LINE");
    g_cap.boxes.clear();
    MSGOUT(c.code, -1, " ");
    EXPECT_EQ(g_cap.boxes, c.box ? std::vector<std::string>{"102:KEPT LINE"}
                                 : std::vector<std::string>{})
        << c.code;
    g_cap.boxes.clear();
    // Used as a probe: an empty box text means the code under test ended the message, "KEPT LINE"
    // means it did not.
    MSGOUT(102, -1, " ");  // shows what is still kept
    EXPECT_EQ(g_cap.boxes, std::vector<std::string>{c.ends ? "102:" : "102:KEPT LINE"}) << c.code;
  }
}

TEST_F(MessagesTest, PrintFileRecords) {
  struct Case {
    // A blank text still gives a record, the print blank plus one blank. An empty piece before or
    // between line feeds counts as a line, but a line feed at the very end adds none, and trailing
    // blanks are cut.
    std::string text;
    std::vector<std::string> records;
  } cases[] = {
      {"   ", {"  "}},
      {"", {"  "}},
      {"\nA", {"  ", " A"}},
      {"A\n", {" A"}},
      {"A\nB  ", {" A", " B"}},
      {"A\n\nB", {" A", "  ", " B"}},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    MSGWRT(c.text);
    expected.insert(expected.end(), c.records.begin(), c.records.end());
  }
  EXPECT_EQ(Log(), expected);
}

TEST_F(MessagesTest, MisuseReportDisarmedOnceThenStops) {
  MSGILL("NO ABORT", "", 0);
  // This report returns because the call before it disarmed the stop. That holds for one report,
  // so the same misuse further down ends the process.
  MSGILL("OPTMSG", "\"I\" MUST BE NEGATIVE, I=", 3);
  EXPECT_EQ(Log(), MisuseBlock("OPTMSG", "\"I\" MUST BE NEGATIVE, I=", 3, {}));
  // The exit test runs its statement in a child process. Records still buffered here would be
  // inherited by a forked child and written there as well as by this process, so they would appear
  // twice in the log.
  platform::FlushAllUnits();
  EXPECT_EXIT(MSGILL("OPTMSG", "\"I\" MUST BE NEGATIVE, I=", 4), testing::ExitedWithCode(1), "");
  // The child wrote to the same file, so its misuse block and the walkback text printed before the
  // stop can be read here.
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(Contains(log, MisuseBlock("OPTMSG", "\"I\" MUST BE NEGATIVE, I=", 4, {})));
  EXPECT_EQ(log.back(), " %NOT IMPLEMENTED");
}

TEST_F(MessagesTest, ArmedReportsStop) {
  platform::FlushAllUnits();
  EXPECT_EXIT(
      {
        MSGPUT("$$.$$E");
        MSGFIN(1);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_TRUE(Contains(Log(), {"      $$ FIELD MAY NOT END WITH . E F G        0"}));
  // Option names must match in upper case; "off" counts as an unknown option and is quoted in the
  // report.
  EXPECT_EXIT(MSGLVL("off", 1), testing::ExitedWithCode(1), "");
  EXPECT_TRUE(Contains(Log(), {"      ILLEGAL VALUE OF OPTION = off        0"}));
}

TEST_F(MessagesTest, SystemErrorStopsWithCodeOneAfterFlushing) {
  const std::string other = Path("RENUM.PRT");
  platform::FlushAllUnits();
  EXPECT_EXIT(
      {
        platform::OpenParams p;
        p.file = other;
        p.status = platform::OpenStatus::kNew;
        if (platform::OpenUnit(17, p) != 0) std::exit(3);
        platform::WriteRecord(17, "UNFLUSHED RECORD");
        SetFrameServices(FrameServices{});  // the console box on standard error
        MSGPUT("NOT CALLED TRMNAT OR NXTCOM.");
        SYSERR("GETPAR");
      },
      testing::ExitedWithCode(1), "Error: \\*\\*\\*\\*\\* SYSTEM ERROR IN ROUTINE: GETPAR \\*\\*\\*\\*\\*");
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       " ***** SYSTEM ERROR IN ROUTINE: GETPAR *****",
                       "       NOT CALLED TRMNAT OR NXTCOM.",
                       "  ",
                       " ***** WINDUP DUMMY ROUTINE CALLED",
                       "        ",
                       "        ",
                       " %PROGRAM WALKBACK BY AUXLIB:WALK:",
                       " _________________________________",
                       "        ",
                       " %NOT IMPLEMENTED",
                   }));
  // The record was written without a flush, so finding it proves that SYSERR flushes units other
  // than the print unit before the process ends.
  EXPECT_EQ(ReadLines(other), std::vector<std::string>{"UNFLUSHED RECORD"});
}

// Runs in a fresh process (re-executed), where MESSAG has never run.
TEST(MessagesUninitialisedDeathTest, UseBeforeInitialisationStops) {
  // A plain forked child would inherit a module that earlier tests have initialised with MESSAG,
  // and MSGPUT would then succeed. For the same reason this test does not use the fixture, whose
  // SetUp calls MESSAG.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(MSGPUT("TOO EARLY"), testing::ExitedWithCode(1), "");
  // The flag is global to the test program, so the style is set to "fast" again for tests that run
  // later.
  GTEST_FLAG_SET(death_test_style, "fast");
}

}  // namespace
}  // namespace runtime
