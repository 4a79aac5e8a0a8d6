// Instruction words, escapes, the end-of-medium retry and the redraw steps.
#include "graphics/kernel/stream.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/kernel/devices.h"
#include "graphics/kernel/test_driver.h"

namespace quib {
namespace {

using testing::KernelTest;
using testing::Rec;
using testing::ShortLines;
using testing::StopLines;
using testing::StopTest;

// These tests check the words left in the interface block and the trace of the recording driver.
// Scripted driver statuses play through the retry in OUTBLK, and StopLines collects the report
// when a failure ends the run. The recorder has to be opened before anything is sent, except where
// the missing device is itself the case under test.
TEST_F(KernelTest, TextIsPackedTwoCharactersToAWord) {
  OpenRecorder();
  const std::int32_t abc[] = {'A', 'B', 'C'};
  OUTTXT(7, 1, abc, 3);
  EXPECT_EQ(IFB()(kInstruction), 7 + 16 * 1 + 256 * 3);
  EXPECT_EQ(IFB()(kWordCount), 3);
  // 'A' and 'B' share a word: 65 * 256 + 66 = 16706.
  EXPECT_EQ(IFB()(kInstruction + 1), 16706);
  // The third character has no partner and sits in the high half.
  EXPECT_EQ(IFB()(kInstruction + 2) >> 8, 67);
  // An empty text still sends its instruction word, so the word count is 1.
  OUTTXT(7, 1, {}, 0);
  EXPECT_EQ(Trace().back(), "instr 7/1 0");
  EXPECT_EQ(IFB()(kWordCount), 1);
}

TEST_F(KernelTest, InstructionWords) {
  OpenRecorder();
  const float xyz[] = {1.0f, 2.0f, 3.0f};
  OUTOPP(5, 3, std::span<const float>(xyz), 3);
  // Sub-code 3 above opcode 5, with no operand count in the upper bits.
  EXPECT_EQ(IFB()(kInstruction), 0x35);
  EXPECT_EQ(IFB()(kWordCount), 4);
  const std::int32_t params[] = {9, 8};
  OUTOPP(11, 3, std::span<const std::int32_t>(params), 2);
  OUTOPV(8, 4, 255);
  // 8 + 16 * 4 + 256 * 255 = 65352.
  EXPECT_EQ(IFB()(kInstruction), 65352);
  OUTOPC(10, 7);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"instr 5/3 : 1 2 3", "instr 11/3 2 : 9 8",
                                               "instr 8/4 255", "instr 10/7 0"}));
}

TEST_F(KernelTest, EscapeWordIsClassAndCode) {
  OpenRecorder();
  OUTESC(6, 'B');
  EXPECT_EQ(IFB()(kEscapeWord), 6 * 256 + 66);
  // 'B' is one of the codes also offered to the pick device, yet only the driver's entry shows in
  // the trace.
  EXPECT_EQ(Trace().size(), 1u);
}

// Kept at namespace scope because the handler is a plain function pointer and cannot capture a
// counter.
std::int32_t g_relieved = 0;
std::int32_t Relieve() {
  ++g_relieved;
  // Anything but -1 tells OUTBLK that room was made.
  return 0;
}

TEST_F(KernelTest, EndOfMediumIsRelievedAndTheBlockOfferedAgain) {
  OpenRecorder();
  K().storage_mode = 1;
  K().memory_mode = 2;
  g_relieved = 0;
  SetEndOfMediumHandler(&Relieve);
  // The first offer is refused with end of medium and the second is accepted, so the same
  // instruction is traced twice.
  Rec().statuses = {1, 0};
  OUTOPV(8, 1, 3);
  // The handler outlives the test, so it is removed to keep later tests from using it.
  SetEndOfMediumHandler(nullptr);
  EXPECT_EQ(g_relieved, 1);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"instr 8/1 3", "instr 8/1 3"}));
  EXPECT_TRUE(out_.empty());
}

TEST_F(KernelTest, RedrawOnAnOrdinaryDevice) {
  Rec().open_class = 0;
  OpenRecorder();
  REDRAW();
  // Step 0 sends one flush and REDRAW another; step 1 is missing because the redraw mode is not 1.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"instr 8/10 2", "instr 8/10 0", "esc 0/G", "esc 0/G"}));
}

TEST_F(KernelTest, RedrawOfAClassFourDeviceGoesThroughThePickDevice) {
  Rec().open_class = 4;
  OpenRecorder();
  REDRAW();
  // The pick device (which does nothing yet) takes the steps; the flushes come here.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"esc 0/G", "esc 0/G"}));
  Trace().clear();
  INWHK(1);  // the redraw mode stays 0: nothing
  EXPECT_TRUE(Trace().empty());
}

TEST_F(StopTest, StreamFailuresStop) {
  // With no device open, both paths end in the same report.
  EXPECT_EQ(StopLines(PrintFile(), [] { OUTOPC(8, 4); }), ShortLines(4, 3, 1, 17, 0, 0));
  EXPECT_EQ(StopLines(PrintFile(), [] { OUTESC(0, 'G'); }), ShortLines(4, 3, 1, 17, 0, 0));
  // A driver error; and end of medium while nothing is stored.
  for (std::int32_t status : {2, -1, 1}) {
    const auto lines = StopLines(PrintFile(), [&] {
      OpenRecorder();
      Rec().echo = false;
      Rec().statuses = {status};
      OUTOPC(8, 4);
    });
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 10),
              ShortLines(23, 3, 2, 1, 1, status))
        << status;
  }
  // End of medium in memory storage that no extension relieves, a segment open.
  const auto lines = StopLines(PrintFile(), [] {
    OpenRecorder();
    Rec().echo = false;
    BeginSegment(4);
    // No handler is installed, so the answer counts as no room and the report carries the open
    // segment, 4.
    K().storage_mode = 1;
    Rec().statuses = {1};
    OUTOPC(8, 4);
  });
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 10),
            ShortLines(1, 3, 2, 1, 1, 4));
}

}  // namespace
}  // namespace quib
