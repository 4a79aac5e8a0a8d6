// Tests of the questions: matching, prompts, defaults, listings, retries,
// integer answers, and the text and real questions.
#include "commandline/questions.h"

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "commandline/cmdfiles.h"
#include "commandline/cmdline.h"
#include "commandline/numbers.h"
#include "commandline/state.h"
#include "commandline/testutil.h"

namespace cli {
namespace {

// Drives the questions with scripted answers and checks what comes back. A typical test hands
// lines to Terminal, calls one or more questions, closes them with TRMNAT, and then compares the
// results with Log (prompts, listings and refusals as written) and Logged (accepted answers in
// full form). Lines not used up by one question serve the next, so the order of the scripted lines
// and of the calls matters. Switches such as SETALI and NODFLT come just before the question they
// affect. The matching and number routines are checked directly from tables, without a terminal.
constexpr std::array<std::string_view, 2> kYesNo = {"YES", "NO"};

struct MatchCase {
  std::string answer;
  std::vector<std::string_view> alts;
  std::int32_t expected;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show a failing
// case by its answer instead of by raw bytes.
void PrintTo(const MatchCase& mc, std::ostream* os) { *os << mc.answer; }

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, Altmat) {
  const MatchCase& mc = GetParam();
  EXPECT_EQ(ALTMAT(mc.answer, mc.alts), mc.expected) << mc.answer;
}

// Two rows show the hyphen skip. "C-I-F" fails on COMMAND, which has no hyphen to skip to, but
// reaches INPUT and FILE in the second alternative, giving 2. "P-B" fits PROFILE-BAND and
// PRINT-BOX but not PLOT, giving -2.
INSTANTIATE_TEST_SUITE_P(
    Answers, MatchTest,
    ::testing::Values(
        MatchCase{"y", {"YES", "NO"}, 1},
        MatchCase{"No", {"YES", "NO"}, 2},
        MatchCase{"YESS", {"YES", "NO"}, 1},             // over-long, but the only match
        MatchCase{"NOPE", {"YES", "NO"}, 2},
        MatchCase{"X", {"YES", "NO"}, 0},
        MatchCase{"YES-A", {"YES", "YES-ALL"}, 2},       // the only one not over-long
        MatchCase{"YES", {"YES", "YES-ALL"}, 1},         // exact
        MatchCase{"YES", {"YES-ALL", "YES"}, 2},         // exact wins wherever it stands
        MatchCase{"P", {"PRINT", "PROFILE"}, -2},        // not unique
        MatchCase{"PR", {"PR", "PRINT"}, 1},
        MatchCase{"PRO", {"PRINT", "PROFILE"}, 2},
        MatchCase{"C-I-F", {"COMMAND", "COMMAND-INPUT-FILE"}, 2},
        MatchCase{"COMM", {"COMMAND-INPUT-FILE"}, 1},
        MatchCase{"co-i", {"COMMAND-INPUT-FILE"}, 1},
        MatchCase{"C-X", {"COMMAND-INPUT-FILE"}, 0},
        MatchCase{"C-I-F-G", {"COMMAND-INPUT-FILE"}, 0},  // no further hyphen to skip to
        MatchCase{"A-C", {"A B-C"}, 0},                   // a blank stops the skip
        MatchCase{"P-B", {"PROFILE-BAND", "PRINT-BOX", "PLOT"}, -2}));

// Stricter than ALTMAT: "PRINTS" is refused here even with PRINT as the sole candidate, whereas
// ALTMAT accepts such an over-long answer when nothing else matches. An empty text abbreviates any
// alternative.
TEST(AbbmatTest, AbbreviationWithoutRunningPastTheEnd) {
  EXPECT_TRUE(ABBMAT("PR", "PRINT"));
  EXPECT_TRUE(ABBMAT("PR", "PROFILE"));
  EXPECT_FALSE(ABBMAT("PR", "PLOT"));
  EXPECT_FALSE(ABBMAT("PRINTS", "PRINT"));
  EXPECT_TRUE(ABBMAT("", "PLOT"));
}

TEST(PrmtxtTest, PromptWithAndWithoutDefault) {
  char out[512];
  std::int32_t plen = 0;
  PRMTXT(runtime::TextRef(out), plen, "CREATE A NEW INTERFACE FILE", "YES", 1);
  EXPECT_EQ(std::string(out, plen), "CREATE A NEW INTERFACE FILE? /YES/ ");
  // Trailing blanks of the prompt go before the question mark is added, and the default text is
  // ignored because the flag is 0.
  PRMTXT(runtime::TextRef(out), plen, "FEM INPUT FILE NAME   ", "?", 0);
  EXPECT_EQ(std::string(out, plen), "FEM INPUT FILE NAME? ");
  PRMTXT(runtime::TextRef(out), plen, "N", "   1200   ", 1);
  EXPECT_EQ(std::string(out, plen), "N? /1200/ ");
  // A prompt of 600 characters cannot fit in 512. The length stops at 512 and the text from the
  // fifth character on is asterisks, so an overflow shows instead of passing as a shortened
  // prompt.
  PRMTXT(runtime::TextRef(out), plen, std::string(600, 'Q'), "?", 0);
  EXPECT_EQ(plen, 512);
  EXPECT_EQ(std::string(out + 4, 508), std::string(508, '*'));
}

TEST_F(CliTest, EmptyAnswerTakesTheDefault) {
  Terminal({""});
  // The start value -7 is no possible result, so a later comparison tells whether the question set
  // the variable. Other tests use it in the same way.
  std::int32_t chosen = -7;
  NXTALT(chosen, 1, "CREATE A NEW INTERFACE FILE", kYesNo);
  EXPECT_FALSE(TRMNAT());
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(Logged(), "YES");
  EXPECT_EQ(Log(), " CREATE A NEW INTERFACE FILE? /YES/ \n");
}

TEST_F(CliTest, LoggedLineHoldsFullForms) {
  constexpr std::array<std::string_view, 2> kMethod = {"PROFILE", "BANDWIDTH"};
  // One line answers three questions. The two commas enclose an empty answer, so the second
  // question takes its default 2, NO, and "b" is left for the third. The log then holds the full
  // words, not what was typed.
  Terminal({"y,,b"});
  std::int32_t a = 0, b = 0, m = 0;
  NXTALT(a, 1, "CREATE A NEW INTERFACE FILE", kYesNo);
  ASSERT_FALSE(TRMNAT());
  NXTALT(b, 2, "CREATE A RENUMBERING FILE", kYesNo);
  ASSERT_FALSE(TRMNAT());
  NXTALT(m, 2, "PROFILE OR BANDWIDTH MOST IMPORTANT", kMethod);
  ASSERT_FALSE(TRMNAT());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(Logged(), "YES NO BANDWIDTH");
}

TEST_F(CliTest, NotUniqueAnswerIsAskedAgain) {
  constexpr std::array<std::string_view, 2> kAlts = {"PRINT", "PROFILE"};
  // "P" fits both alternatives, so it is refused and asked again; "PRO" fits only PROFILE, index
  // 2. The refused answer leaves no trace in the logged line.
  Terminal({"P", "PRO"});
  std::int32_t chosen = 0;
  NXTALT(chosen, 1, "WHAT", kAlts);
  EXPECT_FALSE(TRMNAT());
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(Log(), " WHAT? /PRINT/     ?P?  NOT UNIQUE ALTERNATIVE\n WHAT? /PRINT/ \n");
  EXPECT_EQ(Logged(), "PROFILE");
}

TEST_F(CliTest, ThreeBadAnswersEndTheCommand) {
  // The first two bad answers bring a refusal and a new prompt. The third ends the command without
  // a refusal text, so YES is never read and the result stays unset.
  Terminal({"X", "W", "Z", "YES"});
  std::int32_t chosen = -7;
  NXTALT(chosen, 1, "OK", kYesNo);
  EXPECT_TRUE(TRMNAT());
  EXPECT_EQ(chosen, -7);
  EXPECT_EQ(Log(),
            " OK? /YES/     ?X?  ILLEGAL ALTERNATIVE\n"
            " OK? /YES/     ?W?  ILLEGAL ALTERNATIVE\n"
            " OK? /YES/ " + std::string(6, ' ') + "END COMMAND\n");
  // The last answer stays in the logged line: no retry takes it back.
  EXPECT_EQ(Logged(), "Z");
}

TEST_F(CliTest, HelpListsMatchingAlternativesWithoutUsingATry) {
  constexpr std::array<std::string_view, 3> kAlts = {"PRINT", "PROFILE", "PLOT"};
  // "PR?" lists just the alternatives that PR abbreviates, a bare "?" lists all three. X and W
  // then use two tries and PL is accepted on the third; had the listings counted, the command
  // would have ended before PL.
  Terminal({"PR?", "?", "?", "X", "W", "PL"});
  std::int32_t chosen = 0;
  NXTALT(chosen, 1, "WHAT", kAlts);
  EXPECT_FALSE(TRMNAT());
  EXPECT_EQ(chosen, 3);
  const std::string all =
      "    GIVE\n"
      "        PRINT\n"
      "        PROFILE\n"
      "        PLOT\n";
  EXPECT_EQ(Log(),
            " WHAT? /PRINT/     GIVE\n"
            "        PRINT\n"
            "        PROFILE\n"
            " WHAT? /PRINT/ " + all +
            " WHAT? /PRINT/ " + all +
            " WHAT? /PRINT/     ?X?  ILLEGAL ALTERNATIVE\n"
            " WHAT? /PRINT/     ?W?  ILLEGAL ALTERNATIVE\n"
            " WHAT? /PRINT/ \n");
}

TEST_F(CliTest, WithoutDefaultAnEmptyAnswerIsRefused) {
  Terminal({"", "", ""});
  std::int32_t chosen = -7;
  // Applies to the next question only and so must precede it. The index 1 passed below is then not
  // offered, and each empty answer uses up a try.
  NODFLT();
  NXTALT(chosen, 1, "OK", kYesNo);
  EXPECT_TRUE(TRMNAT());
  EXPECT_EQ(chosen, -7);
  EXPECT_EQ(Log(),
            " OK?     GIVE\n        <ALTERNATIVE>\n"
            " OK?     GIVE\n        <ALTERNATIVE>\n"
            " OK? " + std::string(6, ' ') + "END COMMAND\n");
  // Every question ends with the default on again.
  EXPECT_EQ(CLICOM().default_on, 1);
}

TEST_F(CliTest, IntegerInPlaceOfAnAlternative) {
  constexpr std::array<std::string_view, 1> kNo = {"NO"};
  Terminal({"1200"});
  std::int32_t chosen = -7;
  SETALI();
  NXTALT(chosen, 1, "GIVE NO. OF NODES", kNo);
  EXPECT_FALSE(TRMNAT());
  // Zero is no alternative's index; it tells the caller to fetch the number with GETALI. The mode
  // is off again afterwards, so each integer question needs its own SETALI.
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(GETALI(), 1200);
  EXPECT_EQ(Logged(), "1200");
  EXPECT_EQ(CLICOM().integer_mode, 0);
}

TEST_F(CliTest, IntegerErrorsHaveTheirOwnLines) {
  constexpr std::array<std::string_view, 1> kNo = {"NO"};
  Terminal({"12.5", "99999999999", "NODES"});
  std::int32_t chosen = -7;
  SETALI();
  NXTALT(chosen, 1, "N", kNo);
  EXPECT_EQ(chosen, 1);  // NODES begins with NO and goes on: an over-long match
  // The second line of a refusal is indented to stand under the word ILLEGAL. Four blanks, two
  // question marks and two blanks make 8, plus the answer's length: 12 for "12.5" and 19 for the
  // eleven digits.
  EXPECT_EQ(Log(),
            " N? /NO/     ?12.5?  ILLEGAL ALTERNATIVE\n" + std::string(1 + 7 + 4, ' ') +
                "OR <REAL>, NOT <INTEGER>\n"
                " N? /NO/     ?99999999999?  ILLEGAL ALTERNATIVE\n" +
                std::string(1 + 7 + 11, ' ') + "OR TOO LARGE <INTEGER>\n N? /NO/ \n");
  Terminal({"ABC", ""});
  // Closes the previous question before the next one starts; its result does not matter here.
  TRMNAT();
  SETALI();
  NXTALT(chosen, 1, "N", kNo);
  EXPECT_TRUE(LogHas(" N? /NO/     ?ABC?  ILLEGAL ALTERNATIVE\n" + std::string(1 + 7 + 3, ' ') +
                     "OR ILLEGAL <INTEGER>\n"));
}

TEST_F(CliTest, IntegerModeDefaultIsTheIntegerValue) {
  constexpr std::array<std::string_view, 1> kNo = {"NO"};
  Terminal({"250", ""});
  std::int32_t chosen = 0;
  SETALI();
  NXTALT(chosen, 1, "N", kNo);
  ASSERT_FALSE(TRMNAT());
  SETALI();
  // In integer mode a default of 0 offers the integer stored by the previous question. The prompt
  // therefore shows 250, and the empty answer returns 0 with GETALI still giving 250.
  NXTALT(chosen, 0, "N", kNo);
  EXPECT_FALSE(TRMNAT());
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(GETALI(), 250);
  EXPECT_TRUE(LogHas(" N? /250/ "));
}

TEST_F(CliTest, TextQuestionWithQuotedDefault) {
  Terminal({""});
  char name[52];
  std::int32_t nchar = 0;
  // The default contains a blank, so the prompt and the logged line show it in apostrophes. The
  // returned text has none, which is why its length is 17 and not 19.
  NXTTXT(runtime::TextRef(name), nchar, "C:\\MY FILES\\A.FEM", "FEM OUTPUT FILE NAME");
  EXPECT_FALSE(TRMNAT());
  EXPECT_EQ(std::string(name, nchar), "C:\\MY FILES\\A.FEM");
  EXPECT_EQ(nchar, 17);
  EXPECT_EQ(Log(), " FEM OUTPUT FILE NAME? /'C:\\MY FILES\\A.FEM'/ \n");
  EXPECT_EQ(Logged(), "'C:\\MY FILES\\A.FEM'");
}

TEST_F(CliTest, TextQuestionAnswers) {
  Terminal({"demo.fem ''"});
  char name[52];
  std::int32_t nchar = 0;
  NXTTXT(runtime::TextRef(name), nchar, "IN.FEM", "NAME");
  ASSERT_FALSE(TRMNAT());
  // The typed lower case comes back in capitals under the UPPER case option.
  EXPECT_EQ(std::string(name, nchar), "DEMO.FEM");
  // The rest of the buffer is filled with blanks up to its 52 characters, with no terminating
  // null, so callers must rely on the returned length.
  EXPECT_EQ(std::string_view(name, sizeof name), runtime::PaddedString("DEMO.FEM", 52));
  NXTTXT(runtime::TextRef(name), nchar, "IN.FEM", "NAME");
  ASSERT_FALSE(TRMNAT());
  EXPECT_EQ(nchar, 1);  // two apostrophes are a text of one blank
  EXPECT_EQ(name[0], ' ');
  EXPECT_EQ(Logged(), "DEMO.FEM ''");
}

TEST_F(CliTest, TextQuestionWithoutDefaultListsAndRetries) {
  Terminal({"?", "", "X"});
  char name[8];
  std::int32_t nchar = 0;
  NODFLT();
  NXTTXT(runtime::TextRef(name), nchar, "IGNORED", "NAME");
  EXPECT_FALSE(TRMNAT());
  EXPECT_EQ(std::string(name, nchar), "X");
  EXPECT_EQ(Log(),
            " NAME?     GIVE\n        TEXT\n"
            " NAME?     GIVE\n        TEXT\n"
            " NAME? \n");
}

TEST_F(CliTest, TextQuestionWithoutDefaultEndsTheCommandAfterItsTries) {
  // The listing on "?" is free, while the three empty answers each use a try. The command ends at
  // the third, before X is read, and leaves both the buffer and the length untouched.
  Terminal({"", "?", "", "", "X"});
  char name[8] = {'K', 'E', 'P', 'T', ' ', ' ', ' ', ' '};
  std::int32_t nchar = -7;
  NODFLT();
  NXTTXT(runtime::TextRef(name), nchar, "IGNORED", "NAME");
  EXPECT_TRUE(TRMNAT());
  EXPECT_EQ(nchar, -7);
  EXPECT_EQ(std::string(name, 4), "KEPT");
  const std::string give = "    GIVE\n        TEXT\n";
  EXPECT_EQ(Log(), " NAME? " + give + " NAME? " + give + " NAME? " + give + " NAME? " +
                       std::string(6, ' ') + "END COMMAND\n");
}

TEST_F(CliTest, RealQuestionListsRefusesAndEndsTheCommandAfterItsTries) {
  // "?" lists without using a try; a bad number is refused after it is taken
  // back; an empty answer without a default lists again; the third try ends it.
  Terminal({"?", "abc", "", "x", "2"});
  float v = -7.0f;
  NODFLT();
  NXTREA(v, 1.5f, "V");
  EXPECT_TRUE(TRMNAT());
  EXPECT_EQ(v, -7.0f);
  const std::string give = "    GIVE\n        <REAL>\n";
  EXPECT_EQ(Log(), " V? " + give + " V?     ?ABC?  ILLEGAL <REAL>\n V? " + give + " V? " +
                       std::string(6, ' ') + "END COMMAND\n");
  // The default is switched back on even when the question ends by termination.
  EXPECT_EQ(CLICOM().default_on, 1);
}

// INICMD makes the semicolon the defaults key, so a text containing one is logged in apostrophes,
// like a text with a blank.
TEST_F(CliTest, TextDefaultWithSemicolonIsLoggedQuoted) {
  Terminal({""});
  char name[8];
  std::int32_t nchar = 0;
  NXTTXT(runtime::TextRef(name), nchar, "A;B", "NAME");
  EXPECT_EQ(std::string(name, nchar), "A;B");
  EXPECT_EQ(Logged(), "'A;B'");
}

TEST_F(CliTest, RealQuestion) {
  Terminal({"5 5. abc 2.5E1", ""});
  float v = 0.0f;
  NXTREA(v, 1.5f, "FACTOR");
  ASSERT_FALSE(TRMNAT());
  EXPECT_EQ(v, 5.0f);
  NXTREA(v, 1.5f, "FACTOR");
  ASSERT_FALSE(TRMNAT());
  EXPECT_EQ(v, 5.0f);
  // "5" is logged as "5.0", which marks it as a real number, while "5." already has its point and
  // stays as typed.
  EXPECT_EQ(Logged(), "5.0 5.");
  NXTREA(v, 1.5f, "FACTOR");  // abc is refused, the line is dropped, "" takes 1.5
  ASSERT_FALSE(TRMNAT());
  EXPECT_EQ(v, 1.5f);
  EXPECT_TRUE(LogHas(" FACTOR? /1.5/     ?ABC?  ILLEGAL <REAL>\n FACTOR? /1.5/ \n"));
  // The retry took back only the refused answer; the two accepted earlier remain in the logged
  // line.
  EXPECT_EQ(Logged(), "5.0 5. 1.5");
}

TEST_F(CliTest, RetryFromATerminalDropsTheRestOfTheLine) {
  // NO would give 2, and so would the default. A result of 1 proves that the rest of the first
  // line was dropped and YES was read from the second.
  Terminal({"X NO", "YES"});
  std::int32_t chosen = 0;
  NXTALT(chosen, 2, "OK", kYesNo);
  EXPECT_EQ(chosen, 1);
}

using CliDeathTest = CliTest;

// A default of 0 has a meaning only after SETALI, where it stands for the stored integer. Without
// it the program stops with exit code 1.
TEST_F(CliDeathTest, NumericDefaultWithoutIntegerModeStops) {
  std::int32_t chosen = 0;
  EXPECT_EXIT(NXTALT(chosen, 0, "OK", kYesNo), ::testing::ExitedWithCode(1), "");
}

TEST_F(CliDeathTest, NewtryTwiceStops) {
  Terminal({"A B"});
  std::int32_t istat = 0;
  GETPAR("P? ", istat);
  // Uses up the answer read by GETPAR, so another NEWTRY has nothing to take back. The exit checks
  // below run in child processes and leave this state unchanged.
  NEWTRY(1);
  EXPECT_EXIT(NEWTRY(1), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(NEWTRY(0), ::testing::ExitedWithCode(1), "");
}

struct NumberCase {
  std::string text;
  double value;
  std::int32_t ierr;  // 99: any positive status
};

// The brackets keep the empty text visible in failure output.
void PrintTo(const NumberCase& nc, std::ostream* os) { *os << '[' << nc.text << ']'; }

class NumparTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumparTest, ReadsOneRealField) {
  const NumberCase& nc = GetParam();
  std::int32_t ierr = 0;
  const double v = NUMPAR(nc.text, ierr);
  if (nc.ierr == 99) {
    EXPECT_GT(ierr, 0) << nc.text;
  } else {
    EXPECT_EQ(ierr, nc.ierr) << nc.text;
  }
  // The value is compared for refused texts too: they must yield 0, so "1X" does not return its
  // leading 1.
  EXPECT_DOUBLE_EQ(v, nc.value) << nc.text;
}

// D is accepted as an exponent letter like E, so "-2.5D1" is -25. An empty field counts as a valid
// 0, not as an error.
INSTANTIATE_TEST_SUITE_P(Texts, NumparTest,
                         ::testing::Values(NumberCase{"1.5E3", 1500.0, 0},
                                           NumberCase{"12", 12.0, 0},
                                           NumberCase{"-2.5D1", -25.0, 0},
                                           NumberCase{"", 0.0, 0},
                                           NumberCase{"ABC", 0.0, -3},
                                           NumberCase{"1X", 0.0, 99}));

// The status tells the failures apart: -1 outside the 32-bit range on either side, -2 for a
// fraction, where 2.5 still returns 2, and positive for unreadable text.
TEST(IntparTest, BoundsAndFractions) {
  std::int32_t ierr = 0;
  EXPECT_EQ(INTPAR("7", ierr), 7);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(INTPAR("2147483647", ierr), 2147483647);
  EXPECT_EQ(ierr, 0);
  INTPAR("2147483648", ierr);
  EXPECT_EQ(ierr, -1);
  INTPAR("-9999999999", ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(INTPAR("2.5", ierr), 2);
  EXPECT_EQ(ierr, -2);
  EXPECT_EQ(INTPAR("1X", ierr), 0);
  EXPECT_GT(ierr, 0);
}

TEST(ReatxtTest, ShortFormOfAReal) {
  // The 24 characters are trimmed and copied into a string within one expression, so no view
  // outlives the value returned by REATXT.
  auto text = [](float v) { return std::string(runtime::TrimmedText(std::string_view(REATXT(v).data(), 24))); };
  EXPECT_EQ(text(5.0f), "5.0");
  EXPECT_EQ(text(1234.5f), "1234.5");
  EXPECT_EQ(text(1.0e10f), "0.1E+11");
  EXPECT_EQ(text(-0.25f), "-0.25");
}

}  // namespace
}  // namespace cli
