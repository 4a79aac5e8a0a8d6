// Tests of the ini-file lookup: case-insensitive names, search order of the
// home directory and /etc, value forms.
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/test_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A home directory and an /etc of its own under the test's directory.
class IniTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base only returns from the base's SetUp, so it has to be asked for
    // before the directories are used.
    TempDirTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "etc");
    SetIniSearchDirsForTest({Path("home"), Path("etc")});
  }
  void TearDown() override {
    // The search list is global to the process; left set, it would send later tests to this test's
    // directories.
    SetIniSearchDirsForTest({});
    TempDirTest::TearDown();
  }
};

TEST_F(IniTest, NamesCompareWithoutCase) {
  WriteFile(dir_ / "home" / "morventa.ini",
            "; comment\n[General]\nMorventa_Home = /opt/suite \n[Other]\nX=1\n");
  std::string v;
  ASSERT_TRUE(IniLookup("MORVENTA.INI", "GENERAL", "MORVENTA_HOME", v));
  EXPECT_EQ(v, "/opt/suite");
  ASSERT_TRUE(IniLookup("morventa.ini", "general", "morventa_home", v));
  EXPECT_EQ(v, "/opt/suite");
  EXPECT_FALSE(IniLookup("morventa.ini", "General", "X", v));  // X is in another section
  // `v` still held "/opt/suite" from the lookup before, so this shows that a failed lookup empties
  // it.
  EXPECT_EQ(v, "");
}

TEST_F(IniTest, HomeFirstThenEtc) {
  WriteFile(dir_ / "home" / "talvo.ini", "[Talvo]\nTALVO_HOME=/home/own\n");
  // The upper-case file name is found because IniLookup passes each path through ResolveName,
  // which matches names on disk without case.
  WriteFile(dir_ / "etc" / "TALVO.INI", "[TALVO]\nTALVO_HOME=/site\nTALVO_PSW=/site/cfg\n");
  std::string v;
  ASSERT_TRUE(IniLookup("talvo.ini", "Talvo", "TALVO_HOME", v));
  EXPECT_EQ(v, "/home/own");
  // A key the home file lacks comes from /etc.
  ASSERT_TRUE(IniLookup("talvo.ini", "Talvo", "TALVO_PSW", v));
  EXPECT_EQ(v, "/site/cfg");
}

TEST_F(IniTest, ValueForms) {
  WriteFile(dir_ / "etc" / "t.ini",
            "[S]\nquoted=\"a b\"\nsingle='c'\nempty=\nnoequals\nlong=" + std::string(300, 'z') + "\n");
  std::string v;
  ASSERT_TRUE(IniLookup("t.ini", "S", "quoted", v));
  EXPECT_EQ(v, "a b");
  ASSERT_TRUE(IniLookup("t.ini", "S", "single", v));
  EXPECT_EQ(v, "c");
  // A key with nothing after "=" is found and gives an empty value, unlike "noequals" below, which
  // is no key line at all.
  ASSERT_TRUE(IniLookup("t.ini", "S", "empty", v));
  EXPECT_EQ(v, "");
  EXPECT_FALSE(IniLookup("t.ini", "S", "noequals", v));
  ASSERT_TRUE(IniLookup("t.ini", "S", "long", v));
  // 300 characters are cut to the default `max_len` of 255.
  EXPECT_EQ(v, std::string(255, 'z'));
}

TEST_F(IniTest, MissingFileSectionOrKey) {
  std::string v = "stale";
  EXPECT_FALSE(IniLookup("none.ini", "S", "K", v));
  EXPECT_EQ(v, "");
  EXPECT_FALSE(IniLookup("", "S", "K", v));
}

TEST_F(IniTest, PathWithDirectoryIsUsedAlone) {
  WriteFile(dir_ / "own.ini", "[s]\nk=v\n");
  std::string v;
  // own.ini lies in neither search directory, so only the "/" in the name can lead to it; its last
  // component still matches without case.
  ASSERT_TRUE(IniLookup((dir_ / "OWN.INI").string(), "S", "K", v));
  EXPECT_EQ(v, "v");
}

// Uses no fixture, so it expects the seam to be at its defaults, as IniTest's TearDown leaves the
// search list.
TEST(IniDefaults, BuiltInHomeAndSeam) {
  EXPECT_EQ(SuiteDefaultHome(), "/opt/talvo/");
  SetSuiteDefaultHomeForTest("/x/");
  EXPECT_EQ(SuiteDefaultHome(), "/x/");
  SetSuiteDefaultHomeForTest("");
  std::vector<std::string> dirs = IniSearchDirs();
  ASSERT_FALSE(dirs.empty());
  // Only the last entry is certain: the home directory before it depends on the environment.
  EXPECT_EQ(dirs.back(), "/etc");
}

}  // namespace
}  // namespace platform
