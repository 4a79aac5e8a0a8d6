// Tests of the configuration file: candidate search through the ini files,
// comment and MSIZE filtering, CONFIG-OPTIONS, include files, the table
// limit, and the lookups.
#include "runtime/config.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/test_dir.h"
#include "runtime/values.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string made = platform::testing::MakeTempDir();
    ASSERT_FALSE(made.empty());
    root_ = made;
    home_ = root_ / "home";
    builtin_ = root_ / "builtin";
    fs::create_directories(home_ / "etc");
    fs::create_directories(builtin_ / "etc");
    fs::create_directories(root_ / "ini");
    platform::SetIniSearchDirsForTest({(root_ / "ini").string()});
    platform::SetSuiteDefaultHomeForTest(builtin_.string() + "/");
    Write(root_ / "ini" / "morventa.ini", {"[General]", "MORVENTA_HOME=" + home_.string()});
    ValuesResetForTest();
  }
  void TearDown() override {
    platform::SetIniSearchDirsForTest({});
    platform::SetSuiteDefaultHomeForTest("");
    ValuesResetForTest();
    platform::testing::RemoveTempDir(root_);
  }
  static void Write(const fs::path& p, const std::vector<std::string>& records) {
    std::ofstream out(p);
    for (const std::string& r : records) out << r << "\n";
  }
  fs::path Local() const { return home_ / "etc" / "lconfig.cfg"; }
  fs::path Site() const { return home_ / "etc" / "k47cnfg"; }
  fs::path Builtin() const { return builtin_ / "etc" / "k47cnfg"; }

  std::int32_t Read(const char* ident = "NIVRO") {
    std::int32_t istat = 12345;
    RDCONF(99, ident, istat);
    return istat;
  }
  static std::vector<std::string> Get(const char* op, const std::string& key, int nmax = 40) {
    std::vector<std::string> bufs(nmax, std::string(70, '#'));
    std::vector<TextRef> refs(bufs.begin(), bufs.end());
    std::int32_t nfound = -1;
    CNFGET(op, key, refs, nmax, nfound);
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < nfound; ++i) out.emplace_back(TrimmedText(bufs[i]));
    for (std::size_t i = nfound; i < bufs.size(); ++i) EXPECT_EQ(LENNUL(bufs[i]), 0);
    return out;
  }
  static std::vector<std::string> Recorded() {
    std::vector<std::string> bufs(10, std::string(132, ' '));
    std::vector<TextRef> refs(bufs.begin(), bufs.end());
    std::int32_t ngot = 0, istat = 0;
    MSGLST("GET", "CFGFIL", refs, 10, ngot, istat);
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < ngot; ++i) out.emplace_back(TrimmedText(bufs[i]));
    return out;
  }
  using V = std::vector<std::string>;
  fs::path root_, home_, builtin_;
};

TEST_F(ConfigTest, CommentsContinuationsAndMsizeFilter) {
  Write(Local(), {"   ORPHAN-CONTINUATION",
                  ". a comment record",
                  "  MSIZE-NIVRO 800000",
                  "   HOST=900000",
                  "  MSIZE-NIVRO-DHSBUF 100",
                  "  MSIZE-OTHERPROG 5",
                  "   CONT-OF-OTHER",
                  "  MSIZE 500000",
                  "  INSTALLATION ACME OSLO",
                  "   NORWAY"});
  EXPECT_EQ(Read(), 0);
  EXPECT_EQ(Get("IDENTS", ""), (V{"MSIZE-NIVRO", "MSIZE-NIVRO-DHSBUF", "MSIZE", "INSTALLATION"}));
  EXPECT_EQ(Get("GET", "MSIZE-NIVRO"), (V{"800000", "HOST=900000"}));
  EXPECT_EQ(Get("GET", "MSIZE-OTHERPROG"), V{});
  EXPECT_EQ(Get("GET", "MSIZE   "), (V{"500000"}));
  EXPECT_EQ(Get("GET", "INSTALLATION"), (V{"ACME", "OSLO", "NORWAY"}));
  EXPECT_EQ(Get("GET", "INSTALLATION", 2), (V{"ACME", "OSLO"}));
  EXPECT_EQ(Get("GET-TAIL", "INSTALLATION"), (V{"ACME OSLO"}));
  EXPECT_EQ(Get("GET", "INSTALL"), V{});  // keys are whole words
  EXPECT_EQ(Get("IDENTS", "", 2), (V{"MSIZE-NIVRO", "MSIZE-NIVRO-DHSBUF"}));
  // Another program keeps its own keys and drops NIVRO's.
  EXPECT_EQ(Read("OTHERPROG"), 0);
  EXPECT_EQ(Get("IDENTS", ""), (V{"MSIZE-OTHERPROG", "MSIZE", "INSTALLATION"}));
}

TEST_F(ConfigTest, ReadAllKeepsEveryKey) {
  Write(Local(), {"  CONFIG-OPTIONS READALL", "  MSIZE-OTHERPROG 5", "   CONT",
                  "  CONFIG-OPTIONS NOREADALL", "  MSIZE-THIRD 7"});
  EXPECT_EQ(Read(), 0);
  EXPECT_EQ(Get("GET", "MSIZE-OTHERPROG"), (V{"5", "CONT"}));
  EXPECT_EQ(Get("GET", "MSIZE-THIRD"), V{});
  EXPECT_EQ(Get("GET", "CONFIG-OPTIONS"), (V{"READALL"}));  // the line itself stays
}

TEST_F(ConfigTest, LocalFileThenInstallationFile) {
  Write(Local(), {"  INSTALLATION LOCAL"});
  Write(Site(), {"  INSTALLATION SITE", "  LETTER-CASE UPPER"});
  Write(Builtin(), {"  NEVER READ"});
  EXPECT_EQ(Read(), 0);
  EXPECT_EQ(Get("GET", "INSTALLATION"), (V{"LOCAL"}));
  EXPECT_EQ(Get("GET", "LETTER-CASE"), (V{"UPPER"}));
  EXPECT_EQ(Get("GET", "NEVER"), V{});
  EXPECT_EQ(Recorded(), (V{" Configuration file opened: " + Local().string(),
                           " Configuration file opened: " + Site().string()}));
  std::int32_t st = 0;
  RDCONF(99, "GET-STATUS", st);
  EXPECT_EQ(st, 1);
}

TEST_F(ConfigTest, FallsBackToTheBuiltInHome) {
  Write(Builtin(), {"  INSTALLATION BUILTIN"});
  EXPECT_EQ(Read(), 0);
  EXPECT_EQ(Get("GET", "INSTALLATION"), (V{"BUILTIN"}));
  // The missing local file is not recorded; the missing site file is.
  EXPECT_EQ(Recorded(), (V{" Configuration file failed: " + Site().string(),
                           " Configuration file opened: " + builtin_.string() + "//etc/k47cnfg"}));
}

TEST_F(ConfigTest, NoFileOpens) {
  Write(Local(), {"  OLD-KEY 1"});
  EXPECT_EQ(Read(), 0);
  fs::remove(Local());
  ValuesResetForTest();
  EXPECT_EQ(Read(), -29);  // file not found; the table is empty again
  EXPECT_EQ(Get("IDENTS", ""), V{});
  EXPECT_EQ(Recorded(), (V{" Configuration file failed: " + Site().string(),
                           " Configuration file failed: " + builtin_.string() + "//etc/k47cnfg"}));
}

TEST_F(ConfigTest, NamedConfigurationFileIsTheOnlyCandidate) {
  fs::path own = root_ / "own.cfg";
  Write(own, {"  INSTALLATION OWN"});
  Write(Local(), {"  INSTALLATION LOCAL"});
  Write(root_ / "ini" / "TALVO.ini", {"[talvo]", "talvo_psw=" + own.string()});
  EXPECT_EQ(Read(), 0);
  EXPECT_EQ(Get("GET", "INSTALLATION"), (V{"OWN"}));
  EXPECT_EQ(Recorded(), (V{" Configuration file opened: " + own.string()}));
}

TEST_F(ConfigTest, IncludesAreAppendedInOrder) {
  fs::path inc1 = root_ / "inc1", inc2 = root_ / "inc2", inc3 = root_ / "inc3";
  Write(Local(), {"  MAIN 1", "  @" + inc1.string(), "  @" + (root_ / "missing").string(),
                  "  @" + inc2.string()});
  Write(inc1, {"  FROM-INC1 A", "  @" + inc3.string()});
  Write(inc2, {". comment", "  FROM-INC2 B"});
  Write(inc3, {"  FROM-INC3 C"});
  EXPECT_EQ(Read(), 0);
  V idents = Get("IDENTS", "");
  ASSERT_EQ(idents.size(), 8u);
  EXPECT_EQ(idents[0], "MAIN");
  EXPECT_EQ(idents[4], "FROM-INC1");
  EXPECT_EQ(idents[6], "FROM-INC2");
  EXPECT_EQ(idents[7], "FROM-INC3");
  EXPECT_EQ(Get("GET", "FROM-INC3"), (V{"C"}));
}

TEST_F(ConfigTest, SelfIncludeStopsAtTheTableLimit) {
  fs::path self = Local();
  Write(self, {"  KEY 1", "  @" + self.string()});
  EXPECT_EQ(Read(), 0);
  EXPECT_EQ(Get("IDENTS", "", 3000).size(), 2000u);
}

TEST_F(ConfigTest, LinesBeyond2000AreIgnored) {
  std::vector<std::string> recs;
  for (int i = 1; i <= 2001; ++i) recs.push_back("  K" + std::to_string(i));
  Write(Local(), recs);
  Write(Site(), {"  SITE-KEY 1"});
  EXPECT_EQ(Read(), 0);
  V idents = Get("IDENTS", "", 3000);
  ASSERT_EQ(idents.size(), 2000u);
  EXPECT_EQ(idents.back(), "K2000");
}

TEST_F(ConfigTest, LongRecordsTabsAndQuotedWords) {
  Write(Local(), {"  LONG " + std::string(93, 'x'),
                  "  TABKEY\tA\tB\r",
                  "  LOCAL-ADDRESSES 'ACME AS' \"Main Street 5\"",
                  "   'Oslo"});
  EXPECT_EQ(Read(), 0);
  EXPECT_EQ(Get("GET-TAIL", "LONG"), (V{std::string(65, 'x')}));  // columns 3..72 only
  EXPECT_EQ(Get("GET", "TABKEY"), (V{"A", "B"}));
  EXPECT_EQ(Get("GET", "LOCAL-ADDRESSES"), (V{"ACME AS", "Main Street 5", "Oslo"}));
}

TEST_F(ConfigTest, PrintDumpsTheTable) {
  Write(Local(), {"  CONFIG-OPTIONS PRINT", "  INSTALLATION X"});
  fs::path cwd = fs::current_path();
  fs::current_path(root_);
  std::int32_t istat = Read();
  fs::current_path(cwd);
  EXPECT_EQ(istat, 0);
  std::ifstream in(root_ / "config.dbg");
  V lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (V{" Private directory: " + home_.string(),
                      " Config directory : " + home_.string(),
                      " No of lines      :          2",
                      "     CONFIG-OPTIONS PRINT",
                      "     INSTALLATION X"}));
}

TEST(ConfigToken, Words) {
  struct Case {
    const char* line;
    std::int32_t n;
    const char* token;
  } cases[] = {
      {"  ONE TWO  THREE", 1, "ONE"},
      {"  ONE TWO  THREE", 3, "THREE"},
      {"  ONE TWO  THREE", 4, ""},
      {"ONE", 0, ""},
      {"'A B' C", 1, "A B"},
      {"'A B' C", 2, "C"},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    char tok[10];
    CNFTOK("GET", c.line, c.n, tok);
    EXPECT_EQ(std::string(TrimmedText(std::string_view(tok, 10))), c.token) << c.line << c.n;
  }
}

class IniValueTest : public ConfigTest {};

TEST_F(IniValueTest, HomeDirectoryLookups) {
  char dir[80];
  HOMDIR(dir);
  EXPECT_EQ(std::string(TrimmedText(std::string_view(dir, 80))), home_.string());
  fs::remove(root_ / "ini" / "morventa.ini");
  HOMDIR(dir);
  EXPECT_EQ(LENNUL(std::string_view(dir, 80)), 0);
  Write(root_ / "ini" / "talvo.ini", {"[Talvo]", "TALVO_HOME=/opt/t", "NF=notfound"});
  HOMDIR(dir);
  EXPECT_EQ(std::string(TrimmedText(std::string_view(dir, 80))), "/opt/t");
  INIVAL("TALVO   ", "NF  ", "TALVO.INI   ", dir);
  EXPECT_EQ(LENNUL(std::string_view(dir, 80)), 0);  // the lookup's "no value"
}

}  // namespace
}  // namespace runtime
