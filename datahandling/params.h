// QUARDO parameters: the parameter record DHSPAR with the data handling error
// flag, the access by name IDHS00, and the walkback WALK00.
//
// Every QUARDO routine but IDHS00 and OPEN00 returns at once while the error
// flag IERR is negative; a failing routine sets its own negative code, prints
// its error report on the print unit IW and returns. No routine stops the
// program.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quardo {

// Length of an I/O packet in words.
inline constexpr std::int32_t kPacketLength = 19;

// The parameter record. Logicals are 0 (false) or 1 (true).
struct DhsParams {
  std::int32_t IERR = 0;       // error flag: negative = code of the last failure
  std::int32_t IW = 6;         // print unit
  std::int32_t MAXSUB = 36;
  std::int32_t NWORK = 20000;
  std::int32_t NIWORK = 7500;
  std::int32_t IPSW[9] = {};   // IPSW01 .. IPSW09
  std::int32_t IPSWCD = 0;     // print switch of the CD-array routines
  std::int32_t IPSWMD = 0;     // print switch of the MD-file routines and the pool
  std::int32_t IPSWAL = 0;     // print switch of the opening routines and IDHS00
  std::int32_t IPSWSA = 0;     // print switch of the SAVE-file routines
  std::int32_t LENGT = 1000000;  // buffer area, words
  std::int32_t NWR = 1024;     // buffer (block) size, words
  std::int32_t NMDF = 0;       // read only: MD-files opened
  std::int32_t NSF = 0;        // read only: SAVE-files opened
  std::int32_t NCDF = 0;       // read only: CD-files opened
  std::int32_t NCDA = 0;       // read only: CD-arrays
  std::int32_t NWS = 1;
  std::int32_t NIPRL = 1;      // low digits of the precision code of opened MD-files
  std::int32_t LENEXT = 0;     // extended buffer, words
  std::int32_t NBYIN = 4;      // bytes per integer
  std::int32_t LMASY = 0;      // skip the wait for a pending direct transfer
  std::int32_t LASY = 0;
  std::int32_t LZERO = 1;      // blocks added to a file are cleared to IZERO
  std::int32_t IZERO = 0;
  std::int32_t DIRTRA = 16000;  // direct-transfer threshold of the pool, words
  std::int32_t FSAVE = 0;
  std::int32_t NSPI = 1;       // integers per storage unit of an MD-file
  std::int32_t MEMA = 0, MEMH = 0, MEMR = 0, MEMP = 0, MEMV = 0;

  // Opening state (set by OPEN00).
  std::vector<std::int32_t> area;   // the buffer area, words 1..area_len (area[0] unused)
  std::int64_t area_len = 0;        // LENGT when the area was laid out
  std::unique_ptr<std::int32_t[]> ext;  // the extended buffer (owned heap block)
  std::int64_t ext_words = 0;       // its length in words
  std::int32_t next_free = 0;       // packet pointer: next free word of the area
  std::int32_t nbuf = 0;            // number of buffers
  std::int32_t buf_first = 0;       // first buffer of the area
  std::int32_t ring = 0;            // index of the ring head (free chain, hashing table)
  std::int32_t nhash = 0;           // size of the hashing table
  std::int32_t nmdf_passed = 0, nsf_passed = 0, ncda_passed = 0;
  std::int32_t ext_first = 0, ext_last = 0;  // word indices of the extended buffer, 0: none
  std::int32_t stamp = 0;           // use counter of the pool
  bool buop_done = false;           // BUOP01 has run once (keeps its extended buffer)
};

// The parameter record, shared by every QUARDO routine.
DhsParams& DHSPAR();

// Word i (1-based) of the buffer area; indices beyond LENGT address the extended
// buffer, which follows the area in this numbering.
inline std::int32_t* AreaWord(std::int64_t i) {
  DhsParams& d = DHSPAR();
  if (i <= d.area_len) return d.area.data() + i;
  return d.ext.get() + (i - d.area_len - 1);
}
inline std::int32_t& AW(std::int64_t i) { return *AreaWord(i); }

// IDHS00: IOP 1 sets parameter CPAR to IPAR (with its settings line where it has
// one), IOP 2 returns it in IPAR; any other IOP sets and returns nothing. The name
// must be given in upper case, unabbreviated (trailing blanks allowed). Works
// whatever the error flag is and sets it only when asked to write IERR.
void IDHS00(std::string_view cpar, std::int32_t& ipar, std::int32_t iop);

// WALK00: the walkback of the environment library, on the print file.
void WALK00();

// Restores every parameter to its start value and drops the opening state.
void DhsResetForTest();

}  // namespace quardo
