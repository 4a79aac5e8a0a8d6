// QUARDO direct-access files: plain binary files of 32-bit words with no framing,
// word pointer IP (0-based) at byte 4*IP (64-bit offsets), in the byte order of
// the writer; the seven file routines that the CIO layer reaches them through,
// and the byte-order rule for files named "*.SIN".
//
// None of these routines prints; failures come back as negative statuses with
// the system's error number in ERRNO.
#pragma once

#include <cstdint>
#include <string_view>

namespace quardo {

// Open modes of CioOpen (the catalogue's status codes).
enum CioMode : std::int32_t { kCioNew = 1, kCioOld = 2, kCioUnknown = 3, kCioScratch = 5, kCioRead = 6 };

// Opens NAME (trailing blanks trimmed, never its first character). FD = the
// descriptor, NWORDS = the file's size in words (truncated). Failure: FD
// negative, ERRNO the error number (a name longer than 512 characters: FD -1,
// ERRNO 0; a mode other than the five: FD -1, ERRNO EINVAL). NEW and SCRATCH
// create exclusively; a SCRATCH file is gone when it is closed. The descriptor's
// swap flag is cleared.
void CioOpen(std::int32_t mode, std::int32_t& errno_out, std::int32_t& fd,
             std::int32_t& nwords, std::string_view name);

// Moves NW words between BUF and the file at word pointer IP: DIR 1 writes, any
// other value reads. RES = words moved (a read at or past the end gives fewer,
// down to 0); failure: RES -1 and ERRNO the error number (a write that cannot
// be completed, e.g. a full device, is a failure, never a short count). With
// the descriptor's swap flag set the bytes of every word moved are reversed.
void CioTransfer(std::int32_t fd, std::int32_t dir, std::int64_t ip, std::int32_t nw,
                 std::int32_t* buf, std::int32_t& errno_out, std::int32_t& res);

// Commits the descriptor's data to the disk; RES 0 or -1 (ERRNO set).
void CioCommit(std::int32_t fd, std::int32_t& errno_out, std::int32_t& res);
// Closes the descriptor; RES 0 or -1 (ERRNO set).
void CioClose(std::int32_t fd, std::int32_t& errno_out, std::int32_t& res);
// Extends (or cuts) the file to NWORDS words; the words added read as zeros.
// RES 0 or -1 (ERRNO set).
void CioExtend(std::int32_t fd, std::int64_t nwords, std::int32_t& errno_out, std::int32_t& res);
// Sets the descriptor's swap flag (0 native, else reverse the bytes of each word).
void CioSetSwap(std::int32_t fd, std::int32_t value);
// Renames OLD to NEW, removing an existing NEW first. STATUS 0; 1 when OLD does
// not exist; -17 a name longer than 512; -18 OLD not writable; -16 NEW could not
// be removed; -1 the rename failed (ERRNO set).
void CioRename(std::string_view old_name, std::string_view new_name, std::int32_t& errno_out,
               std::int32_t& status);
// Stores VALUE (when not 0) as the swap mode of file number K (1..100) and
// returns the entry of K: -2 autodetect, 2 detected, 1 forced.
std::int32_t CioSwapMode(std::int32_t value, std::int32_t k);

// The identification word of ".SIN" files: the bytes "QUAR" in memory order.
std::int32_t QuarWord();

// Byte-order decision after a successful opening of the packet at INDU with
// status ISTAT (in/out: an OLD file found swapped becomes READ, 6) on descriptor
// FD (-1 for a sequential file, then the first two words are read by name).
// Prints the swap line when IPSWMD is not negative.
void CioByteOrder(std::int32_t indu, std::string_view name, std::int32_t& istat, std::int32_t fd);

// Test seam: the nth CioTransfer in direction DIR (1 write, 2 read) from now on
// fails in the system layer with errno ERR (0: the write makes no progress, the
// read stops short). n <= 0 disarms both directions and clears the counts.
void CioFailNthTransferForTest(std::int32_t dir, int n, int err);
// Number of CioTransfer calls in direction DIR (1 write, 2 read) since the start.
std::int64_t CioTransferCountForTest(std::int32_t dir);
// Swap-mode table and swap flags back to their start values.
void CioResetForTest();

}  // namespace quardo
