// CD-arrays held in memory.
#include "datahandling/cdarrays.h"

#include <string>
#include <vector>

#include "datahandling/dhsprint.h"
#include "datahandling/params.h"

namespace quardo {
namespace {

// Keeps numbered arrays of 32-bit words in memory and gives checked reads and writes at positions
// counted from 1. CdStorageOpen must run first, since it creates the table that Check tests array
// numbers against. Writes pass Check, grow the array through IWRB01 and raise its highest
// position, which limits later reads. A refused access leaves a negative IERR in the shared
// parameters, and the read and write routines then transfer nothing until it is cleared.
struct CdArray {
  std::vector<std::int32_t> words;  // grown by blocks of NWR - 3 data words
  std::int32_t capacity = 0;        // words the storage gives the array
  std::int32_t highest = 0;         // highest position written
};
std::vector<CdArray> g_cd;          // index IA - 1

void Report(const char* name, std::int32_t code, std::int32_t ia, std::int32_t ip,
            const char* fault = nullptr) {
  DHSPAR().IERR = code;
  if (fault) {
    Put("");
    Put(fault);
  }
  PutErrorReturn(name);
  PutErrorFlag(code);
  Put("");
  Put(std::string("     ENTERING ") + name + " : IA=" + Iw(ia, 4) + " IP=" + Iw(ip, 7));
}

// Checks the access of NW words at IP of IA; false after the report.
bool Check(const char* name, bool write, std::int32_t ia, std::int32_t ip, std::int32_t nw) {
  const DhsParams& d = DHSPAR();
  // The table size is tested besides NCDA, so an NCDA raised after the opening cannot index past
  // the table.
  if (ia < 1 || ia > d.NCDA || ip < 1 || nw < 0 || ia > static_cast<std::int32_t>(g_cd.size())) {
    Report(name, -2, ia, ip, " *** Input argument in error.");
    return false;
  }
  const CdArray& a = g_cd[static_cast<std::size_t>(ia - 1)];
  // Worked out in 64 bits, as IP + NW can pass the 32-bit range. IP 10 with NW 5 gives 14: a read
  // needs highest to be at least 14, a write needs that much capacity.
  const std::int64_t last = static_cast<std::int64_t>(ip) + nw - 1;
  if (!write && last > a.highest) {
    Report(name, -3, ia, ip, " *** Attempt to read outside written data.");
    return false;
  }
  if (write && last > a.capacity) {
    Report(name, -4, ia, ip, " *** Attempt to write outside file limit.");
    return false;
  }
  return true;
}

}  // namespace

std::int32_t CdArrayWords(std::int32_t ia, std::int32_t ncda) {
  if (ia > ncda) return 40000;
  switch (ia) {
    case 1: case 6: case 12: case 41: case 42: return 150000;
    case 3: case 4: case 51: return 400000;
    case 5: return 500000;
    default: return 10000;
  }
}

bool CdWritten(std::int32_t ia, std::int32_t ip) {
  return ia >= 1 && ia <= static_cast<std::int32_t>(g_cd.size()) && ip >= 1 &&
         ip <= g_cd[static_cast<std::size_t>(ia - 1)].highest;
}

void CdStorageOpen(std::int32_t ncda) {
  g_cd.assign(static_cast<std::size_t>(ncda < 0 ? 0 : ncda), CdArray{});
  for (std::int32_t i = 1; i <= ncda; ++i)
    g_cd[static_cast<std::size_t>(i - 1)].capacity = CdArrayWords(i, ncda);
}

std::int32_t IWRB01(std::int32_t ia, std::int32_t ip, std::int32_t entry) {
  (void)entry;
  // With NWR 103 a block has 100 words: IP 101 lies in block 1, so the array grows to 200 words
  // and the offset is 0.
  const std::int32_t per = DHSPAR().NWR - 3;
  CdArray& a = g_cd[static_cast<std::size_t>(ia - 1)];
  if (ip > a.capacity) return -4;
  const std::int32_t block = (ip - 1) / per;
  const std::size_t need = static_cast<std::size_t>(block + 1) * static_cast<std::size_t>(per);
  if (a.words.size() < need) a.words.resize(need, 0);
  return (ip - 1) % per;
}

void NCDW01(std::int32_t ia, std::int32_t& ip, std::int32_t nw, const std::int32_t* array) {
  if (DHSPAR().IERR < 0 || nw == 0) return;
  if (!Check("NCDW01", true, ia, ip, nw)) return;
  CdArray& a = g_cd[static_cast<std::size_t>(ia - 1)];
  // Growing to the block of the last word covers the whole transfer and must come before the loop.
  // Positions below IP that were never written read as zeros once highest rises.
  IWRB01(ia, ip + nw - 1, 0);
  for (std::int32_t k = 0; k < nw; ++k) a.words[static_cast<std::size_t>(ip - 1 + k)] = array[k];
  if (ip + nw - 1 > a.highest) a.highest = ip + nw - 1;
  ip += nw;
}

void NCDR01(std::int32_t ia, std::int32_t& ip, std::int32_t nw, std::int32_t* array) {
  if (DHSPAR().IERR < 0 || nw == 0) return;
  if (!Check("NCDR01", false, ia, ip, nw)) {
    WALK00();
    return;
  }
  const CdArray& a = g_cd[static_cast<std::size_t>(ia - 1)];
  for (std::int32_t k = 0; k < nw; ++k) array[k] = a.words[static_cast<std::size_t>(ip - 1 + k)];
  ip += nw;
}

void SCDW00(std::int32_t ia, std::int32_t& ip, std::int32_t value) {
  // The copy takes NCDW01's advance, so IP moves by exactly one whether the word is stored or not.
  std::int32_t p = ip;
  if (DHSPAR().IERR >= 0 && Check("SCDW00", true, ia, ip, 1)) NCDW01(ia, p, 1, &value);
  ip = ip + 1;
}

std::int32_t ICDR00(std::int32_t ia, std::int32_t ip) {
  // A result of 0 can be a stored word or a failure; IERR tells them apart.
  if (DHSPAR().IERR < 0) return 0;
  if (!Check("ICDR00", false, ia, ip, 1)) return 0;
  return g_cd[static_cast<std::size_t>(ia - 1)].words[static_cast<std::size_t>(ip - 1)];
}

}  // namespace quardo
