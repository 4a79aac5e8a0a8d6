// Windows, viewports, the transformation stack, conversions, matrix routines.
#include "graphics/kernel/transform.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "graphics/kernel/test_driver.h"

namespace quib {
namespace {

using testing::KernelTest;
using testing::ShortLines;
using testing::StopLines;
using testing::StopTest;

using Matrix = std::array<float, 16>;

// Matrices are stored column by column, so row r, column c (both from 0) sits at 4*c + r: the
// diagonal is at 0, 5, 10 and 15, and a translation in x, y, z at 12, 13, 14.
Matrix Identity() {
  Matrix m{};
  for (int i = 0; i < 4; ++i) m[5 * i] = 1.0f;
  return m;
}

TEST_F(KernelTest, WindowLimitsSizesCentresAndCharacterSizes) {
  const float limits[4] = {0, 10, 0, 5};
  WINDW(limits);
  EXPECT_EQ(K().window_limits, (std::array<float, 6>{0, 10, 0, 5, 0, 1}));
  // Size and centre alternate for each axis: x from 0 to 10 gives 10 and 5, y from 0 to 5 gives 5
  // and 2.5. The z limits stay 0 and 1, since WINDW takes only x and y.
  EXPECT_EQ(K().window_sc, (std::array<float, 6>{10, 5, 5, 2.5f, 1, 0.5f}));
  EXPECT_FLOAT_EQ(K().csizes[0], 0.125f);
  EXPECT_FLOAT_EQ(K().csizes[1], 0.125f);
  EXPECT_FLOAT_EQ(K().ls_min_distance, 1e-5f);
  std::array<float, 6> back{};
  DATWIN(back);
  EXPECT_EQ(back, K().window_limits);
  K().csize_set = 1;  // an explicit size is kept
  const float other[4] = {0, 1, 0, 1};
  WINDW(other);
  EXPECT_FLOAT_EQ(K().csizes[0], 0.125f);
}

// Axes are handled in order, so a bad y pair is reported after x has been stored, while y keeps
// its former limits. The last figure expected is 3 for the y pair and 1 for the x pair.
TEST_F(KernelTest, DegenerateAxisStopsHalfWay) {
  const float limits[4] = {0, 10, 5, 5};
  WINDW(limits);
  EXPECT_EQ(out_, ShortLines(15, 2, 2, 20, 1, 3));
  EXPECT_EQ(K().window_limits[1], 10.0f);  // x already changed
  EXPECT_EQ(K().window_limits[3], 1.0f);
  out_.clear();
  const float reversed[4] = {0.5f, 0.2f, 0, 1};
  VPORT(reversed);
  EXPECT_EQ(out_, ShortLines(15, 2, 3, 40, 1, 1));
  EXPECT_EQ(K().viewport_dims, 0);
}

// With a segment open, the new window also goes out as an instruction carrying the six size and
// centre values in the order of window_sc.
TEST_F(KernelTest, WindowIsSentWhileASegmentIsOpen) {
  OpenRecorder();
  BeginSegment(1);
  const float limits[4] = {0, 10, 0, 5};
  WINDW(limits);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"instr 4/11 6 : 10 5 5 2.5 1 0.5"}));
}

TEST_F(KernelTest, TenLevelsOfTheStack) {
  Matrix first = Identity();
  first[12] = 3.0f;  // a translation
  K().matrix = first;
  K().transform_active = 1;
  K().concat_order = 1;
  // Each push saves the state before the matrix is altered, so the first level holds the
  // translation and the later ones hold matrix[0] = 2, 3 and so on up to 10.
  for (int i = 0; i < 10; ++i) {
    BGNTRN();
    K().matrix[0] = static_cast<float>(i + 2);
    K().concat_order = i % 2;
  }
  EXPECT_TRUE(out_.empty());
  // The eleventh push must leave the stack as it was: had it taken a level, the ten pops below
  // would end at matrix[0] = 2 instead of the starting matrix.
  BGNTRN();
  EXPECT_EQ(out_, ShortLines(16, 2, 12, 35, 0, 10));
  for (int i = 0; i < 10; ++i) ENDTRN();
  EXPECT_EQ(K().matrix, first);
  EXPECT_EQ(K().transform_active, 1);
  EXPECT_EQ(K().concat_order, 1);
  out_.clear();
  ENDTRN();
  EXPECT_EQ(out_, ShortLines(16, 2, 23, 36, 0, 0));
}

// IDEN resets the current matrix and its active flag but not the copy pushed by BGNTRN, so ENDTRN
// brings the scaling back.
TEST_F(KernelTest, IdenInsideAPairIsUndone) {
  Matrix m = Identity();
  m[5] = 2.0f;
  K().matrix = m;
  K().transform_active = 1;
  BGNTRN();
  IDEN();
  EXPECT_EQ(K().matrix, Identity());
  EXPECT_EQ(K().transform_active, 0);
  ENDTRN();
  EXPECT_EQ(K().matrix, m);
  Matrix saved{};
  SAVTRN(saved);
  EXPECT_EQ(saved, m);
}

TEST_F(KernelTest, ConversionsBetweenWindowAndDevice) {
  float x, y, z;
  WINNDC(0.25f, 0.75f, 0.5f, x, y, z);  // initial window and viewport: identity
  EXPECT_EQ((std::array<float, 3>{x, y, z}), (std::array<float, 3>{0.25f, 0.75f, 0.5f}));
  const float win[4] = {-10, 10, 0, 5};
  WINDW(win);
  const float vp[4] = {0.5f, 1.0f, 0.0f, 0.5f};
  VPORT(vp);
  // The window maps linearly onto the viewport: x = -10 lands on the low edge 0.5, and x = 0,
  // halfway across, gives 0.5 + 10/20 * 0.5 = 0.75.
  WINNDC(-10, 0, 0, x, y, z);
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  WINNDC(0, 5, 0, x, y, z);
  EXPECT_FLOAT_EQ(x, 0.75f);
  EXPECT_FLOAT_EQ(y, 0.5f);
  NDCWIN(0.75f, 0.5f, 0, x, y, z);
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, 5.0f);
}

TEST_F(KernelTest, UserCoordinatesBothWays) {
  Matrix m = Identity();
  m[0] = 2.0f;   // x scaled by 2
  m[13] = 1.0f;  // y moved by 1
  K().matrix = m;
  float x, y, z;
  // The matrix is already set here, but mode 0 does not look at it.
  WINUSR(0, 4, 4, 4, x, y, z);  // no inverse kept yet: the identity
  EXPECT_EQ((std::array<float, 3>{x, y, z}), (std::array<float, 3>{4, 4, 4}));
  USRWIN(1, 1, 0, x, y, z);  // not active: unchanged
  EXPECT_EQ(x, 1.0f);
  K().transform_active = 1;
  USRWIN(1, 1, 0, x, y, z);
  EXPECT_EQ((std::array<float, 3>{x, y, z}), (std::array<float, 3>{2, 2, 0}));
  const std::int32_t call = K().err.call;
  // Undoes the step above: x = 2/2 = 1 and y = 2 - 1 = 1.
  WINUSR(1, 2, 2, 0, x, y, z);
  EXPECT_EQ(K().err.call, call + 1);  // the inner copy of the matrix is not counted
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, 1.0f);
  // Were mode 0 to invert the current matrix, now the identity, x would come back as 2.
  K().matrix = Identity();
  WINUSR(0, 2, 2, 0, x, y, z);  // mode 0 keeps the inverse of the last mode-1 call
  EXPECT_FLOAT_EQ(x, 1.0f);
}

TEST_F(StopTest, SingularUserTransformationStops) {
  EXPECT_EQ(StopLines(PrintFile(), [] {
              // All zeros, hence singular.
              K().matrix = Matrix{};
              float x, y, z;
              WINUSR(1, 0, 0, 0, x, y, z);
            }),
            ShortLines(50, 3, 2, 249, 1, 0));
  // A mode other than 0 or 1 stops too, and the offending mode is the last figure reported.
  EXPECT_EQ(StopLines(PrintFile(), [] {
              float x, y, z;
              WINUSR(2, 0, 0, 0, x, y, z);
            }),
            ShortLines(11, 3, 2, 249, 1, 2));
}

// With column vectors, the product a x b applies b first and a second.
Matrix Product(const Matrix& a, const Matrix& b) {
  Matrix r{};
  MATPRD(a, b, r);
  return r;
}

void ExpectNear(const Matrix& a, const Matrix& b, float tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

TEST(KernelMatrices, Inversion) {
  // Starts at a value MATINV does not return, so the 0 expected below must have been written by
  // the call.
  std::int32_t status = 1;
  Matrix m = Identity();
  MATINV(m, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(m, Identity());

  // Needs pivoting (a zero on the diagonal) and scaling (small and large columns).
  const Matrix cases[] = {
      {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0},
      {2, 0, 0, 0, 0, 0.001f, 0, 0, 0, 0, 500, 0, 7, -3, 1, 1},
      {4, 1, 2, 0.5f, 1, 3, 0, 1, 2, 0, 5, 2, 0.5f, 1, 2, 6},
  };
  for (const Matrix& c : cases) {
    // MATINV overwrites its argument, so the original c is kept for the product check.
    Matrix inv = c;
    MATINV(inv, status);
    ASSERT_EQ(status, 0);
    ExpectNear(Product(c, inv), Identity(), 1e-4f);
  }

  Matrix zero_row = Identity();
  // Stepping by 4 stays in one row and moves from column to column.
  zero_row[2] = zero_row[6] = zero_row[10] = zero_row[14] = 0.0f;  // row 3
  MATINV(zero_row, status);
  EXPECT_EQ(status, -1);
  Matrix dependent = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0};  // column 2 = 2 * column 1
  MATINV(dependent, status);
  EXPECT_EQ(status, -1);
}

TEST(KernelMatrices, ProductsAndVectors) {
  Matrix a = Identity();
  a[12] = 1.0f;  // translate x by 1
  Matrix b = Identity();
  b[0] = 3.0f;   // scale x by 3
  // The point x = 1 is scaled to 3 and then moved to 4; the opposite order would give (1 + 1) * 3
  // = 6.
  const Matrix ab = Product(a, b);  // scale, then translate
  std::array<float, 4> v = {1, 0, 0, 1};
  std::array<float, 4> r{};
  VECMAT(v, ab, r);
  EXPECT_EQ(r, (std::array<float, 4>{4, 0, 0, 1}));
  // Zero components are skipped, yet r still holds the previous result, so VECMAT has to clear it
  // even when nothing is added.
  VECMAT(std::array<float, 4>{0, 0, 0, 0}, ab, r);
  EXPECT_EQ(r, (std::array<float, 4>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace quib
