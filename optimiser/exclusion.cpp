// Node exclusion: removing fully fixed nodes (and their neighbours) from the
// adjacency and moving them behind the active nodes.
#include "optimiser/exclusion.h"

#include <algorithm>
#include <vector>

#include "optimiser/mdwords.h"

namespace nivro {
namespace {

// The highest word pointer of an MD file.
constexpr std::int64_t kMdFileWords = 2147483640;

// The list words, in CONNEC (IFILE <= 0) or on MD-file IFILE. Every failed transfer
// leaves its status in ST; later calls then do nothing.
struct ListWords {
  runtime::OneBased<std::int32_t> connec;
  std::int32_t ifile = 0;
  std::int32_t st = 0;

  // OUT = the LEN words from word FIRST.
  void Read(std::int64_t first, std::int32_t len, std::vector<std::int32_t>& out) {
    out.assign(static_cast<std::size_t>(std::max(len, 0)), 0);
    if (st != 0 || len <= 0) return;
    if (ifile > 0) {
      st = ReadMdWords(ifile, first, len, out.data());
      return;
    }
    for (std::int32_t k = 0; k < len; ++k) out[static_cast<std::size_t>(k)] = connec(first + k);
  }
  // Words FIRST.. = IN(0..LEN-1).
  void Write(std::int64_t first, std::int32_t len, const std::int32_t* in) {
    if (st != 0 || len <= 0) return;
    if (ifile > 0) {
      st = WriteMdWords(ifile, first, len, in);
      return;
    }
    for (std::int32_t k = 0; k < len; ++k) connec(first + k) = in[k];
  }
};

std::int32_t Remove(runtime::OneBased<std::int32_t> degree,
                    runtime::OneBased<const std::int32_t> rstart, ListWords& io, std::int32_t v) {
  const std::int32_t n = static_cast<std::int32_t>(degree.size());
  std::vector<std::int32_t> list, ulist;
  io.Read(rstart(v), degree(v), list);
  for (std::int32_t k = 0; k < degree(v) && io.st == 0; ++k) {
    const std::int32_t u = list[static_cast<std::size_t>(k)];
    bool found = false;
    if (u >= 1 && u <= n && u != v) {
      // Find V in u's list and close the gap.
      io.Read(rstart(u), degree(u), ulist);
      auto it = std::find(ulist.begin(), ulist.end(), v);
      if (io.st == 0 && it != ulist.end()) {
        ulist.erase(it);
        degree(u) -= 1;
        io.Write(rstart(u), degree(u), ulist.data());
        found = true;
      }
    }
    if (!found) {
      const std::int32_t zero = 0;
      io.Write(static_cast<std::int64_t>(rstart(v)) + k, 1, &zero);
    }
  }
  return io.st;
}

std::int32_t Rename(runtime::OneBased<std::int32_t> degree, runtime::OneBased<std::int32_t> rstart,
                    ListWords& io, std::int32_t& last, std::int32_t v) {
  if (last <= v) {
    degree(last) = 0;
    last -= 1;
    return 0;
  }
  const std::int32_t n = static_cast<std::int32_t>(degree.size());
  const std::int32_t dlast = degree(last);
  const std::int32_t slot = rstart(v + 1) - rstart(v);
  const std::int32_t shortfall = dlast - slot;
  const std::int64_t end_last = static_cast<std::int64_t>(rstart(last)) + dlast - 1;
  const std::int64_t limit = io.ifile > 0 ? kMdFileWords : static_cast<std::int64_t>(io.connec.size());
  if (shortfall > 0 && end_last + shortfall > limit) return -1;
  // Neighbours of LAST now name V; each entry is read as the renaming reaches it, as
  // an entry of LAST's own list may have been renamed already.
  std::vector<std::int32_t> list, ulist, one;
  for (std::int32_t k = 0; k < dlast; ++k) {
    io.Read(static_cast<std::int64_t>(rstart(last)) + k, 1, one);
    if (io.st != 0) return io.st;
    const std::int32_t u = one[0];
    if (u < 1 || u > n) continue;
    io.Read(rstart(u), degree(u), ulist);
    bool changed = false;
    for (std::int32_t& e : ulist) {
      if (e == last) {
        e = v;
        changed = true;
      }
    }
    if (changed) io.Write(rstart(u), degree(u), ulist.data());
  }
  io.Read(rstart(last), dlast, list);
  if (io.st != 0) return io.st;
  if (shortfall > 0) {
    if (io.ifile > 0) {
      // The lists of V+1..LAST move up by the shortfall, the highest first.
      std::vector<std::int32_t> words;
      for (std::int32_t m = last; m > v && io.st == 0; --m) {
        io.Read(rstart(m), degree(m), words);
        io.Write(static_cast<std::int64_t>(rstart(m)) + shortfall, degree(m), words.data());
      }
      if (io.st != 0) return io.st;
    } else {
      // Words RSTART(V+1) .. end of LAST's list move up by the shortfall, top down.
      for (std::int64_t k = end_last; k >= rstart(v + 1); --k) {
        io.connec(static_cast<std::size_t>(k + shortfall)) = io.connec(static_cast<std::size_t>(k));
      }
    }
    for (std::int32_t m = v + 1; m <= last; ++m) rstart(m) += shortfall;
  }
  io.Write(rstart(v), dlast, list.data());
  if (io.st != 0) return io.st;
  degree(v) = dlast;
  last -= 1;
  return 0;
}

}  // namespace

std::int32_t REMNOD(runtime::OneBased<std::int32_t> degree,
                    runtime::OneBased<const std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile, std::int32_t v) {
  ListWords io{connec, ifile, 0};
  return Remove(degree, rstart, io, v);
}

std::int32_t RENNOD(runtime::OneBased<std::int32_t> degree, runtime::OneBased<std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile,
                    std::int32_t& last, std::int32_t v) {
  ListWords io{connec, ifile, 0};
  return Rename(degree, rstart, io, last, v);
}

void PACKPO(std::int32_t n, std::int32_t& count, runtime::OneBased<std::int32_t> a) {
  count = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (a(i) > 0) {
      count += 1;
      a(count) = a(i);
    }
  }
}

std::int32_t EXCNOD(runtime::OneBased<std::int32_t> excl, runtime::OneBased<std::int32_t> excl2,
                    runtime::OneBased<std::int32_t> perm, runtime::OneBased<std::int32_t> degree,
                    runtime::OneBased<std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile,
                    std::int32_t nnodes, std::int32_t& nexcl1, std::int32_t& nexcl2,
                    std::int32_t exflag) {
  ListWords io{connec, ifile, 0};
  nexcl2 = 0;
  for (std::int32_t i = 1; i <= nnodes; ++i) {
    perm(i) = i;
    excl2(i) = 0;
  }
  if (exflag == 3) {
    std::vector<std::int32_t> list;
    for (std::int32_t f = 1; f <= nnodes; ++f) {
      if (excl(f) <= 0) continue;
      io.Read(rstart(f), degree(f), list);
      if (io.st != 0) return io.st;
      for (const std::int32_t v : list) {
        if (v < 1 || v > nnodes) continue;
        if (excl(v) == 0 && excl2(v) == 0) {
          excl2(v) = v;
          nexcl2 += 1;
        }
      }
    }
    for (std::int32_t i = 1; i <= nnodes; ++i) {
      if (excl(i) == 0) excl(i) = -excl2(i);
    }
  }
  const runtime::OneBased<const std::int32_t> rs(rstart.data(), rstart.size());
  // Every node above LAST has been taken out or moved down; the loop also reaches
  // I = LAST, so that an excluded node that became the last one (or was last from
  // the start) loses its list too.
  std::int32_t last = nnodes;
  for (std::int32_t i = 1; i <= last; ++i) {
    if (excl(i) == 0) continue;
    const std::int32_t v = i;
    if (Remove(degree, rs, io, v) != 0) return io.st;
    // Excluded nodes at the end only lose their lists.
    while (last >= i && excl(last) != 0) {
      if (Remove(degree, rs, io, last) != 0) return io.st;
      perm(last) = -last;
      Rename(degree, rstart, io, last, last);
    }
    if (last < i) break;
    perm(v) = -last;
    perm(last) = v;
    const std::int32_t st = Rename(degree, rstart, io, last, v);
    if (st != 0) return st;
  }
  PACKPO(nnodes, nexcl1, excl);
  PACKPO(nnodes, nexcl2, excl2);
  return 0;
}

}  // namespace nivro
