// The one seam through which the connectivity, the compaction, bandwidth and profile,
// the node exclusion and the level-structure driver move the words of adjacency lists
// that live on an MD file (IFILE > 0).
#pragma once

#include <cstdint>

namespace nivro {

// Word transfer with the argument list of MARS02 / MAWS02: file number, word pointer,
// word count NW, words 1..NW of the array. On success the pointer moves on by NW; on
// failure it is left unchanged and the data handling error flag is negative. (The
// write routine does not change the array.)
using MdWordTransfer = void (*)(std::int32_t ifile, std::int64_t& ipt, std::int32_t nw,
                                std::int32_t* array);
// The data handling error flag (IERR): negative after a failed transfer.
using MdErrorFlag = std::int32_t (*)();

// Sets the routines that read (MARS02) and write (MAWS02) MD-file words and that give
// the error flag. The out-of-core run sets the data handling system's (MDFINI); unit
// tests set an in-memory stand-in. Null routines make every transfer fail.
void SetMdWordTransfer(MdWordTransfer read, MdWordTransfer write, MdErrorFlag flag);

// Out of core, the lists are kept in memory while they are built and read into memory
// for the renumbering, as long as they take no more than this many words; larger ones
// are read and written on the file wherever they are needed. Tests set 0 to keep them
// on the file.
std::int64_t& MdListsHeldWords();

// Reads NW words from word IPT of MD-file IFILE into array[0..NW-1]. Returns 0 on
// success (NW = 0 always succeeds), else the negative error flag (-1 when no routine
// is set or the pointer did not move on by NW while the flag stayed at 0 or above).
std::int32_t ReadMdWords(std::int32_t ifile, std::int64_t ipt, std::int32_t nw,
                         std::int32_t* array);
// Writes NW words at word IPT; the result as ReadMdWords.
std::int32_t WriteMdWords(std::int32_t ifile, std::int64_t ipt, std::int32_t nw,
                          const std::int32_t* array);

}  // namespace nivro
