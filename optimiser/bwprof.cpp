// Bandwidth and profile of a numbering, and list compaction.
#include "optimiser/bwprof.h"

#include <algorithm>
#include <cstdlib>

#include "optimiser/mdwords.h"

namespace nivro {

namespace {

// Reads LEN words from word FROM of MD-file IFILE through the buffer, as many at a time
// as it holds; after each read piece(done, nw) gets words done..done+nw-1 of them in
// BUFFER(1..nw) and returns 0 to go on or a negative status to stop. Returns 0, or the
// negative status of a failed read or of PIECE (-1 when the buffer is empty and
// LEN > 0).
template <typename Piece>
std::int32_t ReadInPieces(std::int32_t ifile, std::int64_t from, std::int32_t len,
                          runtime::OneBased<std::int32_t> buffer, Piece piece) {
  const std::int32_t room = static_cast<std::int32_t>(
      std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(INT32_MAX)));
  if (len > 0 && room < 1) return -1;
  for (std::int32_t done = 0; done < len;) {
    const std::int32_t nw = std::min(room, len - done);
    std::int32_t st = ReadMdWords(ifile, from + done, nw, buffer.data());
    if (st == 0) st = piece(done, nw);
    if (st != 0) return st;
    done += nw;
  }
  return 0;
}

// Whether the lists of nodes 1..N lie in the order of their nodes, each (an empty one
// too) at or after the end of the one before, from word 1 on (as the connectivity stage
// lays them out).
bool InNodeOrder(std::int32_t n, runtime::OneBased<const std::int32_t> degree,
                 runtime::OneBased<const std::int32_t> rstart) {
  std::int64_t end = 1;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (rstart(i) < end) return false;
    end = static_cast<std::int64_t>(rstart(i)) + std::abs(degree(i));
  }
  return true;
}


// CMPCON out of core for lists in node order (see InNodeOrder): they are packed one
// after the other from list 1 on, as the move of one list at a time packs them, but a
// run of them is read at a time into the buffer, packed there and written back in one
// piece; a list longer than the buffer moves through it in pieces.
std::int32_t PackInRuns(std::int32_t n, runtime::OneBased<const std::int32_t> degree,
                        runtime::OneBased<std::int32_t> rstart,
                        runtime::OneBased<std::int32_t> connec, std::int32_t ifile) {
  const std::int64_t room = static_cast<std::int64_t>(
      std::min<std::size_t>(connec.size(), static_cast<std::size_t>(INT32_MAX)));
  const runtime::OneBased<const std::int32_t> starts(rstart.data(), rstart.size());
  // E: where the next list goes; the lists before node I are packed.
  std::int64_t e = static_cast<std::int64_t>(rstart(1)) + std::abs(degree(1));
  for (std::int32_t i = 2; i <= n;) {
    const std::int32_t len = std::abs(degree(i));
    if (len == 0 || rstart(i) == e) {
      // An empty list, or one in its place already: nothing moves.
      if (e < rstart(i)) rstart(i) = static_cast<std::int32_t>(e);
      e = static_cast<std::int64_t>(rstart(i)) + len;
      ++i;
      continue;
    }
    const ListRun r = ListRunFrom(i, n, degree, starts, room);
    if (r.j == i) {
      // Longer than the buffer: a piece at a time, upwards (the move goes downwards).
      auto write = [&](std::int32_t done, std::int32_t nw) {
        return WriteMdWords(ifile, e + done, nw, connec.data());
      };
      const std::int32_t st = ReadInPieces(ifile, rstart(i), len, connec, write);
      if (st != 0) return st;
      rstart(i) = static_cast<std::int32_t>(e);
      e += len;
      ++i;
      continue;
    }
    const auto words = static_cast<std::int32_t>(r.to - r.from);
    if (const std::int32_t st = ReadMdWords(ifile, r.from, words, connec.data()); st != 0) return st;
    // Packed in the buffer: each list goes down to the end of the one before.
    const std::int64_t first = e;
    std::int32_t* const buf = connec.data();
    for (std::int32_t k = i; k < r.j; ++k) {
      const std::int32_t d = std::abs(degree(k));
      if (d > 0) {
        std::copy(buf + (rstart(k) - r.from), buf + (rstart(k) - r.from) + d, buf + (e - first));
      }
      e += d;
    }
    const auto packed = static_cast<std::int32_t>(e - first);
    if (const std::int32_t st = WriteMdWords(ifile, first, packed, buf); st != 0) return st;
    std::int64_t at = first;
    for (std::int32_t k = i; k < r.j; ++k) {
      rstart(k) = static_cast<std::int32_t>(at);
      at += std::abs(degree(k));
    }
    i = r.j;
  }
  return 0;
}

}  // namespace

ListRun ListRunFrom(std::int32_t i, std::int32_t n, runtime::OneBased<const std::int32_t> degree,
                    runtime::OneBased<const std::int32_t> rstart, std::int64_t room) {
  ListRun r;
  r.j = i;
  for (std::int32_t k = i; k <= n; ++k) {
    const std::int32_t len = std::abs(degree(k));
    if (len == 0) {
      if (r.to > 0) r.j = k + 1;
      continue;
    }
    constexpr std::int64_t kWidestGap = 1024;
    const std::int64_t end = static_cast<std::int64_t>(rstart(k)) + len;
    if (r.to == 0) r.from = rstart(k);
    if (end - r.from > room || (r.to > 0 && rstart(k) - r.to > kWidestGap)) break;
    r.to = end;
    r.j = k + 1;
  }
  return r;
}

std::int32_t CMPCON(std::int32_t n, runtime::OneBased<const std::int32_t> degree,
                    runtime::OneBased<std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile) {
  if (ifile > 0 && n >= 2 && connec.size() > 0 &&
      InNodeOrder(n, degree, runtime::OneBased<const std::int32_t>(rstart.data(), rstart.size())))
    return PackInRuns(n, degree, rstart, connec, ifile);
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    const std::int32_t e = std::abs(degree(i)) + rstart(i);
    if (e >= rstart(i + 1)) continue;
    const std::int32_t len = std::abs(degree(i + 1));
    const std::int32_t from = rstart(i + 1);
    if (ifile <= 0) {
      // Forward copy: the destination lies below the source.
      for (std::int32_t k = 0; k < len; ++k) connec(e + k) = connec(from + k);
    } else {
      // Through the buffer, a piece at a time; each piece is read before the words it
      // lands on could be needed again, because the move goes downwards.
      auto write = [&](std::int32_t done, std::int32_t nw) {
        return WriteMdWords(ifile, static_cast<std::int64_t>(e) + done, nw, connec.data());
      };
      const std::int32_t st = ReadInPieces(ifile, from, len, connec, write);
      if (st != 0) return st;
    }
    rstart(i + 1) = e;
  }
  return 0;
}

std::int32_t BWPROF(std::int32_t n, runtime::OneBased<const std::int32_t> degree,
                    runtime::OneBased<const std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile,
                    std::int64_t& bandw, std::int64_t& profil,
                    runtime::OneBased<std::int32_t> number) {
  for (std::int32_t i = 1; i <= n; ++i) number(i) = i;
  std::int64_t bw = 0;
  std::int64_t pr = 0;
  bool ok = true;
  // Row width of node i over entries[0..count-1]; entry 0 stands for no neighbour.
  auto widen = [&](std::int32_t i, const std::int32_t* entries, std::int32_t count,
                   std::int64_t& w) {
    for (std::int32_t k = 0; k < count; ++k) {
      const std::int32_t j = entries[k];
      if (j == 0) continue;
      if (j < 0 || j > n) {
        ok = false;
        return;
      }
      w = std::max<std::int64_t>(w, static_cast<std::int64_t>(number(i)) - number(j));
    }
  };
  // Out of core, lists in node order are read a run at a time (see ListRunFrom); RUN holds
  // the words of the run read last, from file word RUN_FROM to RUN_TO - 1.
  const bool runs = ifile > 0 && connec.size() > 0 && InNodeOrder(n, degree, rstart);
  std::int64_t run_from = 0, run_to = 0;
  for (std::int32_t i = 1; i <= n && ok; ++i) {
    const std::int32_t len = std::abs(degree(i));
    if (len == 0) continue;
    std::int64_t w = 0;
    if (runs && static_cast<std::int64_t>(rstart(i)) + len > run_to) {
      const ListRun r = ListRunFrom(i, n, degree, rstart, static_cast<std::int64_t>(std::min<std::size_t>(connec.size(), INT32_MAX)));
      if (r.j > i) {
        run_from = r.from;
        run_to = r.to;
        ok = ReadMdWords(ifile, r.from, static_cast<std::int32_t>(r.to - r.from), connec.data()) == 0;
        if (!ok) break;
      } else {
        run_from = run_to = 0;
      }
    }
    if (runs && rstart(i) >= run_from && static_cast<std::int64_t>(rstart(i)) + len <= run_to) {
      widen(i, connec.data() + (rstart(i) - run_from), len, w);
    } else if (ifile <= 0) {
      const std::int64_t last = static_cast<std::int64_t>(rstart(i)) + len - 1;
      if (rstart(i) < 1 || last > static_cast<std::int64_t>(connec.size())) {
        ok = false;
        break;
      }
      widen(i, &connec(rstart(i)), len, w);
    } else {
      ok = ReadInPieces(ifile, rstart(i), len, connec, [&](std::int32_t, std::int32_t nw) {
             widen(i, connec.data(), nw, w);
             return ok ? 0 : -1;
           }) == 0;
    }
    bw = std::max(bw, w);
    pr += w;
  }
  if (!ok) {
    bandw = -1;
    profil = -1;
    return -1;
  }
  bandw = bw;
  profil = pr;
  return 0;
}

}  // namespace nivro
