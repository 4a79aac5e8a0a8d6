// CD-arrays: numbered arrays of 32-bit words 1..NCDA, addressed by a position
// from 1. This build keeps them in memory (the CD storage in virtual memory);
// a program that opens none (NCDA 0) gets error -2 from every call.
#pragma once

#include <cstdint>

namespace quardo {

// Stores VALUE at position IP of array IA; IP becomes IP + 1 in every case.
void SCDW00(std::int32_t ia, std::int32_t& ip, std::int32_t value);
// The word at position IP of array IA; 0 while IERR is negative or on failure.
std::int32_t ICDR00(std::int32_t ia, std::int32_t ip);
// Stores / reads words 1..NW of ARRAY from position IP; IP becomes IP + NW.
void NCDW01(std::int32_t ia, std::int32_t& ip, std::int32_t nw, const std::int32_t* array);
void NCDR01(std::int32_t ia, std::int32_t& ip, std::int32_t nw, std::int32_t* array);
// Block transfer: the offset of IP in its block of array IA (the block is created
// when missing), or -4 when the array's storage is full.
std::int32_t IWRB01(std::int32_t ia, std::int32_t ip, std::int32_t entry);

// Sets up the in-memory storage of NCDA arrays (sizes by array number). Used by
// the opening.
void CdStorageOpen(std::int32_t ncda);
// True when position IP of array IA has been written (no error report otherwise).
bool CdWritten(std::int32_t ia, std::int32_t ip);
// Words the in-memory storage gives array IA.
std::int32_t CdArrayWords(std::int32_t ia, std::int32_t ncda);

}  // namespace quardo
