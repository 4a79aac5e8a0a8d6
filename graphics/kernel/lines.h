// The move/draw pipeline: points in user coordinates are transformed,
// clipped against the window limits when clipping is on and sent as move and
// draw instructions; the clipping routines; and the line-style point
// gatherer, which refuses every point in this system.
#pragma once

#include <cstdint>
#include <span>

namespace quib {

// Draws (PEN 1..255, the line type) or moves (PEN 0) to (X, Y) at the current
// user z; needs an open segment.
void LINE(float x, float y, std::int32_t pen);
// The same in three dimensions.
void LINE3(float x, float y, float z, std::int32_t pen);
// Clipping on (MODE 1) or off (MODE 0).
void CLICTL(std::int32_t mode);

// Internal.
void LINBDY(std::int32_t routine, std::int32_t relative);
void MOVDRW();
void PNTBDY();
void PNTREL();
void CLIPLN();
// Outcode of P (x, y, z) against the window limits.
std::int32_t OUTCOD(std::span<const float> p);
// Moves P to the boundary of the highest set bit of CODE on the way to Q.
void CLPINT(std::span<float> p, std::span<const float> q, std::int32_t code);
// Outside test against clip plane K().clip_plane.
bool PLNOUT(float x, float y, float z, float w);
// Intersection with clip plane K().clip_plane of the edge from (x, y, z, w) to
// the plane's kept point, written into the point in transit.
void PLNINT(float x, float y, float z, float w);
// Clips the 2-D piece P-Q (x, y, z each) against R (x low, x high, y low, y
// high): 0 unchanged, 1 P moved, 2 Q moved, 3 both, 4 invisible.
std::int32_t CLP2D(std::span<float> p, std::span<float> q, std::span<const float, 4> r);
std::int32_t OUTC2D(std::span<const float> p, std::span<const float, 4> r);

// Line-style point gatherer: true when it took the point. Its enable switch
// stays 0, so it takes nothing.
bool LSGATH(float x, float y, std::int32_t code);
// Finishes an active gathering run (never active here).
void LSFINISH();

}  // namespace quib
