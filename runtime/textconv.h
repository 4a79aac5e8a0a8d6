// Conversions between blank-padded text values and terminated strings.
// Every string or block returned is new memory owned by the caller; none when
// memory ran out.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/strarray.h"
#include "runtime/strings.h"
#include "runtime/text.h"

namespace runtime {

// A copy of TEXT without trailing blanks; a text of only blanks gives one
// blank; an empty text gives an empty string.
String text_to_str(std::string_view text) noexcept;

// TEXT is blank-filled and S copied in; 1 when S was longer (cut), else 0.
// A none S leaves TEXT blank (0).
std::int32_t str_to_text(StrRef s, TextRef text) noexcept;

// N strings, one per text of LEN characters of the block TEXTS (text_to_str);
// when one copy fails, all are released and none is returned.
// REQUIRES: texts.size() >= n * len
StringArray text_array_to_str(std::int32_t n, std::string_view texts, std::int32_t len) noexcept;

// Fills ARRAY (a new array when ARRAY is none) with N strings, one per text of
// LEN characters without trailing blanks; a text of only blanks gives none.
// Returns false when memory ran out (ARRAY then keeps the entries made).
bool text_array_to_str_opt(std::string_view texts, StringArray& array, std::int32_t n,
                           std::int32_t len) noexcept;

// One blank-filled block of N texts of LEN characters with ARRAY's strings
// copied in (cut at LEN; none entries stay blank), terminated after N * LEN.
String str_array_to_text(StrListRef array, std::int32_t n, std::int32_t len) noexcept;

// Ends BUF at N (BUF[n] = NUL) and replaces its trailing white space by NULs.
// REQUIRES: buf holds at least n + 1 bytes
void c_trim(char* buf, std::int32_t n) noexcept;

// Length of S, 0 for none.
std::int32_t c_strlen(StrRef s) noexcept;

}  // namespace runtime
