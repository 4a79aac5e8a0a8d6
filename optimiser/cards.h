// Reading and writing the cards and text lines of the interface files: the
// FEM input on unit 15 and the FEM output on unit 16 (units of OPTUNI).
//
// FORM selects the formatted form when it equals "FORMATTED" (blank-padded
// comparison), else the unformatted one. Each routine is one record transfer.
//
// A failed transfer is fatal, as an I/O statement without a status branch is:
// the routine prints the run time's report (unit, file, the I/O status text
// and, for a field that is not a number, the record) on standard error and on
// the print file, and stops the program with exit code 2 (STOPRC). An end of
// file is reported as status 24, END-OF-FILE DURING READ. Nothing is written
// after it; the caller never sees a failed transfer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/text.h"

namespace nivro {

// Exit code of the stop after a failed card transfer.
inline constexpr std::int32_t kCardIoStopCode = 2;

// Stops the program as a fatal input error (kCardIoStopCode): the card just read
// from the FEM input has a name where a continuation card (blank name) of the
// record RECORD must stand, so the record's count and the cards that follow
// disagree. The report names the unit, the file, the record and the card.
[[noreturn]] void FatalMissingContinuation(std::string_view record);

// Reads the next card of the FEM input: NAME (8 characters, blank-padded) and
// its four values.
void REDCRD(std::string_view form, runtime::TextRef name, std::span<float, 4> values);

// Reads the next text line (72 characters, blank-padded) of the FEM input.
void REDLIN(std::string_view form, runtime::TextRef line);

// Steps over the cards named NAME that come next on the FEM input where the cards of an
// earlier pass hold them (runtime::SkipMemoCards): as many reads of them would. Returns
// how many; the card after them is read as usual.
std::int64_t SkipHeldCards(std::string_view form, std::string_view name);
// The same for the cards whose names (8 characters, blank-padded) TAKE accepts.
std::int64_t SkipHeldCardsWhile(std::string_view form, bool (*take)(std::string_view name));

// Writes one card to the FEM output. Returns 0 or the I/O status of the write
// (once the unit failed, every later write gives that status); nothing is
// reported here, the caller reports the failure with the output's name.
std::int32_t WRTCRD(std::string_view form, std::string_view name,
                    std::span<const float, 4> values);

// Writes one text line (cut or blank-padded to 72 characters) to the FEM output.
// Returns as WRTCRD.
std::int32_t WRTLIN(std::string_view form, std::string_view line);

}  // namespace nivro
