// Windows, viewports, transformation stack, conversions and matrix routines.
#include "graphics/kernel/transform.h"

#include <array>
#include <cmath>
#include <utility>

#include "graphics/kernel/devices.h"
#include "graphics/kernel/errors.h"
#include "graphics/kernel/init.h"
#include "graphics/kernel/kstate.h"
#include "graphics/kernel/lines.h"
#include "graphics/kernel/stream.h"

namespace quib {

namespace {

// Element (row i, column j), both from 0.
inline float& At(std::span<float, 16> m, int i, int j) { return m[4 * j + i]; }
// Read-only form of the same column-by-column layout: element (1, 2) is m[4 * 2 + 1] = m[9].
inline float At(std::span<const float, 16> m, int i, int j) { return m[4 * j + i]; }

}  // namespace

// Takes n low/high pairs and keeps them both as limits and as size and centre, the form the
// conversions and the output instruction use. Axes are handled in order, so those before a
// rejected pair are already stored.
void WINSET(std::int32_t n, std::span<const float> limits) {
  KernelState& k = K();
  k.window_dims = n;
  for (std::int32_t a = 0; a < n; ++a) {
    const float low = limits[2 * a];
    const float high = limits[2 * a + 1];
    const float size = high - low;
    // Reversed limits give a negative size and are rejected here too. The reported value is the
    // 1-based position of the axis's low limit, 3 for y.
    if (size < 1.0e-6f) {
      ERRREP(152, 2 * a + 1);
      return;
    }
    k.window_limits[2 * a] = low;
    k.window_limits[2 * a + 1] = high;
    // Limits 2 and 10 give size 8 and centre 6.
    k.window_sc[2 * a] = size;
    k.window_sc[2 * a + 1] = low + size * 0.5f;
  }
  k.ls_min_distance = k.window_sc[0] * 1.0e-6f;
  // Default sizes follow the window until csize_set is non-zero: a 100 by 100 window gives 1.25
  // and 2.5.
  if (k.csize_set == 0) {
    k.csizes[0] = std::fabs(k.window_limits[1] - k.window_limits[0]) * 0.0125f;
    k.csizes[1] = std::fabs(k.window_limits[3] - k.window_limits[2]) * 0.025f;
  }
  if (k.open_segment != 0) {
    // Sends the size and centre of three axes whatever n is, so an axis not set by this call goes
    // out with its stored values.
    OUTOPP(4, 11, std::span<const float>(k.window_sc), 6);
    if (k.hook_flag != 0) HookWindow();
  }
}

// Keeps size and centre per axis. A count below 1 is only recorded, and the stored axes stay as
// they were.
void VPTSET(std::int32_t n, std::span<const float> limits) {
  KernelState& k = K();
  if (n < 1) {
    k.viewport_dims = n;
    return;
  }
  for (std::int32_t a = 0; a < n; ++a) {
    const float low = limits[2 * a];
    const float size = limits[2 * a + 1] - low;
    if (size < 1.0e-6f) {
      ERRREP(152, 2 * a + 1);
      return;
    }
    k.viewport_sc[2 * a] = size;
    k.viewport_sc[2 * a + 1] = low + size * 0.5f;
  }
  // Stored last, so a rejected axis leaves the previous count in force.
  k.viewport_dims = n;
}

void WINDW(std::span<const float, 4> limits) {
  ENTCHK(20, -1);
  K().err.argument = 1;
  WINSET(2, limits);
}

void VPORT(std::span<const float, 4> limits) {
  ENTCHK(40, 3);
  K().err.argument = 1;
  VPTSET(2, limits);
}

// Pushes the matrix, its active flag and the concatenation order; ENDTRN pops the three together.
// The depth is both the number of levels in use and, less one, the index of the newest.
void BGNTRN() {
  ENTCHK(35, -1);
  KernelState& k = K();
  if (k.stack_depth >= kStackLevels) {
    ERRREP(162, k.stack_depth);
    return;
  }
  if (k.stack_depth == 0) k.stack_bits = 0;
  k.stack_depth += 1;
  k.stack_matrix[k.stack_depth - 1] = k.matrix;
  k.stack_active[k.stack_depth - 1] = k.transform_active;
  // The newest order sits in bit 0 and older ones move up: orders 1, 0, 1 give binary 101. With
  // one bit per level in a 32-bit word, more than 32 levels would lose the oldest.
  k.stack_bits = static_cast<std::int32_t>((static_cast<std::uint32_t>(k.stack_bits) << 1) |
                                           (k.concat_order & 1));
}

void ENDTRN() {
  ENTCHK(36, -1);
  KernelState& k = K();
  if (k.stack_depth <= 0) {
    ERRREP(162, k.stack_depth);
    return;
  }
  k.matrix = k.stack_matrix[k.stack_depth - 1];
  k.transform_active = k.stack_active[k.stack_depth - 1];
  k.concat_order = k.stack_bits & 1;
  // The unsigned shift brings in a 0 at the top; a signed one would copy the sign bit once bit 31
  // is in use.
  k.stack_bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(k.stack_bits) >> 1);
  k.stack_depth -= 1;
}

void IDEN() {
  ENTCHK(26, -1);
  IDNMAT(K().matrix);
  // With the flag off, USRWIN and PNTOUT skip the multiplication altogether.
  K().transform_active = 0;
}

void SAVTRN(std::span<float, 16> m) {
  ENTCHK(34, -1);
  MATCPY(K().matrix, m, 16);
}

void USRWIN(float x, float y, float z, float& xo, float& yo, float& zo) {
  ENTCHK(250, -1);
  const KernelState& k = K();
  std::array<float, 4> v = {x, y, z, 1.0f};
  // Starting from v makes the inactive case return the input, as the divisor r[3] is then 1.
  std::array<float, 4> r = v;
  if (k.transform_active == 1) VECMAT(v, k.matrix, r);
  xo = r[0] / r[3];
  yo = r[1] / r[3];
  zo = r[2] / r[3];
}

void WINNDC(float x, float y, float z, float& xo, float& yo, float& zo) {
  ENTCHK(248, -1);
  const KernelState& k = K();
  const float in[3] = {x, y, z};
  float out[3];
  for (int a = 0; a < 3; ++a) {
    const float vs = k.viewport_sc[2 * a];
    // The fraction across the window is scaled to the viewport size and added to its low edge,
    // centre minus half the size. For window 0 to 10 and viewport 0 to 1, 2.5 becomes 0.25.
    out[a] = (in[a] - k.window_limits[2 * a]) / k.window_sc[2 * a] * vs +
             (k.viewport_sc[2 * a + 1] - vs * 0.5f);
  }
  xo = out[0];
  yo = out[1];
  zo = out[2];
}

void NDCWIN(float x, float y, float z, float& xo, float& yo, float& zo) {
  ENTCHK(247, -1);
  const KernelState& k = K();
  const float in[3] = {x, y, z};
  float out[3];
  for (int a = 0; a < 3; ++a) {
    const float vs = k.viewport_sc[2 * a];
    // Reverses WINNDC: with the same window and viewport, 0.25 becomes 2.5.
    out[a] = (in[a] - (k.viewport_sc[2 * a + 1] - vs * 0.5f)) * k.window_sc[2 * a] / vs +
             k.window_limits[2 * a];
  }
  xo = out[0];
  yo = out[1];
  zo = out[2];
}

// Mode 1 inverts the current matrix and keeps the result; mode 0 reuses the kept inverse without
// looking at the matrix, which spares the inversion for a run of points.
void WINUSR(std::int32_t mode, float x, float y, float z, float& xo, float& yo, float& zo) {
  ENTCHK(249, -1);
  KernelState& k = K();
  k.err.argument = 1;
  RNGCHK(mode, 0, 1);
  if (mode == 1) {
    // The copy of SAVTRN without its entry check, so the call number stays.
    k.inverse = k.matrix;
    std::int32_t status = 0;
    MATINV(k.inverse, status);
    if (status != 0) {
      ERRREP(503, 0);
      return;
    }
    k.have_inverse = true;
  } else if (!k.have_inverse) {
    // With no inverse kept yet, the identity returns the point unchanged. The flag is left off, so
    // this does not count as a computed inverse.
    IDNMAT(k.inverse);
  }
  const std::array<float, 4> v = {x, y, z, 1.0f};
  std::array<float, 4> r{};
  VECMAT(v, k.inverse, r);
  xo = r[0] / r[3];
  yo = r[1] / r[3];
  zo = r[2] / r[3];
}

void DATWIN(std::span<float, 6> limits) {
  ENTCHK(306, -1);
  for (int i = 0; i < 6; ++i) limits[i] = K().window_limits[i];
}

void MATPRD(std::span<const float, 16> a, std::span<const float, 16> b, std::span<float, 16> r) {
  // The sums collect in a local array, so r may be the same storage as a or b.
  std::array<float, 16> out{};
  for (int i = 0; i < 4; ++i) {
    for (int kk = 0; kk < 4; ++kk) {
      const float aik = At(a, i, kk);
      if (aik == 0.0f) continue;
      for (int j = 0; j < 4; ++j) out[4 * j + i] += aik * At(b, kk, j);
    }
  }
  for (int i = 0; i < 16; ++i) r[i] = out[i];
}

void MATCPY(std::span<const float> src, std::span<float> dst, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) dst[i] = src[i];
}

// Transforms the step from user_point rather than the point itself, then adds it to the
// homogeneous point in previous. With a matrix that doubles x, user_point (1, 1, 0), previous (10,
// 20, 0, 1) and point (2, 1, 0), the step (1, 0, 0) becomes (2, 0, 0) and the result is (12, 20,
// 0).
std::int32_t PNTOUT(std::span<float, 4> point) {
  KernelState& k = K();
  // The fourth component is 0 because this is a difference: the matrix's translation column must
  // not be added again, being already part of previous.
  std::array<float, 4> d = {point[0] - k.user_point[0], point[1] - k.user_point[1],
                            point[2] - k.user_point[2], 0.0f};
  if (k.transform_active == 1) {
    std::array<float, 4> t{};
    VECMAT(d, k.matrix, t);
    d = t;
  }
  for (int i = 0; i < 4; ++i) point[i] = d[i] + k.previous[i];
  const float w = point[3];
  if (w != 1.0f) {
    // A small or negative w returns before the division and before OUTCOD, leaving the undivided
    // sums in point.
    if (k.window_dims != 2 && w < 1.0e-6f) return 63;
    for (int i = 0; i < 3; ++i) point[i] /= w;
  }
  return OUTCOD(std::span<const float>(point.data(), 3));
}

void PNTMAT() {
  KernelState& k = K();
  std::array<float, 4> r{};
  VECMAT(k.point, k.matrix, r);
  k.point = r;
}

// Computes m times v as a column vector, so translation lies in elements 12 to 14, and a MATPRD
// result a times b applies b first. The local sum lets r and v share storage.
void VECMAT(std::span<const float, 4> v, std::span<const float, 16> m, std::span<float, 4> r) {
  std::array<float, 4> out{};
  for (int i = 0; i < 4; ++i) {
    if (v[i] == 0.0f) continue;
    for (int j = 0; j < 4; ++j) out[j] += At(m, j, i) * v[i];
  }
  for (int j = 0; j < 4; ++j) r[j] = out[j];
}

// Inverts in place: scale, eliminate, restore the order, undo the scaling. On status -1, m holds a
// half-reduced matrix, so callers must not use it.
void MATINV(std::span<float, 16> m, std::int32_t& status) {
  status = 0;
  std::array<float, 4> col_scale = {1, 1, 1, 1};
  std::array<float, 4> row_scale = {1, 1, 1, 1};
  // (1) Columns scaled by their largest magnitude.
  for (int j = 0; j < 4; ++j) {
    float big = 0.0f;
    for (int i = 0; i < 4; ++i) big = std::max(big, std::fabs(At(m, i, j)));
    if (big > 0.0f) {
      col_scale[j] = big;
      for (int i = 0; i < 4; ++i) At(m, i, j) /= big;
    }
  }
  // (2) Rows whose largest magnitude lies in (0, 1) scaled up to 1.
  for (int i = 0; i < 4; ++i) {
    // After the column scaling no magnitude exceeds 1, so only rows below 1 are left to adjust. An
    // all-zero row keeps scale 1 and is caught by the pivot test.
    float big = 0.0f;
    for (int j = 0; j < 4; ++j) big = std::max(big, std::fabs(At(m, i, j)));
    if (big > 0.0f && big < 1.0f) {
      row_scale[i] = big;
      for (int j = 0; j < 4; ++j) At(m, i, j) /= big;
    }
  }
  // (3) Gauss-Jordan elimination with full pivoting.
  std::array<int, 4> used{};
  std::array<int, 4> pivot_row{};
  std::array<int, 4> pivot_col{};
  for (int step = 0; step < 4; ++step) {
    float big = 0.0f;
    int irow = -1;
    int icol = -1;
    for (int j = 0; j < 4; ++j) {
      if (used[j] == 1) continue;
      for (int c = 0; c < 4; ++c) {
        if (used[c] != 0) continue;
        if (std::fabs(At(m, j, c)) > big) {
          big = std::fabs(At(m, j, c));
          irow = j;
          icol = c;
        }
      }
    }
    // The limit applies to scaled values, so a uniformly tiny but regular matrix still passes,
    // while a dependent or zero row or column fails.
    if (icol < 0 || ++used[icol] > 1 || big <= 1.0e-6f) {
      status = -1;
      return;
    }
    // Brings the pivot onto the diagonal. The row and column are recorded below, because each row
    // swap here needs a matching column swap in the inverse.
    if (irow != icol) {
      for (int c = 0; c < 4; ++c) std::swap(At(m, irow, c), At(m, icol, c));
    }
    pivot_row[step] = irow;
    pivot_col[step] = icol;
    const float inv = 1.0f / At(m, icol, icol);
    // Putting 1 in the pivot's place before multiplying leaves its reciprocal there, so the
    // inverse grows in the storage of m without a second matrix.
    At(m, icol, icol) = 1.0f;
    for (int c = 0; c < 4; ++c) At(m, icol, c) *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == icol) continue;
      // The factor must be saved before its element is cleared; the cleared place then receives
      // the inverse's entry from the subtraction.
      const float f = At(m, r, icol);
      At(m, r, icol) = 0.0f;
      for (int c = 0; c < 4; ++c) At(m, r, c) -= At(m, icol, c) * f;
    }
  }
  // (4) Interchanged columns back in reverse order.
  for (int step = 3; step >= 0; --step) {
    if (pivot_row[step] == pivot_col[step]) continue;
    for (int r = 0; r < 4; ++r) std::swap(At(m, r, pivot_row[step]), At(m, r, pivot_col[step]));
  }
  // (5) Undo the scaling: row j by the scale of column j, column i by that of row i.
  for (int j = 0; j < 4; ++j) {
    // For a diagonal matrix 4, 1, 1, 1, column 0 was divided by 4, its inverse came out as 1, and
    // this division turns that into 0.25.
    for (int c = 0; c < 4; ++c) At(m, j, c) /= col_scale[j];
  }
  for (int i = 0; i < 4; ++i) {
    for (int r = 0; r < 4; ++r) At(m, r, i) /= row_scale[i];
  }
}

}  // namespace quib
