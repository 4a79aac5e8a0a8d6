// Tests of the thin file layer: open flags, positioned transfers, the
// fault-injection seam and the case-insensitive name resolution.
#include "platform/osfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_dir.h"

namespace platform {
namespace {

// Runs the file layer against real files in the fixture's directory and compares return values,
// errno codes and the bytes left behind. The two helpers bridge text and bytes: B lends a string's
// characters as a span without copying, so the text must outlive the call, and ReadAt turns a
// positioned read back into a string. Faults and the transfer cap belong to the whole process, not
// to a descriptor, so the fixture clears them after each test. The tests that change the current
// directory save it first and go back at their end.
std::span<const std::byte> B(std::string_view s) { return {reinterpret_cast<const std::byte*>(s.data()), s.size()}; }

class OsFileTest : public testing::TempDirTest {
 protected:
  // Clearing comes before the base teardown, so that the base's work starts with no fault armed.
  // It also covers a test that an ASSERT ended early.
  void TearDown() override {
    OsClearFaultsForTest();
    TempDirTest::TearDown();
  }
  std::string ReadAt(int fd, std::size_t n, std::int64_t off) {
    // The string is made n long to serve as the buffer, then cut to the count read: asking 10
    // bytes of a 5-byte file gives a string of 5. A failed read records a test failure and yields
    // an empty string.
    std::string s(n, '\0');
    int err = 0;
    const std::int64_t r = OsPread(fd, {reinterpret_cast<std::byte*>(s.data()), n}, off, &err);
    EXPECT_GE(r, 0) << err;
    s.resize(r < 0 ? 0 : static_cast<std::size_t>(r));
    return s;
  }
};

TEST_F(OsFileTest, OpenFlags) {
  const std::string f = Path("w.dat");
  int err = 0;
  EXPECT_EQ(OsOpen(f, kOsRead | kOsWrite, &err), -1);
  EXPECT_EQ(err, ENOENT);
  int fd = OsOpen(f, kOsRead | kOsWrite | kOsCreate | kOsExclusive, &err);
  ASSERT_GE(fd, 0);
  // err still held ENOENT from the failed open above, so this shows that a successful open stores
  // 0.
  EXPECT_EQ(err, 0);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);  // never inherited by /bin/sh
  EXPECT_EQ(OsPwrite(fd, B("hello"), 0, &err), 5);
  EXPECT_EQ(OsClose(fd, &err), 0);
  EXPECT_EQ(OsOpen(f, kOsRead | kOsWrite | kOsCreate | kOsExclusive, &err), -1);
  EXPECT_EQ(err, EEXIST);
  fd = OsOpen(f, kOsRead | kOsWrite | kOsCreate, &err);  // existing contents kept
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ReadAt(fd, 10, 0), "hello");
  EXPECT_EQ(OsClose(fd, &err), 0);
  fd = OsOpen(f, kOsWrite | kOsTruncate, &err);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(OsFileSize(fd, &err), 0);
  EXPECT_EQ(OsClose(fd, &err), 0);
  EXPECT_TRUE(OsExists(f));
  EXPECT_EQ(OsAccess(f, W_OK, &err), 0);
  EXPECT_EQ(OsAccess(Path("none"), F_OK, &err), -1);
  EXPECT_EQ(err, ENOENT);
}

TEST_F(OsFileTest, DeleteOnCloseAndTemporaryFilesHaveNoName) {
  int err = 0;
  int fd = OsOpen(Path("SCR0020"), kOsRead | kOsWrite | kOsCreate | kOsExclusive | kOsDeleteOnClose, &err);
  ASSERT_GE(fd, 0);
  // The descriptor is still open here: the name is gone already, yet the write and read below
  // work.
  EXPECT_EQ(EntryCount(), 0u);
  EXPECT_EQ(OsPwrite(fd, B("data"), 0, &err), 4);
  EXPECT_EQ(ReadAt(fd, 4, 0), "data");
  EXPECT_EQ(OsClose(fd, &err), 0);

  fd = OsOpenTemp(dir_.string(), &err);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(EntryCount(), 0u);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(OsClose(fd, &err), 0);
  EXPECT_EQ(OsOpenTemp(Path("missing"), &err), -1);
  EXPECT_EQ(err, ENOENT);
}

TEST_F(OsFileTest, PositionedTransfersWith64BitOffsets) {
  int err = 0;
  const int fd = OsOpen(Path("big.dat"), kOsRead | kOsWrite | kOsCreate, &err);
  ASSERT_GE(fd, 0);
  // The braces make the shift 64-bit; 5 << 30 does not fit a 32-bit int. An offset cut to 32 bits
  // would land at 1 GiB + 3, which the size check below would show.
  const std::int64_t far = (std::int64_t{5} << 30) + 3;  // beyond 4 GiB
  ASSERT_EQ(OsPwrite(fd, B("QUAR"), far, &err), 4) << OsErrorText(err);
  EXPECT_EQ(OsFileSize(fd, &err), far + 4);
  EXPECT_EQ(ReadAt(fd, 4, far), "QUAR");
  EXPECT_EQ(ReadAt(fd, 10, far + 2), "AR");  // short only at the end of the file
  EXPECT_EQ(ReadAt(fd, 10, far + 100), "");
  EXPECT_EQ(OsTruncate(fd, 6, &err), 0);
  EXPECT_EQ(OsFileSize(fd, &err), 6);
  EXPECT_EQ(OsSync(fd, &err), 0);
  EXPECT_EQ(OsClose(fd, &err), 0);
  // The descriptor is closed by now, so a call that reached the system would fail; 0 shows that an
  // empty buffer is answered before that.
  EXPECT_EQ(OsPread(fd, {}, 0, &err), 0);  // nothing asked: nothing done
}

TEST_F(OsFileTest, ShortTransfersAreLoopedToTheEnd) {
  // With 3 bytes per call the 1000 bytes take 334 calls each way, the last one for a single byte.
  // The start at offset 10 checks that each piece is placed relative to the given offset.
  OsShortTransfersForTest(3);
  int err = 0;
  const int fd = OsOpen(Path("s.dat"), kOsRead | kOsWrite | kOsCreate, &err);
  ASSERT_GE(fd, 0);
  std::string data;
  for (int i = 0; i < 1000; ++i) data += static_cast<char>('a' + i % 26);
  EXPECT_EQ(OsPwrite(fd, B(data), 10, &err), 1000);
  EXPECT_EQ(ReadAt(fd, 1000, 10), data);
  EXPECT_EQ(OsClose(fd, &err), 0);
}

TEST_F(OsFileTest, FaultInjectionCountsDownToTheNthCall) {
  int err = 0;
  const int fd = OsOpen(Path("f.dat"), kOsRead | kOsWrite | kOsCreate, &err);
  ASSERT_GE(fd, 0);
  // Each one-byte write below is a single system call, so calls of OsPwrite and counted calls
  // agree: "1" and "2" pass, "3" fails.
  OsFailNthForTest(OsOp::kWrite, 3, ENOSPC);
  EXPECT_EQ(OsPwrite(fd, B("1"), 0, &err), 1);
  EXPECT_EQ(OsPwrite(fd, B("2"), 1, &err), 1);
  EXPECT_EQ(OsPwrite(fd, B("3"), 2, &err), -1);
  EXPECT_EQ(err, ENOSPC);
  EXPECT_EQ(OsPwrite(fd, B("4"), 3, &err), 1);  // once only
  EXPECT_EQ(OsInjectedFailuresForTest(OsOp::kWrite), 1);

  // Arming again starts a new countdown: "5" passes, "6" and "7" fail. The tally of injected
  // failures carries on across it, hence 1 + 2 = 3 below.
  OsFailNthForTest(OsOp::kWrite, 2, EIO, true);
  EXPECT_EQ(OsPwrite(fd, B("5"), 4, &err), 1);
  EXPECT_EQ(OsPwrite(fd, B("6"), 5, &err), -1);
  EXPECT_EQ(OsPwrite(fd, B("7"), 6, &err), -1);  // persistent
  EXPECT_EQ(err, EIO);
  EXPECT_EQ(OsInjectedFailuresForTest(OsOp::kWrite), 3);
  OsFailNthForTest(OsOp::kWrite, 0, 0);  // disarmed
  EXPECT_EQ(OsPwrite(fd, B("8"), 7, &err), 1);
  // The failed writes at offsets 2, 5 and 6 left holes that read as zeros. The literal is split
  // because "\045" would be read as one octal escape, and the length 8 keeps the embedded zeros
  // from ending the string.
  EXPECT_EQ(ReadAt(fd, 10, 0), std::string("12\0" "45\0\0" "8", 8));

  // Each kind has its own slot; a failing loop stops part way.
  OsShortTransfersForTest(2);
  // With the cap of 2, the 6-byte read needs three calls. The second fails, and the result is -1,
  // not the 2 bytes already read.
  OsFailNthForTest(OsOp::kRead, 2, EIO);
  std::byte buf[6];
  EXPECT_EQ(OsPread(fd, buf, 0, &err), -1);
  EXPECT_EQ(err, EIO);
  OsFailNthForTest(OsOp::kSync, 1, EIO);
  EXPECT_EQ(OsSync(fd, &err), -1);
  OsFailNthForTest(OsOp::kClose, 1, EIO);
  EXPECT_EQ(OsClose(fd, &err), -1);
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed all the same
  OsClearFaultsForTest();
  EXPECT_EQ(OsInjectedFailuresForTest(OsOp::kWrite), 0);
}

TEST_F(OsFileTest, RemoveAndRename) {
  int err = 0;
  WriteFile(Path("a"), "A");
  WriteFile(Path("b"), "B");
  EXPECT_EQ(OsRename(Path("a"), Path("b"), &err), 0);  // replaces b
  EXPECT_EQ(ReadFile(Path("b")), "A");
  EXPECT_FALSE(OsExists(Path("a")));
  EXPECT_EQ(OsRename(Path("a"), Path("c"), &err), -1);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(OsRemove(Path("b"), &err), 0);
  EXPECT_EQ(OsRemove(Path("b"), &err), -1);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(OsErrorText(ENOENT), std::strerror(ENOENT));
  EXPECT_EQ(OsErrorText(ENOSPC), std::strerror(ENOSPC));
}

TEST_F(OsFileTest, StatModesAndLinks) {
  int err = 0;
  WriteFile(Path("f"), "12345");
  // The mode is set explicitly because the one a new file gets depends on the umask.
  ASSERT_EQ(OsChmod(Path("f"), 0640, &err), 0);
  // The target "f" is relative to the link's own directory, so the link works whatever the current
  // directory is.
  std::filesystem::create_symlink("f", dir_ / "link");
  OsFileInfo file, link, through;
  ASSERT_EQ(OsStat(Path("f"), true, &file, &err), 0);
  EXPECT_FALSE(file.is_dir);
  EXPECT_EQ(file.mode, 0640u);
  EXPECT_EQ(file.size, 5);
  ASSERT_EQ(OsStat(Path("link"), false, &link, &err), 0);
  EXPECT_TRUE(link.is_link);
  ASSERT_EQ(OsStat(Path("link"), true, &through, &err), 0);
  EXPECT_FALSE(through.is_link);
  EXPECT_EQ(through.ino, file.ino);
  EXPECT_EQ(through.dev, file.dev);
  std::string real;
  ASSERT_EQ(OsRealPath(Path("link"), &real, &err), 0);
  // Compared with the canonical name, not Path("f"), since the temporary directory may itself be
  // reached through a link.
  EXPECT_EQ(real, std::filesystem::canonical(dir_ / "f").string());
  EXPECT_EQ(OsStat(Path("none"), true, &file, &err), -1);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(OsRealPath(Path("none"), &real, &err), -1);
  EXPECT_EQ(err, ENOENT);
  const int fd = OsOpen(Path("f"), kOsRead, &err);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(OsChmodFd(fd, 0600, &err), 0);
  OsClose(fd, &err);
  ASSERT_EQ(OsStat(Path("f"), true, &file, &err), 0);
  EXPECT_EQ(file.mode, 0600u);
}

TEST_F(OsFileTest, RenameNoReplaceAndTemporaryNames) {
  int err = 0;
  WriteFile(Path("a"), "A");
  WriteFile(Path("b"), "B");
  EXPECT_EQ(OsRenameNoReplace(Path("a"), Path("b"), &err), -1);
  EXPECT_EQ(err, EEXIST);
  EXPECT_EQ(ReadFile(Path("b")), "B");
  EXPECT_EQ(OsRenameNoReplace(Path("a"), Path("c"), &err), 0);
  EXPECT_EQ(ReadFile(Path("c")), "A");
  // The no-replace variant counts as a kRename call. Since "c" exists and "d" does not, EIO can
  // only come from the injection.
  OsFailNthForTest(OsOp::kRename, 1, EIO);
  EXPECT_EQ(OsRenameNoReplace(Path("c"), Path("d"), &err), -1);
  EXPECT_EQ(err, EIO);

  // The call writes the chosen name over the template, so each call needs its own copy.
  std::string t1 = Path("tmp.XXXXXX"), t2 = t1;
  const int f1 = OsMakeTemp(&t1, &err), f2 = OsMakeTemp(&t2, &err);
  ASSERT_GE(f1, 0);
  ASSERT_GE(f2, 0);
  EXPECT_NE(t1, t2);
  EXPECT_TRUE(OsExists(t1));
  // rfind with position 0 tests for a prefix: the part before the X's must be unchanged.
  EXPECT_EQ(t1.rfind(Path("tmp."), 0), 0u);
  OsClose(f1, &err);
  OsClose(f2, &err);
}

TEST_F(OsFileTest, DirectoriesListedMadeRemovedAndChanged) {
  int err = 0;
  ASSERT_EQ(OsMakeDir(Path("d"), &err), 0);
  EXPECT_EQ(OsMakeDir(Path("d"), &err), -1);
  EXPECT_EQ(err, EEXIST);
  std::filesystem::create_directories(dir_ / "d" / "sub");
  WriteFile(Path("d/x"), "");
  WriteFile(Path("d/sub/y"), "");
  WriteFile(Path("outside"), "keep");
  std::filesystem::create_symlink(dir_ / "outside", dir_ / "d" / "link");
  std::vector<std::string> names;
  ASSERT_EQ(OsListDir(Path("d"), &names, &err), 0);
  // The listing order is up to the system, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"link", "sub", "x"}));
  // names still holds three entries from the listing above, so finding it empty afterwards shows
  // that a failure clears it.
  EXPECT_EQ(OsListDir(Path("none"), &names, &err), -1);
  EXPECT_TRUE(names.empty());

  // A link to a directory is not entered; the tree goes, the link's target stays.
  std::filesystem::create_symlink(dir_ / "d", dir_ / "dlink");
  EXPECT_EQ(OsRemoveTree(Path("dlink")), -1);
  EXPECT_TRUE(OsExists(Path("d/x")));
  EXPECT_EQ(OsRemoveTree(Path("d")), 0);
  EXPECT_FALSE(OsExists(Path("d")));
  EXPECT_EQ(ReadFile(Path("outside")), "keep");

  std::string before, now;
  ASSERT_EQ(OsCurrentDir(&before, &err), 0);
  ASSERT_EQ(OsChangeDir(dir_.string(), &err), 0);
  ASSERT_EQ(OsCurrentDir(&now, &err), 0);
  EXPECT_EQ(now, std::filesystem::canonical(dir_).string());
  EXPECT_EQ(OsChangeDir(Path("none"), &err), -1);
  EXPECT_EQ(err, ENOENT);
  // The failed change above must not matter here: before was saved ahead of the first change, and
  // the process is put back there.
  ASSERT_EQ(OsChangeDir(before, &err), 0);
}

TEST_F(OsFileTest, ResolveNameComponentByComponent) {
  std::filesystem::create_directories(dir_ / "Models" / "Sub");
  WriteFile(Path("Models/Sub/Plate.FEM"), "");
  // Each pair differs only in case, which needs a case-sensitive file system. "Twin" matches
  // neither name exactly and both by case, while "exact" has an exact match that settles it.
  WriteFile(Path("Models/twin"), "");
  WriteFile(Path("Models/TWIN"), "");
  WriteFile(Path("Models/exact"), "");
  WriteFile(Path("Models/EXACT"), "");
  const std::string d = dir_.string() + "/";
  // For MODELS/NONE/PLATE.FEM, MODELS becomes Models, NONE matches no entry and stays, and
  // PLATE.FEM then has no directory to be looked up in. Doubled and trailing slashes come through
  // unchanged.
  struct Case {
    std::string name, expected;
  } cases[] = {
      {d + "Models/Sub/Plate.FEM", d + "Models/Sub/Plate.FEM"},  // exact
      {d + "MODELS/SUB/PLATE.FEM", d + "Models/Sub/Plate.FEM"},  // each component by case
      {d + "models/sub/NEW.FEM", d + "Models/Sub/NEW.FEM"},      // missing last: as built
      {d + "MODELS/NONE/PLATE.FEM", d + "Models/NONE/PLATE.FEM"},  // nothing below a missing one
      {d + "Models/Twin", d + "Models/Twin"},                    // two candidates: as built
      {d + "Models/exact", d + "Models/exact"},                  // exact wins over a case twin
      {d + "MODELS//SUB/", d + "Models//Sub/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveName(c.name), c.expected) << c.name;
  // Relative names stay relative.
  const auto cwd = std::filesystem::current_path();
  // Relative names are looked up from the current directory, so it moves to the one holding
  // Models. The checks that follow are EXPECTs, which do not return on failure, so the step back
  // is still reached.
  std::filesystem::current_path(dir_);
  EXPECT_EQ(ResolveName("MODELS/sub/plate.fem"), "Models/Sub/Plate.FEM");
  EXPECT_EQ(ResolveName("./models"), "./Models");
  std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace platform
