// Tests of the tokeniser: parameters of command lines, special lines, end of
// input and the call protocol.
#include "commandline/cmdline.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "commandline/cmdfiles.h"
#include "commandline/questions.h"
#include "commandline/state.h"
#include "commandline/testutil.h"

namespace cli {
namespace {

struct Param {
  std::string text;
  std::int32_t istat;
};

// Reads parameters with GETPAR until N are read or the command is terminated.
std::vector<Param> ReadParams(std::size_t n) {
  std::vector<Param> out;
  while (out.size() < n) {
    std::int32_t istat = 0;
    GETPAR("P? ", istat);
    const CliCommon& c = CLICOM();
    out.push_back({std::string(c.param.data(), static_cast<std::size_t>(c.param_len)), istat});
    if (TRMNAT()) break;
  }
  return out;
}

struct TokenCase {
  std::vector<std::string> lines;  // terminal lines
  std::size_t asked;               // parameters asked for
  std::vector<Param> expected;     // parameters given (the last may be "..")
  bool terminated;                 // TRMNAT true at the end
};

void PrintTo(const TokenCase& tc, std::ostream* os) {
  for (const auto& l : tc.lines) *os << '[' << l << ']';
}

class TokeniserTest : public CliTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(TokeniserTest, GivesTheParametersOfTheLines) {
  const TokenCase& tc = GetParam();
  Terminal(tc.lines);
  const std::vector<Param> got = ReadParams(tc.asked);
  ASSERT_EQ(got.size(), tc.expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, tc.expected[i].text) << "parameter " << i + 1;
    EXPECT_EQ(got[i].istat, tc.expected[i].istat) << "parameter " << i + 1;
  }
  EXPECT_EQ(CLICOM().command_alive == 0, tc.terminated);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TokeniserTest,
    ::testing::Values(
        // Commas, blanks and empty parameters.
        TokenCase{{"A,,B"}, 3, {{"A", 0}, {"", 0}, {"B", 0}}, false},
        TokenCase{{"A , B"}, 2, {{"A", 0}, {"B", 0}}, false},
        TokenCase{{"A    B"}, 2, {{"A", 0}, {"B", 0}}, false},
        TokenCase{{"  A"}, 1, {{"A", 0}}, false},
        // A line's end: after "A," an empty answer; after "A" a new line.
        TokenCase{{"A,", "B"}, 3, {{"A", 0}, {"", 0}, {"B", 0}}, false},
        TokenCase{{"A", "B"}, 2, {{"A", 0}, {"B", 0}}, false},
        // Quotes: blanks kept, a doubled apostrophe is one, an open quote closes at the end.
        TokenCase{{"'A B',C"}, 2, {{"A B", 0}, {"C", 0}}, false},
        TokenCase{{"'IT''S'"}, 1, {{"IT'S", 0}}, false},
        TokenCase{{"'OPEN"}, 1, {{"OPEN", 0}}, false},
        TokenCase{{"'A,B' 'C;D'"}, 2, {{"A,B", 0}, {"C;D", 0}}, false},
        // Letters are upper-cased and tabs are blanks.
        TokenCase{{"ab\tcd"}, 2, {{"AB", 0}, {"CD", 0}}, false},
        // ";" stays in the line: every later question gets an empty answer.
        TokenCase{{"Y;", "NEVER"}, 4, {{"Y", 0}, {"", 0}, {"", 0}, {"", 0}}, false},
        TokenCase{{"Y ; X"}, 3, {{"Y", 0}, {"", 0}, {"", 0}}, false},
        // "?" ends the parameter as a help request and is kept.
        TokenCase{{"P?"}, 1, {{"P?", 1}}, false},
        TokenCase{{"'P?'"}, 1, {{"P?", 0}}, false},
        // ".." at the start of a parameter aborts; inside it does not.
        TokenCase{{"..XYZ"}, 2, {{"..", 0}}, true},
        TokenCase{{"A ..", "B"}, 3, {{"A", 0}, {"..", 0}}, true},
        TokenCase{{"A.."}, 1, {{"A..", 0}}, false},
        TokenCase{{"'..'"}, 1, {{"..", 0}}, false},
        // "$" before the first apostrophe aborts the new line; quoted it does not.
        TokenCase{{"MY$FILE"}, 2, {{"..", 0}}, true},
        TokenCase{{"'MY$FILE'"}, 1, {{"MY$FILE", 0}}, false},
        // End of the terminal's input ends the command.
        TokenCase{{}, 1, {{"..", 0}}, true},
        TokenCase{{"A"}, 2, {{"A", 0}, {"..", 0}}, true}));

TEST_F(CliTest, EndOfTerminalInputIsReported) {
  Terminal({});
  std::int32_t istat = 0;
  GETPAR("NAME? ", istat);
  EXPECT_TRUE(TRMNAT());
  EXPECT_EQ(Log(), " NAME?  * TERMINATED BY END-OF-FILE OR CONTROL-Z\n");
}

TEST_F(CliTest, CommentLinesAreSkipped) {
  Terminal({"% a comment", "  %% hidden", "X"});
  const auto got = ReadParams(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "X");
  // Terminal comments are not shown; each line read showed the prompt.
  EXPECT_EQ(Log(), " P?  P?  P? \n");
}

TEST_F(CliTest, BangLineRunsAsCommandUnchanged) {
  // The command keeps its lower-case path: "!" lines are not upper-cased.
  const std::filesystem::path marker = dir_ / "ran.txt";
  Terminal({"!touch " + marker.string(), "  !   ", "X"});
  const auto got = ReadParams(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "X");
  EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(CliTest, SeparatorsOfTheLoggedLine) {
  // Parameters across two lines form one logged line.
  Terminal({"A 'B C'", "D"});
  ReadParams(3);
  EXPECT_EQ(Logged(), "A 'B C' D");
}

TEST_F(CliTest, TabsAreBlanksAndCaseFollowsTheOption) {
  TXTCAS("input");
  Terminal({"Mixed\tCase"});
  const auto got = ReadParams(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text, "Mixed");
  EXPECT_EQ(got[1].text, "Case");
}

TEST_F(CliTest, NoTriesGiveAbortAtOnce) {
  INICMD(0, 2147483647, 5, 6);
  Terminal({"A"});
  const auto got = ReadParams(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "..");
  EXPECT_TRUE(TRMNAT());
}

using CliDeathTest = CliTest;

TEST_F(CliDeathTest, GetparWithoutTrmnatStops) {
  Terminal({"A B"});
  std::int32_t istat = 0;
  GETPAR("P? ", istat);
  EXPECT_EXIT(GETPAR("P? ", istat), ::testing::ExitedWithCode(1), "");
}

TEST_F(CliDeathTest, GetparAfterTerminationStops) {
  Terminal({".."});
  std::int32_t istat = 0;
  GETPAR("P? ", istat);
  EXPECT_TRUE(TRMNAT());
  EXPECT_EXIT(GETPAR("P? ", istat), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace cli
