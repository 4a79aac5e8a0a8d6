// System layer of the graphics kernel: memory blocks reached by word, byte
// files by descriptor, the environment, the clock and a wait. Text crosses it
// as word text (one character code per 32-bit word).
//
// Memory blocks are identified by small integer handles from a table of the
// layer, not by machine addresses (which do not fit in 32 bits); every word
// move checks its indices against the block and reports 194 rather than
// reach outside it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quib {

// DIR not 0: writes A(1..N) to words I..I+N-1 of BLOCK; DIR 0 reads them into
// A. N <= 0 moves nothing. An unknown block or a range outside it reports 194
// (the program stops).
void MOVWRD(std::int32_t block, std::int32_t i, std::span<std::int32_t> a, std::int32_t n,
            std::int32_t dir);
// As MOVWRD, reading when T begins with 'R'.
void MOVDIR(std::int32_t block, std::int32_t i, std::span<std::int32_t> a, std::int32_t n,
            std::string_view t);
// A stable 32-bit identifier for the variable at X (the same for the same
// variable for the whole run; never 0).
std::int32_t LOC(const void* x);
// P = handle of a new zeroed block of NBYTES bytes; 0 when none is available.
void MEMGET(std::int32_t nbytes, std::int32_t& p);
// Returns the block to dynamic memory; an unknown handle is ignored.
void MEMFRE(std::int32_t p);
// Words of the block (0 for an unknown handle).
std::int32_t BlockWords(std::int32_t block);
// The fixed synthetic index of the block's first word relative to the
// kernel's base array, for the blocks that record it.
std::int32_t BlockBaseIndex(std::int32_t block);

// Writes the N characters of T to descriptor FD (0 is taken as 1) in pieces
// of at most 80 bytes; returns N (nothing written for N < 1).
std::int32_t WRTCHR(std::int32_t fd, std::span<const std::int32_t> t, std::int32_t n);
// Reads a line from FD (1 is taken as 0), storing at most MAX characters and
// dropping the rest of the line; returns the number stored.
std::int32_t REDCHR(std::int32_t fd, std::span<std::int32_t> t, std::int32_t max);
// Waits MS milliseconds (1000 for 0, at most 10000; MS taken as unsigned).
void SLEEPS(std::int32_t ms);
// Opens the file named by the first min(N, 79) characters for reading and
// writing, created or truncated, mode 0644; the descriptor or -1.
std::int32_t OPNFIL(std::span<const std::int32_t> t, std::int32_t n);
// Closes FD; 0 or -1.
std::int32_t CLSFIL(std::int32_t fd);
// L = length (at most 60) of the value of the environment variable named by
// T (at most 27 characters), its characters in V; 0 when it is not set.
void ENVTXT(std::span<const std::int32_t> t, std::int32_t n, std::span<std::int32_t> v,
            std::int32_t& l);
// Parts of the 24-character time-of-day text: K 3 weekday, month, day and
// year (15), K 4 the time (8), K 5 all 24; other K give L = 0.
void TIMTXT(std::int32_t k, std::span<std::int32_t> t, std::int32_t& l);
// TIMTXT's text of kind K into T (24 characters); for K 1 "TALVO(QUIB-F)";
// when nothing, "?".
void IDNTXT(std::int32_t k, std::span<char, 24> t, std::int32_t& l);
// Copies min(NI, 20) integer, min(NR, 20) real and min(NT, 10) text device-open
// options; LA(k) the length of text k, TA(k) its characters blank-padded.
void DEVPAR(std::span<std::int32_t> ia, std::int32_t ni, std::span<float> ra, std::int32_t nr,
            std::span<std::int32_t> la, std::span<std::span<char>> ta, std::int32_t nt);
// The display factor 1.0.
float DSPFAC();

// Test seam: the next N block allocations fail (0 disarms).
void FailAllocationsForTest(std::int32_t n);

}  // namespace quib
