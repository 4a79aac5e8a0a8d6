// Text values: fixed-length, blank-padded texts, the helpers every module uses
// on them (copy-and-pad, trimmed length, blank-padded compare), and the text
// value utilities (case conversion, quoting, number texts, text to number).
//
// Read-only texts are std::string_view. A text a routine fills is a TextRef: a
// view of a caller-owned buffer of fixed length that the routine fills to its
// full length, blank-padded. Positions are 1-based where the routines speak of
// positions; a "significant" character is any character but blank and NUL.
// A char array given where a std::string_view is expected is read up to its
// first NUL: pass std::string_view(buf, sizeof buf) or TextRef(buf) instead.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace runtime {

// A caller-owned fixed-length text buffer. Copying a TextRef copies the view,
// not the characters.
class TextRef {
 public:
  TextRef() = default;
  TextRef(std::span<char> s) : s_(s) {}
  TextRef(char* p, std::size_t n) : s_(p, n) {}
  // The whole of an existing string (its current size is the text's length).
  TextRef(std::string& s) : s_(s.data(), s.size()) {}
  template <std::size_t N>
  TextRef(char (&a)[N]) : s_(a, N) {}

  std::size_t size() const { return s_.size(); }
  char* data() const { return s_.data(); }
  std::span<char> span() const { return s_; }
  std::string_view view() const { return {s_.data(), s_.size()}; }
  operator std::string_view() const { return view(); }

  // 0-based element access.
  char& operator[](std::size_t i) const {
    assert(i < s_.size());
    return s_[i];
  }
  // 1-based element access: t(1) is the first character.
  // REQUIRES: 1 <= i <= size()
  char& operator()(std::size_t i) const {
    assert(i >= 1 && i <= s_.size());
    return s_[i - 1];
  }
  // The substring TEXT(first:last), 1-based and inclusive; empty when last < first.
  // REQUIRES: 1 <= first, last <= size()
  TextRef sub(std::size_t first, std::size_t last) const {
    if (last < first) return TextRef(s_.data(), 0);
    assert(first >= 1 && last <= s_.size());
    return TextRef(s_.subspan(first - 1, last - first + 1));
  }

  // Fortran assignment: copies `src`, cut to the length or blank-padded.
  void assign(std::string_view src) const;
  // Fills the whole text with `c`.
  void fill(char c = ' ') const;

 private:
  std::span<char> s_;
};

// ---- Helpers on text values ----------------------------------------------

// Copies `src` into `dst`, cut to dst's length or blank-padded (a Fortran
// assignment). Overlapping source and destination are allowed.
void CopyText(TextRef dst, std::string_view src);

// `s` as a std::string of exactly `len` characters: cut or blank-padded.
std::string PaddedString(std::string_view s, std::size_t len);

// `s` without its trailing blanks and NULs (s.substr(0, LENNUL(s))).
std::string_view TrimmedText(std::string_view s);

// `s` without its trailing blanks only (a NUL is kept as any other byte).
std::string_view WithoutTrailingBlanks(std::string_view s);

// Compares two texts as Fortran does: the shorter is taken as blank-padded.
// Returns <0, 0 or >0 by byte values (unsigned).
int CompareText(std::string_view a, std::string_view b);
// True when the texts are equal after blank-padding the shorter.
bool TextEqual(std::string_view a, std::string_view b);

// ---- Text value utilities ------------------------------------------------

// Trimmed length: position of the last significant character, 0 when none.
std::int32_t LENNUL(std::string_view text);

// Position of the first significant character; the length plus 1 when none.
std::int32_t FSTNBL(std::string_view text);

// Converts TEXT in place by the mode word: only the mode's first two characters
// count (case-insensitive): "U" upper case, "LO" lower case, "I" initial
// capitals, "LE" left-justify, "R" right-justify, "C" centre (7th character "L"
// puts the odd blank to the left), "+H" blanks to hyphens, "-H" hyphens to
// blanks, "X:" removes the characters of MODE(3:), "-T" tabs to blanks. Any
// other mode leaves TEXT unchanged.
void CASCNV(TextRef text, std::string_view mode);

// OUT receives TEXT, quoted when it holds a blank (apostrophes doubled) and is
// not already quoted. Never writes past OUT's length (a too-short OUT gets the
// quoted text cut to its length).
void QUOTXT(std::string_view text, TextRef out);

// CH4 receives the four bytes of IWORD, most significant first. CH4 must have
// at least 4 characters; the rest is blank-padded.
void INTCHR(std::int32_t iword, TextRef ch4);

// Converts VALUE to a label in TEXT. FORM "P": automatic precision with NDIG
// significant digits (0 means 6), trailing zeros dropped; FORM "(...)": FORM is
// the format. JUST "C" centres, "R" right-justifies within WIDTH (NCHAR =
// WIDTH), anything else left-justifies (NCHAR = the number's length). A failed
// write, or a number wider than WIDTH under "C" or "R", fills TEXT(1:WIDTH)
// with "*". WIDTH is clamped to 0..length of TEXT.
void NUMTXT(float value, std::string_view just, std::string_view form, std::int32_t ndig,
            TextRef text, std::int32_t width, std::int32_t& nchar);

// Converts IVAL to a text in TEXT: JUST "C" centred, "R" right-justified, "Z"
// zero-filled in WIDTH characters (NCHAR = WIDTH; stars when the number is
// wider); any other JUST left-justified (NCHAR = the number's length). WIDTH
// is clamped to 0..length of TEXT.
void INTTXT(std::int32_t ival, std::string_view just, TextRef text, std::int32_t width,
            std::int32_t& nchar);

// Shortens a label of several words to at most MAXLEN characters by cutting its
// long words (more than 4 characters), the longest first.
void ABBTXT(TextRef text, std::int32_t maxlen);

// Reads an integer from TEXT. IERR: 0 success, -1 out of range (clamped to
// +-2147483647), -2 fraction dropped, -3 no digit, >0 status of the read.
std::int32_t TXTIVL(std::string_view text, std::int32_t& ierr);

// Reads a double-precision number from TEXT. IERR: 0 success (a blank text
// gives 0.0), -3 no digit, >0 status of the failed read (value 0.0).
double TXTREA(std::string_view text, std::int32_t& ierr);

}  // namespace runtime
