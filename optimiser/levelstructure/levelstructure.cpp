// Driver of the level-structure renumbering (GPSREN), its hand-over (INVPRM), and the
// reading of adjacency lists from an MD file.
#include "optimiser/levelstructure/levelstructure.h"

#include <climits>

#include "optimiser/mdwords.h"
#include "platform/prefault.h"
#include "optimiser/levelstructure/levelstructure_internal.h"

namespace nivro {

const std::int32_t* ReadListPiece(const Graph& g, std::int32_t node, std::int32_t offset,
                                  std::int32_t& count) {
  const std::int64_t len = std::abs(g.degree(node));
  const std::int64_t room = std::min<std::int64_t>(g.connec.size(), INT32_MAX);
  count = static_cast<std::int32_t>(std::min(room, len - offset));
  const std::int64_t ipt = static_cast<std::int64_t>(g.rstart(node)) + offset;
  if (count <= 0) return nullptr;
  std::int32_t* buffer = g.connec.data();
  if (ReadMdWords(g.ifile, ipt, count, buffer) != 0) return nullptr;
  for (std::int32_t k = 0; k < count; ++k)
    if (buffer[k] < 1 || buffer[k] > g.n) return nullptr;
  return buffer;
}

namespace {

// In core every list must lie inside CONNEC and name nodes 1..N only; out of core the
// buffer must hold at least one word (each read is checked as it happens).
bool ListsUsable(const Graph& g) {
  bool any = false;
  for (std::int32_t i = 1; i <= g.n; ++i) {
    const std::int32_t len = g.degree(i);
    if (len == 0) continue;
    any = true;
    const std::int64_t first = g.rstart(i);
    if (first < 1) return false;
    if (g.ifile > 0) continue;
    if (first + len - 1 > static_cast<std::int64_t>(g.connec.size())) return false;
    for (std::int64_t k = first; k < first + len; ++k) {
      const std::int32_t j = g.connec(static_cast<std::size_t>(k));
      if (j < 1 || j > g.n) return false;
    }
  }
  return !(any && g.ifile > 0 && g.connec.size() == 0);
}

// Out of core, the lists are read from the file once into memory when they take no
// more than MdListsHeldWords() words: the same lists in the same order, one after the
// other, which the search then reads as it reads lists in core (a pass over every list
// through the data handling system's buffers for every structure is what makes the
// file road slow). A list holding an entry outside 1..N leaves the lists on the file,
// so that the file road meets it where it would; a read that fails ends the run with
// ERROR 5, as it does on the file road. Null (and OK true) when the lists stay on the
// file.
platform::Block HeldCopy(Graph& g, bool& ok) {
  ok = true;
  if (g.ifile <= 0 || g.n < 1) return nullptr;
  std::int64_t entries = 0;
  for (std::int32_t i = 1; i <= g.n; ++i) entries += g.degree(i);
  if (entries < 1 || entries > MdListsHeldWords() || entries > INT32_MAX - 1) return nullptr;
  const auto words = static_cast<std::size_t>(g.n) + 1 + static_cast<std::size_t>(entries);
  platform::Block block = platform::ZeroedBlock(words * sizeof(std::int32_t));
  if (block == nullptr) return nullptr;
  platform::PopulateForWrite(block.get(), words * sizeof(std::int32_t));
  auto* rstart = reinterpret_cast<std::int32_t*>(block.get());
  std::int32_t* connec = rstart + g.n + 1;
  // Lists that follow one another on the file are read together, in pieces of at most
  // kPiece words.
  constexpr std::int64_t kPiece = 1 << 20;
  std::int64_t from = 0, count = 0;  // the run of words not yet read: file word FROM on
  std::int32_t pos = 1;
  auto flush = [&] {
    for (std::int64_t done = 0; done < count;) {
      const auto nw = static_cast<std::int32_t>(std::min(kPiece, count - done));
      if (ReadMdWords(g.ifile, from + done, nw, connec + (pos - 1 - count + done)) != 0) return false;
      done += nw;
    }
    count = 0;
    return true;
  };
  for (std::int32_t i = 1; i <= g.n; ++i) {
    rstart[i - 1] = pos;
    const std::int32_t len = g.degree(i);
    if (len == 0) continue;
    if (count > 0 && g.rstart(i) != from + count && !flush()) {
      ok = false;
      return nullptr;
    }
    if (count == 0) from = g.rstart(i);
    count += len;
    pos += len;
  }
  rstart[g.n] = pos;
  if (!flush()) {
    ok = false;
    return nullptr;
  }
  for (std::int64_t k = 0; k < entries; ++k)
    if (connec[k] < 1 || connec[k] > g.n) return nullptr;
  g.rstart = OneBased<const std::int32_t>(rstart, static_cast<std::size_t>(g.n) + 1);
  g.connec = OneBased<std::int32_t>(connec, static_cast<std::size_t>(entries));
  g.ifile = 0;
  return block;
}

// In core, lists laid out with room between them (the slots they were built in) are read
// through a compact copy: the same lists in the same order, one after the other, so that
// every pass over them reads memory in order and all of what it fetches. The degrees
// (and their marks) stay the caller's. Null when the lists are compact already.
platform::Block CompactCopy(Graph& g) {
  if (g.ifile > 0 || g.n < 1) return nullptr;
  std::int64_t entries = 0;
  bool compact = true;
  for (std::int32_t i = 1; i <= g.n; ++i) {
    const std::int32_t len = g.degree(i);
    if (len != 0 && g.rstart(i) != entries + 1) compact = false;
    entries += len;
  }
  if (compact) return nullptr;
  const auto words = static_cast<std::size_t>(g.n) + 1 + static_cast<std::size_t>(entries);
  if (entries > INT32_MAX - 1) return nullptr;
  platform::Block block = platform::ZeroedBlock(words * sizeof(std::int32_t));
  if (block == nullptr) return nullptr;  // read the lists where they are
  platform::PopulateForWrite(block.get(), words * sizeof(std::int32_t));
  auto* rstart = reinterpret_cast<std::int32_t*>(block.get());
  std::int32_t* connec = rstart + g.n + 1;
  std::int32_t pos = 1;
  for (std::int32_t i = 1; i <= g.n; ++i) {
    rstart[i - 1] = pos;
    const std::int32_t len = g.degree(i);
    const std::int32_t* from = g.connec.data() + (g.rstart(i) - 1);
    for (std::int32_t k = 0; k < len; ++k) connec[pos - 1 + k] = from[k];
    pos += len;
  }
  rstart[g.n] = pos;
  g.rstart = OneBased<const std::int32_t>(rstart, static_cast<std::size_t>(g.n) + 1);
  g.connec = OneBased<std::int32_t>(connec, std::max<std::size_t>(static_cast<std::size_t>(entries), 1));
  return block;
}

bool renumber(Graph& g, std::int32_t optpro, std::int32_t wrklen,
              OneBased<std::int32_t> permut, OneBased<std::int32_t> work,
              std::int64_t& bandwd, std::int64_t& profil, Status& st) {
  const std::int32_t n = g.n;
  st.error = 0;
  st.space = 2LL * n;
  // Step 1: degrees. Isolated nodes take the first numbers, in their old order.
  for (std::int32_t i = 1; i <= n; ++i)
    if (g.degree(i) < 0) return st.fail(1, -1);
  if (!ListsUsable(g)) return st.fail(kBadListError, -1);
  bool read = true;
  const platform::Block held = HeldCopy(g, read);
  if (!read) return st.fail(kBadListError, -1);
  const platform::Block compact = CompactCopy(g);
  std::int32_t num = 1;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (g.degree(i) != 0) continue;
    // With fewer than N words the run ends in ERROR 10 below; never write past WORK.
    if (num <= wrklen) work(num) = i;
    ++num;
  }

  // Step 2: one connected component at a time.
  while (num <= n) {
    std::int32_t stnode = 0;
    std::int32_t smallest = INT32_MAX;
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::int32_t d = g.degree(i);
      if (d > 0 && d < smallest) {
        smallest = d;
        stnode = i;
      }
    }
    if (stnode == 0) return st.fail(2, -1);
    const std::int64_t availb64 = (static_cast<std::int64_t>(wrklen) - num + 1) / 3;
    const std::int32_t nleft = n - num + 1;
    st.space = std::max<std::int64_t>(st.space, num + 3LL * n - 1);
    if (availb64 < n) return st.fail(101, -1);
    const std::int32_t availb = static_cast<std::int32_t>(availb64);

    Diameter d;
    if (!GPSDIA(g, work, num, availb, stnode, nleft, d, st)) return false;
    st.space = std::max<std::int64_t>(st.space, num + 3LL * (d.active + d.depth + 1) - 1);
    const std::int64_t req =
        std::max<std::int64_t>(num + 2LL * n + 3LL * d.depth - 1, 3LL * n + 2LL * d.depth + 1);
    st.space = std::max(st.space, req);
    if (wrklen < req) return st.fail(102, -1);

    LevelNumbers t;
    if (!GPSTRN(work, n, num, wrklen, availb, d, t, st)) return false;
    if (t.tree2 != num || t.tree1 != wrklen - n + 1) return st.fail(3, -1);
    bool rev = false;
    std::int64_t s = 0;
    if (!GPSCMB(g, work, num, wrklen, d, t, rev, s, st)) return false;
    st.space = std::max(st.space, num + s - 1);
    const std::int64_t levptr = static_cast<std::int64_t>(wrklen) - n - d.depth;
    if (static_cast<std::int64_t>(n) + num + d.depth > levptr) return st.fail(4, -1);
    if (!GPSCHK(work, n, num, wrklen, d, st)) return false;
    if (optpro == 0) {
      if (!GPSNBW(g, work, num, wrklen, d, rev, st)) return false;
      num += d.active;
    } else {
      if (!GPSNPR(g, work, num, wrklen, d, st)) return false;
    }
  }

  // Step 3: the final comparison needs WORK(1..2N).
  if (wrklen < 2LL * n) return st.fail(10, 2LL * n - wrklen);
  if (optpro == 0) return GPSFBW(g, work, permut, bandwd, profil, st);
  return GPSFPR(g, work, permut, bandwd, profil, st);
}

}  // namespace

void GPSREN(std::int32_t n, OneBased<std::int32_t> degree, OneBased<const std::int32_t> rstart,
            OneBased<std::int32_t> connec, std::int32_t ifile, std::int32_t optpro,
            std::int32_t wrklen, OneBased<std::int32_t> permut, OneBased<std::int32_t> work,
            std::int64_t& bandwd, std::int64_t& profil, std::int32_t& error,
            std::int32_t& space) {
  Graph g;
  g.n = std::max(n, 0);
  g.degree = degree;
  g.rstart = rstart;
  g.connec = connec;
  g.ifile = ifile;
  // WORK shorter than WRKLEN would be written past its end: use what is there.
  const std::int32_t len = static_cast<std::int32_t>(
      std::min<std::int64_t>(wrklen, static_cast<std::int64_t>(work.size())));
  Status st;
  FinishPreparation();
  const bool ok = renumber(g, optpro, len, permut, work, bandwd, profil, st);
  if (!ok) {
    // ERROR 1 stops before any mark is set; every other exit undoes the marks.
    if (st.error != 1)
      for (std::int32_t i = 1; i <= g.n; ++i) degree(i) = std::abs(degree(i));
    bandwd = -1;
    profil = -1;
  }
  error = st.error;
  space = static_cast<std::int32_t>(std::clamp<std::int64_t>(st.space, INT32_MIN, INT32_MAX));
}

void INVPRM(std::int32_t n, OneBased<const std::int32_t> permut, OneBased<std::int32_t> work,
            OneBased<std::int32_t> newnum, OneBased<std::int32_t> oldnum) {
  for (std::int32_t i = 1; i <= n; ++i) work(permut(i)) = i;
  for (std::int32_t i = 1; i <= n; ++i) {
    newnum(i) = permut(i);
    oldnum(i) = work(i);
  }
}

}  // namespace nivro
