// ROWREN and CONTND: the adjacency lists turned into a row table through a direct-access
// scratch file, renumbered by REDUCE and handed to the run as OLDNUM and NEWNUM.
#include "optimiser/rowtable/rowtable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "optimiser/rowtable/rowtable_internal.h"
#include "platform/units.h"
#include "runtime/files.h"

namespace nivro {

using rowtable::WriteListText;

namespace {

// Closes the scratch file; it is deleted with the close.
void CloseScratch() {
  std::int32_t iostat = 0;
  runtime::CLSDIR(kRowTableUnit, iostat);
}

}  // namespace

std::int32_t CONTND(std::int32_t nnodes, std::int32_t& maxdeg, std::int32_t n,
                    std::int32_t lwork, std::int32_t divisor,
                    runtime::OneBased<std::int32_t> buf,
                    runtime::OneBased<const std::int32_t> degree,
                    runtime::OneBased<const std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec) {
  maxdeg = 0;
  for (std::int32_t i = 1; i <= nnodes; ++i) maxdeg = std::max(maxdeg, degree(i));

  // The table takes N*MAXDEG words from CONNEC(1); the run has LWORK - 7N - 8 of them.
  const std::int64_t table = std::int64_t{n} * maxdeg;
  const std::int64_t room = std::int64_t{lwork} - 7 * std::int64_t{n} - 7;
  if (room < table / std::max(divisor, 1) + 1 ||
      table > static_cast<std::int64_t>(connec.size())) {
    WriteListText(" *** NOT ENOUGH SPACE *** ");
    return -1;
  }
  for (std::int32_t i = 1; i <= nnodes; ++i) {
    if (degree(i) <= 0) continue;
    if (rstart(i) < 1 || std::int64_t{rstart(i)} + degree(i) - 1 >
                             static_cast<std::int64_t>(connec.size())) {
      WriteListText(" *** CONNECTIVITY TABLE INCONSISTENT *** ");
      WriteListText(" No renumbering performed ");
      return -1;
    }
  }

  runtime::PUTNAM("PUT-IDENT", "NIVRO-SCR-DAU");
  std::int32_t iostat = 0;
  // A record of at least one word, so that a model without any list still opens.
  runtime::OPNDIR(kRowTableUnit, std::max(maxdeg, 1), "UNFORMATTED", iostat);
  if (iostat != 0) {
    WriteListText(" Error on opening scratch file in CONTND ");
    return -1;
  }

  // BUF must hold one row; a row longer than the caller's buffer gets one of its own.
  std::vector<std::int32_t> own;
  std::int32_t* row = buf.data();
  if (buf.size() < static_cast<std::size_t>(maxdeg)) {
    own.resize(static_cast<std::size_t>(maxdeg));
    row = own.data();
  }

  for (std::int32_t i = 1; i <= nnodes; ++i) {
    const std::int32_t k = std::max(degree(i), 0);
    if (k > 0) std::memcpy(row, &connec(rstart(i)), sizeof(std::int32_t) * static_cast<std::size_t>(k));
    const std::span<const std::int32_t> words(row, static_cast<std::size_t>(k));
    if (platform::WriteDirect(kRowTableUnit, i, std::as_bytes(words)) != 0) {
      WriteListText(" Error from write in CONTND ");
      WriteListText(" No renumbering performed ");
      CloseScratch();
      return -1;
    }
  }

  const auto nr = static_cast<std::size_t>(n);
  for (std::int32_t i = 1; i <= nnodes; ++i) {
    const std::int32_t k = std::max(degree(i), 0);
    const std::span<std::int32_t> words(row, static_cast<std::size_t>(k));
    if (platform::ReadDirect(kRowTableUnit, i, std::as_writable_bytes(words)) != 0) {
      WriteListText(" Error from read in CONTND ");
      WriteListText(" No renumbering performed ");
      CloseScratch();
      return -1;
    }
    // Row i: NDSTK(i, j) = CONNEC(i + (j-1)*N).
    for (std::int32_t j = 1; j <= maxdeg; ++j) {
      connec(static_cast<std::size_t>(i) + static_cast<std::size_t>(j - 1) * nr) =
          j <= k ? row[j - 1] : 0;
    }
  }
  CloseScratch();
  return 0;
}

std::int32_t ROWREN(std::int32_t nnodes, std::int32_t n, std::int32_t& choice, std::int32_t lwork,
                    std::int32_t divisor, std::int64_t& bw0, std::int64_t& pr0,
                    std::int64_t& bw1, std::int64_t& pr1, runtime::OneBased<std::int32_t> w1,
                    runtime::OneBased<std::int32_t> wp1, runtime::OneBased<std::int32_t> elnod,
                    runtime::OneBased<std::int32_t> tmp, runtime::OneBased<std::int32_t> degree,
                    runtime::OneBased<std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> permut,
                    runtime::OneBased<std::int32_t> connec) {
  bw1 = -1;
  pr1 = -1;
  std::int32_t maxdeg = 0;
  if (CONTND(nnodes, maxdeg, n, lwork, divisor, permut, degree, rstart, connec) != 0) {
    return kRowrenNotRenumbered;
  }
  for (std::int32_t i = 1; i <= nnodes; ++i) wp1(i) = i;
  if (choice != 2) choice = 0;  // the fallback always numbers for bandwidth

  std::int64_t ibw2 = 0, ipf2 = 0;
  const std::int32_t status =
      REDUCE(connec, n, wp1, w1, elnod, tmp, degree, rstart, permut, bw0, pr0, ibw2,
             ipf2, choice, nnodes, maxdeg);
  if (status != kReduceDone) return kRowrenNotRenumbered;
  bw1 = ibw2;
  pr1 = ipf2;

  // W1 holds the new number of each node: WP1 receives the inverse, then the two swap so
  // that W1 = OLDNUM and WP1 = NEWNUM.
  for (std::int32_t i = 1; i <= nnodes; ++i) wp1(w1(i)) = i;
  std::swap_ranges(w1.data(), w1.data() + nnodes, wp1.data());
  return kRowrenRenumbered;
}

}  // namespace nivro
