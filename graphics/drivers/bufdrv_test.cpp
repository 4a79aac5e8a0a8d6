// Buffer pseudo-driver: stored words against words built from its rules.
#include "graphics/drivers/bufdrv.h"

#include <gtest/gtest.h>

#include <bit>
#include <initializer_list>
#include <vector>

#include "graphics/drivers/install.h"
#include "graphics/kernel/devices.h"
#include "graphics/kernel/kstate.h"
#include "graphics/kernel/syslayer.h"
#include "graphics/kernel/test_driver.h"

namespace quib {
namespace {

// The bit pattern of a float, as the driver stores it in an integer word.
std::int32_t F(float f) { return std::bit_cast<std::int32_t>(f); }

// The driver's state is global, so each test begins with the "@" escape to drop what an earlier
// one left.
class BufferDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MEMGET(4 * 200, block_);
    ASSERT_NE(block_, 0);
    Escape('@', {});
  }
  void TearDown() override { MEMFRE(block_); }

  // Sends escape CODE with arguments 1.. and returns argument 1 afterwards.
  std::int32_t Escape(char code, std::initializer_list<std::int32_t> args) {
    // Arguments not listed keep their earlier values. The 6 * 256 lies above the seven bits by
    // which the driver selects the escape.
    InterfaceBlock& b = IFB();
    b(kEscapeWord) = 6 * 256 + code;
    int k = 1;
    for (std::int32_t a : args) b(kEscapeWord + k++) = a;
    std::int32_t fcode = 4;
    BUFDRV(fcode);
    return b(kEscapeArg);
  }
  // FREE is counted from START and includes the USED words; the leading 0 only fills argument 1,
  // which "B" does not read.
  void SetBuffer(std::int32_t free, std::int32_t used, std::int32_t start, std::int32_t mode = 1) {
    Escape('B', {0, free, used, mode, block_, start});
  }
  // Interprets the block of WORDS; returns the status.
  std::int32_t Interpret(const std::vector<std::int32_t>& words) {
    InterfaceBlock& b = IFB();
    // The driver sets the status to 1 when full but does not clear it, so it is cleared here
    // before each call.
    b(kStatus) = 0;
    b(kWordCount) = static_cast<std::int32_t>(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) b(kInstruction + static_cast<int>(i)) = words[i];
    std::int32_t fcode = 2;
    BUFDRV(fcode);
    return b(kStatus);
  }
  std::vector<std::int32_t> Point(std::int32_t sub, float x, float y, float z) {
    return {5 + 16 * sub, F(x), F(y), F(z)};
  }
  // Reads N words from index FROM, counted from 1. Words still staged do not show, which is why
  // tests send {10} first.
  std::vector<std::int32_t> Buffer(std::int32_t from, std::int32_t n) {
    std::vector<std::int32_t> w(n);
    MOVWRD(block_, from, w, n, 0);
    return w;
  }

  std::int32_t block_ = 0;
};

TEST_F(BufferDriverTest, ResetAnswersClassAndFlags) {
  // Preset to a value the reset does not give, so the checks prove that all three words are
  // written.
  IFB()(kEscapeWord + 4) = IFB()(kEscapeWord + 5) = IFB()(kEscapeWord + 6) = -3;
  Escape('@', {});
  EXPECT_EQ(IFB()(kEscapeWord + 4), 1);
  EXPECT_EQ(IFB()(kEscapeWord + 5), 0);
  EXPECT_EQ(IFB()(kEscapeWord + 6), 1);
  // Mode 0 after the reset: nothing is stored.
  Interpret(Point(3, 1, 2, 3));
  EXPECT_EQ(Buffer(1, 4), std::vector<std::int32_t>(4, 0));
}

TEST_F(BufferDriverTest, PointsAreCompressedAndOnlyStoredOpcodesKept) {
  SetBuffer(50, 0, 11);
  Interpret(Point(1, 0.0f, 2, 3));  // x equals the last point's 0.0
  Interpret(Point(3, 1, 2, 3));     // y and z repeat
  Interpret(Point(3, 1, 2, 3));     // all three repeat
  Interpret({8 + 16 * 1 + 256 * 2});
  Interpret({8 + 16 * 10 + 256 * 1});  // redraw step: not stored
  Interpret({9 + 16 * 7});             // segment reference: not stored
  Interpret({13 + 16 * 2});
  Interpret({11 + 16 * 1 + 256 * 4, 0, 255, 0, 0});  // colour table: not stored
  Interpret({11 + 256 * 1, 4});
  // The next point repeats 1, 2, 3 yet must be stored with all its coordinates, because the
  // comparison starts from zeros again.
  Interpret({10});  // end of segment: resets the compression, not stored
  Interpret(Point(1, 1, 2, 3));
  Interpret({1 + 256 * 1, 5});
  // Against zeros x and y are left out; against the earlier 1, 2, 3 all the coordinates would have
  // been stored.
  Interpret(Point(3, 0, 0, 9));  // the opcode-1 instruction reset the compression again
  const std::vector<std::int32_t> expected = {
      5 + 16 + 256, F(2), F(3),
      5 + 48 + 512 + 1024, F(1),
      5 + 48 + 1792,
      8 + 16 + 512,
      11 + 256, 4,
      5 + 16, F(1), F(2), F(3),
      1 + 256, 5,
      5 + 48 + 256 + 512, F(9),
  };
  // The opcode-1 instruction flushed what came before it, but the last point's two words are still
  // staged.
  Interpret({10});
  EXPECT_EQ(Buffer(11, static_cast<std::int32_t>(expected.size())), expected);
  // Words below start index 11 must stay untouched.
  EXPECT_EQ(Buffer(1, 10), std::vector<std::int32_t>(10, 0));
  EXPECT_EQ(Escape('E', {}), static_cast<std::int32_t>(expected.size()));
}

TEST_F(BufferDriverTest, WordsUsedRightAfterSetBuffer) {
  SetBuffer(50, 7, 3);
  EXPECT_EQ(Escape('E', {}), 7);
}

TEST_F(BufferDriverTest, EndOfMediumContinuesTheBlock) {
  // Limit is 1 + 3 = 4, so words 1 to 3 fit and the fourth of the seven finds the buffer full.
  SetBuffer(3, 0, 1);
  const std::vector<std::int32_t> window = {4 + 16 * 11 + 256 * 6, F(10), F(5), F(5), F(2.5f), F(1), F(0.5f)};
  EXPECT_EQ(Interpret(window), 1);
  EXPECT_EQ(Buffer(1, 4), (std::vector<std::int32_t>{window[0], window[1], window[2], 0}));
  // Three words used puts the pointer at 4, where the remaining four words follow without a gap.
  SetBuffer(20, 3, 1);
  // The same block is passed again because its uncopied words are read from the interface block.
  EXPECT_EQ(Interpret(window), 0);  // the rest of the block, nothing of the new one
  Interpret({10});
  EXPECT_EQ(Buffer(1, 8), (std::vector<std::int32_t>{window[0], window[1], window[2], window[3],
                                                     window[4], window[5], window[6], 0}));
  EXPECT_EQ(Escape('E', {}), 7);
}

TEST_F(BufferDriverTest, WordsReachTheBufferInGroupsOfFifty) {
  SetBuffer(100, 0, 1);
  // Sub-code 2 of opcode 11 is stored as it stands; with its 59 following words the block has 60.
  std::vector<std::int32_t> pattern = {11 + 16 * 2 + 256 * 59};
  for (int i = 1; i < 60; ++i) pattern.push_back(1000 + i);
  Interpret(pattern);
  // The 51st word finds the staging area full, so the first fifty are moved and ten remain staged
  // until {10}.
  EXPECT_EQ(Buffer(50, 1)[0], pattern[49]);
  EXPECT_EQ(Buffer(51, 1)[0], 0);  // still in the staging area
  Interpret({10});
  EXPECT_EQ(Buffer(1, 60), pattern);
}

TEST_F(BufferDriverTest, DescribeFillsTheAskedAnswerWords) {
  InterfaceBlock& b = IFB();
  for (int i = 0; i < 6; ++i) b.SetFloat(kAnswer + i, -7.0f);
  // Argument 3 asks for four answers, so the fifth word must keep its -7.
  Escape('A', {0, 1, 4, 81});
  EXPECT_EQ(b.Float(kAnswer), 1.0f);
  EXPECT_EQ(b.Float(kAnswer + 2), 10000.0f);
  EXPECT_EQ(b.Float(kAnswer + 3), 1.0f);
  EXPECT_EQ(b.Float(kAnswer + 4), -7.0f);
  EXPECT_EQ(b(kInstruction + 7), 1);
  EXPECT_EQ(b(kInstruction + 15), 5);
}

// Reaches the driver through the kernel's device calls instead of calling BUFDRV directly.
class BufferDeviceTest : public testing::KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    InstallDrivers();
  }
};

TEST_F(BufferDeviceTest, OpenedThroughTheKernel) {
  NITDEV(0);
  EXPECT_TRUE(out_.empty());
  EXPECT_EQ(K().device_record[0][0], 1);
  EXPECT_EQ(K().device_record[0][2], 1);
  std::int32_t ints[16] = {};
  float reals[7] = {};
  DATDEV(ints, 16, reals, 7);
  // These two are the words "A" puts at kInstruction + 7 and + 15.
  EXPECT_EQ(ints[7], 1);
  EXPECT_EQ(ints[15], 5);
  // The driver answers at most six reals, so the seventh does not come from its table.
  const float expected[7] = {1, 1, 10000, 1, 0.00001f, 1, 0.00001f};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(reals[i], expected[i]) << i;
  RLSDEV(0);
  EXPECT_EQ(K().cur_type, -1);
}

}  // namespace
}  // namespace quib
