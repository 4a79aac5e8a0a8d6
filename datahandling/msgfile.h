// The QUARDO message file "QUARDO.MLG" (an append-only log of failure messages
// with date and time) and the print line of the lower layers.
//
// The message file is written only while its unit is set (1 or more); nothing
// in this program sets it, so every message goes to the print unit IW instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quardo {

// Records a message: an entry in the message file, or, with no unit set, one
// blank and "ROUTINE CMSG00 CALLED:" and then a blank and TEXT on IW.
void CMSG00(std::string_view text);

// Prints a blank and the first 120 characters of TEXT on IW, then records them
// like CMSG00 but without date and time. Result 0.
std::int32_t MSGA00(std::string_view text);

// The N characters held four to a word in ITEXT, given to CMSG00.
void CMSGW0(std::int32_t n, const std::int32_t* itext);

// Prints " DUMMY ROUTINE MSGW00 CALLED:" on IW. Result 0.
std::int32_t MSGW00();

// Print line: prints TEXT (at most 131 characters; a text longer than 132 gets
// the truncation warning first) on IW and blanks TEXT.
void PrintLine(std::string& text);

// Sets the message-file unit (0: none).
void SetMessageFileUnitForTest(std::int32_t unit);

}  // namespace quardo
