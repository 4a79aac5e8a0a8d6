// Level-structure renumbering: the Gibbs-Poole-Stockmeyer (bandwidth) and Gibbs-King
// (profile) driver GPSREN, the hand-over INVPRM, and the stable sorts the stages use.
#pragma once

#include <cstdint>

#include "runtime/onebased.h"

namespace nivro {

// GPSREN: renumbers nodes 1..N of the adjacency DEGREE(1..N), RSTART(1..N), CONNEC.
//   IFILE <= 0: the lists are read in place from CONNEC.
//   IFILE > 0:  the lists are words of MD-file IFILE, read with the routine set by
//               SetMdWordTransfer (optimiser/mdwords.h): once into memory when they fit
//               (MdListsHeldWords), else into CONNEC just before each use.
//   OPTPRO: 0 = small bandwidth (GPS), nonzero = small profile (Gibbs-King).
//   WORK(1..WRKLEN) holds every intermediate result.
// On success (ERROR = 0): PERMUT(i) = new number of input node i; BANDWD and PROFIL are
// those of the numbering kept, which is never worse than the input numbering (bandwidth
// variant: by bandwidth; profile variant: by profile, the reversed new numbering also
// weighed); SPACE = the largest work length needed. WORK(1..N) then holds the input node
// of each new number and WORK(N+1..2N) the new numbering found.
// On failure: ERROR is the code below, BANDWD = PROFIL = -1, PERMUT is not written, and
// DEGREE is as it was on entry. SPACE is -1, or for a work array too short the length
// the failing stage asked for:
//   1  negative degree on input                     10  WRKLEN < 2N (SPACE 2N - WRKLEN)
//   5  a list outside CONNEC, an entry outside 1..N, or a list the MD file cannot give
//   101, 102  WORK too short for the three lists or for the later stages (SPACE -1)
//   110, 111, 120, 130, 131, 160  a stage ran out of its part of WORK (its estimate)
//   2-4, 11-13, 20, 30-35, 40, 41, 51-56, 61-64, 70, 71  inconsistent lists (SPACE -1)
// REQUIRES: DEGREE, PERMUT hold N words, RSTART N words, WORK WRKLEN words.
void GPSREN(std::int32_t n, runtime::OneBased<std::int32_t> degree,
            runtime::OneBased<const std::int32_t> rstart,
            runtime::OneBased<std::int32_t> connec, std::int32_t ifile, std::int32_t optpro,
            std::int32_t wrklen, runtime::OneBased<std::int32_t> permut,
            runtime::OneBased<std::int32_t> work, std::int64_t& bandwd, std::int64_t& profil,
            std::int32_t& error, std::int32_t& space);

// Begins to start, on a thread of its own, the helper threads that GPSREN's search on a
// graph of N nodes wants, so that they are there by the time the caller, which goes on
// reading the model meanwhile, calls GPSREN. Nothing changes but when they start.
void PrepareRenumbering(std::int32_t n);

// INVPRM: hands a successful result over. WORK(PERMUT(i)) = i, then NEWNUM(i) =
// PERMUT(i) (new number of input node i) and OLDNUM(i) = WORK(i) (input node of new
// number i), i = 1..N.
// REQUIRES: PERMUT(1..N) is a permutation of 1..N; WORK, NEWNUM, OLDNUM hold N words.
void INVPRM(std::int32_t n, runtime::OneBased<const std::int32_t> permut,
            runtime::OneBased<std::int32_t> work, runtime::OneBased<std::int32_t> newnum,
            runtime::OneBased<std::int32_t> oldnum);

// Stable sorts of LIST(1..N) (equal keys keep their order). FLAG = 1 when N < 1, else
// 0; a list of one entry is left alone and FLAG is not written.
// GPSSRT: node numbers by increasing KEY(node).   GPSSRD: by decreasing KEY(node).
void GPSSRT(std::int32_t n, runtime::OneBased<std::int32_t> list,
            runtime::OneBased<const std::int32_t> key, std::int32_t& flag);
void GPSSRD(std::int32_t n, runtime::OneBased<std::int32_t> list,
            runtime::OneBased<const std::int32_t> key, std::int32_t& flag);
// GPSSRP: KEY(1..N) by decreasing value, DATA(1..N) moved with it.
void GPSSRP(std::int32_t n, runtime::OneBased<std::int32_t> key,
            runtime::OneBased<std::int32_t> data, std::int32_t& flag);
// GPSSRI: LIST(1..N) by decreasing value.
void GPSSRI(std::int32_t n, runtime::OneBased<std::int32_t> list, std::int32_t& flag);

}  // namespace nivro
