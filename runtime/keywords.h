// Matching and comparing terminated strings: equality and prefix tests,
// substring positions, wildcards, the suite's keyword abbreviation rule
// (KeyMatch, list_find), natural ordering and lookups over string lists.
// None (nullptr) is accepted everywhere and gives the "no" result. Letters
// compare without case by raising a..z to capitals; other bytes compare as
// they are.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/strarray.h"
#include "runtime/strings.h"

namespace runtime {

// 1 when a and b are equal byte for byte; 0 otherwise or for none.
std::int32_t str_eq(StrRef a, StrRef b) noexcept;

// 1 when the first n bytes agree (bounded comparison that stops where both
// strings end; n < 1 agrees); 0 otherwise or for none.
std::int32_t str_eq_n(StrRef a, StrRef b, std::int32_t n) noexcept;

// Offset of the first occurrence of needle in hay; -1 when absent or none.
std::int32_t str_index(StrRef needle, StrRef hay) noexcept;

// 1 when a and b are equal ignoring case; 0 otherwise or for none.
std::int32_t str_ieq(StrRef a, StrRef b) noexcept;

// 1 when the first n characters agree ignoring case, or both end together
// before n; 0 when only one ends before n, on a difference, or for none.
// n < 1 gives 1 (for strings that are not none).
std::int32_t str_ieq_n(StrRef a, StrRef b, std::int32_t n) noexcept;

// Offset of needle in hay ignoring case; -1 when absent or none.
std::int32_t str_iindex(StrRef needle, StrRef hay) noexcept;

// 1 when s holds "&" or "*"; 0 otherwise and for none.
std::int32_t str_has_wild(StrRef s) noexcept;

// 1 when text matches pattern as a whole: "*" any run (also empty), "&"
// exactly one character; letters ignore case unless exact != 0. 0 for none.
std::int32_t str_wild_match(StrRef pattern, StrRef text, std::int32_t exact) noexcept;

// The keyword abbreviation rule: 0 no match; -1 text equals keyword ignoring
// case; else the keyword's length when text abbreviates it. Each
// hyphen-separated part of the keyword may be shortened as long as text keeps
// the hyphens ("DI-D" names "DISPLAY-DEVICE"); a keyword holding a blank may
// only be shortened at its end; "EXIT" must be typed in full.
std::int32_t KeyMatch(StrRef keyword, StrRef text) noexcept;

// 0 for none; when text holds a wildcard, str_wild_match(text, keyword, 0);
// else 1 when KeyMatch(keyword, text) != 0.
std::int32_t key_or_wild_match(StrRef keyword, StrRef text) noexcept;

// Index 0..n-1 of the keyword of list that text names: an exact match wins
// (two exact matches: -1); else a single abbreviation gives its index and two
// or more give -1 (ambiguous); no match -2. -2 also for a none list or text or
// n < 1.
std::int32_t list_find(StrListRef list, std::int32_t n, StrRef text) noexcept;

// The list_find rule over entries offered one at a time, so that arrays and
// linked lists (slist_find_key) share it: offer each entry with its index, in
// order, while offer() gives true; result() is then the index, -1 (ambiguous)
// or -2 (no match). A none entry never matches; offer() gives false once a
// second exact match has settled the answer as ambiguous.
class KeyTally {
 public:
  explicit KeyTally(StrRef text) noexcept : text_(text) {}
  bool offer(std::int32_t index, StrRef entry) noexcept;
  std::int32_t result() const noexcept;

 private:
  StrRef text_;
  std::int32_t answer_ = -2;  // index of the exact match, else of the last abbreviation
  std::int32_t matches_ = 0;  // entries that match at all
  bool exact_ = false;        // an exact match was seen
};

// -1, 0 or 1 in natural order: a trailing number compares by value (FILE5
// before FILE10), letters ignore case, bytes are signed. None sorts first.
std::int32_t str_natcmp(StrRef a, StrRef b) noexcept;

// Sorts list[0..n-1] in place in ascending natural order (Shell sort; equal
// elements keep their places). Nothing for n < 1; n is capped at the size.
void list_sort(std::int32_t n, std::span<String> list) noexcept;
void list_sort(std::int32_t n, StringArray& list) noexcept;

// First index in list[0..n-1] whose entry equals s (str_eq / str_ieq);
// -1 when none does, for none arguments or n < 1.
std::int32_t list_index(StrRef s, StrListRef list, std::int32_t n) noexcept;
std::int32_t list_iindex(StrRef s, StrListRef list, std::int32_t n) noexcept;

// flags[i] = 1 for each of list[0..n-1] that matches pattern (str_wild_match),
// 0 otherwise; returns the number of matches. Only the first flags.size()
// entries are examined.
std::int32_t list_wild_flags(StrRef pattern, StrListRef list, std::int32_t n,
                             std::span<std::int32_t> flags, std::int32_t exact) noexcept;

// flags[0..n-1] are cleared; then, when text is a number (str_to_double),
// flags[i] = 1 for each entry that is a number of the same value in double
// precision. Returns the number of 1 flags; 0 for none list or text.
std::int32_t list_num_flags(StrRef text, StrListRef list, std::int32_t n,
                            std::span<std::int32_t> flags) noexcept;

// The single-precision twin of list_num_flags (str_to_float, compared as float).
std::int32_t list_num_flags_float(StrRef text, StrListRef list, std::int32_t n,
                                  std::span<std::int32_t> flags) noexcept;

}  // namespace runtime
