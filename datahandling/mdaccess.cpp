// MD-file word access.
#include "datahandling/mdaccess.h"

#include <string>

#include "datahandling/cdarrays.h"
#include "datahandling/cio.h"
#include "datahandling/dhsprint.h"
#include "datahandling/params.h"
#include "datahandling/pool.h"

namespace quardo {
namespace {

std::string Entering(const char* name, std::int32_t ifile, std::int64_t ipt, std::int64_t nw,
                     int nww) {
  return std::string("     ENTERING ") + name + " : IFILE=" + Iw(ifile, 4) + " IPT=" +
         Iw(ipt, 15) + " NW=" + Iw(nw, nww);
}

void FaultLine(const char* text) {
  Put("");
  Put(std::string("     ") + text);
}

// Sets IERR, which makes later MAWS02, MARS02 and MDPR00 calls return at once while it stays
// negative. Code -219 gets a shorter report without the packet trace.
void ReportWrite(std::int32_t code, const char* text, std::int32_t ifile, std::int64_t ipt,
                 std::int32_t nw) {
  DhsParams& d = DHSPAR();
  d.IERR = code;
  PutErrorReturn("MAWS02");
  if (code == -219) {
    PutErrorFlag(code, 5);
    Put("     File is protected against writing. IFILE=" + Iw(ifile, 4));
    WALK00();
    return;
  }
  if (text) FaultLine(text);
  PutErrorFlag(code, 5);
  // Check also reports bad file numbers through here, so the packet is read only for a valid
  // IFILE; otherwise LAST prints as 0.
  const std::int32_t last = ifile >= 1 && ifile <= d.NMDF ? MdPacketWord(ifile, 19) : 0;
  Put("");
  Put(Entering("MAWS02", ifile, ipt, nw, 10) + " LAST=" + Iw(last, 15));
  PoolTrace("MAWS", 3, ifile >= 1 && ifile <= d.NMDF ? (ifile - 1) * kPacketLength + 1 : 0, nw, ipt);
  WALK00();
}

// Counterpart of ReportWrite for MARS02; here the fault text comes before the error heading.
void ReportRead(std::int32_t code, const char* text, std::int32_t ifile, std::int64_t ipt,
                std::int32_t nw) {
  DhsParams& d = DHSPAR();
  d.IERR = code;
  if (text) FaultLine(text);
  PutErrorReturn("MARS02");
  PutErrorFlag(code, 3);
  const std::int32_t last = ifile >= 1 && ifile <= d.NMDF ? MdPacketWord(ifile, 19) : 0;
  Put("");
  Put(Entering("MARS02", ifile, ipt, nw, 8) + " LAST=" + Iw(last, 15));
  PoolTrace("MARS", 3, ifile >= 1 && ifile <= d.NMDF ? (ifile - 1) * kPacketLength + 1 : 0, nw, ipt);
  WALK00();
}

// Shared part of both routines: argument checks and the file's limits.
// Returns false after the error report.
struct Span {
  std::int32_t indx;  // file reference
  std::int32_t mode;
  std::int64_t s;     // storage position
  std::int64_t c;     // storage count
};

// Tests run from the cheapest to those that need SP, and the first failure is reported. On true,
// SP holds the packet index, the transfer mode and the range in storage units.
bool Check(bool write, std::int32_t ifile, std::int64_t ipt, std::int32_t nw, Span& sp) {
  DhsParams& d = DHSPAR();
  auto report = write ? ReportWrite : ReportRead;
  if (ifile < 1 || ifile > d.NMDF || nw < 0 || ipt < 1) {
    report(-2, "Error in input argument.", ifile, ipt, nw);
    return false;
  }
  // An empty transfer returns false without a report, so the caller leaves with IPT and IERR
  // unchanged.
  if (nw == 0) return false;
  sp.indx = (ifile - 1) * kPacketLength + 1;
  const std::int32_t maxlen = MdPacketWord(ifile, 15);
  // A negative word 15 bars writing alone; a read of such a file goes on to the tests below.
  if (write && maxlen < 0) {
    report(-219, nullptr, ifile, ipt, nw);
    return false;
  }
  const std::int32_t nspi = d.NSPI < 1 ? 1 : d.NSPI;
  // Converts words to storage units of NSPI words. With NSPI 2, IPT 3 and NW 4, s is 2 and c is 7
  // / 2 - 2 + 1 = 2, that is units 2 and 3.
  sp.s = (ipt - 1) / nspi + 1;
  sp.c = nspi == 1 ? nw : (ipt + nw) / nspi - sp.s + 1;
  sp.mode = MdPacketWord(ifile, 14);
  const std::int64_t last = sp.s + sp.c - 1;
  if (maxlen == 0) {
    report(-218, nullptr, ifile, ipt, nw);
    if (write) Put("     File is not open. IFILE" + Iw(ifile, 4));
    return false;
  }
  if (last > maxlen && write) {
    report(-4, "Attempt to write outside file limit.", ifile, ipt, nw);
    return false;
  }
  // Word 19 is the highest unit written so far, kept up to date by MAWS02.
  if (!write && last > MdPacketWord(ifile, 19)) {
    report(-3, "Attempt to read outside written data.", ifile, ipt, nw);
    return false;
  }
  // A negative mode means direct transfer in sectors of -mode units. With sectors of 512, units 1
  // and 513 are valid starts and unit 2 is not.
  if (sp.mode < 0 && (sp.s - 1) % (-sp.mode) != 0) {
    report(-5, "Pointer is not a sector boundary on direct transfer.", ifile, ipt, nw);
    return false;
  }
  return true;
}

}  // namespace

// W counts from 1 within the file's packet. The result is a reference into AW, so callers can
// assign through it. IFILE is not checked here.
std::int32_t& MdPacketWord(std::int32_t ifile, int w) {
  return AW(static_cast<std::int64_t>(ifile - 1) * kPacketLength + w);
}

// Checks the request, then sends it either straight to the file (negative mode) or through the
// buffer pool. IPT moves forward on success and stays as it was when Check refuses the call.
void MAWS02(std::int32_t ifile, std::int64_t& ipt, std::int32_t nw, const std::int32_t* array) {
  DhsParams& d = DHSPAR();
  if (d.IERR < 0) return;
  if (d.IPSWMD > 0) {
    Put("");
    Put(Entering("MAWS02", ifile, ipt, nw, 10));
  }
  Span sp{};
  if (!Check(true, ifile, ipt, nw, sp)) return;
  const std::int64_t last = sp.s + sp.c - 1;
  if (sp.mode < 0) {
    const std::int64_t sect = -sp.mode;
    if (d.IPSWMD != 0) PoolTrace("MAWS", 4, sp.indx, sp.c, sp.s);
    // The transfer routine takes a position counted from 0, hence s - 1.
    const std::int32_t r = IOUT00(MdPacketWord(ifile, 16), static_cast<std::int32_t>(sp.c), array,
                                  sp.s - 1, sp.indx);
    // Here a result below 1 is a failure, unlike the pool call below, where 0 is success. An IERR
    // of -7 set further down is kept rather than replaced by -6.
    if (r < 1) {
      if (d.IERR == -7) return ReportWrite(-7, "Error status from direct transfer routine.", ifile, ipt, nw);
      Put("     STATUS=" + Iw(r, 8));
      return ReportWrite(-6, "Error status from direct transfer routine.", ifile, ipt, nw);
    }
    MdPacketWord(ifile, 11) = 0;
    const std::int64_t s = sp.s + sp.c;
    // Moves IPT to the next sector start, since a direct transfer must begin on one. With sectors
    // of 512 and NSPI 1, 600 words from 1 give 1025, and exactly 512 words give 513.
    ipt = ((s - 2) / sect * sect + sect) * (d.NSPI < 1 ? 1 : d.NSPI) + 1;
  } else {
    // Only a negative result of the pool is a failure (0 is its success).
    if (IBWT02(sp.indx, nw, array, ipt) < 0) {
      const std::int32_t keep = d.IERR == -7 ? -7 : -1;
      return ReportWrite(keep, nullptr, ifile, ipt, nw);
    }
    ipt += nw;
  }
  // The read bound of MARS02 follows every write.
  if (last > MdPacketWord(ifile, 19)) MdPacketWord(ifile, 19) = static_cast<std::int32_t>(last);
  if (d.IPSWMD > 0) {
    Put("");
    Put("     LEAVING MAWS02 : IPT=" + Iw(ipt, 15) + " IPV=" + Iw(0, 15));
  }
}

// Mirrors MAWS02 for reading: direct transfer for a negative mode, the pool otherwise. It leaves
// word 19 alone, because reading does not extend the written range.
void MARS02(std::int32_t ifile, std::int64_t& ipt, std::int32_t nw, std::int32_t* array) {
  DhsParams& d = DHSPAR();
  if (d.IERR < 0) return;
  if (d.IPSWMD > 0) {
    Put("");
    Put(Entering("MARS02", ifile, ipt, nw, 8));
  }
  Span sp{};
  if (!Check(false, ifile, ipt, nw, sp)) return;
  if (sp.mode < 0) {
    const std::int64_t sect = -sp.mode;
    if (d.IPSWMD != 0) PoolTrace("MARS", 5, sp.indx, sp.c, sp.s);
    const std::int32_t r = IINP00(MdPacketWord(ifile, 16), static_cast<std::int32_t>(sp.c), array,
                                  sp.s - 1, sp.indx);
    if (r < 1) {
      const std::int32_t keep = d.IERR == -7 ? -7 : -6;
      return ReportRead(keep, "Error status from direct transfer routine.", ifile, ipt, nw);
    }
    const std::int64_t s = sp.s + sp.c;
    // Rounds up to a sector start as in MAWS02, so the next sequential direct read passes the
    // boundary test.
    ipt = ((s - 2) / sect * sect + sect) * (d.NSPI < 1 ? 1 : d.NSPI) + 1;
  } else {
    if (IBRD02(sp.indx, nw, array, ipt) < 0) {
      const std::int32_t keep = d.IERR == -7 ? -7 : -1;
      return ReportRead(keep, nullptr, ifile, ipt, nw);
    }
    ipt += nw;
  }
  if (d.IPSWMD > 0) {
    Put("");
    Put("     LEAVING MARS02 : IPT=" + Iw(ipt, 15));
  }
}

// Stores each file's precision in word 13 and prints a line on its transfer mode. A bad file
// number stops the loop, and files handled before it keep their new precision. IPREC needs an
// entry for each file processed.
void MDPR00(std::int32_t n, std::span<const std::int32_t> ifiles,
            std::span<const std::int32_t> iprec) {
  DhsParams& d = DHSPAR();
  if (d.IERR < 0) return;
  auto fail = [&](std::int32_t code) {
    d.IERR = code;
    PutErrorReturn("MDPR00");
    PutErrorFlag(code);
  };
  if (n > d.NMDF) return fail(-1);
  for (std::int32_t k = 0; k < n && k < static_cast<std::int32_t>(ifiles.size()); ++k) {
    const std::int32_t i = ifiles[static_cast<std::size_t>(k)];
    if (i < 1 || i > d.NMDF) return fail(-2);
    const std::int32_t prec = iprec[static_cast<std::size_t>(k)];
    MdPacketWord(i, 13) = prec;
    // P is the divisor and name index, held to 1..4; word 13 keeps the value as given. A precision
    // of 7 prints as OTHER and divides by 4.
    std::int32_t p = prec < 4 ? prec : 4;
    if (p < 1) p = 1;
    if (d.NCDA >= 10) {
      std::int32_t ip = 10 * i + 6;
      SCDW00(10, ip, MdPacketWord(i, 15) / p);
    }
    // A negative IPSWMD suppresses the line, not the settings made above.
    if (d.IPSWMD < 0) continue;
    static const char* kNames[] = {"SINGLE", "DOUBLE", "TRIPLE", " OTHER"};
    const std::int32_t mode = MdPacketWord(i, 14);
    std::string line = "     MD-FILE" + Iw(i, 5) + " IS SET TO " + kNames[p - 1] + " PRECISION";
    if (mode == 1) line += " WORD ADDRESSABLE DATA TRANSFER";
    else if (mode >= 2) line += "   BUFFERED DATA TRANSFER WITH SECTOR SIZE" + Iw(mode / p, 6) + " VARIABLES";
    else if (mode < 0) line += " UNBUFFERED DATA TRANSFER WITH SECTOR SIZE" + Iw(-mode / p, 6) + " VARIABLES";
    Put(line);
  }
}

// Returns 0 while an earlier error stands and -1 for a bad file number. Otherwise it gives the
// last three digits of word 13, so 1002 yields 2.
std::int32_t MDPR02(std::int32_t ifile) {
  DhsParams& d = DHSPAR();
  if (d.IERR < 0) return 0;
  if (ifile > d.NMDF || ifile < 1) {
    d.IERR = -1;
    PutErrorReturn("MDPR02");
    PutErrorFlag(-1);
    return -1;
  }
  return MdPacketWord(ifile, 13) % 1000;
}

}  // namespace quardo
