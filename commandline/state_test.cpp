// Tests of the interface's initialisation, the case option, the console rule
// and the stand-ins of the graphical command mode.
#include "commandline/state.h"

#include <array>
#include <string>
#include <string_view>

#include "commandline/cmdline.h"
#include "commandline/pickservices.h"
#include "commandline/questions.h"
#include "commandline/testutil.h"
#include "platform/units.h"

namespace cli {
namespace {

using CliDeathTest = CliTest;

TEST_F(CliDeathTest, IllegalCaseOptionStops) {
  // The option is cut to 8 characters first, so a word that goes on after UPPER is refused.
  EXPECT_EXIT(TXTCAS("UPPERCASE"), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(TXTCAS("LOWER"), ::testing::ExitedWithCode(1), "");
}

TEST_F(CliTest, CaseOptionIsCaseInsensitive) {
  TXTCAS("input");
  EXPECT_EQ(CLISTA().case_saved, 2);
  TXTCAS("Upper   ");
  EXPECT_EQ(CLISTA().case_saved, 1);
}

TEST_F(CliTest, FirstGetparAfterInicmdReadsALine) {
  Terminal({"FIRST"});
  std::int32_t istat = 0;
  GETPAR("P? ", istat);  // no TRMNAT needed before the first call
  EXPECT_EQ(std::string(CLICOM().param.data(), CLICOM().param_len), "FIRST");
}

TEST_F(CliTest, PlainLinesGoToThePrintUnitOnly) {
  CLIMSG("HELLO");
  EXPECT_EQ(Log(), " HELLO\n");
}

TEST_F(CliTest, PromptIsShownOnTheConsoleWhenTheTerminalIsRead) {
  // With the print unit on the log file, the prompt goes to the log and to
  // standard output.
  platform::SetStandardOutputForTest(nullptr);
  platform::OpenParams p;
  p.file = "NIVRO.MLG";
  p.status = platform::OpenStatus::kNew;
  ASSERT_EQ(platform::OpenUnit(6, p), 0);
  std::int32_t nstars = 5;
  std::int32_t mstaru = 5;
  runtime::MESSAG(6, nstars, mstaru);
  Terminal({"NO"});
  constexpr std::array<std::string_view, 2> kYesNo = {"YES", "NO"};
  std::int32_t chosen = 0;
  ::testing::internal::CaptureStdout();
  NXTALT(chosen, 1, "CREATE A NEW INTERFACE FILE", kYesNo);
  const std::string console = ::testing::internal::GetCapturedStdout();
  platform::CloseUnit(6);
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(console, " CREATE A NEW INTERFACE FILE? /YES/ ");
  EXPECT_EQ(ReadFile("NIVRO.MLG"), " CREATE A NEW INTERFACE FILE? /YES/ \n");
}

TEST(PickServicesTest, ModeStaysOffWithoutTheGraphicalMode) {
  PCKMOD(1);
  std::int32_t flag = -1;
  PCKQRY(flag);
  EXPECT_EQ(flag, 0);
  char line[72];
  std::int32_t istat = -1;
  PCKINP(5, runtime::TextRef(line), istat);
  EXPECT_EQ(istat, 0);
  std::int32_t n = -1;
  AskAbort(n);
  EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace cli
