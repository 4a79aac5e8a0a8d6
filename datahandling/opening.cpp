// Opening of the data handling system.
#include "datahandling/opening.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "datahandling/cdarrays.h"
#include "datahandling/cio.h"
#include "datahandling/dhsprint.h"
#include "datahandling/mdaccess.h"
#include "datahandling/params.h"
#include "datahandling/pool.h"
#include "runtime/memsize.h"

namespace quardo {
namespace {

// Opens the data handling system: OPEN00 closes what an earlier opening left, checks its arguments
// and runs the steps in a fixed order: MD-files, SAVE files, CD-arrays, buffer pool, header
// records. The steps share the parameter block of DHSPAR; a file takes a packet at next_free in
// the common area and moves next_free on, and BUOP01 makes the pool from what is left. A failing
// step leaves a negative IERR, which OPEN00 tests after the step and replaces by its own code.
// DhsCloseFiles finds the packets again by their fixed length.
void StepError(const char* name, std::int32_t code) {
  DHSPAR().IERR = code;
  PutErrorReturn(name);
  Put("");
  Put("ERROR FLAG =" + Iw(code, 3));
}

void Separator() {
  if (DHSPAR().IPSWAL >= 0) Put("     ");
}

std::string Values(std::span<const std::int32_t> v) {
  std::string s;
  for (std::int32_t x : v) s += Iw(x, 6);
  return s;
}

void EnteringTrace(std::int32_t ncda, std::int32_t nmdf, std::int32_t nsf, std::int32_t nwr,
                   std::span<const std::int32_t> mnwsr, std::span<const std::int32_t> mnws,
                   std::span<const std::int32_t> mcdfu, std::span<const std::int32_t> mmdfu,
                   std::span<const std::int32_t> msfu) {
  Put("");
  Put("ENTERING OPEN00 : NCDA=" + Iw(ncda, 4) + " NMDF=" + Iw(nmdf, 4) + " NSF=" + Iw(nsf, 4) +
      " NWR=" + Iw(nwr, 5));
  // Prints at most N values, 20 to a line, so 25 values take two lines. The cut to the span's size
  // matters because the trace is also printed for rejected arguments, where N may exceed it.
  auto group = [](const char* label, std::span<const std::int32_t> v, std::int32_t n) {
    if (n <= 0) return;
    v = v.subspan(0, std::min<std::size_t>(v.size(), static_cast<std::size_t>(n)));
    Put("");
    Put(std::string("     ") + label);
    for (std::size_t i = 0; i < v.size(); i += 20)
      Put("     " + Values(v.subspan(i, std::min<std::size_t>(20, v.size() - i))));
  };
  group(" MNWSR=", mnwsr, nsf);
  group(" MNWS=", mnws, nmdf);
  group(" MCDFU=", mcdfu, 2);
  group(" MMDFU=", mmdfu, nmdf);
  group(" MSFU=", msfu, nsf);
}

// H must be odd, since no even divisor is tried. The 1 added to the rounded root makes up for
// rounding down: for 5231 (root 72.3) the odd numbers 3 to 73 are tried.
bool IsPrime(std::int64_t h) {
  for (std::int64_t k = 3; k <= static_cast<std::int64_t>(std::llround(std::sqrt(double(h)))) + 1; k += 2)
    if (h % k == 0) return false;
  return true;
}

}  // namespace

void DhsVersion(runtime::TextRef ident, runtime::TextRef title, runtime::TextRef version,
                runtime::TextRef f4, runtime::TextRef f5, runtime::TextRef date) {
  ident.assign("QUARDOS");
  title.assign("General Finite Element Library");
  version.assign("8.3-11");
  f4.assign("");
  f5.assign("");
  date.assign(" 9-MAR-2009");
}

std::string DhsLibraryVersion() {
  char ident[8], title[30], version[7], f4[8], f5[8], date[11];
  DhsVersion(ident, title, version, f4, f5, date);
  // The character arrays have no terminator, so their lengths are given. The parts make 7 + 7 + 1
  // + 11 + 3 = 29 characters, and one blank fills up to 30.
  std::string s = "QUARDO " + std::string(version, 7) + "/" + std::string(date, 11) +
                  (std::string_view(ident, 7) == "QUARDOS" ? "/SP" : "/DP");
  s.resize(30, ' ');
  return s;
}

// Walks the packets by number, MD-files before SAVE files. It counts the files asked for, not
// those reached, so an opening that stopped halfway is covered too: packets not reached are still
// zero and are passed over.
void DhsCloseFiles() {
  DhsParams& d = DHSPAR();
  if (d.area.empty()) return;
  const std::int32_t n = d.nmdf_passed + d.nsf_passed;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t q = (i - 1) * kPacketLength + 1;
    // A reserved packet has 0 in both words and is not closed. Zeroing them afterwards marks the
    // packet as closed.
    if (AW(q + 15) > 0 && AW(q + 14) != 0) ICLO00(AW(q + 15));
    AW(q + 15) = 0;
    AW(q + 14) = 0;
  }
  d.area.clear();
  d.area_len = 0;
  d.NMDF = d.NSF = 0;
  d.nmdf_passed = d.nsf_passed = 0;
}

void OPEN00(std::int32_t& ncda, std::int32_t nmdf, std::int32_t& nsf, std::int32_t& nwr,
            std::span<std::int32_t> mnwsr, std::span<const std::int32_t> mnws,
            std::span<const std::int32_t> mcdfu, std::span<const std::int32_t> mmdfu,
            std::span<const std::int32_t> msfu) {
  DhsParams& d = DHSPAR();
  // Files of an earlier opening get their modified blocks and are closed, so that no
  // data is lost and no file is left open unreachable.
  if (d.IERR >= 0) PoolWriteBack();
  DhsCloseFiles();
  // Reset only now, because the old flag has just decided about the write-back: after a failure
  // (IERR negative) modified blocks are dropped, not written.
  d.IERR = 0;
  const std::string version = DhsLibraryVersion();
  // A negative NSF asks for a reopening: -2 means two SAVE files and reopen. NSF goes back to the
  // caller positive and NCDA negative. With NSF 0 a reopening cannot be asked for.
  const bool reopen = nsf < 0;
  if (reopen) nsf = -nsf;
  if (d.IPSWAL >= 0) {
    Put("1    CONTROL INFORMATION FROM QUARDO DATA HANDLING SYSTEM.");
    Put("     " + std::string(53, '*'));
    Put("");
    Put("     Subroutine library version : " + version);
  }
  if (d.IPSWAL > 2) EnteringTrace(ncda, nmdf, nsf, nwr, mnwsr, mnws, mcdfu, mmdfu, msfu);
  d.next_free = 0;
  d.NMDF = d.NSF = d.NCDA = d.NCDF = 0;
  d.ncda_passed = ncda;
  d.nmdf_passed = nmdf;
  d.nsf_passed = nsf;
  // 0 and 1 stand for the current block size, which the caller gets back in NWR.
  if (nwr < 2) nwr = d.NWR;
  Separator();
  // Common error exit. The arguments are traced whatever the print switch says. A step that failed
  // has already set its own code; IERR is overwritten here with the code of OPEN00.
  auto report = [&](std::int32_t code) {
    d.IERR = code;
    PutErrorReturn("OPEN00");
    Put("");
    Put("ERROR FLAG =" + Iw(code, 3));
    EnteringTrace(ncda, nmdf, nsf, nwr, mnwsr, mnws, mcdfu, mmdfu, msfu);
  };
  // These scans run before NMDF is checked, so they are bounded by the sizes of the spans as well.
  bool some_positive_mnws = false, some_positive_unit = false;
  for (std::int32_t i = 0; i < nmdf && i < static_cast<std::int32_t>(mnws.size()); ++i)
    some_positive_mnws |= mnws[static_cast<std::size_t>(i)] > 0;
  for (std::int32_t i = 0; i < nmdf && i < static_cast<std::int32_t>(mmdfu.size()); ++i)
    some_positive_unit |= mmdfu[static_cast<std::size_t>(i)] > 0;
  if (ncda < 0 || ncda > 200) return report(-2);
  if (nmdf < 0 || nmdf > 25 || static_cast<std::size_t>(nmdf) > mnws.size() ||
      static_cast<std::size_t>(nmdf) > mmdfu.size())
    return report(-3);
  if (nsf < 0 || nsf > 25 || static_cast<std::size_t>(nsf) > mnwsr.size() ||
      static_cast<std::size_t>(nsf) > msfu.size())
    return report(-4);
  if ((ncda >= 1 || some_positive_mnws) && !(nwr > 0 && nwr < d.LENGT)) return report(-5);
  for (std::int32_t j = 0; j < nsf; ++j) {
    // Twice the block size plus 111 words must fit in NIWORK; a block of 1024 words needs 2159.
    // The sum is 64-bit so that a huge MNWSR cannot overflow it.
    const std::int32_t m = mnwsr[static_cast<std::size_t>(j)];
    if (m < 1 || 2 * static_cast<std::int64_t>(m) + 111 > d.NIWORK) return report(-6);
  }
  if (ncda >= 1 && (mcdfu.size() < 2 || mcdfu[0] < 0 || mcdfu[1] < 0)) return report(-8);
  // ALOP03 keeps the accounts of files on positive units in CD-array 10, so such a unit requires
  // at least 10 arrays.
  if (some_positive_unit && ncda < 10) return report(-2);

  // Filled by MDOP00 with the maximum length of each file. A 0 marks a packet without a file,
  // which later gets no header records.
  std::vector<std::int32_t> maxlen(static_cast<std::size_t>(nmdf > 0 ? nmdf : 1), 0);
  if (nmdf >= 1) {
    // Must come before SAOP00: it allocates the area anew, which would wipe out SAVE packets
    // already there. It may also replace NWR by the block size of a file, and the later steps have
    // to use that size.
    MDOP00(nmdf, nwr, mnws, mmdfu, maxlen);
    if (d.IERR < 0) return report(-1);
    Separator();
    nwr = d.NWR;
  }
  if (nsf >= 1) {
    SAOP00(nsf, mnwsr, msfu);
    if (d.IERR < 0) return report(-1);
    Separator();
  }
  if (ncda >= 1) {
    if (reopen) ncda = -ncda;
    CDOP00(ncda < 0 ? -ncda : ncda, nwr, mcdfu);
    if (d.IERR < 0) return report(-1);
  }
  if (d.area.empty()) {
    // Nothing opened a packet: the area is still needed for the pool.
    d.area.assign(static_cast<std::size_t>(d.LENGT) + 1, 0);
    d.area_len = d.LENGT;
    d.next_free = 1;
  }
  // Runs after the packets are made, because the pool takes the rest of the area, and before the
  // header records, because MAWS02 may write through the pool.
  BUOP01();
  if (d.IERR < 0) return report(-1);
  const std::int32_t nc = ncda < 0 ? -ncda : ncda;
  if (nc > 0 && mcdfu.size() >= 2 && mcdfu[0] > 0 && mcdfu[1] > 0) {
    if (reopen) ALRE03(nwr, mmdfu, maxlen);
    else ALOP03(nwr, mmdfu, maxlen);
    if (d.IERR < 0) return report(-1);
    Separator();
  }
  // HeaderRecords writes from word 1 on, so on a reopening it would overwrite what stands there.
  if (nc > 0 && !reopen) {
    HeaderRecords(nwr, mmdfu, maxlen);
    if (d.IERR < 0) return report(-1);
    Separator();
  }
  if (d.IPSWAL > 2) {
    Put("");
    Put("LEAVING OPEN00");
  }
}

void MDOP00(std::int32_t nmdf, std::int32_t& nwr, std::span<const std::int32_t> mnws,
            std::span<const std::int32_t> mmdfu, std::span<std::int32_t> maxlen) {
  DhsParams& d = DHSPAR();
  // One word more than LENGT, because indexes into the area start at 1 and run to LENGT.
  d.area.assign(static_cast<std::size_t>(d.LENGT) + 1, 0);
  d.area_len = d.LENGT;
  d.next_free = 1;
  std::int32_t nspi = 0;
  IDHS00("NSPI", nspi, 2);
  bool changed = false;
  for (std::int32_t i = 1; i <= nmdf; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    const std::int32_t q = d.next_free;
    const std::int32_t unit = mmdfu[k] < 0 ? -mmdfu[k] : mmdfu[k];
    d.NMDF = i;
    if (unit == 0) {
      AW(q + 10) = -1;
      // Two values in one word: NSPI 2 with precision 1 gives 2001, and the precision is got back
      // modulo 1000.
      AW(q + 12) = 1000 * nspi + d.NIPRL % 1000;
      AW(q + 13) = mnws[k];
      AW(q + 14) = 0;
      AW(q + 15) = 0;
      PoolInitChain(q);
      AW(q + 18) = 0;
      if (d.IPSWMD >= 0)
        Put("     MD-FILE" + Iw(i, 5) + " RESERVED IO PACKET WITH INDEX" + Iw(q, 4));
      maxlen[k] = 0;
      d.next_free += kPacketLength;
      continue;
    }
    if (mnws[k] == 0) {
      StepError("MDOP00", -6);
      Put("*** MNWS(I)=0 I=" + Iw(i, 8) + " ILLEGAL FOR STANDARD VERSION ***");
      return;
    }
    // MNWS 1 means word addressable with blocks of NWR words; other values give the sector size,
    // negative for unbuffered transfer. So -512 opens with 512, and the sign goes back into the
    // packet at q + 13.
    std::int32_t nws = mnws[k] == 1 ? nwr : (mnws[k] < 0 ? -mnws[k] : mnws[k]);
    std::int32_t iu = unit, mx = 0;
    const std::int32_t st = ISCR00(iu, nws, mx);
    if (st < 0) {
      StepError("MDOP00", -1);
      Put("*** FILE NOT ESTABLISHED. STATUS:" + Iw(st, 8) + " WORDS ***");
      return;
    }
    const std::int32_t got = AW(q + 3);
    // The files share one block size, NWR. The first file whose size fits neither its MNWS nor NWR
    // changes NWR to its own; a second such file ends with -5.
    if (got != mnws[k] && got != -mnws[k] && got != nwr) {
      if (changed) {
        StepError("MDOP00", -5);
        Put("**** ERROR **** BLOCKSIZE DIFFER FROM ONE MD-FILE TO ANOTHER");
        return;
      }
      changed = true;
      if (d.IPSWMD >= 0)
        Put("     BLOCKSIZE CHANGED FROM " + Iw(nwr, 6) + " TO " + Iw(got, 6));
      nwr = got;
      d.NWR = got;
    }
    AW(q + 10) = 0;
    AW(q + 12) = 1000 * nspi + d.NIPRL % 1000;
    AW(q + 13) = mnws[k] == 1 ? 1 : (mnws[k] > 0 ? got : -got);
    AW(q + 14) = mx;
    AW(q + 15) = iu;
    PoolInitChain(q);
    AW(q + 18) = 0;
    maxlen[k] = mx;
    if (d.IPSWMD >= 0)
      Put("     MD-FILE" + Iw(i, 5) + " OPENED ON UNIT" + Iw(unit, 4) + " WITH INDEX" + Iw(q, 4) +
          " MAX LENGTH=" + Iw(mx, 12) + " WORDS AND BLOCKSIZE=" + Iw(got, 6));
    d.next_free += kPacketLength;
    // This length marks a magnetic tape. The test comes after the packet is complete, so
    // DhsCloseFiles can still find and close the file.
    if (mx == 1000000000) {
      StepError("MDOP00", -3);
      Put("*** ADDRESSABLE FILE ON MAGNETIC TAPE ILLEGAL FOR STANDARD VERSION ***");
      return;
    }
  }
  // A buffer takes NWR + 5 words, and at least 3 must fit. With LENGT 4600, one packet of 19 words
  // and NWR 1024, 4581 words are free and 4581 / 1029 = 4 buffers pass.
  const std::int64_t free_words = d.LENGT - d.next_free + 1;
  if (free_words / (d.NWR + 5) <= 2) {
    StepError("MDOP00", -2);
    Put("*** BUFFER AREA" + Iw(free_words, 8) + " WORDS TOO SMALL FOR BUFFER SIZE" +
        Iw(d.NWR + 5, 5) + " WORDS ***");
  }
}

void SAOP00(std::int32_t nsf, std::span<std::int32_t> mnwsr, std::span<const std::int32_t> msfu) {
  DhsParams& d = DHSPAR();
  // Without MD-files no area exists yet. Otherwise the SAVE packets follow directly after the MD
  // packets, the order DhsCloseFiles counts on.
  if (d.area.empty()) {
    d.area.assign(static_cast<std::size_t>(d.LENGT) + 1, 0);
    d.area_len = d.LENGT;
    d.next_free = 1;
  }
  for (std::int32_t j = 1; j <= nsf; ++j) {
    const std::size_t k = static_cast<std::size_t>(j - 1);
    const std::int32_t q = d.next_free;
    d.NSF = j;
    if (msfu[k] == 0) {
      if (d.IPSWSA >= 0)
        Put("     SAVE-FILE" + Iw(j, 3) + " RESERVED IO PACKET WITH INDEX" + Iw(q, 4));
      d.next_free += kPacketLength;
      continue;
    }
    const std::int32_t unit = msfu[k] < 0 ? -msfu[k] : msfu[k];
    std::int32_t istat = msfu[k] > 0 ? 1 : 2, mx = 0;
    const std::int32_t st = ICAT00(q, mnwsr[k], mx, unit, " ", istat, 1);
    if (st < 0) {
      StepError("SAOP00", -1);
      return;
    }
    AW(q + 9) = msfu[k] > 0 ? -1 : 0;
    AW(q + 13) = mnwsr[k];
    AW(q + 14) = mx;
    // DhsCloseFiles closes this file only if this word is positive and the one before it is not 0.
    AW(q + 15) = q;
    if (d.IPSWSA >= 0) {
      std::string line = "     SAVE-FILE" + Iw(j, 3) + " OPENED ON UNIT" + Iw(unit, 4) +
                         " WITH INDEX" + Iw(q, 4);
      if (mx == 1000000000)
        line += " ON MAGNETIC TAPE WITH BLOCKSIZE=" + Iw(mnwsr[k], 6) + " WORDS";
      else
        line += " MAX LENGTH=" + Iw(mx, 10) + " WORDS AND BLOCKSIZE=" + Iw(mnwsr[k], 6) + " WORDS";
      Put(line);
    }
    ITPR00(q);
    d.next_free += kPacketLength;
  }
}

void CDOP00(std::int32_t ncda, std::int32_t nwr, std::span<const std::int32_t> mcdfu) {
  DhsParams& d = DHSPAR();
  (void)nwr;
  // Only two positive units ask for arrays on files, which ends with -5. In other cases the arrays
  // are kept in memory, and NCDA is set once they are open.
  if (mcdfu.size() >= 2 && mcdfu[0] > 0 && mcdfu[1] > 0) {
    // CD-arrays on a master-file and a CD-file are not part of this build.
    StepError("CDOP00", -5);
    Put("**** ERROR **** BLOCKSIZE ON MD-FILES DO NOT CORRESPOND TO MASTER FILE AND CD-FILE BLOCKSIZE");
    return;
  }
  CdStorageOpen(ncda);
  d.NCDA = ncda;
  if (d.IPSWCD >= 0)
    Put("     CD-STORAGE OPENED IN VIRTUAL MEMORY FOR" + Iw(ncda, 4) + " CD-ARRAYS IN" +
        Iw(ncda, 6) + " BUFFERS");
}

void BUOP01() {
  DhsParams& d = DHSPAR();
  if (d.IPSWAL > 1) Put("     ENTERING BUOP01");
  // The extended buffer is sized and allocated once; later openings use the same block and only
  // divide it anew by their own block size.
  if (!d.buop_done) {
    d.buop_done = true;
    std::int32_t size = 0;
    runtime::GETMSZ("DHSBUF", size);
    std::int64_t bytes = size;
    // A size given for DHSBUF can raise LENEXT but not lower it: 4000000 bytes at 4 bytes an
    // integer make at least 1000000 words. Without one, LENEXT stays as it is.
    if (size == 0) {
      bytes = static_cast<std::int64_t>(d.LENEXT) * d.NBYIN;
    } else if (d.LENEXT < 1 || d.LENEXT < size / d.NBYIN) {
      d.LENEXT = size / d.NBYIN;
    }
    // An extension no longer than one block is not allocated. If the allocation fails, ext stays
    // null and the pool is made from the area alone.
    if (d.LENEXT > d.NWR) {
      // The extended buffer is a block of our own, addressed after the area.
      d.ext.reset(new (std::nothrow) std::int32_t[static_cast<std::size_t>(d.LENEXT)]);
      if (d.ext) {
        d.ext_words = d.LENEXT;
        // The index range holds LENEXT - 3 words. With LENEXT 800000 and NWR 1024, 799997 / 1029
        // gives 777 buffers.
        d.ext_first = static_cast<std::int32_t>(d.area_len + 3);
        d.ext_last = static_cast<std::int32_t>(d.area_len + d.LENEXT - 1);
        if ((d.ext_last - d.ext_first + 1) / (d.NWR + 5) < 1) {
          Put("   * WARNING FROM BUOP01 * EXTENDED BUFFER AREA NOT ALLOCATED.");
          Put("     REQUESTED BYTES:" + Iw(bytes, 10) + "  GRANTED BYTES:" +
              Iw(static_cast<std::int64_t>(d.LENEXT) * d.NBYIN, 10));
        }
      }
    }
  }
  std::int32_t p = d.next_free;
  const std::int32_t ring = p + 2;
  p += 3;
  const std::int32_t stride = d.NWR + 5;
  const std::int32_t e = d.ext ? (d.ext_last - d.ext_first + 1) / stride : 0;
  // First estimate of the buffers in the area. Each costs NWR + 5 words and 3 table entries, hence
  // NWR + 8; the entries for the E extended buffers come off beforehand, and 199 words are kept
  // back as the table grows to a prime.
  const std::int64_t est = (static_cast<std::int64_t>(d.LENGT) - p - 3 * e - 199) / (d.NWR + 8);
  if (est < 3) {
    d.IERR = -5;
    Put("");
    Put("");
    Put("");
    Put(" *** ERROR RETURN FROM BUOP01 *** ERROR FLAG =" + Iw(-5, 3));
    Put("");
    Put("Insufficient buffer area: LENGTH=" + Iw(d.LENGT, 6) + " NEXT=" + Iw(p, 5) + " LNGTBF=" +
        Iw(stride, 5));
    return;
  }
  // Three entries a buffer, made odd for IsPrime and then raised to a prime: 966 + 777 buffers
  // give 5229, then 5231. With est 4 and no extension, 12 becomes 13, then 15, and 17 is taken.
  std::int64_t h = 3 * (est + e);
  if (h % 2 == 0) ++h;
  h += 2;
  while (!IsPrime(h)) h += 2;
  p += static_cast<std::int32_t>(h) + 2;
  // Counted again with the real table length. With LENGT 4600 and one packet, p is 23 + 17 + 2 =
  // 42, and (4600 - 42 - 199) / 1029 = 4 buffers.
  const std::int64_t nbuf = (static_cast<std::int64_t>(d.LENGT) - p - 199) / stride;
  // An extension of one or two buffers is left out of the pool, although its entries are counted
  // in the table size.
  const std::int32_t used_e = e > 2 ? e : 0;
  PoolLayout(ring, static_cast<std::int32_t>(h), p + 2, static_cast<std::int32_t>(nbuf),
             used_e ? d.ext_first + 2 : 0, used_e);
  if (d.IPSWAL >= 0) {
    Put("     HASHING TABLE WITH " + Iw(h, 6) + " ENTRIES AT INDEX" + Iw(ring, 5));
    Put("     BUFFER AREA=" + Iw(nbuf * stride, 8) + " BUFFER SIZE=" + Iw(d.NWR, 6) +
        " NUMBER OF BUFFERS=" + Iw(nbuf, 5));
    if (used_e) {
      Put("     EXTENDED BUFFER AREA=" + Iw(static_cast<std::int64_t>(used_e) * stride, 12) +
          " BUFFER SIZE=" + Iw(d.NWR, 6) + " NUMBER OF BUFFERS=" + Iw(used_e, 5));
      Put("");
    }
  }
  d.next_free = p;
  if (d.IPSWAL > 1) Put("     LEAVING BUOP01");
}

void ALOP03(std::int32_t nwr, std::span<const std::int32_t> mmdfu,
            std::span<const std::int32_t> maxlen) {
  DhsParams& d = DHSPAR();
  if (d.NCDA < 10) return;
  std::int32_t ip = 1;
  SCDW00(10, ip, nwr - 3);
  for (std::int32_t i = 1; i <= d.NMDF; ++i) {
    if (mmdfu[static_cast<std::size_t>(i - 1)] <= 0) continue;
    std::int32_t w[10] = {1, 0, 0, 0, 0, maxlen[static_cast<std::size_t>(i - 1)], 0, 0, 0, 0};
    std::int32_t p = 10 * i + 1;
    NCDW01(10, p, 10, w);
    if (d.IPSWAL >= 0) Put("     ALLOCATION ACCOUNT OPENED FOR MD-FILE NO." + Iw(i, 3));
  }
  if (d.IPSWAL >= 0) Put("     ALLOCATION ACCOUNT OPENED FOR" + Iw(d.NCDA, 4) + " CD-ARRAYS");
}

// Rewrites only the length word, 10 I + 6, of each account and leaves its other nine words. The
// length is counted in items of the file's precision: 1000 words at precision 2 give 501.
void ALRE03(std::int32_t nwr, std::span<const std::int32_t> mmdfu,
            std::span<const std::int32_t> maxlen) {
  DhsParams& d = DHSPAR();
  if (d.NCDA < 10) return;
  std::int32_t ip = 1;
  SCDW00(10, ip, nwr - 3);
  for (std::int32_t i = 1; i <= d.NMDF; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    if (mmdfu[k] <= 0 || maxlen[k] == 0) continue;
    std::int32_t prec = MdPacketWord(i, 13) % 1000;
    // Keeps the division below from a zero divisor.
    if (prec < 1) prec = 1;
    std::int32_t p = 10 * i + 6;
    SCDW00(10, p, maxlen[k] / prec + 1);
    if (d.IPSWAL >= 0) Put("     ALLOCATION ACCOUNT MODIFIED FOR MD-FILE NO." + Iw(i, 3));
  }
}

// Writes the records one after another from word 1, with IPT moved on by MAWS02. On a word
// addressable file without an account, SCRATCH takes words 1 to 3, its data 4 to 9, IEND 10 to 12
// and its data 13 to 17. After a failure the remaining MAWS02 calls return at once, so IERR is
// tested only by OPEN00.
void HeaderRecords(std::int32_t nwr, std::span<const std::int32_t> mmdfu,
                   std::span<const std::int32_t> maxlen) {
  DhsParams& d = DHSPAR();
  (void)nwr;
  (void)mmdfu;
  for (std::int32_t i = 1; i <= d.NMDF; ++i) {
    if (maxlen[static_cast<std::size_t>(i - 1)] == 0) continue;
    std::int64_t ipt = 1;
    auto text = [&](std::string_view t) {
      std::string s(t);
      std::int32_t nchar = static_cast<std::int32_t>(s.size()), nw = 0;
      std::int32_t rec[22] = {};
      TXTINT(runtime::TextRef(s), nchar, rec, nw, 1);
      MAWS02(i, ipt, nw, rec);
    };
    text("SCRATCH ");
    // Read after the SCRATCH text has gone out, so on a new word addressable file the highest word
    // written is already 3.
    const std::int32_t scratch[6] = {6, MdPacketWord(i, 19), MdPacketWord(i, 13), d.NSPI, 0, 0};
    MAWS02(i, ipt, 6, scratch);
    // CdWritten is asked first because reading a word that was not written sets IERR to -3, and
    // MAWS02 would then write nothing more.
    if (d.NCDA >= 10 && CdWritten(10, 10 * i + 1) && ICDR00(10, 10 * i + 1) > 0) {
      text("ALLOCATE");
      const std::int32_t n = 10 * d.NSPI + 1;
      MAWS02(i, ipt, 1, &n);
      std::int32_t acc[10];
      std::int32_t p = 10 * i + 1;
      NCDR01(10, p, 10, acc);
      MAWS02(i, ipt, 10, acc);
    }
    text("IEND    ");
    const std::int32_t end[5] = {5, 0, 0, 0, 0};
    MAWS02(i, ipt, 5, end);
  }
}

// Mode 1 packs TEXT into IWORDS; any other mode unpacks. The first word carries both counts, 256 *
// characters + words, so a record can be checked when it is unpacked.
void TXTINT(runtime::TextRef text, std::int32_t& nchar, std::span<std::int32_t> iwords,
            std::int32_t& nw, std::int32_t mode) {
  if (mode == 1) {
    std::int32_t l = static_cast<std::int32_t>(text.size());
    if (l > 80) l = 80;
    // The count includes the leading word: 8 characters give 7 / 4 + 2 = 3 words and a first word
    // of 2051. An empty text still gets one word of blanks. The limit of 80 characters keeps a
    // record to 21 words.
    nw = l == 0 ? 2 : (l - 1) / 4 + 2;
    std::string padded(text.view().substr(0, static_cast<std::size_t>(l)));
    padded.resize(132, ' ');
    iwords[0] = 256 * l + nw;
    for (std::int32_t w = 1; w < nw && w < static_cast<std::int32_t>(iwords.size()); ++w) {
      std::uint32_t v = 0;
      // Goes from the last character to the first, so that the first ends in the lowest byte, as
      // the unpacking below expects.
      for (int c = 3; c >= 0; --c)
        v = (v << 8) | static_cast<unsigned char>(padded[static_cast<std::size_t>(4 * (w - 1) + c)]);
      iwords[static_cast<std::size_t>(w)] = static_cast<std::int32_t>(v);
    }
    nchar = l;
    return;
  }
  const std::int32_t w1 = iwords[0];
  // 2051 gives 3 words and 8 characters. A low byte above 127 turns negative and fails the test
  // below.
  nw = static_cast<std::int8_t>(w1 & 0xff);
  const std::int32_t l = w1 / 256;
  text.fill(' ');
  // The counts must agree: 3 words hold at most 8 characters, so a first word claiming 9 is
  // refused, leaving TEXT blank and NCHAR 0. A record longer than IWORDS is refused in the same
  // way.
  if (l > 0 && nw >= 2 && l >= nw - 1 && l <= 4 * (nw - 1) &&
      static_cast<std::size_t>(nw) <= iwords.size()) {
    for (std::int32_t k = 0; k < l && static_cast<std::size_t>(k) < text.size(); ++k)
      text[static_cast<std::size_t>(k)] =
          static_cast<char>((iwords[static_cast<std::size_t>(1 + k / 4)] >> (8 * (k % 4))) & 0xff);
    nchar = l;
  } else {
    nchar = 0;
  }
}

}  // namespace quardo
