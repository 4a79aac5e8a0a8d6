// Tests of the HELP topic menu and the texts of the built-in topics.
#include "commandline/help.h"

#include <string>

#include "commandline/state.h"
#include "commandline/testutil.h"
#include "runtime/registry.h"

namespace cli {
namespace {

// Stands in wherever a test needs only a routine to register; the tests that install it never call
// it, so its empty body does not matter.
void NoTopic(runtime::TextRef) {}

// Registered first in SupportText, which expects these values in the Program lines. The blank
// impupd is deliberate: it has to come out as "None".
void ProgramVersion(runtime::TextRef ident, runtime::TextRef title, runtime::TextRef version,
                    runtime::TextRef impupd, runtime::TextRef notes, runtime::TextRef date) {
  ident.assign("NIVRO");
  title.assign("Interface file optimalization program");
  version.assign("5.8-04");
  impupd.assign(" ");
  notes.assign(" ");
  date.assign("18-JAN-2011");
}

// Registered second, so it is expected as a row of the library table. Its impupd "NONE" must leave
// the last column empty: the expected row ends right after the date.
void LibraryVersion(runtime::TextRef ident, runtime::TextRef title, runtime::TextRef version,
                    runtime::TextRef impupd, runtime::TextRef notes, runtime::TextRef date) {
  ident.assign("QUARDO");
  title.assign(" ");
  version.assign("2.1");
  impupd.assign("NONE");
  notes.assign(" ");
  date.assign("01-MAR-2010");
}

// Calls a topic routine by its registry name, as a menu would.
std::int32_t CallTopic(const std::string& topic, const std::string& argument) {
  // Both temporary strings live until the full expression ends, so the c_str() pointers stay valid
  // for the whole call.
  return runtime::RegCallText(("HELP MENU " + topic).c_str(), argument.c_str());
}

TEST_F(CliTest, InicmdInstallsTheFourTopics) {
  for (const char* t : {"SUPPORT", "GENERAL-SYNTAX", "SPECIAL-KEYS", "STATUS-LIST"}) {
    EXPECT_NE(runtime::RegLookup(("HELP MENU " + std::string(t)).c_str()), nullptr) << t;
  }
  // The loop in DuplicateAndFullMenuAreRefused starts at 5 because of this count.
  EXPECT_EQ(CLISTA().help_count, 4);
  EXPECT_EQ(Log(), "");
}

TEST_F(CliTest, DuplicateAndFullMenuAreRefused) {
  std::int32_t istat = 0;
  // Lower case on purpose: the name collides with SUPPORT only because HLPINS upper-cases it
  // first.
  HLPINS("support", &NoTopic, istat);
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(Log(),
            "     * SUPPORT command already exists in HELP menu\n"
            "       Cannot install SUPPORT in HELP menu\n");
  // The four built-in topics plus these 16 make the 20 allowed, which also shows that the refused
  // duplicate took no place.
  for (int i = 5; i <= 20; ++i) {
    HLPINS("TOPIC-" + std::to_string(i), &NoTopic, istat);
    ASSERT_EQ(istat, 0) << i;
  }
  // The comparison below is with the whole log, so the duplicate's messages must go first.
  log_.clear();
  HLPINS("ONE-TOO-MANY", &NoTopic, istat);
  EXPECT_EQ(istat, 2);
  EXPECT_EQ(Log(),
            "     * Too many commands in HELP menu. Max 20 allowed\n"
            "       Cannot install ONE-TOO-MANY in HELP menu\n");
  // A refused topic must not stay callable by name in the registry.
  EXPECT_EQ(runtime::RegLookup("HELP MENU ONE-TOO-MANY"), nullptr);
}

TEST_F(CliTest, TopicPrintsOnlyForItsOwnName) {
  // A topic that is not the routine's own is no error: the call gives 0 and the log stays empty.
  EXPECT_EQ(CallTopic("GENERAL-SYNTAX", "SUPPORT"), 0);
  EXPECT_EQ(CallTopic("SPECIAL-KEYS", "GENERAL-SYNTAX"), 0);
  EXPECT_EQ(CallTopic("SUPPORT", "SPECIAL-KEYS"), 0);
  EXPECT_EQ(Log(), "");
}

TEST_F(CliTest, GeneralSyntaxText) {
  EXPECT_EQ(CallTopic("GENERAL-SYNTAX", "GENERAL-SYNTAX"), 0);
  // The dash counts make each heading 72 characters wide, for example 20 + 32 + 20 with the blanks
  // around the title.
  const std::string d20(20, '-'), d30(30, '-'), d22(22, '-');
  EXPECT_TRUE(LogHas("       " + d20 + " Selection between alternatives " + d20 + "\n"));
  EXPECT_TRUE(LogHas("Matching is case insensitive and the alternative can be abbreviated"));
  // In "co-i" the hyphen meets the first M, skips past COMMAND-, and the i then matches INPUT.
  EXPECT_TRUE(LogHas("       COMMAND-INPUT-FILE may eg. be abbreviated as C-I-F or COMM or co-i\n"));
  EXPECT_TRUE(LogHas("       " + d30 + " Text input " + d30 + "\n"));
  EXPECT_TRUE(LogHas("$ .. ; ). To insert a quote in a text, type it twice.\n"));
  EXPECT_TRUE(LogHas("       In most or all cases, text input will be converted to upper case.\n"));
  EXPECT_TRUE(LogHas("       " + d22 + " See also HELP SPECIAL-KEYS " + d22 + "\n"));
}

TEST_F(CliTest, GeneralSyntaxWithoutUpperCaseOption) {
  TXTCAS("INPUT");
  // 14 is the length of GENERAL-SYNTAX without the terminating null; the temporary string outlives
  // the call.
  GENERAL_SYNTAX(runtime::TextRef(std::string("GENERAL-SYNTAX").data(), 14));
  EXPECT_FALSE(LogHas("converted to upper case"));
}

TEST_F(CliTest, SpecialKeysText) {
  // The lower-case argument checks that the topic is compared without regard to case.
  EXPECT_EQ(CallTopic("SPECIAL-KEYS", "special-keys"), 0);
  const std::string dashes(42, '-');
  EXPECT_EQ(Log(),
            "  \n"  // a blank message line: one blank and its first character
            "       KEY(S)   Function\n"
            "       ------   " + dashes + "\n"
            "         ?      Give short help text\n"
            "         !      Prefix operating system command\n"
            "         ;      Accept as many defaults as possible\n"
            "         ,      Accept one default\n"
            "         ..     Abort the command\n"
            "         $      Abort input on command line\n"
            "  \n");
}

TEST_F(CliTest, SupportText) {
  runtime::REGVRS(&ProgramVersion);
  runtime::REGVRS(&LibraryVersion);
  EXPECT_EQ(CallTopic("SUPPORT", "SUPPORT"), 0);
  EXPECT_TRUE(LogHas("       Please enclose the following information at a support request:\n"));
  EXPECT_TRUE(LogHas("       Program          :  NIVRO  5.8-04\n"));
  EXPECT_TRUE(LogHas("       Impl. update     :  None\n"));
  EXPECT_TRUE(LogHas("       Program date     :  18-JAN-2011\n"));
  // Time and CPU differ between runs, so only the labels are checked.
  EXPECT_TRUE(LogHas("       Access time      :  "));
  EXPECT_TRUE(LogHas("       CPU id           :  "));
  EXPECT_TRUE(LogHas("       Library      Version      Date               Implementation update\n"));
  EXPECT_TRUE(LogHas("       QUARDO       2.1          01-MAR-2010\n"));
}

TEST_F(CliTest, SupportWithoutVersionRoutineStopsAfterTheContactLines) {
  // No REGVRS call comes first, so there is no program version to show; the call still gives 0.
  EXPECT_EQ(CallTopic("SUPPORT", "SUPPORT"), 0);
  EXPECT_FALSE(LogHas("Please enclose"));
  EXPECT_TRUE(LogHas("support"));
}

}  // namespace
}  // namespace cli
