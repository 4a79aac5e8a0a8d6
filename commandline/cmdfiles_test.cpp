// Tests of command input files, the INPUT file, FORCED-EXIT and TRMNAT.
#include "commandline/cmdfiles.h"

#include <array>
#include <filesystem>
#include <string>

#include "commandline/cmdline.h"
#include "commandline/questions.h"
#include "commandline/state.h"
#include "commandline/testutil.h"
#include "platform/units.h"
#include "runtime/args.h"

namespace cli {
namespace {

constexpr std::array<std::string_view, 2> kYesNo = {"YES", "NO"};

TEST_F(CliTest, CommandFileGetsTheDefaultExtension) {
  const std::string path = WriteFile("ANSWERS.JNL", {"% from the file", "%% not shown", "NO"});
  const std::string base = path.substr(0, path.size() - 4);
  ASSERT_EQ(runtime::ArgSet("COMMAND-FILE", base), 0);
  OPNCMD(68, ".JNL");
  EXPECT_FALSE(TTYINP());
  std::int32_t chosen = 0;
  NXTALT(chosen, 1, "CREATE A NEW INTERFACE FILE", kYesNo);
  EXPECT_FALSE(TRMNAT());
  EXPECT_EQ(chosen, 2);
  // The file's lines are shown after the prompt; a "%" comment is shown too,
  // a "%%" comment is not.
  EXPECT_EQ(Log(),
            "       READING COMMAND INPUT FILE: " + path + "\n"
            " CREATE A NEW INTERFACE FILE? /YES/  % FROM THE FILE\n"
            " CREATE A NEW INTERFACE FILE? /YES/  CREATE A NEW INTERFACE FILE? /YES/  NO\n");
}

TEST_F(CliTest, CommandFileWithItsExtensionInAnyCase) {
  const std::string path = WriteFile("answers.jnl", {"YES"});
  ASSERT_EQ(runtime::ArgSet("COMMAND-FILE", path), 0);
  OPNCMD(68, ".JNL");
  EXPECT_FALSE(TTYINP());
  EXPECT_TRUE(LogHas("READING COMMAND INPUT FILE: " + path + "\n"));
}

TEST_F(CliTest, MissingCommandFileLeavesTheTerminal) {
  ASSERT_EQ(runtime::ArgSet("COMMAND-FILE", "NONE"), 0);
  OPNCMD(68, ".JNL");
  EXPECT_TRUE(TTYINP());
  EXPECT_EQ(Log(), "    ** COMMAND INPUT FILE NOT FOUND: NONE.JNL\n");
}

TEST_F(CliTest, BadAnswerFromACommandFileAbortsTheCommand) {
  const std::string path = WriteFile("BAD.JNL", {"MAYBE", "YES"});
  ASSERT_EQ(runtime::ArgSet("COMMAND-FILE", path), 0);
  OPNCMD(68, ".JNL");
  Terminal({"YES"});
  std::int32_t chosen = -7;
  NXTALT(chosen, 1, "OK", kYesNo);
  EXPECT_TRUE(TRMNAT());
  EXPECT_EQ(chosen, -7);
  EXPECT_TRUE(TTYINP());  // reading from the file stopped
  EXPECT_TRUE(LogHas(" OK? /YES/  MAYBE\n    ?MAYBE?  ILLEGAL ALTERNATIVE\n      END COMMAND\n"));
}

TEST_F(CliTest, EndOfCommandFileGoesOnAtTheTerminal) {
  const std::string path = WriteFile("SHORT.JNL", {"YES"});
  ASSERT_EQ(runtime::ArgSet("COMMAND-FILE", path), 0);
  OPNCMD(68, ".JNL");
  Terminal({"NO"});
  std::int32_t first = 0, second = 0;
  NXTALT(first, 2, "A", kYesNo);
  ASSERT_FALSE(TRMNAT());
  NXTALT(second, 1, "B", kYesNo);
  EXPECT_FALSE(TRMNAT());
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_TRUE(TTYINP());
  EXPECT_TRUE(LogHas(" B? /YES/  END OF COMMAND INPUT FILE\n B? /YES/ \n"));
}

TEST_F(CliTest, EndOfCommandFileWithForcedExitGivesExit) {
  const std::string path = WriteFile("SHORT.JNL", {"YES"});
  ASSERT_EQ(runtime::ArgSet("COMMAND-FILE", path), 0);
  OPNCMD(68, ".JNL");
  FRCEXT("ON");
  Terminal({"NO"});
  std::int32_t first = 0, second = -7;
  NXTALT(first, 2, "A", kYesNo);
  ASSERT_FALSE(TRMNAT());
  NXTALT(second, 1, "B", kYesNo);
  // EXIT is no answer of the question; the terminal's line is never read after it.
  EXPECT_TRUE(LogHas(" B? /YES/  END OF COMMAND INPUT FILE\n"
                     " PROGRAM EXIT REQUESTED FROM COMMAND LINE\n"
                     "    ?EXIT?  ILLEGAL ALTERNATIVE\n"));
  EXPECT_EQ(second, 2);  // the terminal then answers NO
  FRCEXT("OFF");
}

TEST_F(CliTest, InputFileReplacesTheTerminal) {
  const std::string path = WriteFile("IN.TXT", {"MAYBE", "NO"});
  const std::string jnl = WriteFile("CMD.JNL", {"YES"});
  ASSERT_EQ(runtime::ArgSet("INPUT", path), 0);
  ASSERT_EQ(runtime::ArgSet("COMMAND-FILE", jnl), 0);
  OPNCMD(68, ".JNL");
  EXPECT_TRUE(TTYINP());  // read as the terminal; the command file is not used
  EXPECT_FALSE(FRCEXT(" "));
  std::int32_t chosen = 0;
  NXTALT(chosen, 1, "OK", kYesNo);
  ASSERT_FALSE(TRMNAT());
  EXPECT_EQ(chosen, 2);  // a bad answer is asked again, as on the terminal
  NXTALT(chosen, 1, "OK", kYesNo);
  EXPECT_TRUE(TRMNAT());
  EXPECT_TRUE(LogHas("       INPUT FILE FOUND: " + path + "\n"));
  EXPECT_TRUE(LogHas("* TERMINATED BY END-OF-FILE OR CONTROL-Z"));
  EXPECT_FALSE(LogHas("READING COMMAND INPUT FILE"));
}

TEST_F(CliTest, BangLineOfACommandFileOnlyRunsTheCommand) {
  // The command keeps its case, is not shown and gives no answer; the next
  // line of the file answers the question.
  const std::filesystem::path marker = dir_ / "ran.txt";
  const std::string path = WriteFile("BANG.JNL", {" !touch " + marker.string(), "NO"});
  ASSERT_EQ(runtime::ArgSet("COMMAND-FILE", path), 0);
  OPNCMD(68, ".JNL");
  log_.clear();
  std::int32_t chosen = 0;
  NXTALT(chosen, 1, "OK", kYesNo);
  EXPECT_FALSE(TRMNAT());
  EXPECT_EQ(chosen, 2);
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(Log(), " OK? /YES/  OK? /YES/  NO\n");
}

TEST_F(CliTest, InputNameTooLongIsNeverOpened) {
  // The first 255 characters of the name are an existing file; the name given
  // is longer, so it is reported as not found and the command file is not used.
  const std::string stem(255, 'A');
  WriteFile(stem, {"NO"});
  const std::string jnl = WriteFile("CMD.JNL", {"YES"});
  ASSERT_EQ(runtime::ArgSet("INPUT", stem + "XYZ"), 0);
  ASSERT_EQ(runtime::ArgSet("COMMAND-FILE", jnl), 0);
  OPNCMD(68, ".JNL");
  EXPECT_TRUE(TTYINP());
  EXPECT_TRUE(platform::UnitFileName(5).empty());
  EXPECT_TRUE(LogHas("    ** INPUT FILE NOT FOUND:\n")) << Log();  // the long name follows
  EXPECT_FALSE(LogHas("READING COMMAND INPUT FILE"));
}

TEST_F(CliTest, MissingInputFileIsReported) {
  ASSERT_EQ(runtime::ArgSet("INPUT", "NOFILE"), 0);
  OPNCMD(68, ".JNL");
  EXPECT_EQ(Log(), "    ** INPUT FILE NOT FOUND: NOFILE\n");
}

TEST_F(CliTest, TrmnatAfterAbortKeyPrintsNoAbortMessage) {
  Terminal({".."});
  std::int32_t chosen = 0;
  NXTALT(chosen, 1, "OK", kYesNo);
  EXPECT_TRUE(TRMNAT());
  EXPECT_EQ(Log(), " OK? /YES/       END COMMAND\n");
}

TEST_F(CliTest, ForcedExitSwitch) {
  EXPECT_TRUE(FRCEXT("on"));
  EXPECT_TRUE(FRCEXT(" "));
  EXPECT_TRUE(FRCEXT("ASK"));
  EXPECT_FALSE(FRCEXT("Off"));
  EXPECT_FALSE(FRCEXT(" "));
}

}  // namespace
}  // namespace cli
