// Windows, viewports, the transformation stack, the coordinate conversions
// and the kernel's 4x4 matrix routines (column by column, column vectors).
#pragma once

#include <cstdint>
#include <span>

namespace quib {

// Two-dimensional window (x low, x high, y low, y high).
void WINDW(std::span<const float, 4> limits);
// Two-dimensional viewport in normalised device coordinates.
void VPORT(std::span<const float, 4> limits);
// Pushes the current transformation (at most 10 levels; 162 beyond).
void BGNTRN();
// Pops it (162 at depth 0).
void ENDTRN();
// Current transformation = identity, not active.
void IDEN();
// Copies the current matrix into M.
void SAVTRN(std::span<float, 16> m);
// User to window coordinates.
void USRWIN(float x, float y, float z, float& xo, float& yo, float& zo);
// Window to normalised device coordinates.
void WINNDC(float x, float y, float z, float& xo, float& yo, float& zo);
// Normalised device to window coordinates.
void NDCWIN(float x, float y, float z, float& xo, float& yo, float& zo);
// Window to user coordinates: MODE 1 inverts the current matrix (503 when it
// is singular), MODE 0 uses the inverse kept from the last MODE 1 call (the
// identity before any).
void WINUSR(std::int32_t mode, float x, float y, float z, float& xo, float& yo, float& zo);
// The six window limits.
void DATWIN(std::span<float, 6> limits);

// Internal.
void WINSET(std::int32_t n, std::span<const float> limits);
void VPTSET(std::int32_t n, std::span<const float> limits);
// R = A x B; terms with an element of A equal to 0.0 are skipped.
void MATPRD(std::span<const float, 16> a, std::span<const float, 16> b, std::span<float, 16> r);
void MATCPY(std::span<const float> src, std::span<float> dst, std::int32_t n);
// Moves the point in transit on from the current user point, transforms it
// and returns its outcode (63 for a point behind the eye in 3-D).
std::int32_t PNTOUT(std::span<float, 4> point);

// The point in transit becomes the current matrix applied to it.
void PNTMAT();
// R = M . V; components of V that are 0 are skipped.
void VECMAT(std::span<const float, 4> v, std::span<const float, 16> m, std::span<float, 4> r);
// Inverts M in place; STATUS 0, or -1 when M is singular.
void MATINV(std::span<float, 16> m, std::int32_t& status);

}  // namespace quib
