// Tests of the argument store: precedence of duplicates, the checks of each
// argument type with their diagnostics, the token rules, argument files with
// sections, and lookups by abbreviation.
#include "runtime/args.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/test_dir.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;

class ArgsTest : public ::testing::Test {
 protected:
  void SetUp() override { ArgResetForTest(); }
  void TearDown() override { ArgResetForTest(); }

  // Reads TEXT; returns what was printed, and the error count in `errors`.
  std::string Parse(const std::string& text, std::int32_t* errors = nullptr) {
    testing::internal::CaptureStdout();
    std::int32_t rc = ArgParseText(text.c_str());
    if (errors != nullptr) *errors = rc;
    return testing::internal::GetCapturedStdout();
  }
  // The frame's reading of the argument text with the program name.
  std::string Frame(const std::string& text, const char* section = nullptr) {
    const char* argv[] = {"NIVRO", text.c_str()};
    testing::internal::CaptureStdout();
    ArgParse(section, 2, argv);
    return testing::internal::GetCapturedStdout();
  }
  std::string Text(const char* name) {
    std::int32_t st = 0;
    String s = ArgString(name, st);
    return st == 0 ? std::string(s.view()) : "<status " + std::to_string(st) + ">";
  }
};

TEST_F(ArgsTest, LaterDuplicateReplacesEarlier) {
  EXPECT_EQ(Frame("/INTERFACE=PICK /NAME=NIVRO/INTERFACE=LINE"), "");
  EXPECT_EQ(Text("INTERFACE"), "LINE");
  EXPECT_EQ(Text("NAME"), "NIVRO");
  EXPECT_EQ(Text("EXECUTABLE"), "NIVRO");
  EXPECT_EQ(ArgIndex("NAME"), 2);  // EXECUTABLE, INTERFACE, NAME in the order of first storing
  EXPECT_EQ(std::string(ArgCmdLine().view()),
            "  NIVRO /INTERFACE=PICK /NAME=NIVRO/INTERFACE=LINE");
  char line[20];
  ARGCML(line);
  EXPECT_EQ(std::string(line, 20), "  NIVRO /INTERFACE=P");
}

// One argument text and what the store then holds and prints.
struct Case {
  const char* text;
  const char* name;      // looked up with ArgString afterwards
  const char* expected;  // its text, or "<status N>"
  const char* printed;   // everything printed
};

TEST_F(ArgsTest, TypesAndDiagnostics) {
  const Case cases[] = {
      {"/INT=pi", "INTERFACE", "PICK", ""},
      {"/INTERFACE=xyz", "INTERFACE", "xyz", ""},
      {"/INTERFACE", "INTERFACE", "<status 1>", "Cmd.Line: /INTERFACE must have a value.\n"},
      {"/PLOT-COLOUR=O", "PLOT-COLOUR", "<status 1>", ""},  // ambiguous choice: silently ignored
      {"/NOHEADER", "HEADER", "NONE", ""},
      {"/FORCED-EXIT=OFF", "FORCED-EXIT", "ON", ""},
      {"/NOFORCED-EXIT", "FORCED-EXIT", "OFF", ""},
      {"/F-E", "FORCED-EXIT", "ON", ""},
      {"/NOSTATUS", "STATUS", "<status 1>",
       "Cmd.Line: Negation (/NOSTATUS) of /STATUS is not allowed.\n"},
      {"/WINDOW-SIZE=abc", "WINDOW-SIZE", "<status 1>",
       "Cmd.Line: /WINDOW-SIZE(=abc) must have an integer value.\n"},
      {"/WINDOW-SIZE", "WINDOW-SIZE", "<status 1>",
       "Cmd.Line: /WINDOW-SIZE must have an integer value.\n"},
      {"/EYEDIR-X=north", "EYEDIR-X", "<status 1>",
       "Cmd.Line: /EYEDIR-X(=north) must have a numerical value.\n"},
      {"/EYEDIR-Y", "EYEDIR-Y", "<status 1>",
       "Cmd.Line: /EYEDIR-Y must have a numerical value.\n"},
      {"/D=VGA", "DISPLAY-DEVICE", "<status 1>",
       "Cmd.Line: Ambiguous match: /D has been ignored.\n"},
      {"/NOCOMPANY-NAME", "COMPANY-NAME", "<status 1>", ""},  // stored without text
      {"/RUN-MODE=BATCH", "RUN-MODE", "BATCH", ""},          // not in the table: a text
      {"/NAME='A B/C' /X", "NAME", "A B/C", ""},
      {"/COMMAND-FILE=/tmp/run/x.jnl /NAME=N", "COMMAND-FILE", "/tmp/run/x.jnl", ""},
      {"/COMMAND-FILE=/tmp/run/x.jnl /NAME=N", "NAME", "N", ""},
      {"/COMMAND-FILE=dir/NAME=N", "NAME", "N", ""},  // a relative value ends at "/"
      {"/COMMAND-FILE=dir/NAME=N", "COMMAND-FILE", "dir", ""},
      {"/NAME=\"it's\"", "NAME", "it's", ""},
      {"/NAME=''", "NAME", "", ""},
      {"/NAME = spaced", "NAME", "spaced", ""},
      {"/NAME='open to the end", "NAME", "open to the end", ""},
      {"-L", "INTERFACE", "LINE", ""},
      {"-LINE", "INTERFACE", "LINE", ""},
      {"-LX", "INTERFACE", "<status 1>", "Cmd.Line: -L must stand by itself.\n"},
      {"-LINEX", "INTERFACE", "<status 1>", "Cmd.Line: -LINE must stand by itself.\n"},
      {"/ /NAME=N", "NAME", "N", "Cmd.Line: Missing command line argument after / \n"},
      {"/NAME=   ", "NAME", "<status 1>", "Cmd.Line: Missing value after /NAME= \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ArgResetForTest();
    EXPECT_EQ(Parse(c.text), c.printed);
    EXPECT_EQ(Text(c.name), c.expected);
  }
}

TEST_F(ArgsTest, ErrorsAreCountedAndSummarised) {
  std::int32_t errors = 0;
  EXPECT_EQ(Parse("/NOSTATUS /WINDOW-SIZE=x /NAME=ok", &errors),
            "Cmd.Line: Negation (/NOSTATUS) of /STATUS is not allowed.\n"
            "Cmd.Line: /WINDOW-SIZE(=x) must have an integer value.\n");
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(Text("NAME"), "ok");  // parsing went on

  ArgResetForTest();
  const char* two[] = {"/NOSTATUS", "/WINDOW-SIZE=x"};
  testing::internal::CaptureStdout();
  EXPECT_EQ(ArgParseArgv(2, two), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Cmd.Line: Negation (/NOSTATUS) of /STATUS is not allowed.\n"
            "Cmd.Line: /WINDOW-SIZE(=x) must have an integer value.\n"
            "Cmd.Line: 2 errors in parsing of command line arguments.\n");
  const char* one[] = {"/NOSTATUS"};
  testing::internal::CaptureStdout();
  EXPECT_EQ(ArgParseArgv(1, one), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Cmd.Line: Negation (/NOSTATUS) of /STATUS is not allowed.\n"
            "Cmd.Line: 1 error in parsing of command line arguments.\n");
  // The missing value ends the text: the next argument is not read.
  ArgResetForTest();
  EXPECT_EQ(Parse("/ZZ=1 /NAME=", &errors), "Cmd.Line: Missing value after /NAME= \n");
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(Parse("   ", &errors), "");
  EXPECT_EQ(errors, -1);
}

TEST_F(ArgsTest, NumbersReadBack) {
  Parse("/WINDOW-SIZE=70 /EYEDIR-X=1.5D3 /PROGRAM=12 /MODE=x /READ-SUPERELEMENT=12.0");
  std::int32_t st = 9;
  EXPECT_EQ(ArgInt("WINDOW-SIZE", st), 70);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(ArgDouble("EYEDIR-X", st), 1500.0);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(ArgInt("PROGRAM", st), 12);  // from its text
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(ArgDouble("WINDOW-SIZE", st), 70.0);
  EXPECT_EQ(ArgInt("MODE", st), 0);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(ArgInt("READ-SUPERELEMENT", st), 12);
  EXPECT_FLOAT_EQ(ArgFloat("EYEDIR-X", st), 1500.0f);
  EXPECT_EQ(ArgInt("NOT-THERE", st), 0);
  EXPECT_EQ(st, 1);

  ArgAddInt("HWND", 4711);
  std::int32_t iv = 0, istat = 9;
  ARGINT("HWND      ", iv, istat);
  EXPECT_EQ(iv, 4711);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(Text("HWND"), "<status 1>");  // a named integer has no text
  double dv = 0;
  ARGDBL("EYEDIR-X", dv, istat);
  EXPECT_DOUBLE_EQ(dv, 1500.0);
  float fv = 0;
  ARGREL("WINDOW", fv, istat);  // abbreviation
  EXPECT_FLOAT_EQ(fv, 70.0f);
  EXPECT_EQ(istat, 0);
}

TEST_F(ArgsTest, LookupByAbbreviation) {
  // "/INPUT" abbreviates the known INPUT-FILE, so it sets that argument.
  Parse("/INTERFACE=LINE /INPUT-FILE=in.dat /INPUT=x");
  EXPECT_EQ(Text("INPUT-FILE"), "x");
  EXPECT_EQ(ArgGiven("IN"), 0);  // INTERFACE, INPUT-FILE: ambiguous
  std::int32_t st = 0;
  EXPECT_TRUE(ArgString("IN", st).none());
  EXPECT_EQ(st, 2);
  EXPECT_EQ(Text("inter"), "LINE");
  // A stored name equal to the text beats an abbreviation of another one.
  ArgStore(kArgText, 0, 0.0, "direct", "INPUT");
  EXPECT_EQ(Text("input"), "direct");
  EXPECT_EQ(Text("I-F"), "x");
  EXPECT_EQ(ArgGiven("INTERFACE"), 1);
  EXPECT_EQ(ArgIndex(nullptr), -2);
}

TEST_F(ArgsTest, BareWordsBecomeArg1To3) {
  Parse("first second");
  Parse("third fourth");
  EXPECT_EQ(Text("ARG1"), "first");
  EXPECT_EQ(Text("ARG2"), "second");
  EXPECT_EQ(Text("ARG3"), "third");
  EXPECT_EQ(ArgGiven("ARG4"), 0);
  ArgResetForTest();
  Parse("word/NAME=n");  // a bare word ends at "/"
  EXPECT_EQ(Text("ARG1"), "word");
  EXPECT_EQ(Text("NAME"), "n");
}

TEST_F(ArgsTest, StoreHoldsAtMost100Names) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "/N" + std::to_string(i) + "=v ";
  std::int32_t errors = 0;
  EXPECT_EQ(Parse(text, &errors), "");
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(Parse("/N1=again /EXTRA=1", &errors),
            "Cmd.Line: Too many command line arguments. Max 100 allowed.\n");
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(Text("N1"), "again");  // replacing an entry still works when full
  EXPECT_EQ(ArgGiven("EXTRA"), 0);
}

TEST_F(ArgsTest, DiagnosticLevel) {
  // NONE: rejected arguments print nothing but are still counted.
  std::int32_t errors = 0;
  EXPECT_EQ(Parse("/ARGINFO=NONE /NOSTATUS", &errors), "");
  EXPECT_EQ(errors, 1);
  // ALL: every stored value is shown.
  ArgResetForTest();
  // ALL applies from the next stored value on.
  EXPECT_EQ(Parse("/ARGINFO=ALL /NAME=X /NOARGFILE"),
            "     /NAME = X\n     /ARGFILE = (Not specified)\n");
  testing::internal::CaptureStdout();
  ARGLST();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "     /ARGINFO = ALL\n     /NAME = X\n     /ARGFILE = (no value specified)\n");
  // A value that names no level prints nothing at all.
  ArgResetForTest();
  EXPECT_EQ(Parse("/ARGINFO=LOUD /NOSTATUS"), "");
}

TEST_F(ArgsTest, SetKnownArgRejectsABadIndex) {
  EXPECT_EQ(SetKnownArg(34, "x", 0), -1);
  testing::internal::CaptureStdout();
  ArgPrintMsg();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Cmd.Line: SetKnownArg called with illegal index: 34\n");
  EXPECT_EQ(SetKnownArg(-1, "x", 0), -1);
  ArgPrintMsg();
}

TEST_F(ArgsTest, ArgstrBlankPadsAndReportsCut) {
  Parse("/NAME=NIVRO");
  char v[8];
  std::int32_t istat = 9;
  ARGSTR("NAME  ", v, istat);
  EXPECT_EQ(std::string(v, 8), "NIVRO   ");
  EXPECT_EQ(istat, 0);
  char small[3];
  ARGSTR("NAME", small, istat);
  EXPECT_EQ(std::string(small, 3), "NIV");
  EXPECT_EQ(istat, -4);
  ARGSTR("MISSING", v, istat);
  EXPECT_EQ(std::string(v, 8), "        ");
  EXPECT_EQ(istat, 1);
}

class ArgFileTest : public ArgsTest {
 protected:
  void SetUp() override {
    ArgsTest::SetUp();
    const std::string made = platform::testing::MakeTempDir();
    ASSERT_FALSE(made.empty());
    dir_ = made;
  }
  void TearDown() override {
    platform::testing::RemoveTempDir(dir_);
    ArgsTest::TearDown();
  }
  fs::path dir_;
};

TEST_F(ArgFileTest, SectionsAndPrecedence) {
  fs::path file = dir_ / "args.txt";
  std::ofstream(file) << "INTERFACE=COMMAND\n"  // before any section: skipped
                      << "[OTHER]\n"
                      << "NAME=OTHER\n"
                      << "  [nivro]\n"
                      << "  INTERFACE=PICK\n"  // the command line's value wins
                      << "\n"
                      << "/COMPANY-NAME='ACME AS'\r\n"
                      << "COMPANY-NAME=SECOND\n"  // the first value in the file wins
                      << "[Talvo]\n"
                      << "WINDOW-SIZE=abc\n"
                      << "MODE=batch\n";
  std::string out = Frame("/INTERFACE=LINE /ARGFILE='" + file.string() + "'", "NIVRO");
  EXPECT_EQ(out,
            "Cmd.Line: /WINDOW-SIZE(=abc) must have an integer value.\n"
            "Cmd.Line: Cannot interpret: WINDOW-SIZE=abc\n");
  EXPECT_EQ(Text("INTERFACE"), "LINE");
  EXPECT_EQ(Text("NAME"), "<status 1>");
  EXPECT_EQ(Text("COMPANY-NAME"), "ACME AS");
  EXPECT_EQ(Text("MODE"), "batch");
  // Replace mode is back on after the file.
  Parse("/INTERFACE=PICK");
  EXPECT_EQ(Text("INTERFACE"), "PICK");
}

TEST_F(ArgFileTest, MissingFile) {
  EXPECT_EQ(ArgReadFile("NIVRO"), -1);  // no ARGFILE
  Parse("/ARGINFO=ALL");
  testing::internal::CaptureStdout();
  ArgParseText(("/ARGFILE='" + (dir_ / "none").string() + "'").c_str());
  EXPECT_EQ(ArgReadFile("NIVRO"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "     /ARGFILE = " + (dir_ / "none").string() + "\nArg. file : " +
                (dir_ / "none").string() + " not found\n");
}

TEST_F(ArgFileTest, LevelAllShowsTheFileAndItsValues) {
  fs::path file = dir_ / "all.txt";
  std::ofstream(file) << "[TALVO]\nMODE=m\n";
  Parse("/ARGINFO=ALL");
  testing::internal::CaptureStdout();
  ArgParseText(("/ARGFILE='" + file.string() + "'").c_str());
  EXPECT_EQ(ArgReadFile("NIVRO"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "     /ARGFILE = " + file.string() + "\nReading arg. file: " + file.string() +
                "\n     /MODE = m\n");
}

TEST_F(ArgFileTest, LongLinesAreReadInPieces) {
  fs::path file = dir_ / "a";
  // 255 characters make the first piece; the rest is read as a line of its own.
  std::string value(250, 'v');
  std::ofstream(file) << "[TALVO]\nNAME=" << value << "MODE=m\n";
  Frame("/ARGFILE='" + file.string() + "'", "NIVRO");
  EXPECT_EQ(Text("NAME"), value.substr(0, 250));
  EXPECT_EQ(Text("MODE"), "m");
}

}  // namespace
}  // namespace runtime
