// Tests of the unit table: OPEN statuses, formatted, unformatted and direct
// records, REWIND and BACKSPACE, the standard streams and failing writes.
#include "platform/units.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/iostat.h"
#include "platform/osfile.h"
#include "platform/test_dir.h"

namespace platform {
namespace {

// Tests that need a second unit use kUnit + 1 (16), so that number must stay unopened elsewhere.
// Both lie clear of 5 and 6, which count as open even when no file is attached.
constexpr int kUnit = 15;

// Sets only the name, the status and the form. Access stays sequential, RECL 0 (no limit), and
// neither `read_only` nor `append` is set; a test that needs one of these changes the returned
// copy before it opens the unit.
OpenParams Params(const std::string& file, OpenStatus status, Form form = Form::kFormatted) {
  OpenParams p;
  p.file = file;
  p.status = status;
  p.form = form;
  return p;
}

// The size comes from the view, so no terminating NUL is stored. A plain literal ends at its first
// NUL, so data with zero bytes inside needs a std::string of explicit length.
std::vector<std::byte> Bytes(std::string_view s) {
  std::vector<std::byte> b(s.size());
  std::memcpy(b.data(), s.data(), s.size());
  return b;
}

// Built from pointer and size, not as a C string, so zero bytes survive. The direct-access test
// depends on this when it compares a record with eight NULs.
std::string Text(const std::vector<std::byte>& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// The unit table, the armed system failures and the two stream seams belong to the process, not to
// a test object. A test may therefore leave units open or faults armed, as many do after a failed
// ASSERT, and rely on TearDown to reset all of it.
class UnitsTest : public testing::TempDirTest {
 protected:
  void TearDown() override {
    // Units are closed before the base class tears down, so no unit still holds a file of the test
    // by then.
    CloseAllUnits();
    // A fault that was armed but not met would otherwise strike a system call of the next test.
    OsClearFaultsForTest();
    // The seams point to vectors local to a test body, so they must not stay set for the test that
    // follows.
    SetStandardInputForTest(nullptr);
    SetStandardOutputForTest(nullptr);
    TempDirTest::TearDown();
  }
  // Every line of the unit until the end of file, which must come with -1.
  std::vector<std::string> ReadAll(int unit) {
    // Any status other than 0 ends the loop, a read error as well as the end of file. The check
    // after it tells the two apart, and the lines read up to that point are returned in both
    // cases.
    std::vector<std::string> lines;
    std::string r;
    int rc;
    while ((rc = ReadRecord(unit, r)) == 0) lines.push_back(r);
    EXPECT_EQ(rc, kIosEof);
    return lines;
  }
};

// Walks one unit through success and failure in turn. Each failed OPEN must leave the unit as it
// was: closed after the first one, and still on a.dat after the attempt to open b.dat.
TEST_F(UnitsTest, OpenStatusesAndTheirFailures) {
  const std::string f = Path("a.dat");
  EXPECT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld)), kIosFileNotFound);
  EXPECT_FALSE(UnitIsOpen(kUnit));
  EXPECT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew)), 0);
  EXPECT_TRUE(UnitIsOpen(kUnit));
  EXPECT_EQ(UnitFileName(kUnit), f);
  EXPECT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld)), 0);  // same file: reopened in place
  // Another file on an open unit is refused, not swapped in. The unit remains on a.dat, and that
  // is what the next CloseUnit closes.
  EXPECT_EQ(OpenUnit(kUnit, Params(Path("b.dat"), OpenStatus::kUnknown)), kIosUnitOpen);
  EXPECT_EQ(CloseUnit(kUnit), 0);
  EXPECT_EQ(CloseUnit(kUnit), 0);  // closing a closed unit
  // The earlier NEW created a.dat and a plain CloseUnit kept it, so an exclusive creation now
  // meets an existing file.
  EXPECT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew)), kIosFileExists);
  EXPECT_EQ(OpenUnit(kUnit, Params(f + "   ", OpenStatus::kOld)), 0);  // trailing blanks dropped
  EXPECT_EQ(CloseUnit(kUnit), 0);
  EXPECT_EQ(OpenUnit(kUnit, Params(Path("c.dat"), OpenStatus::kUnknown)), 0);  // created
  EXPECT_TRUE(FileExists(Path("c.dat")));
  EXPECT_EQ(CloseUnitDelete(kUnit), 0);
  EXPECT_FALSE(FileExists(Path("c.dat")));

  EXPECT_EQ(OpenUnit(-1, Params(f, OpenStatus::kOld)), kIosBadUnit);
  EXPECT_EQ(OpenUnit(kUnit, Params("   ", OpenStatus::kOld)), kIosFileNameError);
  EXPECT_EQ(OpenUnit(kUnit, Params(dir_.string(), OpenStatus::kOld)), kIosAccessDenied);  // a directory
  // The status is NEW, yet the answer is "file not found": the directory is missing, the system
  // reports ENOENT, and that maps to the same status as a missing OLD file.
  EXPECT_EQ(OpenUnit(kUnit, Params(Path("no/such/dir/x"), OpenStatus::kNew)), kIosFileNotFound);
  // The file exists and its name is good, so the absent RECL is the only thing left to refuse.
  OpenParams direct = Params(f, OpenStatus::kOld, Form::kUnformatted);
  direct.access = Access::kDirect;
  EXPECT_EQ(OpenUnit(kUnit, direct), kIosKeywordError);  // no RECL
  EXPECT_FALSE(UnitIsOpen(kUnit));
}

// Each failure is injected into the next system open, so the errors need no real cause. EIO has no
// entry of its own for opening and ends in the general open failure, whereas during a transfer the
// same errno means a read or a write error.
TEST_F(UnitsTest, OpenFailuresOfTheSystemAreMapped) {
  struct Case {
    int err;
    int status;
  } cases[] = {{EMFILE, kIosTooManyFiles}, {ENFILE, kIosTooManyFiles}, {EACCES, kIosAccessDenied},
               {EROFS, kIosReadOnly},      {ENOSPC, kIosNoSpace},      {EIO, kIosOpenFailure}};
  for (const Case& c : cases) {
    OsFailNthForTest(OsOp::kOpen, 1, c.err);
    EXPECT_EQ(OpenUnit(kUnit, Params(Path("x"), OpenStatus::kUnknown)), c.status) << c.err;
    EXPECT_FALSE(UnitIsOpen(kUnit));
  }
  // A scratch file goes through the same system open, so the injected failure reaches it and maps
  // to the same status.
  OsFailNthForTest(OsOp::kOpen, 1, EMFILE);
  EXPECT_EQ(OpenUnit(kUnit, Params("", OpenStatus::kScratch)), kIosTooManyFiles);
}

TEST_F(UnitsTest, ReadOnlyUnitsRefuseWrites) {
  const std::string f = Path("ro.dat");
  WriteFile(f, "line\n");
  OpenParams p = Params(f, OpenStatus::kOld);
  p.read_only = true;
  ASSERT_EQ(OpenUnit(kUnit, p), 0);
  // The refusal touches neither the position nor the health of the unit: the read that follows
  // still gets the first line, and the close returns 0.
  EXPECT_EQ(WriteRecord(kUnit, "x"), kIosReadOnly);
  EXPECT_EQ(ReadAll(kUnit), std::vector<std::string>{"line"});
  EXPECT_EQ(CloseUnit(kUnit), 0);
  EXPECT_EQ(ReadFile(f), "line\n");

  if (::geteuid() != 0) {  // permissions do not bind the super-user
    ::chmod(f.c_str(), 0444);
    // Here `read_only` is not set. Mode 0444 rules out opening for writing, the open falls back to
    // reading, and the refusal comes only with the write.
    ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld)), 0);  // opened for reading only
    EXPECT_EQ(WriteRecord(kUnit, "x"), kIosReadOnly);
    EXPECT_EQ(CloseUnit(kUnit), 0);
    // Existence decides before permission: NEW on a file that cannot be written reports that it
    // exists, not that access is denied.
    EXPECT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew)), kIosFileExists);
  }
}

TEST_F(UnitsTest, FormattedRecordsAreTextLines) {
  const std::string f = Path("t.txt");
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew)), 0);
  EXPECT_EQ(WriteRecord(kUnit, "IDENT"), 0);
  EXPECT_EQ(WriteRecord(kUnit, ""), 0);
  // No line end is written after this text, so the next record continues the line and the file
  // gets " Q? ANSWER" as one record.
  EXPECT_EQ(WriteRecord(kUnit, " Q? ", true), 0);
  EXPECT_EQ(WriteRecord(kUnit, "ANSWER"), 0);
  // Three items meet a format with room for five. Output stops where the items run out, so the
  // line has 8 + 16 + 16 = 40 characters, with nothing for the last two E16.8 fields.
  const std::vector<OutItem> items = {std::string_view("GNODE"), 4.0f, -123.5f};
  EXPECT_EQ(WriteFormatted(kUnit, "(A8,1P,4E16.8)", items), 0);
  EXPECT_EQ(WriteFormatted(kUnit, "(I3", items), kIosFormatSyntax);  // writes nothing
  EXPECT_EQ(WriteRecord(kUnit, "open end", true), 0);
  EXPECT_EQ(CloseUnit(kUnit), 0);  // ends the open record
  EXPECT_EQ(ReadFile(f), "IDENT\n\n Q? ANSWER\n   GNODE  4.00000000E+00 -1.23500000E+02\nopen end\n");

  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld)), 0);
  char name[8];
  float v[4];
  std::string r;
  ASSERT_EQ(ReadRecord(kUnit, r), 0);
  EXPECT_EQ(r, "IDENT");
  // Two reads pass over the empty record and " Q? ANSWER", which leaves the unit at the formatted
  // line.
  ASSERT_EQ(ReadRecord(kUnit, r), 0);
  ASSERT_EQ(ReadRecord(kUnit, r), 0);
  // The format wants 8 + 4 * 16 = 72 columns but the line has 40. The name and the first two
  // numbers come from the text; v[2] and v[3] lie in columns 41 to 72, which count as blanks and
  // give 0. The exponents stand in the text, so the 1P used for writing is not needed to read the
  // values back.
  EXPECT_EQ(ReadFormatted(kUnit, "(A8,4E16.8)",
                          std::vector<InItem>{std::span<char>(name), &v[0], &v[1], &v[2], &v[3]}),
            0);
  EXPECT_EQ(std::string(name, 8), "   GNODE");  // A8 right-justified the 5-character name
  EXPECT_EQ(v[1], -123.5f);
  EXPECT_EQ(v[3], 0.0f);  // the short line reads as blank-padded
  ASSERT_EQ(ReadRecord(kUnit, r), 0);
  EXPECT_EQ(ReadRecord(kUnit, r), kIosEof);
  // The end of file is a lasting condition: every further read gives -1 again, and the formatted
  // read below passes the same status on.
  EXPECT_EQ(ReadRecord(kUnit, r), kIosEof);
  std::int32_t i = 0;
  EXPECT_EQ(ReadFormatted(kUnit, "(I5)", std::vector<InItem>{&i}), kIosEof);
}

TEST_F(UnitsTest, InputLinesLoseCarriageReturnAndMayLackTheirEnd) {
  const std::string f = Path("dos.txt");
  // Only a carriage return directly before the line end goes. The one inside "two\rmid" is data
  // and stays, while the second line, made of nothing but CR LF, becomes an empty record.
  WriteFile(f, "one\r\n\r\ntwo\rmid\nlast");
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld)), 0);
  EXPECT_EQ(ReadAll(kUnit), (std::vector<std::string>{"one", "", "two\rmid", "last"}));
}

TEST_F(UnitsTest, LongLinesAcrossTheBuffer) {
  const std::string f = Path("long.txt");
  // The short line behind the long one shows that reading resumes exactly after the long line's
  // end, with nothing lost or read twice.
  const std::string a(100000, 'a'), b(3, 'b');
  WriteFile(f, a + "\n" + b + "\n");
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld)), 0);
  EXPECT_EQ(ReadAll(kUnit), (std::vector<std::string>{a, b}));
}

TEST_F(UnitsTest, LinesBeyondOneMebibyteAreReadInPart) {
  const std::string f = Path("huge.txt");
  const std::size_t limit = std::size_t{1} << 20;
  // The first line is 1048576 + 4 characters long. The read returns the first 1048576 with status
  // 0 and skips "tail" up to the line end, so the next read starts at "next" and not inside the
  // long line.
  WriteFile(f, std::string(limit, 'a') + "tail\nnext\n");
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld)), 0);
  EXPECT_EQ(ReadAll(kUnit), (std::vector<std::string>{std::string(limit, 'a'), "next"}));
}

// The view reader gives every line as ReadRecord gives it: lines across the ends of
// the read-ahead buffer, longer than it, with CR LF, empty, the last one without its end.
TEST_F(UnitsTest, RecordViewsAreTheLinesOfReadRecord) {
  const std::string f = Path("v.txt");
  std::string text;
  // Lengths run from 0 to 96 and start over, so line ends fall at many different places relative
  // to the buffer's edges, and every 97th line is empty. Letters repeat every 26 lines and CR LF
  // comes at every fifth, so a misplaced view is likely to show as a wrong letter or length.
  for (int i = 0; i < 3000; ++i) {
    text += std::string(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26));
    text += i % 5 == 0 ? "\r\n" : "\n";
    if (i == 1500) text += std::string(100000, 'x') + "\n\n";
  }
  text += "last";
  WriteFile(f, text);
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld)), 0);
  const std::vector<std::string> want = ReadAll(kUnit);
  ASSERT_EQ(want.size(), 3003u);
  ASSERT_EQ(RewindUnit(kUnit), 0);
  std::vector<std::string> got;
  // Each view is copied into `got` before the next read, because that read may reuse the buffer
  // the view points into.
  std::string_view v;
  int rc;
  while ((rc = ReadRecordView(kUnit, v)) == 0) got.emplace_back(v);
  EXPECT_EQ(rc, kIosEof);
  EXPECT_EQ(got, want);
  EXPECT_EQ(ReadRecordView(kUnit + 1, v), kIosNotOpen);
}

TEST_F(UnitsTest, SequentialRecordLengthLimits) {
  OpenParams p = Params(Path("f.txt"), OpenStatus::kNew);
  p.recl = 4;
  ASSERT_EQ(OpenUnit(kUnit, p), 0);
  EXPECT_EQ(WriteRecord(kUnit, "abcd"), 0);
  // Refusing an overlong record is not a lasting failure. Nothing of it reaches the file and the
  // unit goes on accepting records.
  EXPECT_EQ(WriteRecord(kUnit, "abcde"), kIosRecordOverflow);
  EXPECT_EQ(WriteRecord(kUnit, "ab", true), 0);
  // The limit holds for the whole record: 2 characters already in the open line plus 3 make 5,
  // above 4. The refused part is dropped but "ab" stays open, so "cd" then completes it to exactly
  // 4.
  EXPECT_EQ(WriteRecord(kUnit, "cde"), kIosRecordOverflow);  // the open record counts
  EXPECT_EQ(WriteRecord(kUnit, "cd"), 0);
  ASSERT_EQ(CloseUnit(kUnit), 0);
  EXPECT_EQ(ReadFile(Path("f.txt")), "abcd\nabcd\n");

  p = Params(Path("u.bin"), OpenStatus::kNew, Form::kUnformatted);
  p.recl = 4;
  ASSERT_EQ(OpenUnit(kUnit, p), 0);
  EXPECT_EQ(WriteUnformatted(kUnit, Bytes("abcd")), 0);
  EXPECT_EQ(WriteUnformatted(kUnit, Bytes("abcde")), kIosRecordLength);
  ASSERT_EQ(CloseUnit(kUnit), 0);
  // One record of 4 bytes with its two 4-byte lengths is 12. The frame does not count against
  // RECL, and the refused record left no bytes, not even a leading length.
  EXPECT_EQ(ReadFile(Path("u.bin")).size(), 12u);
}

TEST_F(UnitsTest, WritingAfterRewindTruncates) {
  const std::string f = Path("r.txt");
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew)), 0);
  for (const char* s : {"one", "two", "three"}) ASSERT_EQ(WriteRecord(kUnit, s), 0);
  // REWIND alone cuts nothing. All three records are still read after it; only a write makes the
  // position the new end of the file.
  ASSERT_EQ(RewindUnit(kUnit), 0);
  EXPECT_EQ(ReadAll(kUnit), (std::vector<std::string>{"one", "two", "three"}));
  ASSERT_EQ(RewindUnit(kUnit), 0);
  std::string r;
  ASSERT_EQ(ReadRecord(kUnit, r), 0);
  // After "one\n" the position is byte 4. The write cuts the file there, so "two" and "three"
  // vanish although only one record is written.
  ASSERT_EQ(WriteRecord(kUnit, "2"), 0);  // the written record becomes the last
  EXPECT_EQ(ReadRecord(kUnit, r), kIosEof);
  ASSERT_EQ(CloseUnit(kUnit), 0);
  EXPECT_EQ(ReadFile(f), "one\n2\n");

  // An OLD file written from its start keeps nothing of its old contents.
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld)), 0);
  ASSERT_EQ(WriteRecord(kUnit, "new"), 0);
  ASSERT_EQ(CloseUnit(kUnit), 0);
  EXPECT_EQ(ReadFile(f), "new\n");
}

// A file that the open created is not cut before its first write (nothing to cut),
// unless another unit on it may have written it, or a failure of the cut is armed.
TEST_F(UnitsTest, FirstWriteToANewFile) {
  const std::string f = Path("n.txt");
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew)), 0);
  // A second unit on the same file makes the first one's knowledge that its file is empty out of
  // date.
  ASSERT_EQ(OpenUnit(kUnit + 1, Params(f, OpenStatus::kOld)), 0);
  for (const char* s : {"other", "lines"}) ASSERT_EQ(WriteRecord(kUnit + 1, s), 0);
  ASSERT_EQ(CloseUnit(kUnit + 1), 0);
  // The other unit left 12 bytes, "other\nlines\n". Without the cut, the 2 bytes written here
  // would overlay their start and the file would hold "a\nher\nlines\n".
  ASSERT_EQ(WriteRecord(kUnit, "a"), 0);  // cuts what the other unit wrote
  ASSERT_EQ(CloseUnit(kUnit), 0);
  EXPECT_EQ(ReadFile(f), "a\n");

  const std::string g = Path("g.txt");
  ASSERT_EQ(OpenUnit(kUnit, Params(g, OpenStatus::kNew)), 0);
  // Nothing needs cutting in this new file, but an armed truncate failure must still be met, or
  // tests that inject it would pass without exercising it.
  OsFailNthForTest(OsOp::kTruncate, 1, EIO);
  EXPECT_EQ(WriteRecord(kUnit, "b"), IosFromErrno(EIO, false));
  // The count proves that the status came from the injected truncate and not from some other
  // failure.
  EXPECT_EQ(OsInjectedFailuresForTest(OsOp::kTruncate), 1);
  CloseUnit(kUnit);
  OsClearFaultsForTest();

  // Rewound before anything was written, the file is still empty.
  const std::string h = Path("h.txt");
  ASSERT_EQ(OpenUnit(kUnit, Params(h, OpenStatus::kNew)), 0);
  ASSERT_EQ(RewindUnit(kUnit), 0);
  for (const char* s : {"x", "y"}) ASSERT_EQ(WriteRecord(kUnit, s), 0);
  ASSERT_EQ(RewindUnit(kUnit), 0);
  // The file holds "x\ny\n" by now. If it still counted as new and uncut, writing "z\n" over it
  // would leave "z\ny\n".
  ASSERT_EQ(WriteRecord(kUnit, "z"), 0);  // written once: cut again
  ASSERT_EQ(CloseUnit(kUnit), 0);
  EXPECT_EQ(ReadFile(h), "z\n");
}

TEST_F(UnitsTest, AppendKeepsTheContents) {
  const std::string f = Path("log.jnl");
  WriteFile(f, "old\n");
  OpenParams p = Params(f, OpenStatus::kOld);
  // The unit starts at byte 4, the end of "old\n". The cut that a first write makes at the
  // position therefore removes nothing.
  p.append = true;
  ASSERT_EQ(OpenUnit(kUnit, p), 0);
  ASSERT_EQ(WriteRecord(kUnit, "new"), 0);
  ASSERT_EQ(CloseUnit(kUnit), 0);
  EXPECT_EQ(ReadFile(f), "old\nnew\n");
}

TEST_F(UnitsTest, NamesResolveWithoutRegardToCase) {
  WriteFile(Path("Model.Fem"), "x\n");
  ASSERT_EQ(OpenUnit(kUnit, Params(Path("MODEL.FEM"), OpenStatus::kOld)), 0);
  // The unit reports the name as it stands on disk, not as the caller spelled it.
  EXPECT_EQ(UnitFileName(kUnit), Path("Model.Fem"));
  EXPECT_EQ(ReadAll(kUnit), std::vector<std::string>{"x"});
  ASSERT_EQ(CloseUnit(kUnit), 0);
  // A new file whose name differs only in case takes the existing name.
  EXPECT_EQ(OpenUnit(kUnit, Params(Path("model.fem"), OpenStatus::kNew)), kIosFileExists);
  EXPECT_TRUE(FileExists(Path("MODEL.fem")));
}

TEST_F(UnitsTest, ScratchFilesLeaveNoName) {
  const char* old = std::getenv("TMPDIR");
  // The value is copied before setenv, which may invalidate the pointer that getenv returned.
  // Afterwards `old` is used only to tell whether the variable was set at all.
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", dir_.c_str(), 1);
  // The status is kept and checked later: an ASSERT at this point could leave the function before
  // TMPDIR is restored, and other tests would then make their scratch files in the wrong place.
  const int rc = OpenUnit(kUnit, Params("ignored", OpenStatus::kScratch));
  if (old) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(EntryCount(), 0u);  // unlinked as soon as open
  EXPECT_EQ(UnitFileName(kUnit), "");
  ASSERT_EQ(WriteRecord(kUnit, "kept"), 0);
  // The data is reachable through the open unit alone, since the file has no name any more; the
  // rewind and read show that it is still whole.
  ASSERT_EQ(RewindUnit(kUnit), 0);
  EXPECT_EQ(ReadAll(kUnit), std::vector<std::string>{"kept"});
  EXPECT_EQ(CloseUnit(kUnit), 0);
  EXPECT_FALSE(FileExists(Path("ignored")));
}

TEST_F(UnitsTest, UnformattedRecordsAreFramedByTheirLength) {
  const std::string f = Path("u.bin");
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew, Form::kUnformatted)), 0);
  const std::string big(300000, 'z');
  ASSERT_EQ(WriteUnformatted(kUnit, Bytes("abc")), 0);
  // A record of no bytes is still a record: two zero lengths, 8 bytes in all. It reads back as
  // status 0 with an empty vector, which differs from the end of file (-1).
  ASSERT_EQ(WriteUnformatted(kUnit, {}), 0);
  ASSERT_EQ(WriteUnformatted(kUnit, Bytes(big)), 0);
  EXPECT_EQ(WriteRecord(kUnit, "text"), kIosMixedAccess);
  ASSERT_EQ(CloseUnit(kUnit), 0);
  const std::string raw = ReadFile(f);
  // Every record costs 8 bytes beyond its data: 11 for "abc", 8 for the empty one and 300008 for
  // the big one, 300027 together.
  ASSERT_EQ(raw.size(), 3u + 8 + 8 + big.size() + 8);
  // The explicit length 19 (11 + 8) is needed because the literal contains NULs and would
  // otherwise end after its first byte.
  EXPECT_EQ(raw.substr(0, 19), std::string("\x03\0\0\0abc\x03\0\0\0\0\0\0\0\0\0\0\0", 19));
  // 300000 is 0x000493E0, so the bytes from lowest to highest are E0, 93, 04 and 00.
  EXPECT_EQ(raw.substr(19, 4), std::string("\xE0\x93\x04\0", 4));  // 300000 little-endian

  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld, Form::kUnformatted)), 0);
  std::vector<std::byte> rec;
  ASSERT_EQ(ReadUnformatted(kUnit, rec), 0);
  EXPECT_EQ(Text(rec), "abc");
  ASSERT_EQ(ReadUnformatted(kUnit, rec), 0);
  EXPECT_TRUE(rec.empty());
  ASSERT_EQ(ReadUnformatted(kUnit, rec), 0);
  EXPECT_EQ(Text(rec), big);
  EXPECT_EQ(ReadUnformatted(kUnit, rec), kIosEof);
  std::string line;
  EXPECT_EQ(ReadRecord(kUnit, line), kIosMixedAccess);
  // BACKSPACE steps over whole records; a write there cuts the file.
  ASSERT_EQ(BackspaceUnit(kUnit), 0);
  // The first step goes from the end of the file back over the big record, the second over the
  // empty one, which puts the unit at byte 11.
  ASSERT_EQ(BackspaceUnit(kUnit), 0);
  ASSERT_EQ(ReadUnformatted(kUnit, rec), 0);
  EXPECT_TRUE(rec.empty());
  // Reading the empty record moved the unit to byte 19, where the big record began. The write cuts
  // it off, so the file ends as 11 + 8 + 11 = 30 bytes.
  ASSERT_EQ(WriteUnformatted(kUnit, Bytes("end")), 0);
  EXPECT_EQ(ReadUnformatted(kUnit, rec), kIosEof);
  ASSERT_EQ(CloseUnit(kUnit), 0);
  EXPECT_EQ(ReadFile(f).size(), 3u + 8 + 8 + 3 + 8);
}

TEST_F(UnitsTest, CorruptUnformattedFramesGive605) {
  // A whole record comes first in every case, so the damage is met in mid-file and must not spoil
  // what precedes it.
  const std::string good = std::string("\x02\0\0\0ok\x02\0\0\0", 10);
  // The tails fail at different stages of a read: 2 of the 4 length bytes present; a length of
  // 1000 (E8 03) with far fewer bytes behind it; a closing 3 against a leading 2; a closing length
  // of 2 bytes; and 0xFFFFFFFF, which must be refused as a length before anyone tries to make room
  // for it.
  struct Case {
    const char* what;
    std::string tail;  // what follows one good record
  } cases[] = {
      {"end of file inside the leading length", std::string("\x05\0", 2)},
      {"length beyond the end of the file", std::string("\xE8\x03\0\0abc\xE8\x03\0\0", 11)},
      {"trailing length differs", std::string("\x02\0\0\0ab\x03\0\0\0", 10)},
      {"trailing length cut short", std::string("\x02\0\0\0ab\x02\0", 8)},
      {"length above 2**31-1", std::string("\xFF\xFF\xFF\xFF", 4)},
  };
  for (const Case& c : cases) {
    const std::string f = Path("bad.bin");
    WriteFile(f, good + c.tail);
    ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld, Form::kUnformatted)), 0);
    std::vector<std::byte> rec;
    EXPECT_EQ(ReadUnformatted(kUnit, rec), 0) << c.what;
    EXPECT_EQ(Text(rec), "ok");
    EXPECT_EQ(ReadUnformatted(kUnit, rec), kIosBadUnformatted) << c.what;
    // `rec` still held "ok" from the read before, so this shows that a failed read empties the
    // vector instead of leaving old data in it.
    EXPECT_TRUE(rec.empty());
    ASSERT_EQ(CloseUnit(kUnit), 0);
  }
}

TEST_F(UnitsTest, EveryTruncationOfAnUnformattedFileFailsCleanly) {
  // Two records; cut the file after each byte: the whole records before the
  // cut read back, then the end of file exactly at a record boundary, else 605.
  const std::string f = Path("cut.bin");
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew, Form::kUnformatted)), 0);
  ASSERT_EQ(WriteUnformatted(kUnit, Bytes("first")), 0);
  ASSERT_EQ(WriteUnformatted(kUnit, Bytes("second!")), 0);
  ASSERT_EQ(CloseUnit(kUnit), 0);
  const std::string whole = ReadFile(f);
  // "first" takes 5 + 8 = 13 bytes and "second!" 7 + 8 = 15, so the whole file has 28 and the cuts
  // run from 0 to 27.
  const std::size_t boundary = 5 + 8;
  for (std::size_t n = 0; n < whole.size(); ++n) {
    WriteFile(f, whole.substr(0, n));
    ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld, Form::kUnformatted)), 0);
    std::vector<std::byte> rec;
    int rc = ReadUnformatted(kUnit, rec);
    // From 13 bytes on, the first record is complete and must read back; the status under test is
    // then that of the second read. Below 13 it is that of the first.
    if (n >= boundary) {
      ASSERT_EQ(rc, 0) << n;
      EXPECT_EQ(Text(rec), "first");
      rc = ReadUnformatted(kUnit, rec);
    }
    // Only cuts at 0 and 13 leave no part of a record behind and count as the end of file. Cuts at
    // 1 to 12 and 14 to 27 stop inside a frame or its data and give 605.
    const int expected = (n == 0 || n == boundary) ? kIosEof : kIosBadUnformatted;
    EXPECT_EQ(rc, expected) << "cut after " << n << " bytes";
    ASSERT_EQ(CloseUnit(kUnit), 0);
  }
}

TEST_F(UnitsTest, DirectAccessRecords) {
  const std::string f = Path("d.bin");
  OpenParams p = Params(f, OpenStatus::kNew, Form::kUnformatted);
  p.access = Access::kDirect;
  p.recl = 8;
  ASSERT_EQ(OpenUnit(kUnit, p), 0);
  // Record 3 starts at byte (3 - 1) * 8 = 16, so writing it first makes a file of 24 bytes whose
  // first 16 were never written.
  ASSERT_EQ(WriteDirect(kUnit, 3, Bytes("33333333")), 0);
  ASSERT_EQ(WriteDirect(kUnit, 1, Bytes("1")), 0);  // padded with zero bytes
  // Too long a record is refused as a whole and not shortened, so record 2 is still unwritten when
  // it is read below.
  EXPECT_EQ(WriteDirect(kUnit, 2, Bytes("123456789")), kIosRecordLength);
  EXPECT_EQ(WriteDirect(kUnit, 0, Bytes("x")), kIosRecordRange);
  std::vector<std::byte> rec(8);
  ASSERT_EQ(ReadDirect(kUnit, 2, rec), 0);  // inside the file, never written
  EXPECT_EQ(Text(rec), std::string(8, '\0'));
  ASSERT_EQ(ReadDirect(kUnit, 3, rec), 0);
  EXPECT_EQ(Text(rec), "33333333");
  // A read may ask for less than RECL and then gets the front of the record. Asking for more, as
  // with 9 bytes further down, is an error.
  std::vector<std::byte> part(3);
  ASSERT_EQ(ReadDirect(kUnit, 3, part), 0);
  EXPECT_EQ(Text(part), "333");
  // Record 4 would start at byte 24, which is exactly the size of the file, so there is no such
  // record. Record 2 lies inside and reads as zeros.
  EXPECT_EQ(ReadDirect(kUnit, 4, rec), kIosNoRecord);
  EXPECT_EQ(ReadDirect(kUnit, -1, rec), kIosRecordRange);
  std::vector<std::byte> wide(9);
  EXPECT_EQ(ReadDirect(kUnit, 1, wide), kIosRecordLength);
  std::vector<std::byte> seq;
  EXPECT_EQ(ReadUnformatted(kUnit, seq), kIosMixedAccess);
  EXPECT_EQ(RewindUnit(kUnit), kIosMixedAccess);

  // Records beyond 4 GiB: 64-bit offsets (the file is sparse).
  const std::int64_t far = (std::int64_t{1} << 30) + 7;
  ASSERT_EQ(WriteDirect(kUnit, far, Bytes("farfarfa")), 0);
  ASSERT_EQ(ReadDirect(kUnit, far, rec), 0);
  EXPECT_EQ(Text(rec), "farfarfa");
  ASSERT_EQ(CloseUnit(kUnit), 0);
  // Only the first 24 bytes are fetched, because the file now has a length of more than 8 GiB.
  const std::string raw = ReadPrefix(f, 24);
  // The short write of "1" was filled up with zero bytes to 8, so nothing of it runs into record
  // 2.
  EXPECT_EQ(raw, std::string("1\0\0\0\0\0\0\0", 8) + std::string(8, '\0') + "33333333");
  std::filesystem::resize_file(f, 0);
}

TEST_F(UnitsTest, FormattedDirectRecordsArePaddedWithBlanks) {
  const std::string f = Path("fd.txt");
  OpenParams p = Params(f, OpenStatus::kNew);
  p.access = Access::kDirect;
  p.recl = 6;
  ASSERT_EQ(OpenUnit(kUnit, p), 0);
  ASSERT_EQ(WriteDirect(kUnit, 2, Bytes("ab")), 0);
  std::vector<std::byte> rec(6);
  ASSERT_EQ(ReadDirect(kUnit, 2, rec), 0);
  EXPECT_EQ(Text(rec), "ab    ");
  ASSERT_EQ(CloseUnit(kUnit), 0);
  // Blanks fill up a record that is written; the gap in front of it holds the zeros of the file
  // system, even on a formatted unit.
  EXPECT_EQ(ReadFile(f), std::string(6, '\0') + "ab    ");  // record 1 was never written
}

TEST_F(UnitsTest, TransfersOnUnitsThatAreNotOpen) {
  std::string r;
  std::vector<std::byte> b(4);
  EXPECT_EQ(WriteRecord(kUnit, "x"), kIosNotOpen);
  EXPECT_EQ(ReadRecord(kUnit, r), kIosNotOpen);
  EXPECT_EQ(WriteUnformatted(kUnit, b), kIosNotOpen);
  EXPECT_EQ(ReadDirect(kUnit, 1, b), kIosNotOpen);
  EXPECT_EQ(BackspaceUnit(kUnit), kIosNotOpen);
  // Rewinding or flushing a unit that is not open has nothing to do and succeeds, while BACKSPACE
  // and every transfer above report 26.
  EXPECT_EQ(RewindUnit(kUnit), 0);
  EXPECT_EQ(FlushUnit(kUnit), 0);
}

TEST_F(UnitsTest, BackspaceOfFormattedRecords) {
  const std::string f = Path("b.txt");
  WriteFile(f, "one\ntwo\nthree");
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kOld)), 0);
  std::string r;
  EXPECT_EQ(BackspaceUnit(kUnit), 0);  // at the first record: nothing
  ASSERT_EQ(ReadRecord(kUnit, r), 0);
  ASSERT_EQ(ReadRecord(kUnit, r), 0);
  // After two reads the position is byte 8; stepping back leads to byte 4, the start of "two".
  ASSERT_EQ(BackspaceUnit(kUnit), 0);
  ASSERT_EQ(ReadRecord(kUnit, r), 0);
  EXPECT_EQ(r, "two");
  ASSERT_EQ(ReadRecord(kUnit, r), 0);
  EXPECT_EQ(r, "three");
  // The position is the end of the file, byte 13, with no line end before it. The step must stop
  // at byte 8, the start of "three", and not go one record too far.
  ASSERT_EQ(BackspaceUnit(kUnit), 0);  // a last line without its end
  ASSERT_EQ(ReadRecord(kUnit, r), 0);
  EXPECT_EQ(r, "three");
}

TEST_F(UnitsTest, StandardStreamsThroughTheTestSeams) {
  // The carriage return in the first element shows that lines from the seam lose it just as lines
  // from a file do.
  std::vector<std::string> in = {"first\r", "", "third"};
  std::vector<std::string> out;
  SetStandardInputForTest(&in);
  SetStandardOutputForTest(&out);
  EXPECT_TRUE(UnitIsOpen(5));
  EXPECT_TRUE(UnitIsOpen(6));
  std::string r;
  ASSERT_EQ(ReadRecord(5, r), 0);
  EXPECT_EQ(r, "first");
  ASSERT_EQ(ReadRecord(5, r), 0);
  EXPECT_EQ(r, "");
  std::int32_t n = 0;
  // The record is used up although its text is no integer, so the next read finds the end of the
  // input and not "third" again.
  ASSERT_EQ(ReadFormatted(5, "(I5)", std::vector<InItem>{&n}), kIosInputConversion);  // "third"
  EXPECT_EQ(ReadRecord(5, r), kIosEof);

  EXPECT_EQ(WriteRecord(6, " line"), 0);
  // The "$" leaves the record open, so "rest" is added to the same element of the sink instead of
  // starting a new one.
  EXPECT_EQ(WriteFormatted(6, "(' ', A, $)", std::vector<OutItem>{std::string_view("NAME?")}), 0);
  EXPECT_EQ(WriteRecord(6, "rest"), 0);
  // The slash ends a record before anything is in it, so this one call gives two elements, "" and
  // "x".
  EXPECT_EQ(WriteFormatted(6, "(/,A)", std::vector<OutItem>{std::string_view("x")}), 0);
  EXPECT_EQ(out, (std::vector<std::string>{" line", " NAME?rest", "", "x"}));
  EXPECT_EQ(WriteRecord(5, "x"), kIosWriteError);
  EXPECT_EQ(ReadRecord(6, r), kIosReadError);

  // Unit 6 opened on a file writes there; closed, it is standard output again.
  const std::string log = Path("NIVRO.MLG");
  // While unit 6 is open on a file its records go there and not to the sink, which gets output
  // again after the close.
  ASSERT_EQ(OpenUnit(6, Params(log, OpenStatus::kNew)), 0);
  EXPECT_EQ(WriteRecord(6, " logged"), 0);
  EXPECT_EQ(UnitFileName(6), log);
  ASSERT_EQ(CloseUnit(6), 0);
  EXPECT_EQ(ReadFile(log), " logged\n");
  EXPECT_EQ(WriteRecord(6, "back"), 0);
  EXPECT_EQ(out.back(), "back");
}

TEST_F(UnitsTest, AFullDiskGives608AndAPrefixOfTheData) {
  // The Nth system write fails with ENOSPC, for N = 1, 2, ...: each run either
  // meets no failure and writes everything, or reports 608 (from a write, and
  // again from the close) and leaves a prefix of the lines in the file.
  // 3000 lines fit in one buffer; 20000 make several, written behind the program's
  // back, whose failure shows at a later write or at the close.
  for (int count : {3000, 20000}) {
  std::string expected;
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    // Each line has its own number, so a lost, doubled or displaced line breaks the prefix check.
    // With the line ends the data comes to 208890 bytes for 3000 lines and 1408890 for 20000.
    lines.push_back("line " + std::to_string(i) + std::string(60, '.'));
    expected += lines.back() + "\n";
  }
  const std::string f = Path("full.txt");
  bool clean_run = false;
  // N rises until a run makes fewer than N system writes and thus meets no failure. The bound of
  // 100 only keeps the loop finite; reaching it leaves `clean_run` false and fails the test.
  for (int n = 1; !clean_run && n < 100; ++n) {
    // NEW refuses an existing file, so the one left by the run before has to go first.
    std::filesystem::remove(f);
    OsClearFaultsForTest();
    OsFailNthForTest(OsOp::kWrite, n, ENOSPC);
    ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew)), 0);
    // Holds the first status that is not 0. Writes go on after it on purpose, to show that later
    // ones neither succeed nor change the status.
    int first = 0;
    for (const std::string& s : lines) {
      const int rc = WriteRecord(kUnit, s);
      if (rc != 0 && first == 0) first = rc;
      if (first != 0) {
        EXPECT_EQ(rc, first);  // a failed unit keeps failing
      }
    }
    const int close_rc = CloseUnit(kUnit);
    EXPECT_FALSE(UnitIsOpen(kUnit));
    const std::string got = ReadFile(f);
    if (OsInjectedFailuresForTest(OsOp::kWrite) == 0) {
      clean_run = true;
      EXPECT_EQ(close_rc, 0);
      EXPECT_EQ(first, 0);
      EXPECT_EQ(got, expected);
    } else {
      EXPECT_EQ(close_rc, kIosNoSpace) << n;
      // `first` stays 0 when the failure hits the last output, after every WriteRecord has
      // returned; then the close alone reports it.
      EXPECT_TRUE(first == 0 || first == kIosNoSpace) << n;
      EXPECT_LT(got.size(), expected.size());
      // What reached the file must be the front of the data: no gap, and no later buffer written
      // after the failed one.
      EXPECT_EQ(got, expected.substr(0, got.size())) << n;
    }
  }
  EXPECT_TRUE(clean_run) << count;
  }
}

// Records made later, by their fill, from the data given with them.
void FillNumber(const std::byte* data, char* out) {
  std::uint32_t v;
  // Copied out rather than read through a cast pointer, since a byte array need not be aligned for
  // a 32-bit integer.
  std::memcpy(&v, data, sizeof v);
  // The number takes 11 characters and snprintf puts a NUL at out[11]. The copy below starts there
  // and overwrites it, so exactly 11 + 20 = 31 bytes are written, the length the callers give.
  std::snprintf(out, 12, "%11u", v);
  std::memcpy(out + 11, reinterpret_cast<const char*>(data) + 4, 20);
}

std::array<std::byte, kFillDataBytes> NumberData(std::uint32_t v) {
  // Left uninitialised because the two copies cover it exactly: 4 bytes of number and 20 of text
  // are the 24 of kFillDataBytes.
  std::array<std::byte, kFillDataBytes> d;
  std::memcpy(d.data(), &v, sizeof v);
  std::memcpy(d.data() + 4, "|filled record text|", 20);
  return d;
}

std::string NumberLine(std::uint32_t v) {
  // Ten digits are the most a 32-bit number needs, so the result is always 11 characters and fits
  // with its NUL. For 42 it is nine blanks and "42", followed by the text.
  char t[12];
  std::snprintf(t, sizeof t, "%11u", v);
  return std::string(t) + "|filled record text|";
}

// Filled records among plain ones, over many buffers written behind, a flush and a
// rewind in between: the file holds every record in the order written.
TEST_F(UnitsTest, FilledRecordsAndBuffersWrittenBehindKeepTheirOrder) {
  const std::string f = Path("filled.txt");
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew)), 0);
  std::string expected;
  // An ASSERT inside this lambda leaves only the lambda, not the test. A failure is still
  // recorded, and the comparisons further down run on shorter data.
  auto write = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t i = from; i < to; ++i) {
      if (i % 7 == 3) {
        const std::string plain = "plain " + std::to_string(i);
        ASSERT_EQ(WriteRecord(kUnit, plain), 0);
        expected += plain + "\n";
      } else {
        // The data array is a temporary that is gone after this statement, while the fill may run
        // much later, so the record must not depend on the caller's storage.
        ASSERT_EQ(WriteRecordFilled(kUnit, 31, FillNumber, NumberData(i)), 0);
        expected += NumberLine(i) + "\n";
      }
    }
  };
  write(0, 30000);
  ASSERT_EQ(FlushUnit(kUnit), 0);
  // The file is read while the unit is open, so the flush must have made every waiting record and
  // written it, not only the buffers that were full.
  EXPECT_EQ(ReadFile(f), expected);
  write(30000, 60000);
  // A rewind waits for the buffers under way; what follows replaces the file.
  ASSERT_EQ(RewindUnit(kUnit), 0);
  const std::vector<std::string> lines = ReadAll(kUnit);
  EXPECT_EQ(lines.size(), 60000u);
  // 59999 % 7 is 2, so the last record is a filled one and NumberLine is the right form to compare
  // with.
  EXPECT_EQ(lines.back(), NumberLine(59999));
  ASSERT_EQ(RewindUnit(kUnit), 0);
  // The next write follows a rewind and cuts the file at its start, so nothing of the first 60000
  // records may remain.
  expected.clear();
  write(60000, 100000);
  ASSERT_EQ(CloseUnit(kUnit), 0);
  EXPECT_EQ(ReadFile(f), expected);
}

// Where records cannot wait, a filled record is made at once: standard output, a unit
// that writes each record out, a record longer than the longest kept.
TEST_F(UnitsTest, FilledRecordsThatCannotWaitAreMadeAtOnce) {
  std::vector<std::string> out;
  SetStandardOutputForTest(&out);
  ASSERT_EQ(WriteRecordFilled(6, 31, FillNumber, NumberData(42)), 0);
  // Looked at without any flush: the text must be in the sink as soon as the call returns.
  EXPECT_EQ(out, std::vector<std::string>{NumberLine(42)});
  const std::string f = Path("each.txt");
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew)), 0);
  ASSERT_EQ(SetRecordFlush(kUnit, true), 0);
  ASSERT_EQ(WriteRecordFilled(kUnit, 31, FillNumber, NumberData(7)), 0);
  EXPECT_EQ(ReadFile(f), NumberLine(7) + "\n");
  // Switched off so that the length is the only reason left for the next record to be made at
  // once.
  ASSERT_EQ(SetRecordFlush(kUnit, false), 0);
  // Captures nothing, which is what lets it convert to the plain function pointer RecordFill. It
  // writes 257 bytes, one more than a waiting record may have.
  auto wide = [](const std::byte*, char* out) { std::memset(out, 'w', kMaxFilledRecord + 1); };
  ASSERT_EQ(WriteRecordFilled(kUnit, kMaxFilledRecord + 1, wide, NumberData(0)), 0);
  ASSERT_EQ(CloseUnit(kUnit), 0);
  EXPECT_EQ(ReadFile(f), NumberLine(7) + "\n" + std::string(kMaxFilledRecord + 1, 'w') + "\n");
  // A unit that is not open refuses it as WriteRecord does.
  EXPECT_EQ(WriteRecordFilled(kUnit, 31, FillNumber, NumberData(1)), WriteRecord(kUnit, "x"));
}

TEST_F(UnitsTest, WriteAndReadErrorsOfTheSystem) {
  const std::string f = Path("e.bin");
  // Armed before the open, which does not use it up because only system writes count. The first
  // real write happens at the flush.
  OsFailNthForTest(OsOp::kWrite, 1, EIO);
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew, Form::kUnformatted)), 0);
  EXPECT_EQ(WriteUnformatted(kUnit, Bytes("abc")), 0);  // buffered
  EXPECT_EQ(FlushUnit(kUnit), kIosWriteError);
  // For buffered output a failure lasts: this write and the close repeat the status although only
  // one system write was made to fail.
  EXPECT_EQ(WriteUnformatted(kUnit, Bytes("abc")), kIosWriteError);
  EXPECT_EQ(CloseUnit(kUnit), kIosWriteError);

  OsFailNthForTest(OsOp::kWrite, 1, EROFS);
  OpenParams p = Params(Path("d.bin"), OpenStatus::kNew, Form::kUnformatted);
  p.access = Access::kDirect;
  p.recl = 4;
  ASSERT_EQ(OpenUnit(kUnit, p), 0);
  EXPECT_EQ(WriteDirect(kUnit, 1, Bytes("abcd")), kIosReadOnly);  // direct writes are immediate
  // A failed direct write does not mark the unit. The next one goes to the system again and
  // succeeds, and the close returns 0.
  EXPECT_EQ(WriteDirect(kUnit, 1, Bytes("abcd")), 0);
  OsFailNthForTest(OsOp::kRead, 1, EIO);
  std::vector<std::byte> rec(4);
  EXPECT_EQ(ReadDirect(kUnit, 1, rec), kIosReadError);
  EXPECT_EQ(CloseUnit(kUnit), 0);

  WriteFile(Path("t.txt"), "a\n");
  ASSERT_EQ(OpenUnit(kUnit, Params(Path("t.txt"), OpenStatus::kOld)), 0);
  OsFailNthForTest(OsOp::kRead, 1, EIO);
  std::string r;
  EXPECT_EQ(ReadRecord(kUnit, r), kIosReadError);
  EXPECT_EQ(ReadRecord(kUnit, r), 0);  // a read failure is not sticky
  EXPECT_EQ(r, "a");
  // The close itself fails here, with nothing waiting to be written. The status is reported, yet
  // the unit counts as closed and its number is free again.
  OsFailNthForTest(OsOp::kClose, 1, EIO);
  EXPECT_EQ(CloseUnit(kUnit), kIosCloseError);
  EXPECT_FALSE(UnitIsOpen(kUnit));
}

TEST_F(UnitsTest, ShortSystemTransfersAreLooped) {
  // With system calls that move only part of what is asked, the data arrives whole only if each
  // transfer goes on until all its bytes are through.
  OsShortTransfersForTest(7);
  const std::string f = Path("s.bin");
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew, Form::kUnformatted)), 0);
  const std::string data(100000, 'q');
  ASSERT_EQ(WriteUnformatted(kUnit, Bytes(data)), 0);
  ASSERT_EQ(RewindUnit(kUnit), 0);
  std::vector<std::byte> rec;
  ASSERT_EQ(ReadUnformatted(kUnit, rec), 0);
  EXPECT_EQ(Text(rec), data);
}

TEST_F(UnitsTest, ExitFlushesAndClosesEveryUnit) {
  const std::string f = Path("exit.txt");
  // The statement runs in a child process, so the unit is opened and lost there and the parent's
  // table is not touched. std::exit runs the atexit handlers, which must write the buffered record
  // and end the open one; the parent then reads the file.
  EXPECT_EXIT(
      {
        OpenUnit(kUnit, Params(f, OpenStatus::kNew));
        WriteRecord(kUnit, "buffered");
        WriteRecord(kUnit, "open", true);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadFile(f), "buffered\nopen\n");
}

// With record flush on, each complete record is in the file at once, so that a
// process killed without any exit handling leaves it there.
TEST_F(UnitsTest, RecordFlushPutsEveryRecordInTheFile) {
  const std::string f = Path("log.txt");
  EXPECT_EQ(SetRecordFlush(kUnit, true), kIosNotOpen);
  ASSERT_EQ(OpenUnit(kUnit, Params(f, OpenStatus::kNew)), 0);
  WriteRecord(kUnit, "before");
  // Switching it on also writes out what was already waiting: "before" was buffered and is in the
  // file right after this call.
  ASSERT_EQ(SetRecordFlush(kUnit, true), 0);
  EXPECT_EQ(ReadFile(f), "before\n");
  WriteRecord(kUnit, "one");
  EXPECT_EQ(ReadFile(f), "before\none\n");
  WriteRecord(kUnit, "open", true);
  EXPECT_EQ(ReadFile(f), "before\none\n");  // a record left open waits for its end
  WriteRecord(kUnit, " end");
  EXPECT_EQ(ReadFile(f), "before\none\nopen end\n");
  // std::_Exit runs no atexit handlers and flushes nothing, so "last" can be in the file only
  // because WriteRecord put it there itself.
  EXPECT_EXIT(
      {
        WriteRecord(kUnit, "last");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadFile(f), "before\none\nopen end\nlast\n");
  CloseUnit(kUnit);
}

TEST_F(UnitsTest, RealStandardStreamsInAChildProcess) {
  const std::string in = Path("stdin.txt"), out = Path("stdout.txt");
  WriteFile(in, "abc\r\nlast");
  auto child = [&] {
    // The streams are redirected in the child alone, so the test program keeps its own. Exit code
    // 9 sets a failed redirection apart from a wrong read.
    if (!std::freopen(in.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout)) std::exit(9);
    std::string a, b, c;
    // Input comes through the real standard input: CR LF is dropped, "last" counts without a line
    // end, and the third read must give -1.
    const bool ok = ReadRecord(5, a) == 0 && ReadRecord(5, b) == 0 && ReadRecord(5, c) == kIosEof;
    WriteRecord(6, a + "|" + b);
    WriteRecord(6, " PROMPT? ", true);  // left open: ended at exit
    // 4 means that all three reads gave the expected statuses, 5 that one did not. The texts are
    // judged by the parent, from the output file.
    std::exit(ok ? 4 : 5);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(4), "");
  EXPECT_EQ(ReadFile(out), "abc|last\n PROMPT? \n");
}

TEST(IosFromErrno, OneTableForTheSystemErrors) {
  struct Case {
    int err;
    // The direction matters for errors without an entry of their own: EIO is a write error or a
    // read error depending on it, while ENOSPC or EMFILE name their status directly.
    bool reading;
    int status;
  } cases[] = {
      {0, false, kIosOk},           {ENOENT, true, kIosFileNotFound}, {EEXIST, false, kIosFileExists},
      {EACCES, false, kIosAccessDenied}, {EROFS, false, kIosReadOnly}, {EMFILE, true, kIosTooManyFiles},
      {ENFILE, false, kIosTooManyFiles}, {ENOSPC, false, kIosNoSpace}, {EDQUOT, false, kIosNoSpace},
      {EIO, false, kIosWriteError},  {EIO, true, kIosReadError},       {EBADF, true, kIosReadError},
  };
  for (const Case& c : cases) EXPECT_EQ(IosFromErrno(c.err, c.reading), c.status) << c.err;
  // Opening has its own fallback for such errors, but shares the specific entries, as ENOENT
  // shows.
  EXPECT_EQ(IosFromOpenErrno(EIO), kIosOpenFailure);
  EXPECT_EQ(IosFromOpenErrno(ENOENT), kIosFileNotFound);
}

}  // namespace
}  // namespace platform
