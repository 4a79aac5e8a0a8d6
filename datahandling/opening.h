// Opening of the data handling system: the I/O packets of the MD-files and
// SAVE-files in the buffer area, their files, the CD storage, the buffer pool
// with its hashing table and the extended buffer from the heap, and the control
// block printed on IW.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace quardo {

// OPEN00: opens the system for NCDA CD-arrays, NMDF MD-files and NSF SAVE-files
// (negative: reopen existing ones). NWR (in/out) the buffer size (below 2: the
// current one). MNWS(i): 1 word addressable, >= 2 buffered, negative unbuffered;
// MMDFU(i): |unit| of MD-file i (0 reserves a packet only). Files of an earlier
// opening get their modified blocks written and are closed first. Failure: IERR negative (-1..-8) and the error report;
// the system must then be taken as not open.
void OPEN00(std::int32_t& ncda, std::int32_t nmdf, std::int32_t& nsf, std::int32_t& nwr,
            std::span<std::int32_t> mnwsr, std::span<const std::int32_t> mnws,
            std::span<const std::int32_t> mcdfu, std::span<const std::int32_t> mmdfu,
            std::span<const std::int32_t> msfu);

// The steps of OPEN00 (each with its own error report).
void MDOP00(std::int32_t nmdf, std::int32_t& nwr, std::span<const std::int32_t> mnws,
            std::span<const std::int32_t> mmdfu, std::span<std::int32_t> maxlen);
void SAOP00(std::int32_t nsf, std::span<std::int32_t> mnwsr, std::span<const std::int32_t> msfu);
void CDOP00(std::int32_t ncda, std::int32_t nwr, std::span<const std::int32_t> mcdfu);
void BUOP01();
void ALOP03(std::int32_t nwr, std::span<const std::int32_t> mmdfu, std::span<const std::int32_t> maxlen);
void ALRE03(std::int32_t nwr, std::span<const std::int32_t> mmdfu, std::span<const std::int32_t> maxlen);
void HeaderRecords(std::int32_t nwr, std::span<const std::int32_t> mmdfu,
                   std::span<const std::int32_t> maxlen);

// TXTINT: MODE 1 packs TEXT (at most 80 characters) into the record IWORDS(1..NW):
// word 1 = 256 * length + NW, then four characters a word, the first in the lowest
// byte. MODE 2 unpacks IWORDS into TEXT (NCHAR its length; a malformed record gives
// a blank text and 0).
void TXTINT(runtime::TextRef text, std::int32_t& nchar, std::span<std::int32_t> iwords,
            std::int32_t& nw, std::int32_t mode);

// The version record: ident, title, version, two blank fields, release date.
void DhsVersion(runtime::TextRef ident, runtime::TextRef title, runtime::TextRef version,
                runtime::TextRef f4, runtime::TextRef f5, runtime::TextRef date);
// The library version text (30 characters): "QUARDO 8.3-11 / 9-MAR-2009/SP".
std::string DhsLibraryVersion();

// Closes every file opened by OPEN00 (a scratch file is gone then) and empties
// the pool, without writing modified blocks back.
void DhsCloseFiles();

}  // namespace quardo
