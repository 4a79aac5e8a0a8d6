// Bandwidth and profile of a numbering, compaction of the adjacency lists, and the
// seam through which both read and write lists that live on an MD file.
#pragma once

#include <cstdint>

#include "runtime/onebased.h"

namespace nivro {

// Word transfer on an MD file with the argument list of MARS02 / MAWS02: file number,
// word pointer, word count NW, words 1..NW of the array. On success the pointer moves
// on by NW; on failure it is left unchanged (the data handling error flag stays set).
using MdWordTransfer = void (*)(std::int32_t ifile, std::int32_t& ipt, std::int32_t nw,
                                std::int32_t* array);

// Sets the routines that read (MARS02) and write (MAWS02) MD-file words for every list
// that lives on a file (IFILE > 0). The run keeps its lists in core and sets none; tests
// set in-memory stand-ins. Either may be null (transfers then fail).
void SetMdWordTransfer(MdWordTransfer read, MdWordTransfer write);

// Reads NW words from word IPT of MD-file IFILE into array[0..NW-1]. Returns true when
// the read routine is set and moved the pointer on by NW (NW = 0 always succeeds).
bool ReadMdWords(std::int32_t ifile, std::int32_t ipt, std::int32_t nw, std::int32_t* array);
// Writes NW words at word IPT; true on success, as ReadMdWords.
bool WriteMdWords(std::int32_t ifile, std::int32_t ipt, std::int32_t nw,
                  const std::int32_t* array);

// CMPCON: closes the gaps between the lists of nodes 1..N. For i = 1..N-1, when list i
// ends before RSTART(i+1), list i+1 moves down to its end and RSTART(i+1) follows;
// RSTART(N+1) is left as it was. IFILE <= 0: the lists are CONNEC itself. IFILE > 0: the
// lists are words of MD-file IFILE and CONNEC is the transfer buffer (a list longer
// than the buffer moves in pieces).
// Returns 0, or -1 when a transfer failed (RSTART then holds the layout reached).
std::int32_t CMPCON(std::int32_t n, runtime::OneBased<const std::int32_t> degree,
                    runtime::OneBased<std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile);

// BWPROF: bandwidth and profile of nodes 1..N in their present numbering. NUMBER(1..N)
// receives the numbering (NUMBER(i) = i). Row width of node i: max(0, max over the
// entries j of its list of NUMBER(i) - NUMBER(j)); BANDW = largest row width, PROFIL =
// sum of the row widths (diagonal not counted: the chain 1-2-3 gives 1 and 2). Both are
// 64-bit: a profile can pass 2^31. The lists are read as CMPCON says.
// Returns 0, or -1 when a list could not be read (BANDW = PROFIL = -1 then).
std::int32_t BWPROF(std::int32_t n, runtime::OneBased<const std::int32_t> degree,
                    runtime::OneBased<const std::int32_t> rstart,
                    runtime::OneBased<std::int32_t> connec, std::int32_t ifile,
                    std::int64_t& bandw, std::int64_t& profil,
                    runtime::OneBased<std::int32_t> number);

}  // namespace nivro
