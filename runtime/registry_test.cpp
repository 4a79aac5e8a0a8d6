// Tests of the routine registry: registration and case-insensitive lookup,
// version numbering, calls by name and their status, the version fields, and
// the command runner.
#include "runtime/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/test_dir.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;

int calls_a = 0;
int calls_b = 0;
void RoutineA() { ++calls_a; }
void RoutineB() { ++calls_b; }

void Version0(TextRef ident, TextRef title, TextRef version, TextRef impupd, TextRef notes,
              TextRef date) {
  ident.assign("NIVRO");
  title.assign("Interface file optimalization program");
  version.assign("5.8-04");
  impupd.assign("");
  notes.assign("");
  date.assign("18-JAN-2011");
}

std::string last_text;
std::int32_t last_i = 0;
void TextInt(TextRef text, std::int32_t& i) {
  last_text = std::string(text.view());
  last_i = i;
  i = 99;
}
void TextIntInt(TextRef text, std::int32_t& i1, std::int32_t& i2) {
  last_text = std::string(text.view());
  last_i = i1 + i2;
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegResetForTest();
    calls_a = calls_b = 0;
  }
  void TearDown() override { RegResetForTest(); }
  std::int32_t Status() {
    std::int32_t st = -7;
    REGSTS(1, st);
    return st;
  }
};

TEST_F(RegistryTest, SecondRegistrationReplacesTheRoutine) {
  std::int32_t istat = -1;
  REGFUN(AsRegRoutine(&RoutineA), "AppMain", istat);
  EXPECT_EQ(istat, 0);
  REGFUN(AsRegRoutine(&RoutineB), "APPMAIN   ", istat);
  EXPECT_EQ(istat, 0);
  CALNAM("appmain");
  EXPECT_EQ(calls_a, 0);
  EXPECT_EQ(calls_b, 1);
  EXPECT_EQ(Status(), 0);
  // One entry: the name is the first registration's.
  EXPECT_EQ(std::string(RegNameOf(AsRegRoutine(&RoutineB)).view()), "AppMain");
  EXPECT_TRUE(RegNameOf(AsRegRoutine(&RoutineA)).none());
  EXPECT_EQ(RegType("AppMain"), kRegTypeByRef);
  REGFUN(AsRegRoutine(&RoutineA), "    ", istat);
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(RegAdd(AsRegRoutine(&RoutineA), "", 1), 1);
  EXPECT_EQ(RegAdd(AsRegRoutine(&RoutineA), nullptr, 1), 1);
}

TEST_F(RegistryTest, LookupCaseAndTypes) {
  ASSERT_EQ(RegAdd(AsRegRoutine(&RoutineA), "Exact", 2), 0);  // not type 1: exact names only
  EXPECT_NE(RegLookup("Exact"), nullptr);
  EXPECT_EQ(RegLookup("EXACT"), nullptr);
  EXPECT_EQ(RegType("EXACT"), 0);
  EXPECT_EQ(RegTypeOf(AsRegRoutine(&RoutineA)), 2);
  // Names agreeing in their first 95 characters are one name.
  std::string long_a = std::string(95, 'N') + "A";
  std::string long_b = std::string(95, 'N') + "B";
  ASSERT_EQ(RegAdd(AsRegRoutine(&RoutineB), long_a, 1), 0);
  EXPECT_EQ(RegLookup(long_b), AsRegRoutine(&RoutineB));
  RegRoutine r = nullptr;
  std::int32_t istat = 0;
  REGFND("nope", r, istat);
  EXPECT_EQ(istat, 1);
  std::int32_t itype = -5;
  REGTYP("Exact  ", itype);
  EXPECT_EQ(itype, 2);
  REGTYV(AsRegRoutine(&RoutineB), itype);
  EXPECT_EQ(itype, 1);
}

TEST_F(RegistryTest, VersionRoutinesAreNumbered) {
  for (int i = 0; i < 11; ++i) REGVRS(&Version0);
  EXPECT_NE(RegLookup("Version_0"), nullptr);
  EXPECT_NE(RegLookup("VERSION_9"), nullptr);
  EXPECT_NE(RegLookup("VERSION_10"), nullptr);
  EXPECT_EQ(RegLookup("VERSION_11"), nullptr);
  char name[12];
  std::int32_t istat = 0;
  REGNAM(AsRegRoutine(&Version0), name, istat);  // the first entry with this routine
  EXPECT_EQ(std::string(name, 12), "VERSION_0   ");
  EXPECT_EQ(istat, 0);
  char small[5];
  REGNAM(AsRegRoutine(&Version0), small, istat);
  EXPECT_EQ(std::string(small, 5), "VERSI");
  EXPECT_EQ(istat, -4);
  REGNAM(AsRegRoutine(&RoutineA), small, istat);
  EXPECT_EQ(istat, 1);
}

TEST_F(RegistryTest, CallsByNameSetTheStatus) {
  CALNAM("PICT-REDRAW");
  EXPECT_EQ(Status(), 1);
  std::int32_t set = 5;
  REGSTS(2, set);
  EXPECT_EQ(Status(), 5);

  std::int32_t istat = 0;
  REGFUN(AsRegRoutine(&TextInt), "PICT-DRAWRUT", istat);
  REGFUN(AsRegRoutine(&TextIntInt), "PICT-PRINT", istat);
  char text[4] = {'a', 'b', 'c', 'd'};
  std::int32_t i = 3;
  CALNM3("PICT-DRAWRUT  ", text, i);
  EXPECT_EQ(Status(), 0);
  EXPECT_EQ(last_text, "abcd");
  EXPECT_EQ(last_i, 3);
  EXPECT_EQ(i, 99);  // arguments are passed by reference
  std::int32_t i1 = 2, i2 = 5;
  CALNM4("pict-print", text, i1, i2);
  EXPECT_EQ(last_i, 7);
  CALNM4("PICT-NONE", text, i1, i2);
  EXPECT_EQ(Status(), 1);

  EXPECT_EQ(RegCall0("nothing"), 1);
  REGFUN(AsRegRoutine(&RoutineA), "HOOK", istat);
  EXPECT_EQ(RegCall0("hook"), 0);
  EXPECT_EQ(calls_a, 1);
  std::int32_t b = 4;
  EXPECT_EQ(RegCall2("PICT-DRAWRUT", "xy", b), 0);
  EXPECT_EQ(last_text, "xy");
  EXPECT_EQ(b, 99);
  EXPECT_EQ(RegCall2("PICT-DRAWRUT", nullptr, b), 0);
  EXPECT_EQ(last_text, "");
}

TEST_F(RegistryTest, VersionFields) {
  REGVRS(&Version0);
  char result[20];
  GETVRS("VERSION_0", "VERSION", result);
  EXPECT_EQ(std::string(result, 20), PaddedString("5.8-04", 20));
  GETVRS("VERSION_0", "PROGRAM", result);
  EXPECT_EQ(std::string(result, 20), PaddedString("NIVRO", 20));
  GETVRS("VERSION_0", "DATE", result);
  EXPECT_EQ(std::string(result, 20), PaddedString("18-JAN-2011", 20));
  GETVRS("VERSION_0", "x", result);
  EXPECT_EQ(std::string(result, 20), PaddedString("Error in GETVRS", 20));
  GETVRS("VERSION_0", "version", result);  // only capitals are recognised
  EXPECT_EQ(std::string(result, 20), PaddedString("Error in GETVRS", 20));
  char title[10];
  GETVRS("VERSION_0", "S", title);
  EXPECT_EQ(std::string(title, 10), "Interface ");

  EXPECT_EQ(std::string(CallVersion("VERSION_0", "VERSION").view()), "5.8-04");
  EXPECT_EQ(std::string(CallVersion("VERSION_0", "IMPL").view()), "");
  EXPECT_TRUE(CallVersion("VERSION_1", "VERSION").none());

  char c1[10], c2[10], c3[10], c4[10], c5[10], c6[10];
  for (char* c : {c1, c2, c3, c4, c5, c6}) std::fill(c, c + 10, 'x');
  CALVRS("VERSION_7", c1, c2, c3, c4, c5, c6);
  EXPECT_EQ(Status(), 1);
  for (char* c : {c1, c2, c3, c4, c5, c6}) EXPECT_EQ(std::string(c, 10), std::string(10, ' '));
}

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string made = platform::testing::MakeTempDir();
    ASSERT_FALSE(made.empty());
    dir_ = made;
  }
  void TearDown() override { platform::testing::RemoveTempDir(dir_); }
  std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
  }
  fs::path dir_;
};

TEST_F(CommandTest, SyscmdRunsTheUsersLineAndWaits) {
  fs::path out = dir_ / "out";
  SYSCMD("sleep 0.1; echo 'a  b' > '" + out.string() + "'      ");
  EXPECT_EQ(Read(out), "a  b");  // done when SYSCMD returned
}

// A shell loop that waits, at most about 10 seconds, until TEST holds.
std::string WaitUntil(const std::string& test) {
  return "i=0; while [ $i -lt 1000 ] && ! [ " + test + " ]; do sleep 0.01; i=$((i+1)); done";
}

TEST_F(CommandTest, RunCommandWithoutWaiting) {
  // The first command writes only after the gate is made, which happens after
  // RunCommand has returned: had it waited, the output would already be there.
  const std::string gate = (dir_ / "gate").string();
  fs::path out = dir_ / "late";
  RunCommand((WaitUntil("-e '" + gate + "'") + "; echo done > '" + out.string() + "'").c_str(), 0,
             1);
  EXPECT_FALSE(fs::exists(out));
  std::ofstream(gate).put('g');
  // Waiting: this returns only once the first command has written its line.
  RunCommand(WaitUntil("-s '" + out.string() + "'").c_str(), 0, 0);
  EXPECT_EQ(Read(out), "done");
  RunCommand(nullptr, 0, 0);  // nothing to run
}

}  // namespace
}  // namespace runtime
