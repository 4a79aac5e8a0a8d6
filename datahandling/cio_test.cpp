// Tests of the direct-access file routines and the CIO unit layer.
#include "datahandling/cio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>
#include <algorithm>

#include "datahandling/ciofiles.h"
#include "datahandling/dhs_test_util.h"
#include "datahandling/msgfile.h"
#include "platform/osfile.h"

namespace quardo {
namespace {

using testing::DhsTest;

class CioTest : public DhsTest {
 protected:
  void SetUp() override {
    DhsTest::SetUp();
    DHSPAR().area.assign(2000, 0);
    DHSPAR().area_len = 1999;
    DHSPAR().next_free = 1;
  }
  // A direct scratch file with sector NWS at packet 1.
  void Scratch(std::int32_t nws) {
    std::int32_t iu = 20, mx = 0;
    ASSERT_EQ(ISCR00(iu, nws, mx), 0);
    ASSERT_EQ(iu, 1);
    EXPECT_EQ(mx, 2147483640);
  }
};

TEST_F(CioTest, Icat00ChecksArgumentsInOrder) {
  std::int32_t mx = 0, istat = 9;
  EXPECT_EQ(ICAT00(0, 0, mx, -1, " ", istat, 7), -1);
  EXPECT_TRUE(Printed("INDU less equal 0"));
  EXPECT_FALSE(Printed("NWS less equal 0"));
  struct Case {
    std::int32_t nws, iu, istat, iorg, code;
  } cases[] = {{0, 1, 5, 2, -2}, {1, 1, 4, 2, -3}, {1, 1, 5, 3, -4}, {1, -1, 5, 2, -5}};
  for (const Case& c : cases) {
    std::int32_t st = c.istat;
    EXPECT_EQ(ICAT00(1, c.nws, mx, c.iu, " ", st, c.iorg), c.code);
  }
}

TEST_F(CioTest, ScratchNameGetsTheStemAndUnitDigits) {
  Scratch(1024);
  EXPECT_TRUE(Printed(" Direct file opened: " + dir_.string() + "/"));
  EXPECT_TRUE(Printed("SCR0020"));
  EXPECT_TRUE(Printed(" File is native"));
  // The scratch file's name is gone at once.
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(CioTest, SectorRules) {
  Scratch(1024);
  std::int32_t one[1] = {42};
  out_.clear();
  EXPECT_EQ(IOUT00(1, 1, one, 1000, 1), -1);
  EXPECT_TRUE(Printed(" *** Transfer address not at start of sector :       1000"));
  // One word writes a whole sector, padded with zeros (never past the array).
  EXPECT_EQ(IOUT00(1, 1, one, 0, 1), 1024);
  EXPECT_EQ(AW(1), 1024);
  std::vector<std::int32_t> buf(2048, -1);
  EXPECT_EQ(IINP00(1, 2048, buf.data(), 0, 1), 1024);  // cut at the end of data
  EXPECT_EQ(buf[0], 42);
  EXPECT_EQ(buf[1023], 0);
  EXPECT_EQ(buf[1024], -1);
  out_.clear();
  EXPECT_EQ(IINP00(1, 1024, buf.data(), 1024, 1), -3);  // at the end: no message
  EXPECT_TRUE(out_.empty());
  EXPECT_EQ(IINP00(1, 0, buf.data(), 0, 1), 0);
  EXPECT_TRUE(Printed("Warning: Called with zero words"));
}

TEST_F(CioTest, TransferCounters) {
  Scratch(4);
  std::int32_t w[4] = {1, 2, 3, 4};
  IOUT00(1, 4, w, 0, 1);
  EXPECT_EQ(ITRN00(1, 1), 0);  // not counting
  ITRB00(1);
  IOUT00(1, 4, w, 4, 1);
  IINP00(1, 4, w, 0, 1);
  EXPECT_EQ(ITRN00(1, 1), 8);
  EXPECT_EQ(ITRN00(1, 1), 0);
  EXPECT_EQ(ISIZ00(1), 8);
  ITRE00(1);
  EXPECT_EQ(AW(1 + 5), -1);
}

TEST_F(CioTest, FullDeviceAndShortWritesFail) {
  Scratch(1024);
  std::vector<std::int32_t> w(1024, 5);
  CioFailNthTransferForTest(1, 1, 0);  // the write makes no progress
  EXPECT_EQ(IOUT00(1, 1024, w.data(), 0, 1), -7);
  EXPECT_EQ(DHSPAR().IERR, -7);
  EXPECT_TRUE(Printed("Error status from direct access CIO write:"));
  DHSPAR().IERR = 0;
  CioFailNthTransferForTest(1, 1, EIO);
  EXPECT_EQ(IOUT00(1, 1024, w.data(), 0, 1), -1);
  EXPECT_EQ(DHSPAR().IERR, 0);
  CioFailNthTransferForTest(2, 1, EIO);
  IOUT00(1, 1024, w.data(), 0, 1);
  EXPECT_LT(IINP00(1, 1024, w.data(), 0, 1), 0);
  EXPECT_TRUE(Printed("Error status from direct access CIO read:"));
}

TEST_F(CioTest, SinFilesFromTheOtherByteOrderAreReadSwapped) {
  // First word 70000 in the other byte order, then "QUAR", then 7.
  std::int32_t w[3] = {static_cast<std::int32_t>(__builtin_bswap32(70000)), QuarWord(),
                       static_cast<std::int32_t>(__builtin_bswap32(7))};
  platform::testing::WriteFile(dir_ / "m.sin", std::string(reinterpret_cast<char*>(w), 12));
  std::int32_t mx = 0, istat = kCioOld;
  ASSERT_EQ(ICAT00(1, 1, mx, 30, (dir_ / "m.sin").string(), istat, 2), 0);
  EXPECT_EQ(istat, kCioRead);
  EXPECT_TRUE(Printed(" File is swapped, only read access is allowed."));
  EXPECT_TRUE(Printed(" File is swapped (autodetect)"));
  std::int32_t r[3] = {};
  EXPECT_EQ(IINP00(1, 3, r, 0, 1), 3);
  EXPECT_EQ(r[0], 70000);
  EXPECT_EQ(r[2], 7);
  ICLO00(1);
  // The same words under a name that does not end in ".SIN" are native.
  platform::testing::WriteFile(dir_ / "m.sinx", std::string(reinterpret_cast<char*>(w), 12));
  out_.clear();
  istat = kCioOld;
  ASSERT_EQ(ICAT00(1, 1, mx, 30, (dir_ / "m.sinx").string(), istat, 2), 0);
  EXPECT_EQ(istat, 3);
  EXPECT_TRUE(Printed(" File is native"));
  ICLO00(1);
}

TEST_F(CioTest, CioOpenAndRename) {
  std::int32_t err = 0, fd = 0, nw = 0;
  CioOpen(kCioOld, err, fd, nw, std::string(513, 'a'));
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(err, 0);
  platform::testing::WriteFile(dir_ / "f", "123456789");
  CioOpen(kCioNew, err, fd, nw, (dir_ / "f").string());
  EXPECT_LT(fd, 0);
  CioOpen(kCioUnknown, err, fd, nw, (dir_ / "f").string() + "   ");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(nw, 2);
  std::int32_t res = 0;
  CioClose(fd, err, res);
  std::int32_t st = 0;
  CioRename((dir_ / "none").string(), (dir_ / "f").string(), err, st);
  EXPECT_EQ(st, 1);
  platform::testing::WriteFile(dir_ / "g", "x");
  CioRename((dir_ / "g").string(), (dir_ / "f").string(), err, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(platform::testing::ReadFile(dir_ / "f"), "x");
}

// A scratch file's pages that no write reached read as zeros (answered without the
// system); every page that a write reached, whole or in part, reads what it holds;
// the size decides short reads; an armed read failure still fails.
TEST_F(CioTest, ScratchPagesReadWhatWasWritten) {
  std::int32_t err = 0, fd = 0, nw = -1, res = 0;
  CioOpen(kCioScratch, err, fd, nw, (dir_ / "scr").string());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(nw, 0);
  constexpr std::int32_t kPage = 1024;  // words
  CioExtend(fd, 4 * kPage, err, res);
  ASSERT_EQ(res, 0);
  std::vector<std::int32_t> w(kPage), r(3 * kPage, -1);
  for (std::int32_t i = 0; i < kPage; ++i) w[static_cast<std::size_t>(i)] = i + 1;
  CioTransfer(fd, 1, kPage, kPage, w.data(), err, res);  // page 1 whole
  ASSERT_EQ(res, kPage);
  CioTransfer(fd, 1, 3 * kPage + 5, 2, w.data(), err, res);  // two words of page 3
  ASSERT_EQ(res, 2);
  auto read = [&](std::int64_t ip, std::int32_t n) {
    std::fill(r.begin(), r.end(), -1);
    CioTransfer(fd, 2, ip, n, r.data(), err, res);
    return res;
  };
  auto expect_words = [&](std::int32_t from, std::int32_t to, std::int32_t first) {
    for (std::int32_t i = from; i < to; ++i) {
      ASSERT_EQ(r[static_cast<std::size_t>(i)], first == 0 ? 0 : first + i - from) << i;
    }
  };
  EXPECT_EQ(read(0, kPage), kPage);
  expect_words(0, kPage, 0);
  EXPECT_EQ(read(0, 3 * kPage), 3 * kPage);  // zeros, page 1, zeros
  expect_words(0, kPage, 0);
  expect_words(kPage, 2 * kPage, 1);
  expect_words(2 * kPage, 3 * kPage, 0);
  EXPECT_EQ(read(3 * kPage, kPage), kPage);
  expect_words(0, 5, 0);
  expect_words(5, 7, 1);
  expect_words(7, kPage, 0);
  EXPECT_EQ(read(4 * kPage, kPage), 0);               // at the end
  EXPECT_EQ(read(3 * kPage + kPage / 2, kPage), kPage / 2);  // across the end
  // Cut below page 1 and grown again: page 1 reads as zeros.
  CioExtend(fd, kPage / 2, err, res);
  ASSERT_EQ(res, 0);
  EXPECT_EQ(read(kPage, kPage), 0);
  CioExtend(fd, 4 * kPage, err, res);
  ASSERT_EQ(res, 0);
  EXPECT_EQ(read(0, 2 * kPage), 2 * kPage);
  expect_words(0, 2 * kPage, 0);
  // A failure armed for the next read comes, on an untouched page too.
  CioFailNthTransferForTest(2, 1, EIO);
  EXPECT_EQ(read(2 * kPage, kPage), -1);
  EXPECT_EQ(err, EIO);
  CioFailNthTransferForTest(0, 0, 0);
  platform::OsClearFaultsForTest();
  EXPECT_EQ(read(2 * kPage, kPage), kPage);
  // A write that fails leaves its page to the system: it reads what the file holds.
  CioFailNthTransferForTest(1, 1, 0);
  CioTransfer(fd, 1, 2 * kPage, kPage, w.data(), err, res);
  EXPECT_LT(res, 0);
  CioFailNthTransferForTest(0, 0, 0);
  platform::OsClearFaultsForTest();
  EXPECT_EQ(read(2 * kPage, kPage), kPage);
  expect_words(0, kPage, 0);
  CioClose(fd, err, res);
  EXPECT_EQ(res, 0);
}

}  // namespace
}  // namespace quardo

namespace quardo {
namespace {

// Sequential files: records of NWS words, rewind and backspace; the transfer
// counter and the end of data follow the records.
TEST_F(CioTest, SequentialScratchRecords) {
  std::int32_t iu = -21, mx = 0;
  ASSERT_EQ(ISCR00(iu, 3, mx), 0);
  EXPECT_EQ(mx, 1000000000);
  EXPECT_EQ(AW(iu + 4), 1);  // sequential
  const std::int32_t a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  ITRB00(iu);
  EXPECT_EQ(ITPO00(iu, a), 3);
  EXPECT_EQ(ITPO00(iu, b), 3);
  EXPECT_EQ(AW(iu), 6);      // last word written
  EXPECT_EQ(AW(iu + 1), 7);  // next record's first word
  EXPECT_EQ(ITPR00(iu), 0);
  std::int32_t r[3] = {};
  EXPECT_EQ(ITPI00(iu, r), 3);
  EXPECT_EQ(r[2], 3);
  EXPECT_EQ(ITPI00(iu, r), 3);
  EXPECT_EQ(r[0], 4);
  EXPECT_EQ(ITPB00(iu), 0);
  EXPECT_EQ(ITPI00(iu, r), 3);
  EXPECT_EQ(r[1], 5);
  EXPECT_EQ(ITRN00(iu, iu), 15);
  EXPECT_LT(ITPI00(iu, r), 0);  // past the last record
  EXPECT_TRUE(Printed("Error reading on unit:"));
  EXPECT_EQ(ICLO00(iu), 0);
}

TEST_F(CioTest, RecordFileDirectAccessAndBackups) {
  platform::OpenParams p;
  p.file = (dir_ / "d.dat").string();
  p.status = platform::OpenStatus::kNew;
  p.access = platform::Access::kDirect;
  p.form = platform::Form::kUnformatted;
  p.recl = 8;
  ASSERT_EQ(platform::OpenUnit(40, p), 0);
  std::int32_t w[2] = {7, 8}, r[2] = {};
  EXPECT_EQ(IDIR00(1, 40, 2, w, 2), 0);
  EXPECT_EQ(IDIR00(2, 40, 2, r, 2), 0);
  EXPECT_EQ(r[1], 8);
  EXPECT_EQ(IDIR00(2, 40, 5, r, 2), -3);
  EXPECT_EQ(IDIR00(3, 40, 1, r, 2), -999);
  platform::CloseUnit(40);
  EXPECT_EQ(DAOP00((dir_ / "d.dat").string(), 1), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "d.dat.bak"));
  EXPECT_EQ(DAOP00((dir_ / "none").string(), 1), 0);
}

TEST_F(CioTest, MessageFileHelpers) {
  EXPECT_EQ(MSGA00("text"), 0);
  EXPECT_TRUE(Printed(" ROUTINE MSGA00 CALLED:"));
  EXPECT_EQ(MSGW00(), 0);
  EXPECT_TRUE(Printed(" DUMMY ROUTINE MSGW00 CALLED:"));
  std::int32_t packed;
  std::memcpy(&packed, "ABCD", 4);
  out_.clear();
  CMSGW0(3, &packed);
  ASSERT_EQ(out_.size(), 2u);
  EXPECT_EQ(out_[1].substr(0, 4), " ABC");
}

}  // namespace
}  // namespace quardo
