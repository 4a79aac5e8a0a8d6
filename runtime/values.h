// Value store and message lists of the environment library: named texts that
// the start-up services hand to each other (INSTALLATION, OUTNAME, INPNAME,
// INPFILE), and lines of text kept under a tag until they are printed or
// fetched (the configuration reader's CFGFIL list).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/text.h"

namespace runtime {

inline constexpr std::int32_t kValMaxEntries = 100;   // value store
inline constexpr std::int32_t kValKeyLength = 90;     // key and value length
inline constexpr std::int32_t kMsgListMaxEntries = 120;
inline constexpr std::int32_t kMsgListTagLength = 8;
inline constexpr std::int32_t kMsgListTextLength = 132;

// OP "PUT": stores VALUE under KEY (both cut or padded to 90), replacing the
// value of a stored key; when 100 keys are stored a new key is silently not
// stored. OP "GET": VALUE = the value under KEY, blanks when none. Any other
// OP does nothing. Keys compare exactly, blank-padded.
void VALSTO(std::string_view op, std::string_view key, TextRef value);

// Message lists. OP (upper-cased, 10 characters):
//   "CLEAR"  blank TAG: all lists are emptied; else TAG's entries are removed.
//   "APPEND" the first N texts become entries of TAG (text cut at 132); when
//            the 120 entries would be exceeded, those that fit are added and
//            ISTAT = -1.
//   "GET"    TAG's texts, in order, into TEXTS; NGOT their number; more than N
//            (or than TEXTS holds): NGOT stops there and ISTAT = -1.
//   "PRINT"  writes TAG's entries (all entries for a blank TAG) on the
//            standard print unit, each up to its trimmed length (at least one
//            character).
// ISTAT 0 otherwise. TAG is cut or padded to 8.
void MSGLST(std::string_view op, std::string_view tag, std::span<const TextRef> texts,
            std::int32_t n, std::int32_t& ngot, std::int32_t& istat);

// Test seam: empties both stores.
void ValuesResetForTest();

}  // namespace runtime
