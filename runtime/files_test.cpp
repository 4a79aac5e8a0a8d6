// Tests of file opening and closing: names, statuses, the backup rule, direct
// access record lengths, scratch files, the append header, and the small text
// routines.
#include "runtime/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/osfile.h"
#include "platform/test_dir.h"
#include "platform/units.h"
#include "runtime/dates.h"
#include "runtime/test_clock.h"

namespace runtime {
namespace {

namespace fs = std::filesystem;

// TearDown closes just these two units, so a test that opens another unit has to close it itself.
constexpr int kUnit = 61;
constexpr int kUnit2 = 62;

// Each test works in a fresh temporary directory; `dir` ends with its '/'.
class FilesTest : public ::testing::Test {
 protected:
  // An ASSERT failure in SetUp makes GoogleTest skip the test body, so no test builds paths from
  // an empty directory name.
  void SetUp() override {
    root_ = platform::testing::MakeTempDir();
    ASSERT_FALSE(root_.empty());
    // The separator belongs to the directory text because the open routines join DIR, NAME and EXT
    // with nothing between them.
    dir_ = root_ + "/";
  }
  // Runs even when an ASSERT has left the test body early, so open units, injected faults and a
  // fixed clock do not reach the next test. The units are closed before their directory is
  // removed; closing a unit that is not open gives 0, so tests may close their own first.
  void TearDown() override {
    platform::CloseUnit(kUnit);
    platform::CloseUnit(kUnit2);
    platform::OsClearFaultsForTest();
    SetClockForTest(nullptr);
    platform::testing::RemoveTempDir(root_);
  }

  std::string Path(const std::string& name) const { return dir_ + name; }

  void WriteFile(const std::string& name, const std::string& content) const {
    platform::testing::WriteFile(Path(name), content);
  }
  std::string ReadFile(const std::string& name) const {
    return platform::testing::ReadFile(Path(name));
  }
  bool Exists(const std::string& name) const { return fs::exists(Path(name)); }
  // Lists files and directories at the top level of the test directory only. Comparing the whole
  // set also catches a stray backup or a file that should not have been created.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root_)) names.insert(e.path().filename());
    return names;
  }

  std::string root_;
  std::string dir_;
};

// Number of this process's open descriptors whose file has been unlinked.
int DeletedOpenFiles() {
  int n = 0;
  // On Linux each entry here is a symbolic link to the open file, and the kernel adds "(deleted)"
  // to the target once the file is unlinked. The count covers the whole process, so callers
  // compare it with a value taken earlier.
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    // With an error code, a descriptor whose link cannot be read is skipped instead of throwing.
    std::error_code ec;
    const std::string target = fs::read_symlink(e.path(), ec).string();
    if (!ec && target.find("(deleted)") != std::string::npos) ++n;
  }
  return n;
}

// ---- FILNAM ------------------------------------------------------------------

TEST(FilnamTest, JoinsTrimmedPartsWithNothingBetween) {
  struct Case {
    std::string dir, name, ext;
    std::size_t len;
    std::string expected;
  };
  // Built by count because a string made from the literal "\0" would stop at the NUL and be empty.
  const std::string nul(1, '\0');
  const Case cases[] = {
      {"C:\\DATA\\", "MODEL   ", ".FEM", 20, "C:\\DATA\\MODEL.FEM   "},
      {"/data/", "MODEL", " ", 12, "/data/MODEL "},           // blank extension adds nothing
      {"", "MODEL.FEM", ".FEM", 13, "MODEL.FEM.FEM"},         // extension stands twice
      {"  ", " MODEL" + nul + nul, ".PRT  ", 11, " MODEL.PRT "},  // leading blank stays
      {"/data/", "MODEL", ".FEM", 8, "/data/MO"},             // cut at FULL's length
      {" ", " ", " ", 4, "    "},
  };
  for (const Case& c : cases) {
    // The '#' fill shows up in the comparison if FILNAM leaves the end of FULL unpadded.
    std::string full(c.len, '#');
    FILNAM(c.dir, c.name, c.ext, full);
    EXPECT_EQ(full, c.expected) << c.dir << "|" << c.name << "|" << c.ext;
  }
}

// ---- Sequential opens and the backup rule --------------------------------------

TEST_F(FilesTest, NewOverExistingFileKeepsOneBackup) {
  WriteFile("MODEL.FEM", "previous\n");
  WriteFile("MODEL.FEM.bak", "oldest\n");
  // No test expects -99, so a routine that returns without setting IOSTAT fails the check after
  // it.
  std::int32_t ios = -99;
  // The backup step removes the "oldest" backup, renames "previous" into its place, and only then
  // is the new file created.
  OPNFIL(kUnit, dir_, "MODEL", ".FEM", "NEW", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  EXPECT_EQ(ReadFile("MODEL.FEM.bak"), "previous\n");
  EXPECT_EQ(ReadFile("MODEL.FEM"), "");
  ASSERT_EQ(platform::WriteRecord(kUnit, "FRESH"), 0);
  CLSFIL(kUnit, ios);
  EXPECT_EQ(ios, 0);
  EXPECT_EQ(ReadFile("MODEL.FEM"), "FRESH\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"MODEL.FEM", "MODEL.FEM.bak"}));
}

TEST_F(FilesTest, NewWithoutPredecessorMakesNoBackup) {
  std::int32_t ios = -99;
  // With no file to move, BAKREN returns 1; the backup step ignores that and the open goes on.
  OPNFIL(kUnit, dir_, "MODEL", ".FEM", "NEW", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  EXPECT_EQ(Entries(), (std::set<std::string>{"MODEL.FEM"}));
}

TEST_F(FilesTest, NewFileTakesTheSpellingOfAnExistingOne) {
  // The command line upper-cases answers; the file on disk is in lower case.
  WriteFile("model.fem", "previous\n");
  // The backup name is built as "model.fem.bak" and resolved without regard to case, so this
  // upper-case file is the one to be replaced.
  WriteFile("MODEL.FEM.BAK", "oldest\n");
  std::int32_t ios = -99;
  // OPNOLD hands its status on unchanged, so NEW triggers the backup rule here too.
  OPNOLD(kUnit, dir_, "MODEL", ".FEM", "NEW", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  ASSERT_EQ(platform::WriteRecord(kUnit, "FRESH"), 0);
  CLSUNI(kUnit, ios);
  // One file, one backup: the old backup (other case) was replaced.
  const std::set<std::string> names = Entries();
  ASSERT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
  EXPECT_EQ(ReadFile("model.fem"), "FRESH\n");
  // Either spelling of the backup is accepted; what matters is that just one exists and that it
  // holds the previous content.
  const std::string bak = names.count("MODEL.FEM.BAK") ? "MODEL.FEM.BAK" : "model.fem.bak";
  EXPECT_EQ(ReadFile(bak), "previous\n");
}

TEST_F(FilesTest, FailedBackupRenameLeavesTheOldFileAndFailsTheOpen) {
  WriteFile("MODEL.FEM", "previous\n");
  // The fault must outlast one rename: the direct BAKREN call meets it first, then the backup step
  // inside OPNFIL.
  platform::OsFailNthForTest(platform::OsOp::kRename, 1, EACCES, true);
  std::int32_t istat = 99;
  BAKREN(Path("MODEL.FEM"), Path("MODEL.FEM.bak"), istat);
  EXPECT_EQ(istat, -1);
  std::int32_t ios = -99;
  // The backup step drops BAKREN's status, so the failure surfaces only when the NEW open finds
  // the old file still in place.
  OPNFIL(kUnit, dir_, "MODEL", ".FEM", "NEW", "FORMATTED", ios);
  platform::OsClearFaultsForTest();
  EXPECT_EQ(ios, 601);  // the old file is still there
  EXPECT_EQ(ReadFile("MODEL.FEM"), "previous\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"MODEL.FEM"}));
}

TEST_F(FilesTest, NewOverADirectoryFailsWithoutMovingIt) {
  fs::create_directory(Path("RESULTS"));
  WriteFile("RESULTS/keep.txt", "x\n");
  // Starts at 0, the success value, so that an IOSTAT left unset would fail the check for a
  // nonzero status.
  std::int32_t ios = 0;
  // The blank extension trims to nothing, so the full name is that of the directory itself. OPNPRT
  // turns NEW into PRINT, which follows the same backup path.
  OPNPRT(kUnit, dir_, "RESULTS", " ", "NEW", ios);
  EXPECT_NE(ios, 0);
  EXPECT_EQ(Entries(), (std::set<std::string>{"RESULTS"}));
  EXPECT_TRUE(Exists("RESULTS/keep.txt"));
}

TEST_F(FilesTest, OpenPositionsByStatus) {
  WriteFile("IN.TXT", "FIRST\nSECOND\n");
  std::int32_t ios = -99;
  std::string rec;

  // The last word checks that trailing blanks are dropped before the status is compared.
  for (const char* status : {"OLD", "READ", "UNKNOWN", "OLD       "}) {
    OPNFIL(kUnit, dir_, "IN", ".TXT", status, "FORMATTED", ios);
    ASSERT_EQ(ios, 0) << status;
    ASSERT_EQ(platform::ReadRecord(kUnit, rec), 0) << status;
    EXPECT_EQ(rec, "FIRST") << status;
    CLSGEN(kUnit, ios);
  }

  // Opening the file again on the unit that holds it starts it over.
  OPNFIL(kUnit, dir_, "IN", ".TXT", "OLD", "FORMATTED", ios);
  // Two reads move the unit past the first record, so the reopen below, made without a close, has
  // to reposition it.
  ASSERT_EQ(platform::ReadRecord(kUnit, rec), 0);
  ASSERT_EQ(platform::ReadRecord(kUnit, rec), 0);
  EXPECT_EQ(rec, "SECOND");
  OPNFIL(kUnit, dir_, "IN", ".TXT", "OLD", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  ASSERT_EQ(platform::ReadRecord(kUnit, rec), 0);
  EXPECT_EQ(rec, "FIRST");
  CLSGEN(kUnit, ios);

  // APPEND is the one status for which OPNFIL skips the rewind; with it, THIRD would not be
  // written after SECOND.
  OPNFIL(kUnit, dir_, "IN", ".TXT", "APPEND", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  ASSERT_EQ(platform::WriteRecord(kUnit, "THIRD"), 0);
  CLSGEN(kUnit, ios);
  EXPECT_EQ(ReadFile("IN.TXT"), "FIRST\nSECOND\nTHIRD\n");
}

TEST_F(FilesTest, UnknownCreatesMissingFile) {
  std::int32_t ios = -99;
  OPNFIL(kUnit, dir_, "NEWONE", ".DAT", "UNKNOWN", "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  EXPECT_TRUE(Exists("NEWONE.DAT"));
  // UNKNOWN does not go through the backup step; only an open with the run time's NEW status does.
  EXPECT_FALSE(Exists("NEWONE.DAT.bak"));
}

TEST_F(FilesTest, OpenFailuresComeBackAsStatus) {
  std::int32_t ios = -99;
  // OLD, READ and APPEND all open with the run time's OLD status, so a missing file gives 29 and
  // is not created.
  OPNFIL(kUnit, dir_, "MISSING", ".FEM", "OLD", "FORMATTED", ios);
  EXPECT_EQ(ios, 29);
  OPNFIL(kUnit, dir_, "MISSING", ".FEM", "READ", "FORMATTED", ios);
  EXPECT_EQ(ios, 29);
  OPNFIL(kUnit, dir_, "MISSING", ".FEM", "APPEND", "FORMATTED", ios);
  EXPECT_EQ(ios, 29);
  EXPECT_TRUE(Entries().empty());

  // Status words are compared exactly; anything else opens nothing.
  WriteFile("A.TXT", "x\n");
  // The words cover lower case, an unknown word, an empty one, and one that merely begins with a
  // valid word.
  for (const char* status : {"old", "DELETE", "", "OLDEST"}) {
    // Reset on each pass so that the 45 must come from this call and not from the one before.
    ios = 0;
    OPNFIL(kUnit, dir_, "A", ".TXT", status, "FORMATTED", ios);
    EXPECT_EQ(ios, 45) << status;
    EXPECT_FALSE(platform::UnitIsOpen(kUnit)) << status;
  }
  // The first word is no known form, the second fails at the "A" where a digit is due, and the
  // blank one leaves an empty key.
  for (const char* form : {"BINARY", "UNFORMATTED=AB12", " "}) {
    ios = 0;
    OPNFIL(kUnit, dir_, "A", ".TXT", "OLD", form, ios);
    EXPECT_EQ(ios, 45) << form;
  }

  // A blank name, or one longer than 255 characters, names no file.
  OPNFIL(kUnit, " ", " ", " ", "NEW", "FORMATTED", ios);
  EXPECT_EQ(ios, 43);
  // The length is checked before the backup step, so a name that is too long neither renames nor
  // creates anything.
  OPNFIL(kUnit, dir_, std::string(260, 'N'), ".FEM", "NEW", "FORMATTED", ios);
  EXPECT_EQ(ios, 43);
  EXPECT_EQ(Entries(), (std::set<std::string>{"A.TXT"}));
}

TEST_F(FilesTest, FormWordSelectsUnformatted) {
  std::int32_t ios = -99;
  // "=0128" reads as record length 128 (0, 1, 12, 128). All three words must give the same bytes
  // for this short record. From the second pass on, NEW moves the previous U.BIN to its backup.
  for (const char* form : {"UNFORMATTED=0128", "IEEE-UNFORMATTED", "UNFORMATTED"}) {
    OPNFIL(kUnit, dir_, "U", ".BIN", "NEW", form, ios);
    ASSERT_EQ(ios, 0) << form;
    const std::byte data[3] = {std::byte{1}, std::byte{2}, std::byte{3}};
    ASSERT_EQ(platform::WriteUnformatted(kUnit, data), 0) << form;
    CLSFIL(kUnit, ios);
    // An unformatted record is framed by its length before and after.
    const std::string bytes = ReadFile("U.BIN");
    // The explicit length 11 (4 + 3 + 4) is needed because the text holds NULs. Each length marker
    // is the value 3 in four bytes, lowest byte first.
    const std::string expected("\x03\0\0\0\x01\x02\x03\x03\0\0\0", 11);
    EXPECT_EQ(bytes, expected) << form;
  }
}

// ---- Print and append opens ------------------------------------------------------

TEST_F(FilesTest, PrintOpenTurnsNewIntoBackupAndCreate) {
  WriteFile("RENUM.PRT", "old list\n");
  std::int32_t ios = -99;
  OPNPRT(kUnit, dir_, "RENUM", ".PRT", "NEW", ios);
  ASSERT_EQ(ios, 0);
  ASSERT_EQ(platform::WriteRecord(kUnit, " LINE"), 0);
  CLSPRU(kUnit, ios);
  EXPECT_EQ(ReadFile("RENUM.PRT"), " LINE\n");
  EXPECT_EQ(ReadFile("RENUM.PRT.bak"), "old list\n");

  // Statuses other than NEW pass through OPNPRT unchanged, so OLD reads the listing back without a
  // further backup.
  OPNPRT(kUnit, dir_, "RENUM", ".PRT", "OLD", ios);
  ASSERT_EQ(ios, 0);
  std::string rec;
  ASSERT_EQ(platform::ReadRecord(kUnit, rec), 0);
  EXPECT_EQ(rec, " LINE");
}

TEST_F(FilesTest, AppendOpenWritesHeaderForNewAndAppendOnly) {
  // Day, month, hour, minute and second are all below 10, so the header also shows that each is
  // padded with a zero.
  const ClockReading r{2011, 1, 8, 9, 5, 3};
  SetClockForTest(&r);
  const std::string header = "%%\n%% OPENED DATE: 08-JAN-2011  09:05:03\n%%\n";

  std::int32_t ios = -99;
  OPNAPP(kUnit, dir_, "LOG", ".JNL", "NEW", ios);
  ASSERT_EQ(ios, 0);
  CLSFIL(kUnit, ios);
  EXPECT_EQ(ReadFile("LOG.JNL"), header);

  // The file is positioned at its end, so a second header follows the first and the caller's
  // record comes after both.
  OPNAPP(kUnit, dir_, "LOG", ".JNL", "APPEND", ios);
  ASSERT_EQ(ios, 0);
  ASSERT_EQ(platform::WriteRecord(kUnit, "NEXT"), 0);
  CLSFIL(kUnit, ios);
  EXPECT_EQ(ReadFile("LOG.JNL"), header + header + "NEXT\n");

  // A command input file is opened OLD: nothing is written, reading starts at
  // the first line.
  OPNAPP(kUnit, dir_, "LOG", ".JNL", "OLD", ios);
  ASSERT_EQ(ios, 0);
  std::string rec;
  ASSERT_EQ(platform::ReadRecord(kUnit, rec), 0);
  EXPECT_EQ(rec, "%%");
  CLSFIL(kUnit, ios);
  EXPECT_EQ(ReadFile("LOG.JNL"), header + header + "NEXT\n");

  // A failed open returns before the header step, so IOSTAT keeps the open's 29.
  OPNAPP(kUnit, dir_, "NONE", ".JNL", "OLD", ios);
  EXPECT_EQ(ios, 29);
  EXPECT_FALSE(Exists("NONE.JNL"));
}

// ---- Direct access and scratch files -------------------------------------------

TEST_F(FilesTest, DirectAccessRecordLength) {
  struct Case {
    const char* form;
    std::int32_t recl;
    std::uintmax_t bytes_of_two_records;
  };
  // Unformatted RECL counts 4-byte words: 2 x 4 x 100 = 800 bytes. Formatted RECL counts
  // characters: 2 x 100 = 200.
  const Case cases[] = {{"UNFORMATTED", 100, 800}, {"FORMATTED", 100, 200}};
  for (const Case& c : cases) {
    std::int32_t ios = -99;
    OPNDAC(kUnit, dir_, "ROWS", ".DAT", "NEW", c.recl, c.form, ios);
    ASSERT_EQ(ios, 0) << c.form;
    const std::byte one[1] = {std::byte{7}};
    // Only one byte goes into record 2 and record 1 is never written, yet the file must span two
    // full records.
    ASSERT_EQ(platform::WriteDirect(kUnit, 2, one), 0) << c.form;
    CLSDIR(kUnit, ios);
    EXPECT_EQ(fs::file_size(Path("ROWS.DAT")), c.bytes_of_two_records) << c.form;
  }
  // The second NEW kept the first file as its backup.
  EXPECT_EQ(fs::file_size(Path("ROWS.DAT.bak")), 800u);

  std::int32_t ios = -99;
  OPNDAC(kUnit, dir_, "ROWS", ".DAT.bak", "OLD", 100, "UNFORMATTED", ios);
  ASSERT_EQ(ios, 0);
  std::vector<std::byte> rec(400);
  ASSERT_EQ(platform::ReadDirect(kUnit, 2, rec), 0);
  EXPECT_EQ(rec[0], std::byte{7});
  CLSDIR(kUnit, ios);
  EXPECT_EQ(fs::file_size(Path("ROWS.DAT.bak")), 800u);  // OLD truncates nothing

  // The first two fall below 1. The last, times 4, is 4294967296, above the 32-bit limit; OPNDAC
  // multiplies in 64 bits, so the product does not wrap to 0 before the check.
  for (std::int32_t bad : {0, -1, 0x40000000}) {
    ios = 0;
    OPNDAC(kUnit, dir_, "ROWS", ".DAT", "OLD", bad, "UNFORMATTED", ios);
    EXPECT_EQ(ios, 45) << bad;
  }
  OPNDAC(kUnit, dir_, "NOPE", ".DAT", "OLD", 10, "UNFORMATTED", ios);
  EXPECT_EQ(ios, 29);
}

TEST_F(FilesTest, ScratchFilesAreUnlinkedWhileOpen) {
  const int before = DeletedOpenFiles();
  std::int32_t ios = -99;
  // A scratch open skips the naming step, which would otherwise refuse the blank name with 43.
  OPNSCR(kUnit, "FORMATTED", ios);
  ASSERT_EQ(ios, 0);
  OPNDIR(kUnit2, 25, "UNFORMATTED", ios);
  ASSERT_EQ(ios, 0);
  // Both files exist only through their open descriptors, so no crash can
  // leave them behind.
  EXPECT_EQ(DeletedOpenFiles(), before + 2);

  ASSERT_EQ(platform::WriteRecord(kUnit, "COPY"), 0);
  // After the write the unit stands behind the record, so it must be rewound before COPY can be
  // read.
  ASSERT_EQ(platform::RewindUnit(kUnit), 0);
  std::string rec;
  ASSERT_EQ(platform::ReadRecord(kUnit, rec), 0);
  EXPECT_EQ(rec, "COPY");

  // 100 bytes fill one record of 25 words exactly; one byte more must be refused.
  std::vector<std::byte> row(100, std::byte{5});
  EXPECT_EQ(platform::WriteDirect(kUnit2, 3, row), 0);
  std::vector<std::byte> too_long(101, std::byte{5});  // 4 x 25 bytes per record
  EXPECT_NE(platform::WriteDirect(kUnit2, 1, too_long), 0);

  CLSFIL(kUnit, ios);
  EXPECT_EQ(ios, 0);
  CLSDIR(kUnit2, ios);
  EXPECT_EQ(ios, 0);
  EXPECT_EQ(DeletedOpenFiles(), before);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(FilesTest, ClosingAnUnopenedUnitIsNotAnError) {
  std::int32_t ios = -99;
  // TearDown relies on this too, since it closes both units whether or not the test opened them.
  CLSUNI(kUnit, ios);
  EXPECT_EQ(ios, 0);
}

// ---- BAKREN --------------------------------------------------------------------

TEST_F(FilesTest, BakrenRenamesReplacingTheTarget) {
  WriteFile("A", "a\n");
  WriteFile("B", "b\n");
  std::int32_t istat = 99;
  // The trailing blanks on OLD are trimmed before the name is looked up.
  BAKREN(Path("A") + "   ", Path("B"), istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(Entries(), (std::set<std::string>{"B"}));
  EXPECT_EQ(ReadFile("B"), "a\n");

  // A was renamed away above, so BAKREN stops with 1 before it touches any target.
  BAKREN(Path("A"), Path("C"), istat);
  EXPECT_EQ(istat, 1);
  EXPECT_EQ(Entries(), (std::set<std::string>{"B"}));
}

TEST_F(FilesTest, BakrenOntoItselfKeepsTheFile) {
  WriteFile("data.fem", "keep\n");
  std::int32_t istat = 99;
  // Both spellings resolve to one file with the same device and inode, so BAKREN skips the removal
  // that would destroy it before the rename.
  BAKREN(Path("DATA.FEM"), Path("data.fem"), istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(ReadFile("data.fem"), "keep\n");
}

TEST_F(FilesTest, BakrenRejectsLongNames) {
  WriteFile("A", "a\n");
  std::int32_t istat = 99;
  // Padding by the directory's own length makes the full path exactly 256 characters wherever the
  // temporary directory lies.
  const std::string long_name = dir_ + std::string(256 - dir_.size(), 'X');
  ASSERT_EQ(long_name.size(), 256u);
  BAKREN(Path("A"), long_name, istat);
  EXPECT_EQ(istat, -2);
  // The length check comes before the existence check, so a missing OLD with too long a name gives
  // -2, not 1.
  BAKREN(long_name, Path("A"), istat);
  EXPECT_EQ(istat, -2);
  // 255 is the longest name accepted. The rename also shows that the two refused calls left A in
  // place.
  const std::string just_fits = dir_ + std::string(255 - dir_.size(), 'Y');
  BAKREN(Path("A"), just_fits, istat);
  EXPECT_EQ(istat, 0);
}

// ---- Text routines --------------------------------------------------------------

TEST(FileTextTest, CaseRoutines) {
  std::string t = "abc-XYZ 09_{}";
  UPCASE(t);
  EXPECT_EQ(t, "ABC-XYZ 09_{}");
  EXPECT_EQ(UPCHAR("q"), 'Q');
  EXPECT_EQ(UPCHAR("Qx"), 'Q');
  EXPECT_EQ(UPCHAR("1"), '1');
  // "{" directly follows "z" in ASCII, so it checks the upper bound of the letter range.
  EXPECT_EQ(UPCHAR("{"), '{');

  struct Case {
    std::string in, out;
  };
  // Only a blank keeps the next capital: the letter after "-" or "1" becomes lower case. The first
  // character is never changed.
  const Case cases[] = {
      {"NODE NUMBER", "Node Number"},
      {"Node Number", "Node Number"},
      {"NODE-NUMBER", "Node-number"},
      {"  TWO  WORDS ", "  Two  Words "},
      {"NODE NUMBEr", "NODE NUMBEr"},  // one lower-case letter: unchanged
      {"A1B", "A1b"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    INICAP(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(FileTextTest, TrimmedLengthAndFirstPosition) {
  const std::string nul(1, '\0');
  // Positions count from 1, which leaves 0 free to mean that no character was found.
  EXPECT_EQ(LENTRM(" " + nul + "  " + nul), 0);
  EXPECT_EQ(LENTRM("AB " + nul), 2);
  EXPECT_EQ(LENTRM(""), 0);
  // Leading blanks count towards the length; only the end is trimmed.
  EXPECT_EQ(LENTRM(" A"), 2);
  EXPECT_EQ(FSTCHR("  A "), 3);
  EXPECT_EQ(FSTCHR(nul + " 5"), 3);
  // FSTCHR turns a position beyond the end of the text into -1, so "none" differs here from
  // LENTRM's 0.
  EXPECT_EQ(FSTCHR("    "), -1);
  EXPECT_EQ(FSTCHR(""), -1);
  PUTNAM("PUT-IDENT", "NIVRO-SCR-DAU");  // no effect, must not fail
}

}  // namespace
}  // namespace runtime
