// MD-file word access: runs of 32-bit words at a word pointer (from 1) of an
// MD-file, through the buffer pool (word addressable and buffered files) or in
// whole sectors directly (unbuffered files), and the files' precision.
//
// Word pointers are 64-bit. Each routine returns at once while IERR is negative;
// on failure IERR is set, the error report printed, ARRAY's unmoved words and
// IPT are unchanged.
#pragma once

#include <cstdint>
#include <span>

namespace quardo {

// Writes words 1..NW of ARRAY at pointer IPT of MD-file IFILE; IPT becomes
// IPT + NW (unbuffered: the first pointer of the next sector). Codes: -1 pool
// failure (a full device keeps -7), -2 bad argument, -4 outside the file limit,
// -5 not on a sector boundary, -6 direct-transfer status, -218 file not open,
// -219 file protected against writing. NW 0 does nothing.
void MAWS02(std::int32_t ifile, std::int64_t& ipt, std::int32_t nw, const std::int32_t* array);
// Reads NW words from pointer IPT into words 1..NW of ARRAY; IPT as MAWS02. The
// bound is the highest word written: -3 a read past it. Other codes as MAWS02.
void MARS02(std::int32_t ifile, std::int64_t& ipt, std::int32_t nw, std::int32_t* array);
// Gives MD-file IFILES(k) the precision IPREC(k), k = 1..N, and reports its
// transfer mode. -1 N > NMDF, -2 a bad file number.
void MDPR00(std::int32_t n, std::span<const std::int32_t> ifiles,
            std::span<const std::int32_t> iprec);
// The precision of MD-file IFILE (its code modulo 1000); -1 for a bad number.
std::int32_t MDPR02(std::int32_t ifile);

// Word W (1..19) of the packet of MD-file IFILE.
std::int32_t& MdPacketWord(std::int32_t ifile, int w);

}  // namespace quardo
