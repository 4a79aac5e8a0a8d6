// Buffer pool and hashing table.
#include "datahandling/pool.h"

#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "datahandling/cio.h"
#include "datahandling/ciofiles.h"
#include "datahandling/dhsprint.h"
#include "datahandling/params.h"

namespace quardo {
namespace {

// Moves word ranges between caller arrays and files through a pool of block buffers that lie in
// the shared buffer area. Transfer cuts a request at block borders and sends long runs of whole
// blocks straight to the file, while other pieces go through a buffer found by IBTS02 or obtained
// from IBGT02. A buffer sits either in the free ring or in the chain of one file, and the sign of
// its owner word tells whether its block still has to be written. The hashing table and the index
// of held blocks describe the same buffers and must change together. PoolLayout has to run before
// any transfer, and PoolInitChain for a file before its first buffer is linked.
PoolStats g_stats;
// Every held block by (file reference, file address): the fast way to the buffer of a
// block whose slot holds a collision, instead of a walk along the file's chain.
std::unordered_map<std::int64_t, std::int32_t> g_held;

// The file reference fills the upper 32 bits and the address the lower, so the address must be
// nonnegative and below 2^32 to keep keys distinct. Reference 20 with address 1024 gives 20 *
// 4294967296 + 1024.
std::int64_t HeldKey(std::int32_t indx, std::int64_t addr) {
  return (static_cast<std::int64_t>(indx) << 32) | addr;
}
std::int32_t g_count[2][10];  // [0] unmodified, [1] modified buffers per file number

// Links and header words of a buffer (or of a chain sentinel) at index b.
std::int32_t& Prev(std::int32_t b) { return AW(static_cast<std::int64_t>(b) - 2); }
std::int32_t& Next(std::int32_t b) { return AW(static_cast<std::int64_t>(b) - 1); }
std::int32_t& Addr(std::int32_t b) { return AW(b); }
// Zero means unowned, -INDX an unmodified block of file INDX, and +INDX a modified one that must
// be written before the buffer is reused.
std::int32_t& Owner(std::int32_t b) { return AW(static_cast<std::int64_t>(b) + 1); }
std::int32_t& Stamp(std::int32_t b) { return AW(static_cast<std::int64_t>(b) + 2); }
// Five words of links and header surround index b, so the data run from b + 3 to b + 2 + NWR. With
// NWR = 1024 they end at b + 1026, and the links of a following buffer start at b + 1027.
std::int32_t* Data(std::int32_t b) { return AreaWord(static_cast<std::int64_t>(b) + 3); }

// Chain sentinel of file INDX: word 19 of its packet.
std::int32_t Sentinel(std::int32_t indx) { return indx + kPacketLength - 1; }
// Packet words of file INDX (1-based packet words).
std::int32_t& Packet(std::int32_t indx, int word) { return AW(static_cast<std::int64_t>(indx) + word - 1); }

// A slot is 0 when empty, the buffer index when one block hashes there, or a negative count after
// a collision. The slots follow the ring word and the table size, hence the offset 2. With 101
// slots, file 20 and address 2048 give 2068 % 101 = 48, which is word ring + 50.
std::int32_t& Slot(std::int32_t indx, std::int64_t addr) {
  const DhsParams& d = DHSPAR();
  const std::int64_t h = (static_cast<std::int64_t>(indx) + addr) % d.nhash;
  return AW(d.ring + 2 + h);
}

void Unlink(std::int32_t b) {
  // Both neighbours are read before the links are cleared. A buffer that is in no chain has zero
  // links and passes through unchanged.
  const std::int32_t p = Prev(b), n = Next(b);
  if (p != 0) Next(p) = n;
  if (n != 0) Prev(n) = p;
  Prev(b) = Next(b) = 0;
}

// Links b last in the chain of sentinel s.
void LinkLast(std::int32_t s, std::int32_t b) {
  // In an empty chain the sentinel is its own predecessor, so the same four assignments also make
  // b its first buffer.
  const std::int32_t last = Prev(s);
  Prev(b) = last;
  Next(b) = s;
  Next(last) = b;
  Prev(s) = b;
}

void Touch(std::int32_t b) {
  DhsParams& d = DHSPAR();
  // Restarting the counter keeps the increment below from overflowing.
  if (d.stamp == std::numeric_limits<std::int32_t>::max()) d.stamp = 0;
  Stamp(b) = ++d.stamp;
}

// Renews the stamp and moves b to the end of its file's chain (most recent).
void Use(std::int32_t b, std::int32_t indx) {
  Touch(b);
  const std::int32_t s = Sentinel(indx);
  // A buffer that is already last needs no relinking, but its stamp has been renewed, which the
  // comparison between files in IBGT02 relies on.
  if (Prev(s) == b) return;
  Unlink(b);
  LinkLast(s, b);
}

void HashInsert(std::int32_t indx, std::int64_t addr, std::int32_t b) {
  g_held[HeldKey(indx, addr)] = b;
  // The second block in a slot replaces the buffer index by -2, and further ones count down. From
  // then on the slot no longer says which buffers are meant, and lookups need the index of held
  // blocks or the file's chain.
  std::int32_t& v = Slot(indx, addr);
  if (v == 0) v = b;
  else if (v > 0) v = -2;
  else --v;
}

// The number of a file for the buffer counters.
int FileNumber(std::int32_t owner) {
  const DhsParams& d = DHSPAR();
  std::int32_t ref = owner < 0 ? -owner : owner;
  int f = ref / kPacketLength;
  // Packets past the first nmdf_passed are shifted towards the top of the range. With 3 and 2
  // files passed, reference 20 gives 1, while reference 96 gives 96 / 19 = 5 and then 5 - 3 - 2 +
  // 8 = 8.
  if (f >= d.nmdf_passed) f = f - d.nmdf_passed - d.nsf_passed + 8;
  return f < 0 ? 0 : (f > 9 ? 9 : f);
}

void Fail(std::string_view name, std::int32_t code, std::int32_t indx, std::int64_t nw,
          std::int64_t ip) {
  PutErrorReturn(name);
  Put("ERROR FLAG =" + Iw(code, 5));
  Put("INPUT ARGUMENTS : INDX=" + Iw(indx, 8) + " NW=" + Iw(nw, 10) + " IP=" + Iw(ip, 12));
  WALK00();
  DhsParams& d = DHSPAR();
  // Code -7 is kept once set, so a later failure cannot hide it.
  d.IERR = d.IERR == -7 ? -7 : code;
}

void WriteFailLines(std::int32_t indx, std::int64_t addr, std::int64_t count) {
  // Words / 1024 + 1 times the bytes per integer is a size in kilobytes, and two more divisions
  // make it gigabytes. An end at word 1048576 with 4 bytes gives 4100 KB, printed as 0.003910.
  const double gb = static_cast<double>(((addr + count) / 1024 + 1) * DHSPAR().NBYIN) / 1024.0 / 1024.0;
  Put(" *** Error writing to file" + Iw(indx / kPacketLength + 1, 4) + " at pointer" +
      Iw(addr, 12) + " length" + Iw(count, 10) + " file size" + std::to_string(gb).substr(0, 8) +
      " ERROR WRITING BUFFER TO FILE");
}

// Extends file INDX so that it holds at least END words: cleared to IZERO when
// LZERO is set and IZERO is not 0, else by truncation (zeros).
std::int32_t ExtendTo(std::int32_t indx, std::int64_t end) {
  DhsParams& d = DHSPAR();
  const std::int32_t cio = Packet(indx, 16);
  std::int32_t& eod = AW(cio);
  // The end of data may be stored with a negative sign; its magnitude is the length in words.
  const std::int64_t old = eod < 0 ? -static_cast<std::int64_t>(eod) : eod;
  if (end <= old) return 0;
  if (d.LZERO && d.IZERO != 0) {
    std::vector<std::int32_t> z(static_cast<std::size_t>(d.NWR), d.IZERO);
    // The start is rounded down to a block border. With NWR = 1024, an old end of 1500 and a new
    // end of 3072, block 1024 is skipped and block 2048 is cleared.
    for (std::int64_t a = old / d.NWR * d.NWR; a < end; a += d.NWR) {
      // The partial block at the old end keeps its words: only whole new blocks are cleared.
      if (a < old) continue;
      const std::int32_t r = IOUT00(cio, d.NWR, z.data(), a, indx);
      if (r != d.NWR) {
        Put("Error clearing a block on file. IST=" + Iw(r, 8) + " INDF=" + Iw(indx, 8));
        return r < 0 ? r : -100;
      }
    }
    return 0;
  }
  std::int32_t err = 0, res = 0;
  CioExtend(AW(static_cast<std::int64_t>(cio) + 6), end, err, res);
  if (res < 0) {
    Put(" *** Unable to extend file size to" + Iw(end, 12));
    // IERR is set here already, and Fail then keeps the -7.
    if (err == 28) d.IERR = -7;
    return err == 28 ? -7 : -100;
  }
  eod = static_cast<std::int32_t>(end);
  return 0;
}

// One piece of a transfer within block ADDR, at offset OFF, LEN words.
std::int32_t Piece(bool write, std::int32_t indx, std::int64_t addr, std::int32_t off,
                   std::int32_t len, std::int32_t* rd, const std::int32_t* wr) {
  DhsParams& d = DHSPAR();
  std::int32_t b = IBTS02(indx, addr, write ? "IBWT02" : "IBRD02");
  if (b < 0) return b;
  if (b == 0) {
    const std::int32_t cio = Packet(indx, 16);
    const std::int32_t e = AW(cio);
    // This copy is taken before the file is extended, so a block added just below still counts as
    // lying past the end: it is filled with IZERO instead of being read.
    const std::int64_t eod = e < 0 ? -static_cast<std::int64_t>(e) : e;
    // The file grows to the end of the whole block, not just of the words written, because the
    // buffer is later written back as a full block.
    if (write && addr + d.NWR > eod) {
      const std::int32_t r = ExtendTo(indx, addr + d.NWR);
      if (r < 0) return r;
    }
    b = IBGT02(indx, addr, 0);
    if (b < 0) return b;
    std::int32_t* data = Data(b);
    // A write that covers the block replaces all its words, so neither reading nor filling is
    // needed.
    const bool whole = write && len == d.NWR;
    if (!whole && addr < eod) {
      ++g_stats.reads;
      const std::int32_t r = IINP00(cio, d.NWR, data, addr, indx);
      if (r < 0 && r != -3) {
        Put("Error from direct transfer. IST=" + Iw(r, 8) + " INDF=" + Iw(indx, 8) + " IP=" +
            Iw(addr, 12));
        Owner(b) = 0;  // the buffer holds nothing valid: leave it unowned and out of the table
        // IBGT02 has already linked the buffer to the file's chain with address 0. Left there, the
        // chain walk in IBTS02, which compares addresses alone, would take it for block 0.
        Unlink(b);
        LinkLast(DHSPAR().ring, b);
        return r;
      }
      // The result is the number of words read, and -3 counts as none. If 600 of 1024 words
      // arrive, words 600 to 1023 become IZERO.
      for (std::int32_t k = r < 0 ? 0 : r; k < d.NWR; ++k) data[k] = d.IZERO;
    } else if (!whole) {
      for (std::int32_t k = 0; k < d.NWR; ++k) data[k] = d.IZERO;
    }
    // The block is registered only now that its words are valid. It enters as unmodified even for
    // a write; the change of sign follows once the caller's words are in.
    Addr(b) = static_cast<std::int32_t>(addr);
    Owner(b) = -indx;
    HashInsert(indx, addr, b);
    if (d.IPSWMD != 0) BufferCounters(0, -indx, 1);
  }
  if (write) {
    WordCopy(wr, Data(b) + off, len);
    if (Owner(b) < 0) {
      // The counters need the old owner, so they are moved before the owner word changes.
      if (d.IPSWMD != 0) BufferCounters(Owner(b), indx, 1);
      Owner(b) = indx;
    }
  } else {
    WordCopy(Data(b) + off, rd, len);
  }
  Use(b, indx);
  return 0;
}

// Whole blocks [addr, addr + nw) moved directly; buffers that hold blocks of the
// range are brought into step (a read takes their newer words, a write refreshes
// them and leaves them unmodified).
std::int32_t Direct(bool write, std::int32_t indx, std::int64_t addr, std::int32_t nw,
                    std::int32_t* rd, const std::int32_t* wr) {
  DhsParams& d = DHSPAR();
  const std::int32_t cio = Packet(indx, 16);
  ++g_stats.direct;
  std::int32_t r;
  if (write) {
    // Only the gap up to the first block is filled here; the write itself supplies the rest.
    r = ExtendTo(indx, addr);
    if (r < 0) return r;
    r = IOUT00(cio, nw, wr, addr, indx);
    if (r != nw) return r < 0 ? r : -100;
  } else {
    r = IINP00(cio, nw, rd, addr, indx);
    if (r < 0 && r != -3) return r;
    for (std::int32_t k = r < 0 ? 0 : r; k < nw; ++k) rd[k] = d.IZERO;
  }
  for (std::int64_t a = addr; a < addr + nw; a += d.NWR) {
    // A modified buffer is newer than the file, so a read must take its words over those just
    // read. After a write, a buffer left as it was would serve old words to later reads, or put
    // them back on the file when written out.
    const std::int32_t b = IBTS02(indx, a, write ? "IBWT02" : "IBRD02");
    if (b < 0) return b;
    if (b == 0) continue;
    const std::int64_t o = a - addr;
    if (write) {
      WordCopy(wr + o, Data(b), d.NWR);
      if (Owner(b) > 0) {
        if (d.IPSWMD != 0) BufferCounters(Owner(b), -indx, 1);
        Owner(b) = -indx;
      }
    } else {
      WordCopy(Data(b), rd + o, d.NWR);
    }
  }
  return 0;
}

std::int32_t Transfer(bool write, std::int32_t indx, std::int32_t nw, std::int32_t* rd,
                      const std::int32_t* wr, std::int64_t ip) {
  DhsParams& d = DHSPAR();
  const char* name = write ? "IBWT02" : "IBRD02";
  if (d.IERR < 0) return d.IERR;
  if (nw <= 0) return 0;
  if (d.IPSWMD != 0) PoolTrace(name, write ? 2 : 1, indx, nw, ip);
  const std::int64_t nwr = d.NWR;
  std::int64_t w = ip - 1;  // 0-based word address of the next word
  std::int64_t done = 0;
  // A negative DIRTRA turns direct transfers off. This flag only permits them; the test in the
  // loop also asks for a block border and at least one whole block left.
  const bool direct = d.DIRTRA >= 0 && nw >= d.DIRTRA && (!write || nw >= nwr);
  while (done < nw) {
    // With NWR = 1024, DIRTRA = 2000, IP = 1001 and NW = 3000, the first piece has offset 1000 and
    // 24 words. The next 2976 words start on a border, so 2048 go directly, and the last 928 pass
    // through a buffer.
    const std::int64_t off = w % nwr;
    const std::int64_t addr = w - off;
    const std::int64_t left = nw - done;
    std::int32_t r;
    if (direct && off == 0 && left >= nwr) {
      const std::int64_t n = left / nwr * nwr;
      // One of the two arrays is null, depending on the direction, and is passed on as null rather
      // than advanced.
      r = Direct(write, indx, addr, static_cast<std::int32_t>(n), rd ? rd + done : nullptr,
                 wr ? wr + done : nullptr);
      if (r < 0) {
        if (write) WriteFailLines(indx, addr, n);
        Fail(name, r, indx, nw, ip);
        return r;
      }
      done += n;
      w += n;
      continue;
    }
    const std::int64_t len = std::min(left, nwr - off);
    r = Piece(write, indx, addr, static_cast<std::int32_t>(off), static_cast<std::int32_t>(len),
              rd ? rd + done : nullptr, wr ? wr + done : nullptr);
    if (r < 0) {
      Fail(name, r, indx, nw, ip);
      return r;
    }
    done += len;
    w += len;
  }
  return 0;
}

}  // namespace

std::int32_t IBRD02(std::int32_t indx, std::int32_t nw, std::int32_t* array, std::int64_t ip) {
  return Transfer(false, indx, nw, array, nullptr, ip);
}

std::int32_t IBWT02(std::int32_t indx, std::int32_t nw, const std::int32_t* array,
                    std::int64_t ip) {
  return Transfer(true, indx, nw, nullptr, array, ip);
}

std::int32_t IBGT02(std::int32_t indx, std::int64_t addr, std::int32_t suggest) {
  DhsParams& d = DHSPAR();
  std::int32_t b = suggest;
  bool stolen = false;
  if (b <= 0) {
    // An empty ring points to itself. Free buffers are used up before any held block is given up.
    const std::int32_t first_free = Next(d.ring);
    if (first_free != d.ring && first_free != 0) {
      b = first_free;
    } else {
      // Least recently used: the first buffers of the files' chains compared.
      b = d.buf_first;
      // Use keeps each chain in order of last use, so its first buffer is the oldest and comparing
      // these heads is enough. The first buffer of the area is the starting candidate.
      for (std::int32_t i = 1; i <= d.nmdf_passed; ++i) {
        const std::int32_t ref = (i - 1) * kPacketLength + 1;
        const std::int32_t s = Sentinel(ref);
        const std::int32_t h = Next(s);
        if (h == s || h == 0) continue;
        if (Stamp(h) < Stamp(b)) b = h;
      }
      stolen = true;
    }
  }
  const std::int32_t owner = Owner(b);
  if (owner > 0) {
    // A modified block is written back before its buffer is reused.
    ++g_stats.writebacks;
    const std::int32_t cio = Packet(owner, 16);
    // Nothing has been unlinked or cleared yet, so after a failed write the block is still held,
    // still marked modified and can still be found.
    const std::int32_t r = IOUT00(cio, d.NWR, Data(b), Addr(b), owner);
    if (r != d.NWR) {
      WriteFailLines(owner, Addr(b), d.NWR);
      PutErrorReturn("IBGT02");
      Put("ERROR FLAG =" + Iw(r < 0 ? r : -100, 5));
      WALK00();
      const std::int32_t code = r < 0 ? r : -100;
      d.IERR = d.IERR == -7 ? -7 : code;
      return code;
    }
  }
  if (owner != 0) {
    const std::int32_t ref = owner < 0 ? -owner : owner;
    // Both entries are found through the buffer's address and owner, so they must go before those
    // words are cleared below.
    g_held.erase(HeldKey(ref, Addr(b)));
    std::int32_t& v = Slot(ref, Addr(b));
    if (v == b) {
      v = 0;
    } else if (v < 0) {
      // A collision count moves back towards 0. At -1 one block is left, yet the slot stays
      // negative because its buffer index is not known here.
      ++v;
    } else {
      Put(" IBGT02 Undetected error in hashing table.");
      HCHK02();
      d.IERR = -255;
      return -255;
    }
    if (d.IPSWMD != 0) BufferCounters(owner, 0, 1);
  }
  if (d.IPSWMD < -3)
    Put(std::string(stolen ? " IBGT02 STOLEN BUFFER: I=" : " IBGT02 FREE BUFFER: I=") + Iw(b, 10) +
        " LAD=" + Iw(indx, 8) + Iw(addr, 12) + Iw(Prev(b), 10) + Iw(Next(b), 10));
  Unlink(b);
  Addr(b) = 0;
  Owner(b) = 0;
  Stamp(b) = 0;
  // The buffer comes back in the new file's chain but without address or owner. The caller has to
  // set both and enter it in the table, as Piece does.
  LinkLast(Sentinel(indx), b);
  return b;
}

std::int32_t IBTS02(std::int32_t indx, std::int64_t addr, std::string_view caller) {
  DhsParams& d = DHSPAR();
  (void)caller;
  const std::int32_t v = Slot(indx, addr);
  if (v > 0) {
    const std::int32_t o = Owner(v);
    // Different blocks can share a slot, so the address and the owner are compared, the latter
    // with either sign. A single entry that does not match proves that the block is not held.
    return Addr(v) == addr && (o == indx || o == -indx) ? v : 0;
  }
  if (v == 0) return 0;
  // A collision: the block, when held, is in the index of held blocks; the file's
  // chain is walked only to check it when the trace switch asks for checks.
  if (d.IPSWMD == 0) {
    const auto it = g_held.find(HeldKey(indx, addr));
    return it == g_held.end() ? 0 : it->second;
  }
  const std::int32_t s = Sentinel(indx);
  std::int64_t n = 0;
  for (std::int32_t b = Next(s); b != s; b = Next(b)) {
    // A chain cannot hold more buffers than the pool has, so a higher count means a loop, and a
    // zero link means a broken chain. Without this test the walk might never end.
    if (b == 0 || ++n > d.nbuf) {
      Put("     Chain of buffers is linked in loop. N:" + Iw(n, 8));
      Put("     ERROR RETURN FROM IBTS02 ERROR FLAG:" + Iw(-1, 5));
      d.IPSWMD = 4;
      d.IERR = -1;
      return -1;
    }
    if (Addr(b) == addr) return b;
  }
  return 0;
}

std::int32_t HCHK02() {
  DhsParams& d = DHSPAR();
  std::int64_t active = 0, collision = 0, unused = 0, entries = 0, freebuf = 0;
  bool bad = false;
  for (std::int32_t s = 0; s < d.nhash; ++s) {
    const std::int32_t v = AW(d.ring + 2 + s);
    if (v == 0) {
      ++unused;
    } else if (v > 0) {
      ++active;
      ++entries;
      const std::int32_t o = Owner(v);
      const std::int32_t ref = o < 0 ? -o : o;
      // The slot is computed again from the buffer's own header, so a header changed without its
      // table entry shows up here.
      const std::int64_t ih = (static_cast<std::int64_t>(ref) + Addr(v)) % d.nhash;
      if (o == 0 || ih != s) {
        Put(" ERROR  HCHK02 Hash table entry is wrong.");
        Put("        IC =" + Iw(s, 8) + " is not equal to  IH =" + Iw(ih, 8));
        bad = true;
      }
    } else {
      ++collision;
      // The slot holds a negative count, so subtracting it adds the blocks: a slot of -3 adds 3.
      entries -= v;
    }
  }
  for (std::int32_t b = Next(d.ring); b != d.ring && b != 0; b = Next(b)) ++freebuf;
  if (entries > d.nbuf) {
    Put(" ERROR  HCHK02 Number of Entries exceed Buffers.");
    bad = true;
  }
  Put("     Hashing table size" + Iw(d.nhash, 10));
  Put("     Active entries    " + Iw(active, 10));
  Put("     Previous collision" + Iw(0, 10));
  Put("     Collision entries " + Iw(collision, 10));
  Put("     Unused entries    " + Iw(unused, 10));
  Put("     Free Buffers      " + Iw(freebuf, 10));
  return bad ? -1 : 0;
}

void WordCopy(const std::int32_t* src, std::int32_t* dst, std::int64_t n) {
  // The ranges may overlap. A count of zero or less copies nothing.
  if (n > 0) std::memmove(dst, src, 4 * static_cast<std::size_t>(n));
}

void BufferCounters(std::int32_t old_owner, std::int32_t new_owner, std::int32_t count) {
  // The comparison picks the row, 1 for modified and 0 for unmodified; an owner of 0 is not
  // counted. The pool calls this only while IPSWMD is nonzero, so the counts reflect changes made
  // with the switch on.
  if (old_owner != 0) g_count[old_owner > 0][FileNumber(old_owner)] -= count;
  if (new_owner != 0) g_count[new_owner > 0][FileNumber(new_owner)] += count;
}

std::int32_t BufferCount(int f, bool modified) {
  return f >= 0 && f < 10 ? g_count[modified][f] : 0;
}

void PoolTrace(std::string_view caller, std::int32_t code, std::int32_t indx, std::int64_t nw,
               std::int64_t ip) {
  std::string name(caller.substr(0, 4));
  name.resize(4, ' ');
  Put(" TEXT OP UNIT INDX    N      IP   IA    LAD     IST MRC     L       IRD    ISKR    IBUF NBUF   IACCL LADASY");
  Put(" " + name + Iw(code, 3) + Iw(indx / kPacketLength + 1, 5) + Iw(indx, 5) + Iw(nw, 5) +
      Iw(ip, 8) + Iw(DHSPAR().nbuf, 5) + Iw(DHSPAR().IERR, 8));
}

void PoolLayout(std::int32_t ring, std::int32_t nh, std::int32_t buffirst, std::int32_t nbuf,
                std::int64_t extfirst, std::int32_t next) {
  DhsParams& d = DHSPAR();
  d.ring = ring;
  d.nhash = nh;
  d.nbuf = nbuf + next;
  d.buf_first = buffirst;
  d.stamp = 0;
  // The ring must be closed on itself before LinkLast can append the first buffer.
  Prev(ring) = ring;
  Next(ring) = ring;
  AW(ring) = extfirst > 0 ? d.ext_first : 0;
  AW(ring + 1) = nh;
  for (std::int32_t s = 0; s < nh; ++s) AW(ring + 2 + s) = 0;
  const std::int32_t stride = d.NWR + 5;
  for (std::int32_t k = 0; k < nbuf; ++k) {
    const std::int32_t b = buffirst + k * stride;
    Addr(b) = Owner(b) = Stamp(b) = 0;
    LinkLast(ring, b);
  }
  for (std::int32_t k = 0; k < next; ++k) {
    // Extended buffers are addressed in the same word numbering as the area, so they join the same
    // free ring. With NWR = 1024 the stride is 1029, and buffer k = 2 starts 2058 words after the
    // first.
    const std::int32_t b = static_cast<std::int32_t>(extfirst + static_cast<std::int64_t>(k) * stride);
    Addr(b) = Owner(b) = Stamp(b) = 0;
    LinkLast(ring, b);
  }
  std::memset(g_count, 0, sizeof g_count);
  g_stats = PoolStats{};
  // Old entries would point to buffers that are free now. Modified blocks are dropped here without
  // being written, so PoolWriteBack must run first if their words are to be kept.
  g_held.clear();
}

std::int32_t PoolWriteBack() {
  DhsParams& d = DHSPAR();
  if (d.area.empty() || d.nhash == 0) return 0;
  // The index serves as the list of held blocks. The loop changes owner words but not the index,
  // so the iteration stays valid.
  for (const auto& [key, b] : g_held) {
    const std::int32_t owner = Owner(b);
    if (owner <= 0) continue;
    const std::int32_t r = IOUT00(Packet(owner, 16), d.NWR, Data(b), Addr(b), owner);
    if (r != d.NWR) {
      WriteFailLines(owner, Addr(b), d.NWR);
      const std::int32_t code = r < 0 ? r : -100;
      d.IERR = d.IERR == -7 ? -7 : code;
      // The first failure ends the pass; blocks not reached yet keep their modified mark.
      return code;
    }
    if (d.IPSWMD != 0) BufferCounters(owner, -owner, 1);
    // The block stays in its buffer and in the table, now unmodified, so later reads still find it
    // and a second pass does not write it again.
    Owner(b) = -owner;
    ++g_stats.writebacks;
  }
  return 0;
}

void PoolInitChain(std::int32_t indx) {
  // The links are the two words before the sentinel: for reference 20 the sentinel is word 38 and
  // the links are words 36 and 37. Buffers still in the chain would be lost from it.
  const std::int32_t s = Sentinel(indx);
  Prev(s) = s;
  Next(s) = s;
}

PoolStats& PoolStatsForTest() { return g_stats; }

}  // namespace quardo
