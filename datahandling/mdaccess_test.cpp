// Tests of the opening, the MD-file word access and the buffer pool.
#include "datahandling/mdaccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <vector>

#include "datahandling/cio.h"
#include "datahandling/dhs_test_util.h"
#include "datahandling/cdarrays.h"
#include "datahandling/pool.h"

namespace quardo {
namespace {

using testing::DhsTest;

std::vector<std::int32_t> Iota(std::size_t n, std::int32_t from) {
  std::vector<std::int32_t> v(n);
  std::iota(v.begin(), v.end(), from);
  return v;
}

TEST_F(DhsTest, DefaultOpeningLaysOutTheProgramsPool) {
  OpenOne();
  ASSERT_EQ(DHSPAR().IERR, 0);
  EXPECT_EQ(DHSPAR().nhash, 5231);
  EXPECT_EQ(DHSPAR().nbuf, 966 + 777);
  EXPECT_TRUE(Printed("1    CONTROL INFORMATION FROM QUARDO DATA HANDLING SYSTEM."));
  EXPECT_TRUE(Printed("     Subroutine library version : QUARDO 8.3-11 / 9-MAR-2009/SP"));
  EXPECT_TRUE(Printed("     MD-FILE    1 OPENED ON UNIT  11 WITH INDEX   1 MAX LENGTH="
                      "  2147483640 WORDS AND BLOCKSIZE=  1024"));
  EXPECT_TRUE(Printed("     MD-FILE    1 IS SET TO SINGLE PRECISION WORD ADDRESSABLE DATA TRANSFER"));
  EXPECT_TRUE(Printed("HASHING TABLE WITH   5231 ENTRIES"));
  EXPECT_TRUE(Printed("NUMBER OF BUFFERS=  966"));
  EXPECT_TRUE(Printed("NUMBER OF BUFFERS=  777"));
  EXPECT_EQ(MdPacketWord(1, 13), 1);
  EXPECT_EQ(MdPacketWord(1, 14), 1);
  EXPECT_EQ(MdPacketWord(1, 19), 0);
}

TEST_F(DhsTest, Open00Limits) {
  struct Case {
    std::int32_t ncda, nmdf, unit, ierr;
  } cases[] = {{0, 26, -11, -3}, {201, 1, -11, -2}, {0, 1, 11, -2}, {200, 0, 0, 0}};
  for (const Case& c : cases) {
    DhsCloseFiles();
    std::int32_t ncda = c.ncda, nsf = 0, nwr = 0;
    std::vector<std::int32_t> mnws(26, 1), mmdfu(26, c.unit);
    std::int32_t mnwsr[1] = {0};
    const std::int32_t mcdfu[2] = {0, 0}, msfu[1] = {0};
    OPEN00(ncda, c.nmdf, nsf, nwr, mnwsr, mnws, mcdfu, mmdfu, msfu);
    EXPECT_EQ(DHSPAR().IERR, c.ierr) << c.ncda << " " << c.nmdf;
    if (c.ierr == 0) {
      EXPECT_EQ(nwr, 1024);  // NWR 0 keeps the buffer size
    }
  }
  EXPECT_TRUE(Printed(" *** ERROR RETURN FROM OPEN00 ***"));
}

TEST_F(DhsTest, WordAccessBoundsFollowTheHighestWordWritten) {
  OpenOne();
  std::vector<std::int32_t> buf(1024);
  std::int64_t ipt = 5;
  MAWS02(1, ipt, 0, buf.data());
  EXPECT_EQ(ipt, 5);
  ipt = 1;
  MARS02(1, ipt, 1, buf.data());
  EXPECT_EQ(DHSPAR().IERR, -3);
  EXPECT_TRUE(Printed("Attempt to read outside written data."));
  out_.clear();
  MARS02(1, ipt, 1, buf.data());  // returns at once while the flag is negative
  EXPECT_TRUE(out_.empty());
  DHSPAR().IERR = 0;
  const auto w = Iota(1024, 1);
  ipt = 1;
  MAWS02(1, ipt, 1024, w.data());
  ASSERT_EQ(DHSPAR().IERR, 0);
  EXPECT_EQ(ipt, 1025);
  EXPECT_EQ(MdPacketWord(1, 19), 1024);
  ipt = 25;
  MARS02(1, ipt, 1000, buf.data());
  ASSERT_EQ(DHSPAR().IERR, 0);
  EXPECT_EQ(buf[0], 25);
  EXPECT_EQ(buf[999], 1024);
  ipt = 1025;
  MARS02(1, ipt, 1, buf.data());
  EXPECT_EQ(DHSPAR().IERR, -3);
  DHSPAR().IERR = 0;
  ipt = 1;
  MAWS02(0, ipt, 1, w.data());
  EXPECT_EQ(DHSPAR().IERR, -2);
  DHSPAR().IERR = 0;
  ipt = 1;
  MAWS02(2, ipt, 1, w.data());
  EXPECT_EQ(DHSPAR().IERR, -2);
}

TEST_F(DhsTest, UnbufferedFilesMoveWholeSectors) {
  OpenOne(-512);
  ASSERT_EQ(DHSPAR().IERR, 0);
  EXPECT_TRUE(Printed("UNBUFFERED DATA TRANSFER WITH SECTOR SIZE   512 VARIABLES"));
  std::int32_t v[1] = {9};
  std::int64_t ipt = 513;
  MAWS02(1, ipt, 1, v);
  ASSERT_EQ(DHSPAR().IERR, 0);
  EXPECT_EQ(ipt, 1025);
  ipt = 513;
  std::int32_t r[1] = {0};
  MARS02(1, ipt, 1, r);
  EXPECT_EQ(r[0], 9);
  ipt = 100;
  MAWS02(1, ipt, 1, v);
  EXPECT_EQ(DHSPAR().IERR, -5);
  EXPECT_TRUE(Printed("Pointer is not a sector boundary on direct transfer."));
}

class SmallPoolTest : public DhsTest {
 protected:
  // LENGT 4600 and no extended buffer leave 4 buffers.
  void SetUp() override {
    DhsTest::SetUp();
    OpenOne(1, 4600, 0);
    ASSERT_EQ(DHSPAR().IERR, 0);
    ASSERT_EQ(DHSPAR().nbuf, 4);
  }
  void WriteBlock(std::int64_t block, std::int32_t value, std::int32_t nw = 1024) {
    std::vector<std::int32_t> w(static_cast<std::size_t>(nw), value);
    std::int64_t ipt = block * 1024 + 1;
    MAWS02(1, ipt, nw, w.data());
    ASSERT_EQ(DHSPAR().IERR, 0);
  }
  std::int32_t ReadWord(std::int64_t ipt) {
    std::int32_t v = -99;
    MARS02(1, ipt, 1, &v);
    EXPECT_EQ(DHSPAR().IERR, 0);
    return v;
  }
  std::int64_t FileWords() { return AW(1); }  // end of data of the CIO packet
};

TEST_F(SmallPoolTest, OneWordMakesTheFileOneBlockOfZeros) {
  std::int32_t v[1] = {5};
  std::int64_t ipt = 1;
  MAWS02(1, ipt, 1, v);
  EXPECT_EQ(FileWords(), 1024);
  EXPECT_EQ(ReadWord(1), 5);
  MdPacketWord(1, 19) = 1024;
  EXPECT_EQ(ReadWord(1024), 0);
}

TEST_F(SmallPoolTest, LeastRecentlyUsedBlockIsWrittenBackOnce) {
  for (int b = 0; b < 4; ++b) WriteBlock(b, 100 + b, 10);
  EXPECT_EQ(PoolStatsForTest().writebacks, 0);
  EXPECT_EQ(ReadWord(1), 100);  // block 0 is now the most recent
  WriteBlock(4, 104, 10);
  EXPECT_EQ(PoolStatsForTest().writebacks, 1);  // block 1 went
  const std::int64_t reads = PoolStatsForTest().reads;
  EXPECT_EQ(ReadWord(1), 100);
  EXPECT_EQ(PoolStatsForTest().reads, reads);  // block 0 still held
  for (int b = 0; b < 5; ++b) EXPECT_EQ(ReadWord(b * 1024 + 1), 100 + b) << b;
}

TEST_F(SmallPoolTest, LargeTransfersBypassThePoolAndStayInStep) {
  WriteBlock(0, 1, 1024);
  for (int b = 1; b < 25; ++b) WriteBlock(b, 1, 1024);
  // A dirty held block inside the range of a direct read.
  WriteBlock(24, 7, 10);
  std::vector<std::int32_t> big(20000);
  const std::int64_t direct = PoolStatsForTest().direct;
  std::int64_t ipt = 1;
  std::vector<std::int32_t> all(25 * 1024);
  MARS02(1, ipt, 25 * 1024, all.data());
  ASSERT_EQ(DHSPAR().IERR, 0);
  EXPECT_EQ(PoolStatsForTest().direct, direct + 1);
  EXPECT_EQ(all[24 * 1024], 7);
  EXPECT_EQ(all[24 * 1024 + 10], 1);
  // A direct write over a dirty block: the later write-back must not undo it.
  WriteBlock(3, 8, 10);
  std::vector<std::int32_t> twos(20480, 2);
  ipt = 1;
  MAWS02(1, ipt, 20480, twos.data());
  ASSERT_EQ(DHSPAR().IERR, 0);
  EXPECT_EQ(ReadWord(3 * 1024 + 1), 2);
  for (int b = 30; b < 36; ++b) WriteBlock(b, 3, 10);  // evicts every held block
  EXPECT_EQ(ReadWord(3 * 1024 + 1), 2);
  // A read of 100 words goes through the pool.
  const std::int64_t d2 = PoolStatsForTest().direct;
  ipt = 1;
  MARS02(1, ipt, 100, big.data());
  EXPECT_EQ(PoolStatsForTest().direct, d2);
}

TEST_F(SmallPoolTest, CollidingBlocksAreBothFound) {
  const std::int64_t h = DHSPAR().nhash;
  // Blocks 0 and h have the same slot: (1 + 1024 h) mod h = 1.
  WriteBlock(0, 11, 5);
  WriteBlock(h, 22, 5);
  const std::int32_t slot = AW(DHSPAR().ring + 2 + 1);
  EXPECT_EQ(slot, -2);
  EXPECT_EQ(ReadWord(1), 11);
  EXPECT_EQ(ReadWord(h * 1024 + 1), 22);
  EXPECT_EQ(HCHK02(), 0);
  // Four other blocks push both out: the slot goes back through -1 to 0.
  WriteBlock(1, 0, 5);
  WriteBlock(2, 0, 5);
  WriteBlock(3, 0, 5);
  EXPECT_EQ(AW(DHSPAR().ring + 2 + 1), -1);
  WriteBlock(4, 0, 5);
  EXPECT_EQ(AW(DHSPAR().ring + 2 + 1), 0);
  EXPECT_EQ(ReadWord(1), 11);
  EXPECT_EQ(ReadWord(h * 1024 + 1), 22);
}

TEST_F(SmallPoolTest, FullDeviceOnWriteBackKeepsMinusSeven) {
  for (int b = 0; b < 4; ++b) WriteBlock(b, 1, 10);
  CioFailNthTransferForTest(1, 1, ENOSPC);
  std::vector<std::int32_t> w(10, 2);
  std::int64_t ipt = 4 * 1024 + 1;
  MAWS02(1, ipt, 10, w.data());
  EXPECT_EQ(DHSPAR().IERR, -7);
  EXPECT_EQ(ipt, 4 * 1024 + 1);
  EXPECT_TRUE(Printed(" *** ERROR RETURN FROM MAWS02 ***"));
}

// Opening again closes the files of the first opening: no descriptor is left behind.
TEST_F(DhsTest, OpeningAgainLeavesNoDescriptorOpen) {
  auto open_descriptors = [] {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  OpenOne();
  const int after_first = open_descriptors();
  for (int k = 0; k < 3; ++k) OpenOne();
  EXPECT_EQ(DHSPAR().IERR, 0);
  EXPECT_EQ(open_descriptors(), after_first);
}

TEST_F(DhsTest, TxtintPacksFourCharactersAWord) {
  char text[8] = {'I', 'E', 'N', 'D', ' ', ' ', ' ', ' '};
  std::int32_t nchar = 0, nw = 0, rec[3] = {};
  TXTINT(runtime::TextRef(text), nchar, rec, nw, 1);
  EXPECT_EQ(rec[0], 2051);
  char back[8];
  TXTINT(runtime::TextRef(back), nchar, rec, nw, 2);
  EXPECT_EQ(std::string(back, 8), "IEND    ");
  EXPECT_EQ(nchar, 8);
  rec[0] = 256 * 9 + 3;  // nine characters in two text words
  TXTINT(runtime::TextRef(back), nchar, rec, nw, 2);
  EXPECT_EQ(nchar, 0);
}

}  // namespace
}  // namespace quardo

namespace quardo {
namespace {

// With CD-arrays in memory (NCDA >= 10) an MD file on a positive unit gets its header
// records: "SCRATCH " and its six words, then "IEND".
TEST_F(DhsTest, HeaderRecordsOfAnMdFile) {
  std::int32_t ncda = 10, nsf = 0, nwr = 1024;
  std::int32_t mnwsr[1] = {0};
  const std::int32_t mnws[1] = {1}, mcdfu[2] = {0, 0}, mmdfu[1] = {12}, msfu[1] = {0};
  OPEN00(ncda, 1, nsf, nwr, mnwsr, mnws, mcdfu, mmdfu, msfu);
  ASSERT_EQ(DHSPAR().IERR, 0);
  std::vector<std::int32_t> w(14);
  std::int64_t ipt = 1;
  MARS02(1, ipt, 14, w.data());
  ASSERT_EQ(DHSPAR().IERR, 0);
  EXPECT_EQ(w[0], 2051);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w[1]), 8), "SCRATCH ");
  EXPECT_EQ(w[3], 6);
  EXPECT_EQ(w[9], 2051);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w[10]), 8), "IEND    ");
  EXPECT_EQ(w[12], 5);
}

// CD-arrays: none opened gives -2 (IP still moves on); in memory, reading what was
// never written gives -3, and the words come back.
TEST_F(DhsTest, CdArrays) {
  std::int32_t ip = 1;
  SCDW00(1, ip, 0);
  EXPECT_EQ(ip, 2);
  EXPECT_EQ(DHSPAR().IERR, -2);
  DHSPAR().IERR = 0;
  CdStorageOpen(3);
  DHSPAR().NCDA = 3;
  std::int32_t one[1];
  ip = 1;
  NCDR01(2, ip, 0, one);
  EXPECT_EQ(ip, 1);
  NCDR01(2, ip, 1, one);
  EXPECT_EQ(DHSPAR().IERR, -3);
  DHSPAR().IERR = 0;
  std::vector<std::int32_t> w(1021, 4);
  ip = 1;
  NCDW01(2, ip, 1021, w.data());
  EXPECT_EQ(ip, 1022);
  EXPECT_EQ(IWRB01(2, 1021, 0), 1020);  // the last word of the first block
  EXPECT_EQ(IWRB01(2, 1022, 0), 0);     // the next word starts a second block
  EXPECT_EQ(ICDR00(2, 1021), 4);
}

}  // namespace
}  // namespace quardo

namespace quardo {
namespace {

// Buffered files, two integers a storage unit, a reserved packet, and a SAVE file.
TEST_F(DhsTest, OtherModesAndFiles) {
  OpenOne(512);
  EXPECT_TRUE(Printed("   BUFFERED DATA TRANSFER WITH SECTOR SIZE   512 VARIABLES"));
  std::vector<std::int32_t> w = Iota(700, 1), r(700);
  std::int64_t ipt = 300;
  MAWS02(1, ipt, 700, w.data());
  ipt = 300;
  MARS02(1, ipt, 700, r.data());
  ASSERT_EQ(DHSPAR().IERR, 0);
  EXPECT_EQ(r, w);
  EXPECT_EQ(MDPR02(1), 1);

  std::int32_t two = 2;
  IDHS00("NSPI", two, 1);
  OpenOne();
  ipt = 3;
  MAWS02(1, ipt, 5, w.data());
  EXPECT_EQ(ipt, 8);
  ipt = 3;
  MARS02(1, ipt, 5, r.data());
  ASSERT_EQ(DHSPAR().IERR, 0);
  EXPECT_EQ(std::vector<std::int32_t>(r.begin(), r.begin() + 5), Iota(5, 1));

  // A packet reserved without a file: the words have nowhere to go. The SAVE
  // file (DHS0031, named after its unit) is made in the working directory,
  // which is the test's own directory meanwhile.
  DhsCloseFiles();
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  std::int32_t ncda = 0, nsf = 1, nwr = 1024;
  std::int32_t mnwsr[1] = {10};
  const std::int32_t mnws[1] = {1}, mcdfu[2] = {0, 0}, mmdfu[1] = {0}, msfu[1] = {31};
  OPEN00(ncda, 1, nsf, nwr, mnwsr, mnws, mcdfu, mmdfu, msfu);
  const std::int32_t ierr = DHSPAR().IERR;
  ipt = 1;
  MAWS02(1, ipt, 1, w.data());
  const std::int32_t ierr_write = DHSPAR().IERR;
  DhsCloseFiles();
  std::filesystem::current_path(cwd);
  ASSERT_EQ(ierr, 0);
  EXPECT_TRUE(Printed("     MD-FILE    1 RESERVED IO PACKET WITH INDEX   1"));
  EXPECT_TRUE(Printed("     SAVE-FILE  1 OPENED ON UNIT  31 WITH INDEX  20 ON MAGNETIC TAPE"));
  EXPECT_EQ(ierr_write, -218);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "DHS0031"));
}

}  // namespace
}  // namespace quardo
