// CIO unit layer over the QUARDO file routines and the record-file units.
#include "datahandling/cio.h"

#include <cstring>
#include <string>
#include <vector>

#include "datahandling/ciofiles.h"
#include "datahandling/dhsprint.h"
#include "datahandling/msgfile.h"
#include "datahandling/params.h"
#include "platform/units.h"
#include "runtime/files.h"
#include "runtime/iostext.h"
#include "runtime/memsize.h"
#include "runtime/text.h"

namespace quardo {
namespace {

// Opens files into seven-word packets in the shared buffer area and moves words through them,
// either directly at a word pointer or as sequential records. ICAT00 fills the packet; the
// transfer, positioning, counter and close routines then find the unit or descriptor, the record
// length and the end of data there, so it must succeed before they are called. The transfers do
// not test the packet's IORG, so the caller must pick the routine that suits the file. IINP00 and
// ITPI00 read or write by the sign of the unit argument.
constexpr std::size_t kLine = 131;

// Returns a reference into the buffer area, so assigning to it changes the packet itself.
std::int32_t& PW(std::int32_t indu, int k) { return AW(static_cast<std::int64_t>(indu) + k); }

std::string Line(std::string s) {
  s.resize(kLine, ' ');
  return s;
}

// Heading on IW, the line to CMSG00, then " *** " over its first five
// characters (when `star`) and the print line.
void Report(std::string_view heading, std::string line, bool star = true) {
  Put(heading);
  line = Line(line);
  // CMSG00 gets the line before the stars go in; messages start with five blanks to leave room for
  // them.
  CMSG00(line);
  if (star) line.replace(0, 5, " *** ");
  PrintLine(line);
}

// The system's text of error number ERR from the sixth character, to CMSG00 and
// printed up to its NUL.
void ReportErrno(std::int32_t err) {
  char t[kLine];
  runtime::OSETXT(err, runtime::TextRef(t + 5, kLine - 5));
  std::memset(t, ' ', 5);
  std::string line(t, kLine);
  line = line.substr(0, line.find('\0'));
  CMSG00(line);
  PrintLine(line);
}

// The I/O status text from the sixth character, to CMSG00 and printed.
void ReportIostat(std::int32_t ios) {
  std::string line(kLine, ' ');
  runtime::IOSTXT(ios, runtime::TextRef(line.data() + 5, kLine - 5));
  CMSG00(line);
  std::string p(runtime::WithoutTrailingBlanks(line));
  PrintLine(p);
}

std::int32_t Abs(std::int32_t v) { return v < 0 ? -v : v; }

}  // namespace

std::int32_t ICAT00(std::int32_t indu, std::int32_t nws, std::int32_t& mxphys, std::int32_t iu,
                    std::string_view name, std::int32_t& istat, std::int32_t iorg) {
  struct Check {
    bool bad;
    const char* text;
    std::int32_t value;
    std::int32_t code;
  };
  // All conditions are worked out at once, but the loop reports just the first bad one: INDU 0
  // with NWS 0 returns -1, not -2. ISTAT must pass here because it indexes kStatusText below.
  const Check checks[] = {
      {indu < 1, "     INDU less equal 0 ", indu, -1},
      {nws < 1, "     NWS less equal 0 ", nws, -2},
      {istat != 1 && istat != 2 && istat != 3 && istat != 5 && istat != 6,
       "     Illegal ISTAT :", istat, -3},
      {iorg != 1 && iorg != 2, "     Illegal IORG : ", iorg, -4},
      {iu < 0, "     Negative unit number :", iu, -5},
  };
  for (const Check& c : checks) {
    if (!c.bad) continue;
    Report("  ** ERROR **, ICAT00 has detected an error ", std::string(c.text) + Iw(c.value, 10),
           false);
    return c.code;
  }
  std::string cname(runtime::TrimmedText(name));
  // A blank name with ISTAT 5 and unit 20 becomes SCR0020. The next test looks at NAME as passed,
  // so this default also gets the scratch stem in front.
  if (cname.empty())
    cname = std::string(istat == kCioScratch ? "SCR" : "DHS") + Iz(iu, 4);
  if (name.find('/') == std::string_view::npos && istat == kCioScratch) {
    char stem[80];
    runtime::TMPNAM(stem);
    cname = std::string(runtime::TrimmedText(std::string_view(stem, sizeof stem))) + cname;
  }
  static const char* kStatusText[] = {"", "NEW", "OLD", "UNKNOWN", "", "SCRATCH", "READ"};
  std::string status_text = kStatusText[istat];
  std::int32_t eod = 0;
  std::int32_t ident = iu;
  if (iorg == 1) {
    platform::OpenParams p;
    p.form = platform::Form::kUnformatted;
    p.access = platform::Access::kSequential;
    p.file = cname;
    int ios = 0;
    if (istat == kCioScratch) {
      p.status = platform::OpenStatus::kScratch;
    } else {
      if (istat == kCioRead) {
        status_text = "OLD";
        p.status = platform::OpenStatus::kOld;
        p.read_only = true;
      } else if (istat == kCioNew) {
        std::int32_t st = 0;
        // An existing file is handed to BAKREN with a .bak name before the open, since status NEW
        // expects the name to be free.
        if (platform::FileExists(cname)) runtime::BAKREN(cname, cname + ".bak", st);
        p.status = platform::OpenStatus::kNew;
      } else {
        p.status = istat == kCioOld ? platform::OpenStatus::kOld : platform::OpenStatus::kUnknown;
      }
      // Must come after the branches above, which still compare the requested status.
      istat = 0;
    }
    ios = platform::OpenUnit(iu, p);
    if (ios != 0) {
      Report(" *** ERROR *** ICAT00 has detected Fortran I/O  error:",
             "    Seq. FORTRAN OPEN failed, IOSTAT = " + Iw(ios, 10), false);
      ReportIostat(ios);
      return -Abs(ios);
    }
    mxphys = 1000000000;
    // -1 stands for an unknown length of at least one word, and ITPI00 pushes it further down as
    // records are read. READ counts as OLD here because its text was changed above.
    eod = status_text == "OLD" ? -1 : 0;
    if (DHSPAR().IPSWSA >= 0)
      Put(" Sequential file opened (CNAME,IU,NWS,STATUS) : " + cname + " " + Iw(iu, 6) +
          Iw(nws, 10) + "   " + status_text);
    CioByteOrder(indu, cname, istat, -1);
  } else {
    std::int32_t err = 0, fd = 0, nwords = 0;
    std::string padded = cname;
    padded.resize(260, ' ');
    CioOpen(istat, err, fd, nwords, padded);
    if (fd < 0) {
      Report(" *** ERROR ***, ICAT00 has detected CIO I/O  error:",
             "     Direct access CIO OPEN failed, IOSTAT = " + Iw(fd, 10), false);
      ReportErrno(err);
      return -Abs(fd);
    }
    CioSetSwap(fd, 0);
    // The status is kept because ISTAT turns into a result here. OLD with 1000 words gives ISTAT 3
    // and end of data 1000; OLD with none gives 0 and -1; UNKNOWN with none gives 4 and 0.
    const std::int32_t opened = istat;
    if (istat != kCioScratch) istat = nwords > 0 ? 3 : 4;
    eod = nwords;
    if ((opened == kCioOld || opened == kCioRead) && nwords == 0) {
      eod = -1;
      istat = 0;
    }
    mxphys = 2147483640;
    ident = fd;
    if (DHSPAR().IPSWMD >= 0) {
      Put(" Direct file opened: " + cname);
      Put(" (IUINP,NWS,IUIDNT,MXPHYS,STATUS) :  " + Iw(iu, 10) + Iw(nws, 10) + Iw(fd, 6) +
          Iw(eod, 20) + "   " + status_text);
    }
    // CioByteOrder works on a copy, so its answer reaches the caller's ISTAT only when OLD has
    // become READ.
    std::int32_t bo = opened;
    CioByteOrder(indu, cname, bo, fd);
    if (opened == kCioOld && bo == kCioRead) istat = kCioRead;
  }
  // Reached only after a successful open, so a failed one leaves these words unset. The position
  // starts at word 1 and counting is off.
  PW(indu, 0) = eod;
  PW(indu, 1) = 1;
  PW(indu, 2) = iu;
  PW(indu, 3) = nws;
  PW(indu, 4) = iorg;
  PW(indu, 5) = -1;
  PW(indu, 6) = ident;
  return 0;
}

std::int32_t ISCR00(std::int32_t& iu, std::int32_t nws, std::int32_t& mxphys) {
  // next_free is read here but not advanced; another open before it moves would fill the same
  // packet.
  const std::int32_t indu = DHSPAR().next_free;
  std::int32_t istat = kCioScratch;
  const std::int32_t r = ICAT00(indu, nws, mxphys, Abs(iu), " ", istat, iu < 0 ? 1 : 2);
  iu = indu;
  return r;
}

std::int32_t IOPN00(std::int32_t& iu, std::int32_t nws, std::int32_t& mxphys,
                    std::string_view name) {
  const std::int32_t indu = DHSPAR().next_free;
  std::int32_t istat = kCioUnknown;
  const std::int32_t r = ICAT00(indu, nws, mxphys, Abs(iu), name, istat, iu < 0 ? 1 : 2);
  iu = indu;
  return r;
}

std::int32_t IINP00(std::int32_t iu, std::int32_t nw, std::int32_t* buf, std::int64_t ip,
                    std::int32_t indx) {
  const bool write = iu < 0;
  const std::int32_t p = Abs(iu);
  const char* head13 = write ? " ** ERROR ** : Error detected in IOUT00 "
                             : " ** ERROR ** : Error detected in IOUT00( module IINP00) ";
  if (p < 1) {
    Report(head13, "     INDU equal 0 " + Iw(iu, 10));
    return -1;
  }
  const std::int32_t nws = PW(p, 3);
  // NWS below 1 is refused before the remainder is taken, which would otherwise divide by zero.
  if (nws < 1 || ip < 0 || ip % nws != 0) {
    Report(head13, "     Transfer address not at start of sector : " + Iw(ip, 10));
    return -1;
  }
  if (nw <= 0) {
    Report(head13, "     Warning: Called with zero words");
    return 0;
  }
  const std::int32_t fd = PW(p, 6);
  std::int32_t eod = PW(p, 0);
  std::int32_t count = nw;
  std::vector<std::int32_t> padded;
  std::int32_t* data = buf;
  if (write && count % nws != 0) {
    // Whole sectors are written: pad from a zeroed copy, never past the caller's array.
    count = (count / nws + 1) * nws;
    padded.assign(static_cast<std::size_t>(count), 0);
    std::memcpy(padded.data(), buf, 4 * static_cast<std::size_t>(nw));
    data = padded.data();
  }
  // A known end cuts the read: end of data 1024, IP 0 and 2048 words give 1024. A negative end is
  // no limit, so the transfer itself finds where the data stop.
  if (!write && eod >= 0 && ip + count > eod) {
    const std::int64_t left = eod - ip;
    if (left <= 0) return -3;
    count = static_cast<std::int32_t>(left);
  }
  std::int32_t err = 0, res = 0;
  CioTransfer(fd, write ? 1 : 2, ip, count, data, err, res);
  if (!write) {
    if (res == 0) return -3;
    if (res < 0) {
      Report(" *** ERROR ***  Error detected in IOUT00( module IINP00) ",
             "     Error status from direct access CIO read:" + Iw(res, 10) + " Errno:" +
                 Iw(err, 10));
      ReportErrno(err);
      if (err == 28) return DHSPAR().IERR = -7;
      return res;
    }
  } else if (res < count) {
    // A write that did not complete is a failure, whatever it moved.
    const std::int32_t status = res < 0 ? res : -100;
    Report(" *** ERROR ***  Error detected in IOUT00 ",
           "     Error status from direct access CIO write:" + Iw(res, 10) + " Errno:" +
               Iw(err, 10));
    if (res < 0) ReportErrno(err);
    if (err == 28) return DHSPAR().IERR = -7;
    return status;
  }
  // The counter may belong to another packet than the file's. It takes the words moved, so sector
  // padding counts too.
  if (indx >= 1 && PW(indx, 5) >= 0) PW(indx, 5) += res;
  const std::int64_t end = ip + res;
  const std::int32_t end32 = static_cast<std::int32_t>(end > 2147483647 ? 2147483647 : end);
  // With end of data -1, moving 100 words at pointer 400 gives -500: at least 500, still unknown.
  // A known end is raised only by writes.
  if (eod < 0) {
    if (end > -static_cast<std::int64_t>(eod)) PW(p, 0) = -end32;
  } else if (write && end > eod) {
    PW(p, 0) = end32;
  }
  return res;
}

// IU must be positive: a negative one would turn into a read that fills BUF.
std::int32_t IOUT00(std::int32_t iu, std::int32_t nw, const std::int32_t* buf, std::int64_t ip,
                    std::int32_t indx) {
  // A write never changes BUF (swapped files are read only), so the cast is safe.
  return IINP00(-iu, nw, const_cast<std::int32_t*>(buf), ip, indx);
}

std::int32_t ITPI00(std::int32_t iu, std::int32_t* buf) {
  const bool write = iu < 0;
  const std::int32_t p = Abs(iu);
  std::int32_t nws = PW(p, 3);
  if (nws < 0) nws = 0;
  const std::int32_t unit = PW(p, 6);
  const std::int32_t pos = PW(p, 1);
  int ios;
  if (write) {
    ios = platform::WriteUnformatted(
        unit, std::span<const std::byte>(reinterpret_cast<const std::byte*>(buf), 4 * std::size_t(nws)));
  } else {
    std::vector<std::byte> rec;
    ios = platform::ReadUnformatted(unit, rec);
    if (ios == 0) {
      const std::size_t n = std::min(rec.size(), 4 * std::size_t(nws));
      std::memcpy(buf, rec.data(), n);
    }
  }
  if (ios != 0) {
    if (write)
      Report(" *** ERROR ***  Error detected in ITPO00",
             "     Error writing on unit : " + Iw(unit, 10) + ". Status is :" + Iw(ios, 10));
    else
      Report(" *** ERROR ***  Error detected in ITPI00",
             "     Error reading on unit:" + Iw(unit, 10) + ". Status is:" + Iw(ios, 10));
    ReportIostat(ios);
    return -Abs(ios);
  }
  if (PW(p, 5) >= 0) PW(p, 5) += nws;
  // With NWS 3 at position 1, last is 3 and the next position is 4. A write sets the end of data
  // to its own last word even when that is lower than before, as after a rewind; a read only
  // deepens an unknown end.
  const std::int32_t last = pos + nws - 1;
  if (write) {
    PW(p, 0) = last;
  } else if (PW(p, 0) < 0 && -PW(p, 0) < last) {
    PW(p, 0) = -last;
  }
  PW(p, 1) = pos + nws;
  return nws;
}

std::int32_t ITPO00(std::int32_t iu, const std::int32_t* buf) {
  return ITPI00(-iu, const_cast<std::int32_t*>(buf));
}

std::int32_t ITPR00(std::int32_t indu) {
  const std::int32_t unit = PW(indu, 6);
  const int ios = platform::RewindUnit(unit);
  if (ios == 0) {
    PW(indu, 1) = 1;
    return 0;
  }
  Report("  ** ERROR **   Error detected in ITPR00",
         "     Error rewinding unit:" + Iw(unit, 10) + ". Status is:" + Iw(ios, 10));
  std::string line(kLine, ' ');
  runtime::IOSTXT(ios, runtime::TextRef(line.data() + 5, kLine - 5));
  CMSG00(line);
  PrintLine(line);
  return -Abs(ios);
}

std::int32_t ITPB00(std::int32_t indu) {
  const std::int32_t unit = PW(indu, 6);
  const int ios = platform::BackspaceUnit(unit);
  if (ios == 0) {
    // Position 7 with NWS 3 goes back to 4. The floor of 1 keeps a backspace at the start of the
    // file from going below the first word.
    const std::int32_t pos = PW(indu, 1) - PW(indu, 3);
    PW(indu, 1) = pos < 1 ? 1 : pos;
    return 0;
  }
  Report("  ** ERROR **  Error detected in ITPB00",
         "     Error backspaceing unit:" + Iw(unit, 10) + ". Status is:" + Iw(ios, 10), false);
  ReportIostat(ios);
  return -Abs(ios);
}

std::int32_t ICLO00(std::int32_t indu) {
  // The packet is not cleared, so its unit or descriptor is stale after the close until ICAT00
  // fills the packet again.
  if (PW(indu, 4) == 1) {
    platform::CloseUnit(PW(indu, 6));
  } else {
    std::int32_t err = 0, res = 0;
    CioClose(PW(indu, 6), err, res);
  }
  return 0;
}

std::int32_t IFLS00(std::int32_t indu) {
  if (PW(indu, 4) != 2) return 0;
  std::int32_t err = 0, res = 0;
  CioCommit(PW(indu, 6), err, res);
  return res;
}

std::int32_t ITRB00(std::int32_t indu) {
  // 0 starts the count, because the transfers add only to counters that are not negative; the -1
  // from ITRE00 stops it.
  PW(indu, 5) = 0;
  return 0;
}
std::int32_t ITRS00(std::int32_t indu) { return ITRB00(indu); }
std::int32_t ITRE00(std::int32_t indu) {
  PW(indu, 5) = -1;
  return 0;
}

std::int32_t ITRN00(std::int32_t iu, std::int32_t indx) {
  // Packet |IU| decides whether there is a count, while the value and the restart belong to packet
  // INDX.
  if (PW(Abs(iu), 5) < 0) return 0;
  const std::int32_t c = PW(indx, 5);
  PW(indx, 5) = 0;
  return c;
}

std::int32_t ISIZ00(std::int32_t iu) {
  // The count is thrown away but the call still restarts it, so call ITRN00 first if the count is
  // needed.
  ITRN00(Abs(iu), Abs(iu));
  return Abs(PW(Abs(iu), 0));
}

std::int32_t IDIR00(std::int32_t dir, std::int32_t iunit, std::int64_t irec, std::int32_t* buf,
                    std::int32_t nw) {
  const std::size_t n = 4 * static_cast<std::size_t>(nw < 0 ? 0 : nw);
  int ios;
  if (dir == 1)
    ios = platform::WriteDirect(iunit, irec,
                                std::span<const std::byte>(reinterpret_cast<const std::byte*>(buf), n));
  else if (dir == 2)
    ios = platform::ReadDirect(iunit, irec, std::span<std::byte>(reinterpret_cast<std::byte*>(buf), n));
  else
    return -999;
  if (ios == -1 || ios == 36) return -3;
  return ios;
}

std::int32_t DAOP00(std::string_view name, std::int32_t mode) {
  if (mode != 1 || runtime::LENNUL(name) == 0) return 0;
  const std::string n(runtime::TrimmedText(name));
  std::int32_t err = 0, status = 0;
  CioRename(n, n + ".bak", err, status);
  // A missing file gives status 1, so having nothing to back up is a success.
  if (status >= 0) return 0;
  std::string line = Line(" *** ERROR ***, DAOP00 has detected CIO Rename  error:");
  CMSG00(line);
  PrintLine(line);
  ReportErrno(err);
  return -205;
}

}  // namespace quardo
