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

}  // namespace

std::int32_t CMPCON(std::int32_t n, runtime::OneBased<const std::int32_t> degree,
                    runtime::OneBased<std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile) {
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
  for (std::int32_t i = 1; i <= n && ok; ++i) {
    const std::int32_t len = std::abs(degree(i));
    if (len == 0) continue;
    std::int64_t w = 0;
    if (ifile <= 0) {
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
