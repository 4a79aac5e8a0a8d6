// Numbering of one component from its combined level structure: level by level for
// small bandwidth (GPSNBW), or by the Gibbs-King rule for small profile (GPSNPR).
#include <algorithm>

#include "optimiser/levelstructure/levelstructure.h"
#include "optimiser/levelstructure/levelstructure_internal.h"

namespace nivro {

// GPSNBW: numbers the component into WORK(NUM..NUM+ACTIVE-1). It starts at the end node
// of smaller degree (S1 on a tie) and visits the levels from that node's side; it numbers
// upwards from NUM or downwards from NUM+ACTIVE-1 as REV and the start say. Inside a
// level, nodes are numbered in the order they are reached, each batch reached from one
// node sorted by increasing degree; when the level's queue runs dry, the unnumbered node
// of smallest degree (lowest number on a tie) starts it again. The queues live in the
// block itself, so a node's slot is its number. Every node is marked numbered at the end.
// ERROR 51-56 for an inconsistent structure.
bool GPSNBW(Graph& g, OneBased<std::int32_t> work, std::int32_t num, std::int32_t wrklen,
            const Diameter& d, bool rev, Status& st) {
  const std::int32_t depth = d.depth, active = d.active;
  Combined cs = combined(work, g.n, wrklen, d);
  auto deg = [&](std::int32_t v) { return std::abs(g.degree(v)); };
  const bool from_end = deg(d.s1) > deg(d.s2);
  const std::int32_t start = from_end ? d.s2 : d.s1;
  const bool forwards = from_end ? !rev : rev;
  // Slot t (1..ACTIVE, in numbering order) is the word of new number pos(t).
  auto pos = [&](std::int32_t t) { return forwards ? num + t - 1 : num + active - t; };
  auto slot = [&](std::int32_t t) -> std::int32_t& { return work(pos(t)); };
  const OneBased<const std::int32_t> key(g.degree.data(), g.degree.size());
  // Sorts slots b..e (numbering order) by increasing degree, stable. Downwards the
  // words run the other way, so the same order is a decreasing sort of the words.
  auto sort_batch = [&](std::int32_t b, std::int32_t e) {
    const std::int32_t count = e - b + 1;
    if (count < 2) return true;
    std::int32_t flag = 0;
    if (forwards) GPSSRT(count, work.sub(pos(b), count), key, flag);
    else GPSSRD(count, work.sub(pos(e), count), key, flag);
    return flag == 0;
  };

  std::int32_t head = 1;    // next slot to number
  std::int32_t q1tail = 1;  // last slot queued in the current level
  std::int32_t level_base = 0;
  slot(1) = start;
  cs.tree1(start) = 0;
  for (std::int32_t idx = 1; idx <= depth; ++idx) {
    const std::int32_t level = from_end ? depth + 1 - idx : idx;
    const std::int32_t size = cs.ptr(level + 1) - cs.ptr(level);
    if (size < 1) return st.fail(52, -1);
    const std::int32_t level_end = level_base + size;
    std::int32_t q2tail = level_end;  // the next level's queue follows this level's slots
    OneBased<std::int32_t> members = cs.list.sub(cs.ptr(level), size);
    std::int32_t cursor = 0;  // restart candidates: MEMBERS by (degree, node) from here
    for (;;) {
      while (head <= q1tail) {
        const std::int32_t c = slot(head++);
        const std::int32_t b1 = q1tail + 1, b2 = q2tail + 1;
        std::int32_t code = 0;
        const bool read = ForEachEntry(g, c, [&](std::int32_t j) {
          if (code != 0) return;
          const std::int32_t t = cs.tree1(j);
          if (t == 0) return;
          if (t == level) {
            if (q1tail >= level_end) code = 52;
            else slot(++q1tail) = j;
          } else if (t == level + 1 || t == level - 1) {
            if (q2tail >= active) code = 52;
            else slot(++q2tail) = j;
          } else {
            code = 54;
          }
          if (code == 0) cs.tree1(j) = 0;
        });
        if (!read) return st.fail(kBadListError, -1);
        if (code != 0) return st.fail(code, -1);
        if (!sort_batch(b1, q1tail) || !sort_batch(b2, q2tail)) return st.fail(56, -1);
      }
      const std::int32_t numbered = head - 1 - level_base;
      if (numbered == size) break;
      const std::int32_t unnumbered = size - numbered;
      if (unnumbered <= 0 || unnumbered != level_end - q1tail) return st.fail(52, -1);
      // Nodes leave the candidates only by being queued, so one pass over the level
      // sorted by (degree, node number) finds every restart node in turn.
      if (cursor == 0) {
        std::sort(members.data(), members.data() + size, [&](std::int32_t a, std::int32_t b) {
          return deg(a) < deg(b) || (deg(a) == deg(b) && a < b);
        });
        cursor = 1;
      }
      while (cursor <= size && cs.tree1(members(cursor)) == 0) ++cursor;
      if (cursor > size) return st.fail(55, -1);
      const std::int32_t v = members(cursor);
      if (cs.tree1(v) != level) return st.fail(53, -1);
      cs.tree1(v) = 0;
      slot(++q1tail) = v;
    }
    level_base = level_end;
    q1tail = q2tail;
    if (idx < depth && q1tail == level_base) return st.fail(51, -1);
  }
  for (std::int32_t t = 1; t <= active; ++t) g.degree(slot(t)) = -g.degree(slot(t));
  return true;
}

namespace {

// The active nodes of one level in GPSNPR, at positions 1..W in their fixed order, with
// a tournament over them: internal node x (1..W-1) holds the position that wins its
// subtree (alive, smallest count, then first), leaves W..2W-1 stand for positions 1..W.
struct ActiveLevel {
  OneBased<std::int32_t> ids;    // node at each position, negated once numbered
  OneBased<std::int32_t> count;  // entries to next-level nodes; once numbered, the link
                                 // to the position numbered after it (0 = last)
  OneBased<std::int32_t> tree;   // W-1 words
  std::int32_t w = 0;

  std::int32_t value(std::int32_t x) const { return x >= w ? x - w + 1 : tree(x); }
  std::int32_t better(std::int32_t a, std::int32_t b) const {
    if (ids(a) < 0) return b;
    if (ids(b) < 0) return a;
    if (count(a) != count(b)) return count(a) < count(b) ? a : b;
    return std::min(a, b);
  }
  void build() {
    for (std::int32_t x = w - 1; x >= 1; --x) tree(x) = better(value(2 * x), value(2 * x + 1));
  }
  void update(std::int32_t p) {
    for (std::int32_t x = (w - 1 + p) / 2; x >= 1; x /= 2)
      tree(x) = better(value(2 * x), value(2 * x + 1));
  }
  std::int32_t winner() const { return w == 1 ? 1 : tree(1); }
};

ActiveLevel ActiveLevelAt(OneBased<std::int32_t> work, std::int32_t ids, std::int32_t numk,
                        std::int32_t w) {
  ActiveLevel a;
  a.ids = work.sub(ids, w);
  a.count = work.sub(numk + w, w);
  a.tree = work.sub(numk, w - 1);
  a.w = w;
  return a;
}

}  // namespace

// GPSNPR: Gibbs-King numbering of the component upwards from NUM, level by level. In a
// level the next node is the first active one (in the level's order) with the fewest
// list entries to nodes of the next level not yet queued, or simply the first one once
// no such node is left; the next-level nodes it reaches are queued (each batch sorted by
// node number) and lower the counts of the active nodes they reach. The next level
// starts with the queued nodes in queue order, then the rest in node order.
//
// Work space (positions in WORK; B = first word of the combined node list): level k,
// numbered from NUMk with width Wk, owns NUMk..NUMk+3Wk (level 1: NUM..NUM+2W1, its
// nodes read in place at B); the queue of level-(k+1) nodes grows downwards from B-1
// (level 1) or B-1+E(k) (E(k) = nodes of levels 1..k), never below QMIN(k) = the first
// word after the level's own. Inside its words a level keeps the tournament (Wk-1 words
// at NUMk), the counts (Wk at NUMk+Wk) and, from level 2 on, its nodes (Wk at
// NUMk+2Wk+1); the numbers are written to NUMk.. once the level is done.
// ERROR 160 when the queue would pass QMIN (SPACE: the estimate), 61-64 for an
// inconsistent structure. On success SPACE covers the tightest gap met.
bool GPSNPR(Graph& g, OneBased<std::int32_t> work, std::int32_t& num, std::int32_t wrklen,
            const Diameter& d, Status& st) {
  const std::int32_t depth = d.depth;
  Combined cs = combined(work, g.n, wrklen, d);
  const std::int64_t b = cs.levlst;
  auto width = [&](std::int32_t k) { return cs.ptr(k + 1) - cs.ptr(k); };
  auto up_to = [&](std::int32_t k) { return cs.ptr(k + 1) - 1; };  // E(k)

  // Counts of entries to nodes of level `next` for every active node of A.
  auto count_next = [&](ActiveLevel& a, std::int32_t next) {
    for (std::int32_t p = 1; p <= a.w; ++p) {
      std::int32_t c = 0;
      if (next <= depth &&
          !ForEachEntry(g, a.ids(p), [&](std::int32_t j) { c += cs.tree1(j) == next; }))
        return false;
      a.count(p) = c;
    }
    return true;
  };

  std::int64_t min_gap = wrklen;
  std::int64_t qbase = b - 1;  // word of the first node queued for the next level
  std::int64_t qp = qbase;     // next free word of the queue
  std::int32_t numk = num;
  std::int32_t w = width(1);
  for (std::int32_t k = 1; k <= depth; ++k)
    if (width(k) < 1) return st.fail(61, -1);
  std::int64_t qmin = numk + 2LL * w + 1;
  // Level 1's own words must end below its nodes.
  if (qmin > b) return st.fail(160, 2LL * w);
  ActiveLevel lv = ActiveLevelAt(work, static_cast<std::int32_t>(b), numk, w);
  for (std::int32_t p = 1; p <= w; ++p) cs.tree1(lv.ids(p)) = -p;
  if (!count_next(lv, 2)) return st.fail(kBadListError, -1);
  std::int32_t next_left = depth >= 2 ? width(2) : 0;  // next-level nodes not yet queued
  std::int64_t numbered = 0;

  for (std::int32_t k = 1;; ++k) {
    // Number level k.
    if (next_left > 0) lv.build();
    std::int32_t first_alive = 1, head = 0, tail = 0;
    std::int32_t remaining = w;
    for (std::int32_t choice = 1; choice <= w; ++choice) {
      const bool next_empty = next_left == 0;
      std::int32_t p;
      if (next_empty) {
        while (first_alive <= w && lv.ids(first_alive) < 0) ++first_alive;
        p = first_alive;
      } else {
        p = lv.winner();
      }
      if (p > w || lv.ids(p) <= 0) return st.fail(61, -1);
      const std::int32_t v = lv.ids(p);
      lv.ids(p) = -v;
      --remaining;
      if (tail != 0) lv.count(tail) = p;
      else head = p;
      tail = p;
      lv.count(p) = 0;
      cs.tree1(v) = 0;
      g.degree(v) = -g.degree(v);
      if (next_empty) continue;
      lv.update(p);

      // Queue the next-level nodes in v's list. Out of core the buffer holds one list,
      // so v's list is read again after each list of a queued node.
      std::int32_t batch = 0;
      const std::int32_t len = std::abs(g.degree(v));
      for (std::int32_t off = 0; off < len;) {
        std::int32_t cnt = 0;
        const std::int32_t* piece = ListPiece(g, v, off, cnt);
        if (piece == nullptr) return st.fail(kBadListError, -1);
        std::int32_t used = cnt;
        for (std::int32_t e = 0; e < cnt; ++e) {
          const std::int32_t j = piece[e];
          if (cs.tree1(j) != k + 1) continue;
          if (qp < qmin) return st.fail(160, static_cast<std::int64_t>(remaining) + 1 + next_left);
          work(static_cast<std::int32_t>(qp)) = j;
          --qp;
          cs.tree1(j) = 0;
          --next_left;
          ++batch;
          if (remaining == 0) continue;
          std::int32_t code = 0;
          const bool read = ForEachEntry(g, j, [&](std::int32_t u) {
            const std::int32_t t = cs.tree1(u);
            if (t >= 0) return;
            const std::int32_t q = -t;
            if (q > w) {
              code = 61;
            } else if (lv.count(q) > 0) {
              --lv.count(q);
              lv.update(q);
            }
          });
          if (!read) return st.fail(kBadListError, -1);
          if (code != 0) return st.fail(code, -1);
          if (g.ifile > 0) {
            used = e + 1;
            break;
          }
        }
        off += used;
      }
      if (batch >= 2) {
        std::int32_t flag = 0;
        GPSSRI(batch, work.sub(static_cast<std::int32_t>(qp) + 1, batch), flag);
        if (flag != 0) return st.fail(64, -1);
      }
    }
    // The level's numbers, in the order chosen.
    std::int32_t placed = 0;
    for (std::int32_t p = head; p != 0; p = lv.count(p)) {
      if (placed >= w) return st.fail(61, -1);
      work(numk + placed++) = -lv.ids(p);
    }
    if (placed != w) return st.fail(61, -1);
    numbered += w;
    min_gap = std::min(min_gap, qp - qmin);
    if (k == depth) break;

    // Set up level k+1: the queued nodes in queue order, then the others in node order.
    const std::int32_t w2 = width(k + 1);
    const std::int32_t queued = w2 - next_left;
    const std::int32_t num2 = numk + w;
    const std::int64_t qmin2 = num2 + 3LL * w2 + 1;
    if (qmin2 > qp + 1) return st.fail(160, static_cast<std::int64_t>(w2) + next_left);
    min_gap = std::min(min_gap, qp - qmin2 + 1);
    ActiveLevel nl = ActiveLevelAt(work, num2 + 2 * w2 + 1, num2, w2);
    for (std::int32_t i = 1; i <= queued; ++i)
      nl.ids(i) = work(static_cast<std::int32_t>(qbase) - i + 1);
    std::int32_t filled = queued;
    OneBased<std::int32_t> members = cs.list.sub(cs.ptr(k + 1), w2);
    for (std::int32_t i = 1; i <= w2; ++i) {
      const std::int32_t v = members(i);
      if (cs.tree1(v) != k + 1) continue;
      if (filled >= w2) return st.fail(62, -1);
      nl.ids(++filled) = v;
    }
    if (filled != w2) return st.fail(62, -1);
    for (std::int32_t p = 1; p <= w2; ++p) cs.tree1(nl.ids(p)) = -p;
    if (!count_next(nl, k + 2)) return st.fail(kBadListError, -1);
    next_left = k + 2 <= depth ? width(k + 2) : 0;
    if (k + 1 < depth) {
      qbase = b - 1 + up_to(k + 1);
      qp = qbase;
    }
    numk = num2;
    w = w2;
    qmin = qmin2;
    lv = nl;
  }
  if (numbered != d.active) return st.fail(63, -1);
  num += d.active;
  st.space = std::max(st.space, static_cast<std::int64_t>(wrklen) - std::min<std::int64_t>(wrklen, min_gap));
  return true;
}

}  // namespace nivro
