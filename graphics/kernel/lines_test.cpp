// The move/draw pipeline and the clipping routines.
#include "graphics/kernel/lines.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "graphics/kernel/test_driver.h"
#include "graphics/kernel/transform.h"

namespace quib {
namespace {

using testing::KernelTest;
using testing::ShortLines;
using testing::StopLines;
using testing::StopTest;
using Lines = std::vector<std::string>;

// The line tests call the drawing routines and compare what the recording driver traced, written
// as opcode/sub-code followed by the operands. The fixture opens that driver and then a segment,
// since a draw needs both. The trace grows from call to call, so tests clear it between steps.
// Range errors are read back through StopLines, and the outcode, clip-plane and 2-D routines are
// called directly.
class LineTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    OpenRecorder();
    BeginSegment(1);
  }
};

TEST_F(LineTest, MovesAndDrawsWithoutClipping) {
  LINE(1, 1, 0);
  LINE(2, 2, 1);
  // The 5/1 of the move appears only because a draw followed it. No 8/1 comes between them, as pen
  // 1 already equals the line type in force.
  EXPECT_EQ(Trace(), (Lines{"instr 5/1 : 1 1 0", "instr 5/3 : 2 2 0"}));
  Trace().clear();
  LINE(3, 3, 1);  // no move pending
  EXPECT_EQ(Trace(), (Lines{"instr 5/3 : 3 3 0"}));
  Trace().clear();
  LINE(3, 3, 2);  // a new line type first
  EXPECT_EQ(Trace(), (Lines{"instr 8/1 2", "instr 5/3 : 3 3 0"}));
  Trace().clear();
  LINE3(1, 2, 5, 2);
  LINE(4, 4, 2);  // LINE keeps the current user z
  EXPECT_EQ(Trace(), (Lines{"instr 5/3 : 1 2 5", "instr 5/3 : 4 4 5"}));
}

TEST_F(LineTest, ClippedSequence) {
  const float window[4] = {0, 1, 0, 1};
  WINDW(window);
  CLICTL(1);
  Trace().clear();
  LINE(0.5f, 0.5f, 0);
  // The end is cut at x = 1 with result 2, which leaves a move pending, while the previous point
  // stays at (1.5, 0.5).
  LINE(1.5f, 0.5f, 1);
  EXPECT_EQ(Trace(), (Lines{"instr 5/1 : 0.5 0.5 0", "instr 5/3 : 1 0.5 0"}));
  Trace().clear();
  LINE(1.5f, 0.8f, 1);  // invisible
  EXPECT_TRUE(Trace().empty());
  // The piece starts from the unclipped (1.5, 0.8): t = 0.5 / 1 puts its start on x = 1, and the
  // move to that place has to be sent.
  LINE(0.5f, 0.8f, 1);
  EXPECT_EQ(Trace(), (Lines{"instr 5/1 : 1 0.8 0", "instr 5/3 : 0.5 0.8 0"}));
  Trace().clear();
  // Both ends left of the window: nothing, and a move is pending.
  LINE(-1, 0.5f, 0);
  LINE(-2, 0.7f, 1);
  EXPECT_TRUE(Trace().empty());
  EXPECT_EQ(K().pending_move, 1);
  // Into the window from the left and out at the top: both ends move.
  LINE(-0.25f, 0.5f, 0);
  LINE(1, 1.75f, 1);
  EXPECT_EQ(Trace(), (Lines{"instr 5/1 : 0 0.75 0", "instr 5/3 : 0.25 1 0"}));
  // Start mark 1 plus end mark 2.
  EXPECT_EQ(K().clip_result, 3);
}

TEST_F(LineTest, ThreeDimensionalClippingAtTheDepthLimits) {
  CLICTL(1);  // no window set: z is clipped against 0..1 as well
  LINE3(0.5f, 0.5f, 0.5f, 0);
  // The end has outcode 32 and is brought back to z = 1; x and y agree at both ends and so stay
  // 0.5.
  LINE3(0.5f, 0.5f, 2.0f, 1);
  EXPECT_EQ(Trace(), (Lines{"instr 5/1 : 0.5 0.5 0.5", "instr 5/3 : 0.5 0.5 1"}));
}

TEST_F(LineTest, PieceFromBehindTheEyeStartsAtTheEyePlane) {
  CLICTL(1);
  KernelState& k = K();
  k.previous = {0.5f, 0.5f, 0.5f, 0.0f};  // a point at infinity
  k.point = {0.5f, 0.5f, 0.5f, 1.0f};
  k.pen = 1;
  k.kind = 0;
  k.pending_move = 0;
  // Called directly because LINE and LINE3 set w to 1, and this case needs other values.
  MOVDRW();
  EXPECT_EQ(Trace(), (Lines{"instr 5/1 : 1 1 1", "instr 5/3 : 0.5 0.5 0.5"}));
  EXPECT_EQ(k.clip_result, 1);
  Trace().clear();
  k.previous = {0.5f, 0.5f, 0.5f, 1.0f};
  // Here f = -2, t = -2 / -2.5 = 0.8 and w = 0.8, so the end becomes (0.625, 0.625, 1), inside the
  // window.
  k.point = {0.5f, 0.5f, 2.0f, 0.0f};  // towards infinity, start in front of the limit
  MOVDRW();
  EXPECT_EQ(k.clip_result, 2);
  Trace().clear();
  k.previous = {0.5f, 0.5f, 0.5f, 0.0f};
  k.point = {0.5f, 0.5f, 0.0f, 0.0f};  // both at infinity: invisible
  MOVDRW();
  EXPECT_EQ(k.clip_result, 4);
  EXPECT_TRUE(Trace().empty());
}

TEST_F(LineTest, TransformationIsApplied) {
  // Element 0 scales x and element 13 adds to y, so (1, 1) becomes (2, 2) and (2, 1) becomes (4,
  // 2).
  K().matrix[0] = 2.0f;
  K().matrix[13] = 1.0f;
  K().transform_active = 1;
  LINE(1, 1, 0);
  EXPECT_EQ(Trace(), Lines{});
  LINE(2, 1, 1);
  EXPECT_EQ(Trace(), (Lines{"instr 5/1 : 2 2 0", "instr 5/3 : 4 2 0"}));
}

TEST_F(LineTest, SoftwareLineTypesGoToTheDeviceAsPlainLines) {
  LINE(0, 0, 0);
  LINE(1, 0, 7);
  EXPECT_EQ(Trace(), (Lines{"instr 5/1 : 0 0 0", "instr 8/1 7", "instr 5/3 : 1 0 0"}));
  EXPECT_FALSE(LSGATH(1, 0, 7));
}

TEST_F(LineTest, PendingNameBracketsTheNextPrimitive) {
  K().pending_name = 5;
  LINE(1, 1, 0);
  // The move itself is held back, so the two brackets come out with nothing between them.
  EXPECT_EQ(Trace(), (Lines{"instr 3/5 0", "instr 3/0 0"}));
  EXPECT_EQ(K().pending_name, 0);
}

TEST_F(StopTest, PenOutOfRangeStopsWithArgumentNumber) {
  // The pens 256 and -1 lie just outside 0..255. The last three ShortLines values are the routine
  // number, the argument position and the rejected value.
  EXPECT_EQ(StopLines(PrintFile(), [] {
              BeginSegment(1);
              LINE(1, 1, 256);
            }),
            ShortLines(11, 3, 2, 106, 3, 256));
  EXPECT_EQ(StopLines(PrintFile(), [] {
              BeginSegment(1);
              LINE3(1, 1, 1, -1);
            }),
            ShortLines(11, 3, 2, 104, 4, -1));
  EXPECT_EQ(StopLines(PrintFile(), [] { CLICTL(2); }), ShortLines(11, 3, 2, 22, 1, 2));
}

TEST_F(KernelTest, Outcodes) {
  const float window[4] = {0, 1, 0, 1};
  WINDW(window);
  // While window_dims is 2 the depth is ignored: z 5 and z -1 add nothing to codes 4 and 5.
  const struct {
    std::array<float, 3> p;
    std::int32_t code;
  } cases[] = {{{0.5f, 0.5f, 0}, 0}, {{-1, 0.5f, 0}, 1}, {{2, 2, 0}, 10},
               {{0.5f, -1, 5}, 4}, {{-1, -1, -1}, 5}};
  for (const auto& c : cases) EXPECT_EQ(OUTCOD(c.p), c.code);
  // From here z counts too, adding 32 above its high limit and 16 below its low one.
  K().window_dims = 3;
  EXPECT_EQ(OUTCOD(std::array<float, 3>{0.5f, 0.5f, 2}), 32);
  EXPECT_EQ(OUTCOD(std::array<float, 3>{0.5f, 0.5f, -2}), 16);
}

TEST(KernelClipping, TwoDimensionalPieces) {
  const std::array<float, 4> r = {0, 1, 0, 1};
  std::array<float, 3> p = {0.5f, 0.5f, 0};
  std::array<float, 3> q = {1.5f, 0.5f, 2};
  // With t = -0.5 / -1 = 0.5 the z of Q becomes 2 * 0.5 = 1; z is interpolated but has no limits
  // of its own here.
  EXPECT_EQ(CLP2D(p, q, r), 2);
  EXPECT_EQ(q[0], 1.0f);
  EXPECT_FLOAT_EQ(q[1], 0.5f);
  EXPECT_FLOAT_EQ(q[2], 1.0f);
  p = {-1, 0.5f, 0};
  q = {0.5f, -1, 0};
  // P first moves to x = 0 with y about -0.5, which gives it code 4 like Q, and the shared side
  // ends the loop.
  EXPECT_EQ(CLP2D(p, q, r), 4);  // passes below the corner
  p = {-1, 0.5f, 0};
  q = {-2, 0.7f, 0};
  EXPECT_EQ(CLP2D(p, q, r), 4);
  p = {0.2f, 0.2f, 0};
  q = {0.7f, 0.7f, 0};
  EXPECT_EQ(CLP2D(p, q, r), 0);
}

TEST_F(KernelTest, ClipPlanes) {
  K().clip_plane = 2;  // x high = 1
  EXPECT_TRUE(PLNOUT(2, 0, 0, 1));
  EXPECT_FALSE(PLNOUT(0.5f, 0, 0, 1));
  EXPECT_FALSE(PLNOUT(2, 0, 0, 4));  // homogeneous: 2 <= 1 * 4
  // Entry 1 belongs to plane 2; PLNINT takes it as the kept end of the edge.
  K().plane_point[1] = {0, 0, 0, 1};
  // f = 1 - 2 = -1 and t = -1 / -2 = 0.5, so the result lies halfway to the kept point.
  PLNINT(2, 2, 0, 1);
  EXPECT_EQ(K().point, (std::array<float, 4>{1, 1, 0, 1}));
}

}  // namespace
}  // namespace quib
