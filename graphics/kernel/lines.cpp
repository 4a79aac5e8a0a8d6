// Move/draw pipeline, clipping and the line-style point gatherer.
#include "graphics/kernel/lines.h"

#include <array>

#include "graphics/kernel/devices.h"
#include "graphics/kernel/errors.h"
#include "graphics/kernel/kstate.h"
#include "graphics/kernel/stream.h"
#include "graphics/kernel/transform.h"

namespace quib {

namespace {

// Points reach MOVDRW in the shared kernel state together with a pen and a kind; it transforms
// them, clips the piece that starts at the previous point and sends opcode 5 instructions. A move
// sends no point by itself: it stays pending until the next visible draw sends its start. CLIPLN,
// OUTCOD and CLPINT serve that path, while the clip-plane and 2-D rectangle routines stand beside
// it and are not called from it. State fields must be set before the call that reads them.
void SendPoint(std::int32_t sub, std::span<const float> p) {
  const float xyz[3] = {p[0], p[1], p[2]};
  OUTOPP(5, sub, std::span<const float>(xyz, 3), 3);
}

}  // namespace

bool LSGATH(float /*x*/, float /*y*/, std::int32_t /*code*/) { return false; }

void LSFINISH() {
  if (K().ls_active != 0) LSGATH(0.0f, 0.0f, 0);
}

void LINE(float x, float y, std::int32_t pen) {
  KernelState& k = K();
  k.point = {x, y, k.user_point[2], 1.0f};
  k.pen = pen;
  k.err.argument = 3;
  LINBDY(106, 0);
}

void LINE3(float x, float y, float z, std::int32_t pen) {
  KernelState& k = K();
  k.point = {x, y, z, 1.0f};
  k.pen = pen;
  k.err.argument = 4;
  LINBDY(104, 0);
}

void LINBDY(std::int32_t routine, std::int32_t relative) {
  KernelState& k = K();
  // Saved before ENTCHK so that a range error on the pen names the caller's argument position, 3
  // for LINE and 4 for LINE3.
  const std::int32_t argument = k.err.argument;
  if (relative != 0) {
    // With w 0 the translation part of a matrix has no effect, and adding the previous point in
    // MOVDRW brings its w back: (2, 2, 0, 1) + (1, 0, 0, 0) = (3, 2, 0, 1).
    k.point[3] = 0.0f;
    for (int i = 0; i < 3; ++i) k.user_point[i] += k.point[i];
    k.kind = 1;
  } else {
    for (int i = 0; i < 3; ++i) k.user_point[i] = k.point[i];
    k.point[3] = 1.0f;
    k.kind = 0;
  }
  if (ENTCHK(routine, 0) == 0) return;
  if (k.pen < 0 || k.pen > 255) {
    k.err.argument = argument;
    RNGCHK(k.pen, 0, 255);
  }
  const std::int32_t name = k.pending_name;
  // Name 5 sends 3 + 16 * 5 = 83 before the primitive and a plain 3 after it, even when the
  // primitive is a move that sends nothing.
  if (name != 0) OUTOPC(3, name);
  MOVDRW();
  if (name != 0) {
    OUTOPC(3, 0);
    k.pending_name = 0;
  }
}

void MOVDRW() {
  KernelState& k = K();
  // Must come before the addition below, because the previous point is already transformed.
  if (k.transform_active == 1) PNTMAT();
  k.clip_result = 0;
  if (k.kind > 0) {
    for (int i = 0; i < 4; ++i) k.point[i] += k.previous[i];
  } else if (k.kind < 0) {
    // A negative kind marks an absolute point that still selects the sub-code of its positive
    // value: -2 sends sub-code 5 without adding the previous point.
    k.kind = -k.kind;
  }
  auto& p = k.point;
  if (k.pen != 0) {
    const float w = p[3];
    k.end = w == 1.0f ? std::array<float, 3>{p[0], p[1], p[2]}
                      : std::array<float, 3>{p[0] / w, p[1] / w, p[2] / w};
    bool visible = true;
    if (k.pending_move != 0 || k.clipping != 0) {
      const float pw = k.previous[3];
      k.start = pw == 1.0f
                    ? std::array<float, 3>{k.previous[0], k.previous[1], k.previous[2]}
                    : std::array<float, 3>{k.previous[0] / pw, k.previous[1] / pw, k.previous[2] / pw};
      if (k.clipping != 0) {
        CLIPLN();
        visible = k.clip_result != 4;
      }
      // With a move pending or the start cut, the device does not stand at the start of this
      // piece, so it is positioned there first.
      if (visible && (k.pending_move != 0 || k.clip_result == 1 || k.clip_result == 3)) {
        if (k.ls_active != 0) LSGATH(k.start[0], k.start[1], 0);
        SendPoint(1, k.start);
        if (k.hook_flag != 0) HookPoint(k.start[0], k.start[1]);
      }
    }
    if (visible) {
      // Pens from 6 up are offered even while ls_active is 0; as LSGATH refuses, pen 7 goes out
      // below as line type 7.
      const bool taken = (k.ls_active != 0 || k.pen >= 6) && LSGATH(k.end[0], k.end[1], k.pen);
      if (!taken) {
        if (k.pen != k.line_type) {
          k.line_type = k.pen;
          OUTOPV(8, 1, k.pen);
        }
        const std::int32_t sub = k.kind == 2 ? 5 : k.kind == 3 ? 9 : 3;
        SendPoint(sub, k.end);
        if (sub == 3 && k.hook_flag != 0) HookPoint(k.end[0], k.end[1]);
        k.pending_move = 0;
        // Returns before the previous point is replaced, so the next piece starts from the same
        // place as this one.
        if (k.kind == 3) return;
      } else {
        k.pending_move = 0;
      }
    }
  } else if (k.ls_active != 0) {
    LSGATH(p[0], p[1], 0);
  }
  // The unclipped, undivided point is kept, so the next piece is cut along its true line and does
  // not start at the window edge.
  k.previous = p;
  // Results 2, 3 and 4 leave the device short of this point, so the next visible draw has to send
  // its start.
  if (k.pen == 0 || k.clip_result > 1) k.pending_move = 1;
}

void PNTBDY() {
  KernelState& k = K();
  if (k.kind <= 0) {
    if (k.two_dimensional != 0) k.point[2] = k.user_point[2];
    k.point[3] = 1.0f;
    for (int i = 0; i < 3; ++i) k.user_point[i] = k.point[i];
  } else {
    if (k.two_dimensional != 0) k.point[2] = 0.0f;
    k.point[3] = 0.0f;
    for (int i = 0; i < 3; ++i) k.user_point[i] += k.point[i];
  }
  MOVDRW();
}

// Unlike PNTBDY this leaves the user point alone. The caller must have set kind; a positive one
// adds the previous point.
void PNTREL() {
  KernelState& k = K();
  k.point[2] = 0.0f;
  k.point[3] = 0.0f;
  MOVDRW();
}

// Bit b of the code stands for window_limits[b], and CLPINT depends on that match. With limits
// 0..1 the point (2, 2) gives 2 + 8 = 10. A point exactly on a limit counts as inside.
std::int32_t OUTCOD(std::span<const float> p) {
  const KernelState& k = K();
  const auto& l = k.window_limits;
  std::int32_t code = 0;
  if (p[0] > l[1]) {
    code = 2;
  } else if (p[0] < l[0]) {
    code = 1;
  }
  if (p[1] < l[2]) code += 4;
  if (p[1] > l[3]) code += 8;
  if (k.window_dims != 2) {
    if (p[2] < l[4]) code += 16;
    if (p[2] > l[5]) code += 32;
  }
  return code;
}

void CLPINT(std::span<float> p, std::span<const float> q, std::int32_t code) {
  const auto& l = K().window_limits;
  int bit = 5;
  while (bit > 0 && (code & (1 << bit)) == 0) --bit;
  const int axis = bit / 2;
  const float limit = l[bit];
  // From (1, 1.75) towards (0, 0.75) with y high limit 1, t = 0.75 / 1, and x becomes 1 - 0.75 =
  // 0.25.
  const float t = (p[axis] - limit) / (p[axis] - q[axis]);
  p[axis] = limit;
  for (int b = 0; b < 3; ++b) {
    if (b != axis) p[b] = p[b] + (q[b] - p[b]) * t;
  }
}

void CLIPLN() {
  KernelState& k = K();
  std::int32_t start_mark = 0;
  std::int32_t end_mark = 0;
  if (k.window_dims != 2) {
    const auto& p0 = k.previous;
    const auto& p1 = k.point;
    const float zh = k.window_limits[5];
    // Finds where the homogeneous piece meets z = zh * w and divides by w only there. From (0.5,
    // 0.5, 0.5, 0) to (0.5, 0.5, 0.5, 1) with zh 1, f, t and w are all 0.5, giving (1, 1, 1).
    auto crossing = [&](std::array<float, 3>& out) {
      const float f = p1[3] * zh - p1[2];
      const float t = f / (f - p0[3] * zh + p0[2]);
      const float w = p1[3] + t * (p0[3] - p1[3]);
      out = {(p1[0] + t * (p0[0] - p1[0])) / w, (p1[1] + t * (p0[1] - p1[1])) / w, zh};
    };
    // Below this w the quotient MOVDRW left in start cannot be used, so it is replaced by the
    // crossing, or the piece is dropped if the end is no better or lies beyond zh.
    if (p0[3] < 1.0e-6f) {
      if (p1[3] >= 1.0e-6f && k.end[2] <= zh) {
        crossing(k.start);
        start_mark = 1;
      } else {
        k.clip_result = 4;
        return;
      }
    } else if (p1[3] < 1.0e-6f) {
      if (k.start[2] <= zh) {
        crossing(k.end);
        end_mark = 2;
      } else {
        k.clip_result = 4;
        return;
      }
    }
  }
  std::int32_t cs = OUTCOD(k.start);
  std::int32_t ce = OUTCOD(k.end);
  if (cs == 0 && ce == 0) {
    k.clip_result = start_mark + end_mark;
    return;
  }
  for (int i = 0; i < 3 && cs != 0; ++i) {
    // Tested again in each round, since a moved start can come to lie outside the same limit as
    // the end.
    if ((cs & ce) != 0) {
      k.clip_result = 4;
      return;
    }
    CLPINT(k.start, k.end, cs);
    start_mark = 1;
    cs = OUTCOD(k.start);
  }
  for (int i = 0; i < 3 && ce != 0; ++i) {
    CLPINT(k.end, k.start, ce);
    end_mark = 2;
    ce = OUTCOD(k.end);
  }
  k.clip_result = start_mark + end_mark;
}

// Scaling the limit by w instead of dividing the point keeps the test usable when w is 0. Planes
// 1..6 match limits 0..5, and any other number puts nothing outside.
bool PLNOUT(float x, float y, float z, float w) {
  const KernelState& k = K();
  const auto& l = k.window_limits;
  switch (k.clip_plane) {
    case 1: return x < l[0] * w;
    case 2: return x > l[1] * w;
    case 3: return y < l[2] * w;
    case 4: return y > l[3] * w;
    case 5: return z < l[4] * w;
    case 6: return z > l[5] * w;
    default: return false;
  }
}

void PLNINT(float x, float y, float z, float w) {
  KernelState& k = K();
  const int p = k.clip_plane;
  if (p < 1 || p > 6) return;
  const int c = (p - 1) / 2;
  const float limit = k.window_limits[p - 1];
  const auto& s = k.plane_point[p - 1];
  std::array<float, 4> v = {x, y, z, w};
  const float f = w * limit - v[c];
  const float t = f / (f - s[3] * limit + s[c]);
  for (int i = 0; i < 4; ++i) v[i] = v[i] + t * (s[i] - v[i]);
  // Set outright so that rounding in the interpolation cannot leave the point off the plane.
  v[c] = v[3] * limit;
  k.point = v;
}

std::int32_t OUTC2D(std::span<const float> p, std::span<const float, 4> r) {
  std::int32_t code = 0;
  if (p[0] < r[0]) {
    code = 1;
  } else if (p[0] > r[1]) {
    code = 2;
  }
  if (p[1] < r[2]) {
    code += 4;
  } else if (p[1] > r[3]) {
    code += 8;
  }
  return code;
}

// Brings P inside first, then Q, one limit per round, until both codes are 0 or both ends lie
// outside one side. On result 4 the ends may already have been changed.
std::int32_t CLP2D(std::span<float> p, std::span<float> q, std::span<const float, 4> r) {
  std::int32_t cp = OUTC2D(p, r);
  std::int32_t cq = OUTC2D(q, r);
  std::int32_t marks = 0;
  while ((cp & cq) == 0) {
    if (cp == 0 && cq == 0) return marks;
    const bool first = cp != 0;
    const std::int32_t code = first ? cp : cq;
    marks |= first ? 1 : 2;
    const int axis = code <= 3 ? 0 : 1;
    const float limit = code == 1 ? r[0] : code <= 3 ? r[1] : code <= 7 ? r[2] : r[3];
    const int other = 1 - axis;
    // The crossing is measured from P whichever end moves.
    const float t = (p[axis] - limit) / (p[axis] - q[axis]);
    const float o = p[other] + (q[other] - p[other]) * t * 1.000001f;
    const float z = p[2] + (q[2] - p[2]) * t;
    // The new coordinates are complete before this point because a refers to P or Q itself, and
    // writing earlier would spoil the interpolation.
    std::span<float> a = first ? p : q;
    a[axis] = limit;
    a[other] = o;
    a[2] = z;
    if (first) {
      cp = OUTC2D(p, r);
    } else {
      cq = OUTC2D(q, r);
    }
  }
  return 4;
}

void CLICTL(std::int32_t mode) {
  ENTCHK(22, -1);
  KernelState& k = K();
  k.err.argument = 1;
  k.clipping = RNGCHK(mode, 0, 1) == 1 ? 1 : 0;
}

}  // namespace quib
