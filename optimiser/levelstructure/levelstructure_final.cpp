// Final comparison of the level-structure renumbering: the new numbering against the
// input numbering (and, for the profile, against the new numbering reversed).
#include "optimiser/levelstructure/levelstructure.h"
#include "optimiser/levelstructure/levelstructure_internal.h"

namespace nivro {

namespace {

struct Figures {
  std::int64_t bandwidth = 0;
  std::int64_t profile = 0;
  void add(std::int64_t row) {
    bandwidth = std::max(bandwidth, row);
    profile += row;
  }
};

// Builds NEW = WORK(N+1..2N), the inverse of the order WORK(1..N), removes the numbered
// marks and measures NEW, the input numbering OLD and the reversal R = N+1-NEW.
// ERROR `code` for a node of nonzero degree that was never numbered.
bool measure(Graph& g, OneBased<std::int32_t> work, std::int32_t code, Figures& f_new,
             Figures& f_old, Figures& f_rev, Status& st) {
  const std::int32_t n = g.n;
  if (n == 0) return true;
  OneBased<std::int32_t> newnum = work.sub(n + 1, n);
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t v = work(k);
    if (v < 1 || v > n) return st.fail(code, -1);
    newnum(v) = k;
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t d = g.degree(i);
    if (d == 0) continue;
    if (d > 0) return st.fail(code, -1);
    g.degree(i) = -d;
    std::int64_t row_new = 0, row_old = 0, row_rev = 0;
    const std::int64_t ni = newnum(i);
    const bool read = ForEachEntry(g, i, [&](std::int32_t j) {
      const std::int64_t nj = newnum(j);
      row_new = std::max(row_new, ni - nj);
      row_old = std::max<std::int64_t>(row_old, static_cast<std::int64_t>(i) - j);
      row_rev = std::max(row_rev, nj - ni);
    });
    if (!read) return st.fail(kBadListError, -1);
    f_new.add(row_new);
    f_old.add(row_old);
    f_rev.add(row_rev);
  }
  return true;
}

// The numbering a final comparison keeps.
enum class Kept { kNew, kReversed, kInput };

// The final comparison: measures the three numberings (ERROR CODE as `measure`), keeps
// the one CHOOSE(new, input, reversal) picks and hands it over: PERMUT, and its figures
// as BANDWD and PROFIL. Keeping the reversal reverses the order WORK(1..N) too.
template <typename Choose>
bool compare(Graph& g, OneBased<std::int32_t> work, OneBased<std::int32_t> permut,
             std::int64_t& bandwd, std::int64_t& profil, Status& st, std::int32_t code,
             Choose choose) {
  Figures f_new, f_old, f_rev;
  if (!measure(g, work, code, f_new, f_old, f_rev, st)) return false;
  const std::int32_t n = g.n;
  const Kept kept = choose(f_new, f_old, f_rev);
  const Figures* f = &f_old;
  switch (kept) {
    case Kept::kNew:
      for (std::int32_t i = 1; i <= n; ++i) permut(i) = work(n + i);
      f = &f_new;
      break;
    case Kept::kReversed:
      for (std::int32_t i = 1; i <= n; ++i) permut(i) = n + 1 - work(n + i);
      for (std::int32_t lo = 1, hi = n; lo < hi; ++lo, --hi) std::swap(work(lo), work(hi));
      f = &f_rev;
      break;
    case Kept::kInput:
      for (std::int32_t i = 1; i <= n; ++i) permut(i) = i;
      break;
  }
  bandwd = f->bandwidth;
  profil = f->profile;
  return true;
}

}  // namespace

// GPSFBW: keeps the new numbering when its bandwidth is not above the input's, else the
// input numbering. ERROR 70.
bool GPSFBW(Graph& g, OneBased<std::int32_t> work, OneBased<std::int32_t> permut,
            std::int64_t& bandwd, std::int64_t& profil, Status& st) {
  return compare(g, work, permut, bandwd, profil, st, 70,
                 [](const Figures& f_new, const Figures& f_old, const Figures&) {
                   return f_new.bandwidth <= f_old.bandwidth ? Kept::kNew : Kept::kInput;
                 });
}

// GPSFPR: keeps the new numbering when its profile is not above that of the input or of
// the reversal; else the reversal when not above the input's; else the input numbering.
// ERROR 71.
bool GPSFPR(Graph& g, OneBased<std::int32_t> work, OneBased<std::int32_t> permut,
            std::int64_t& bandwd, std::int64_t& profil, Status& st) {
  return compare(g, work, permut, bandwd, profil, st, 71,
                 [](const Figures& f_new, const Figures& f_old, const Figures& f_rev) {
                   if (f_new.profile <= f_old.profile && f_new.profile <= f_rev.profile)
                     return Kept::kNew;
                   return f_rev.profile <= f_old.profile ? Kept::kReversed : Kept::kInput;
                 });
}

}  // namespace nivro
