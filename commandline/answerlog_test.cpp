// Tests of the log of answers: full forms, quoting, the echo on the terminal
// and the journal.
#include "commandline/answerlog.h"

#include <array>
#include <string>

#include "commandline/cmdline.h"
#include "commandline/questions.h"
#include "commandline/state.h"
#include "commandline/testutil.h"
#include "platform/units.h"

namespace cli {
namespace {

TEST(NeedqtTest, TextsThatNeedApostrophes) {
  EXPECT_TRUE(NEEDQT("A B"));
  EXPECT_TRUE(NEEDQT("A$"));
  EXPECT_TRUE(NEEDQT("A..B"));
  EXPECT_TRUE(NEEDQT("A;B"));
  EXPECT_TRUE(NEEDQT(""));
  EXPECT_TRUE(NEEDQT("   "));
  EXPECT_FALSE(NEEDQT("ABC"));
  EXPECT_FALSE(NEEDQT("  ABC  "));
  EXPECT_FALSE(NEEDQT("A.B"));
}

TEST_F(CliTest, FullFormReplacesTheAnswer) {
  constexpr std::array<std::string_view, 2> kAlts = {"COMMAND-INPUT-FILE", "NONE"};
  Terminal({"c-i-f,,n"});
  std::int32_t a = 0;
  NXTALT(a, 1, "Q", kAlts);
  ASSERT_FALSE(TRMNAT());
  NXTALT(a, 2, "Q", kAlts);
  ASSERT_FALSE(TRMNAT());
  NXTALT(a, 1, "Q", kAlts);
  ASSERT_FALSE(TRMNAT());
  EXPECT_EQ(Logged(), "COMMAND-INPUT-FILE NONE NONE");
}

TEST_F(CliTest, FlushEchoesTheCompletedPartOnTheTerminal) {
  Terminal({"A B"});
  std::int32_t istat = 0;
  GETPAR("P? ", istat);
  TRMNAT();
  GETPAR("P? ", istat);
  CLICOM().logged_end = 1;  // only "A" is complete
  LOGFLS();
  EXPECT_EQ(Log(), " P?  A\n");
  EXPECT_EQ(Logged(), " B");
  EXPECT_EQ(CLICOM().logged_end, -1);
}

TEST_F(CliTest, TerminalAnswersReachThePrintFileWhenTheLoggedLineIsFlushed) {
  // The prompts go to the print unit without line ends, so they join on one
  // record; the answers are echoed only when the logged line is flushed, here
  // before a comment line is taken.
  constexpr std::array<std::string_view, 2> kYesNo = {"YES", "NO"};
  Terminal({"y", "% note", "n"});
  std::int32_t a = 0, b = 0;
  NXTALT(a, 2, "A", kYesNo);
  ASSERT_FALSE(TRMNAT());
  NXTALT(b, 1, "B", kYesNo);
  ASSERT_FALSE(TRMNAT());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(Log(), " A? /NO/  B? /YES/  YES\n B? /YES/ \n");
  EXPECT_EQ(Logged(), "NO");
}

TEST_F(CliTest, FullLoggedLineIsEchoedBeforeItOverflows) {
  // 128 answers YES fill 511 positions of the 512; the 129th answer flushes
  // the completed line and starts the next one with its separator.
  constexpr std::array<std::string_view, 2> kYesNo = {"YES", "NO"};
  std::string line;
  for (int i = 0; i < 130; ++i) line += "Y ";
  Terminal({line});
  std::string full = "YES";
  for (int i = 1; i < 128; ++i) full += " YES";
  for (int i = 0; i < 130; ++i) {
    std::int32_t chosen = 0;
    NXTALT(chosen, 2, "Q", kYesNo);
    ASSERT_FALSE(TRMNAT()) << i;
    ASSERT_EQ(chosen, 1) << i;
  }
  EXPECT_EQ(Log(), " Q? /NO/  " + full + "\n");
  EXPECT_EQ(Logged(), " YES YES");
}

TEST_F(CliTest, LogtxtAppendsTheFirstWord) {
  LOGTXT("  12.5 more words");
  EXPECT_EQ(Logged(), " 12.5");
  LOGTXT("   ");
  EXPECT_EQ(Logged(), " 12.5");
}

TEST_F(CliTest, JournalReceivesLinesAndComments) {
  const std::string path = (dir_ / "JOURNAL.JNL").string();
  platform::OpenParams p;
  p.file = path;
  p.status = platform::OpenStatus::kNew;
  ASSERT_EQ(platform::OpenUnit(69, p), 0);
  CliCommon& c = CLICOM();
  c.journal_unit = 69;
  c.journal_open = 1;
  c.journal_on = 1;
  LOGMSG(2, "A WARNING");
  LOGMSG(1, "AN ERROR");
  EXPECT_EQ(c.journal_count, 2);
  Terminal({"X Y"});
  std::int32_t istat = 0;
  GETPAR("P? ", istat);  // waiting journal lines are flushed first
  EXPECT_EQ(c.journal_count, 0);
  LOGMSG(0, "PLAIN");
  LOGFLS();
  platform::CloseUnit(69);
  JRNOFF();
  EXPECT_EQ(ReadFile(path), "%% A WARNING\n%  AN ERROR\nPLAIN\n X\n");
}

TEST_F(CliTest, JournalWriteErrorSwitchesItOff) {
  CliCommon& c = CLICOM();
  c.journal_unit = 77;  // never opened
  c.journal_open = 1;
  c.journal_on = 1;
  LOGMSG(0, "LINE");
  EXPECT_EQ(c.journal_unit, -1);
  EXPECT_EQ(c.journal_on, 0);
  EXPECT_TRUE(LogHas("      FAILED TO WRITE ON LOG FILE\n      "));
  // The run goes on: a question is still answered.
  Terminal({"YES"});
  constexpr std::array<std::string_view, 2> kYesNo = {"YES", "NO"};
  std::int32_t chosen = 0;
  NXTALT(chosen, 2, "OK", kYesNo);
  EXPECT_EQ(chosen, 1);
}

}  // namespace
}  // namespace cli
