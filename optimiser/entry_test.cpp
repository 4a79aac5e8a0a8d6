// Tests of the program's entry and driver: the argument text, the registered
// routines and version record, and the record table of the defaults.
#include "optimiser/entry.h"

#include <gtest/gtest.h>

#include "frame/framemain.h"
#include "optimiser/driver.h"
#include "optimiser/optuni.h"
#include "runtime/args.h"
#include "runtime/registry.h"

namespace nivro {
namespace {

TEST(ArgumentText, UserWordsFollowAfterOneBlank) {
  struct Case {
    std::vector<std::string_view> words;
    const char* text;
  };
  // Only a word with a blank is quoted. In /COMMAND-FILE=my run the equals sign comes before the
  // first blank, so the quotes go round the value alone; "two words" has no key and is quoted
  // whole. The apostrophe in it's switches the mark to double quotes.
  const Case cases[] = {
      {{}, "/INTERFACE=PICK /NAME=NIVRO"},
      {{"/INTERFACE=LINE"}, "/INTERFACE=PICK /NAME=NIVRO /INTERFACE=LINE"},
      {{"-L", "/FORCED-EXIT"}, "/INTERFACE=PICK /NAME=NIVRO -L /FORCED-EXIT"},
      {{"/COMMAND-FILE=my run"}, "/INTERFACE=PICK /NAME=NIVRO /COMMAND-FILE='my run'"},
      {{"two words"}, "/INTERFACE=PICK /NAME=NIVRO 'two words'"},
      {{"/TITLE=it's a b"}, "/INTERFACE=PICK /NAME=NIVRO /TITLE=\"it's a b\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ArgumentText(c.words), c.text);
}

// A value that holds blanks or an apostrophe reaches the argument store whole.
TEST(ArgumentText, QuotedValuesAreReadBackWhole) {
  // One value for each kind of quote mark: the first gets apostrophes, the second double quotes.
  for (std::string_view value : {"my run", "it's a b"}) {
    SCOPED_TRACE(value);
    // The argument store outlives a single test, so it is reset before and after use.
    runtime::ArgResetForTest();
    const std::string word = "/COMMAND-FILE=" + std::string(value);
    // The word after the quoted value shows that reading goes on correctly behind the closing
    // mark.
    ASSERT_EQ(frame::KymMain(1, kProgramName, ArgumentText({word, "/INTERFACE=LINE"}), 0), 0);
    char got[40];
    std::int32_t st = 0;
    runtime::ARGSTR("COMMAND-FILE", runtime::TextRef(got), st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(runtime::TrimmedText(std::string_view(got, sizeof got)), value);
    // The text starts with /INTERFACE=PICK, so LINE here also shows that the user's later value
    // wins.
    runtime::ARGSTR("INTERFACE", runtime::TextRef(got), st);
    EXPECT_EQ(runtime::TrimmedText(std::string_view(got, sizeof got)), "LINE");
  }
  runtime::ArgResetForTest();
}

// The text handed over ends in "/NAME=NIVRO -L": the name must stop at the blank, and -L must turn
// the interface from PICK to LINE.
TEST(ArgumentText, LineOptionIsNotPartOfTheName) {
  runtime::ArgResetForTest();
  ASSERT_EQ(frame::KymMain(1, kProgramName, ArgumentText({"-L"}), 0), 0);
  char value[20];
  std::int32_t st = 0;
  runtime::ARGSTR("NAME", runtime::TextRef(value), st);
  EXPECT_EQ(runtime::TrimmedText(std::string_view(value, sizeof value)), "NIVRO");
  runtime::ARGSTR("INTERFACE", runtime::TextRef(value), st);
  EXPECT_EQ(runtime::TrimmedText(std::string_view(value, sizeof value)), "LINE");
  runtime::ArgResetForTest();
}

TEST(Optreg, RegistersTheVersionRoutineAndTheMainRoutine) {
  // Starts from a cleared registry, so that what is found below was put there by OPTREG.
  runtime::RegResetForTest();
  OPTREG();
  EXPECT_NE(runtime::RegLookup("AppMain"), nullptr);
  char f[6][100];
  // Each row has room for 100 characters, but the lengths given are the field widths of the
  // driver's own version record, so padding is tested at the real sizes.
  runtime::TextRef t[6] = {runtime::TextRef(f[0], 10),  runtime::TextRef(f[1], 100),
                           runtime::TextRef(f[2], 10),  runtime::TextRef(f[3], 10),
                           runtime::TextRef(f[4], 100), runtime::TextRef(f[5], 11)};
  runtime::CALVRS("VERSION_0", t[0], t[1], t[2], t[3], t[4], t[5]);
  // The untrimmed view is compared, which checks the blank padding too: five letters and five
  // blanks make 10.
  EXPECT_EQ(t[0].view(), "NIVRO     ");
  EXPECT_EQ(runtime::TrimmedText(t[1].view()), "Interface file optimalization program");
  EXPECT_EQ(t[2].view(), "5.8-04    ");
  EXPECT_EQ(runtime::TrimmedText(t[3].view()), "");
  EXPECT_EQ(runtime::TrimmedText(t[4].view()), "");
  EXPECT_EQ(t[5].view(), "18-JAN-2011");
  runtime::RegResetForTest();
}

TEST(Optfil, RecordIndexAndExtensions) {
  // The defaults are set before the record table is filled, the same order as in OPTDRV, where
  // OPTINI fills it after OPTDEF.
  OPTDEF();
  FillNodeRecordTable();
  // Names are found with or without trailing blanks: this one is padded to eight characters,
  // GCOORD below is not.
  EXPECT_EQ(NodeRecordIndex("GELMNT1 "), 1);
  EXPECT_EQ(NodeRecordIndex("GCOORD"), 3);
  EXPECT_EQ(NodeRecordIndex("GSETMEMB"), 17);
  EXPECT_EQ(NodeRecordIndex("TDNODE  "), 18);
  // Index 0 means that the name is not in the table of node-carrying records.
  EXPECT_EQ(NodeRecordIndex("IDENT"), 0);
  EXPECT_EQ(NodeRecordIndex("TDSETNAM"), 0);
  EXPECT_EQ(FemExtension(), ".FEM");
  EXPECT_EQ(PrtExtension(), ".PRT");
  EXPECT_EQ(OPTUNI().fem_out, 16);
  EXPECT_EQ(OPTUNI().renum, 17);
}

}  // namespace
}  // namespace nivro
