// CIO unit layer: the catalogue that opens a QUARDO file and fills its I/O
// packet, and the transfers on a file addressed by its packet index INDU.
//
// Packet words used here (word k at buffer-area index INDU + k): 0 end of data
// (direct: extent in words; negative -e: unknown, at least e), 1 position, 2 unit,
// 3 NWS (sector or record length), 4 IORG (1 sequential, 2 direct), 5 transfer
// counter (-1 = not counting), 6 descriptor (direct) or unit (sequential).
// Results: 0 or a count on success, negative on failure; every failure prints
// its heading and message line on IW and gives the line to CMSG00.
#pragma once

#include <cstdint>
#include <string_view>

namespace quardo {

// Opens a file and fills its packet. ISTAT (in/out): 1 NEW, 2 OLD, 3 UNKNOWN,
// 5 SCRATCH, 6 READ; after a direct open 3 (the file has words) or 4 (empty),
// 0 for an empty OLD/READ file, 6 for an OLD ".SIN" file found swapped. A blank
// NAME becomes "SCR" (SCRATCH) or "DHS" and the unit in four digits; a SCRATCH
// name without "/" gets the scratch-name stem (TMPNAM) in front. Results: 0;
// -1..-5 bad arguments; minus the I/O status or descriptor of a failed open.
std::int32_t ICAT00(std::int32_t indu, std::int32_t nws, std::int32_t& mxphys, std::int32_t iu,
                    std::string_view name, std::int32_t& istat, std::int32_t iorg);

// A scratch file on unit |IU| at the next free packet of the buffer area
// (direct access for IU >= 0, sequential for IU < 0). On return IU = the packet
// index. Result that of ICAT00.
std::int32_t ISCR00(std::int32_t& iu, std::int32_t nws, std::int32_t& mxphys);
// As ISCR00 with NAME and status UNKNOWN.
std::int32_t IOPN00(std::int32_t& iu, std::int32_t nws, std::int32_t& mxphys,
                    std::string_view name);

// Direct-access transfer of NW words at word pointer IP (a multiple of NWS) of the
// file of packet |IU|: IU > 0 reads, IU < 0 writes whole sectors (a count that is
// no multiple of NWS is padded with zeros). INDX names the packet whose counter is
// raised. Result: words moved; -3 a read at or past the end of data (no message);
// -1 bad index or pointer; -100 a failed write; -7 a full device (IERR -7 too);
// the negative transfer status of a failed read. NW 0 warns and returns 0.
std::int32_t IINP00(std::int32_t iu, std::int32_t nw, std::int32_t* buf, std::int64_t ip,
                    std::int32_t indx);
// IINP00 with IU negated (a write for a positive IU).
std::int32_t IOUT00(std::int32_t iu, std::int32_t nw, const std::int32_t* buf, std::int64_t ip,
                    std::int32_t indx);

// Sequential record of NWS words: IU > 0 reads, IU < 0 writes. Result NWS or minus
// the I/O status.
std::int32_t ITPI00(std::int32_t iu, std::int32_t* buf);
std::int32_t ITPO00(std::int32_t iu, const std::int32_t* buf);
// Rewind / backspace a sequential file. 0 or minus the I/O status.
std::int32_t ITPR00(std::int32_t indu);
std::int32_t ITPB00(std::int32_t indu);

// Closes the file (result always 0) / commits a direct file (the commit's result).
std::int32_t ICLO00(std::int32_t indu);
std::int32_t IFLS00(std::int32_t indu);

// Transfer counters: begin (ITRB00, ITRS00), end (ITRE00), read and restart
// (ITRN00: 0 when packet |IU| is not counting, else packet INDX's count, then 0),
// size (ISIZ00: ITRN00(|IU|, |IU|), then |end of data| of packet |IU|).
std::int32_t ITRB00(std::int32_t indu);
std::int32_t ITRS00(std::int32_t indu);
std::int32_t ITRE00(std::int32_t indu);
std::int32_t ITRN00(std::int32_t iu, std::int32_t indx);
std::int32_t ISIZ00(std::int32_t iu);

// Record-file direct access: DIR 1 writes, 2 reads NW words as record IREC of
// IUNIT. Result the I/O status; -3 end of file or missing record; -999 other DIR.
std::int32_t IDIR00(std::int32_t dir, std::int32_t iunit, std::int64_t irec, std::int32_t* buf,
                    std::int32_t nw);

// MODE 1: an existing file NAME is kept as NAME + ".bak". Result 0 or -205.
std::int32_t DAOP00(std::string_view name, std::int32_t mode);

}  // namespace quardo
