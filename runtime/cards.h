// Interface-file card codec: one card (an 8-character name and four reals) and
// one 72-character text line, in the formatted and the unformatted form, on
// the units of the record-file run time.
//
// Formatted card: one line of 72 columns, written (A8,1P,4E16.8) and read
// (A8,4E16.8): name in columns 1-8, the values in 9-24, 25-40, 41-56, 57-72.
// Unformatted card: one record of the 8 name bytes and four 4-byte reals
// (native byte order). A text line is one record of 72 characters in either form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/text.h"

namespace runtime {

inline constexpr std::size_t kCardNameLength = 8;
inline constexpr std::size_t kCardValueCount = 4;
inline constexpr std::size_t kCardFieldWidth = 16;
inline constexpr std::size_t kCardLineLength = 72;  // formatted card
inline constexpr std::size_t kTextLineLength = 72;  // A72 text line
inline constexpr std::size_t kCardRecordBytes = kCardNameLength + 4 * kCardValueCount;

// ---- One card as text -----------------------------------------------------

// LINE = the card under (A8,1P,4E16.8): NAME cut or blank-padded to 8, each
// value as sign-or-blank, one digit, point, 8 digits and a 4-character
// exponent, right-aligned in 16 columns ("  4.00000000E+00"). A value that is
// not finite is written as the run time does ("Infinity", "NaN", right-aligned).
void FormatCard(std::string_view name, std::span<const float, 4> values,
                std::span<char, kCardLineLength> line);

// Reads LINE under (A8,4E16.8). A short line reads as blank-padded, columns
// past 72 are ignored. NAME receives columns 1-8 (cut or blank-padded to its
// length). Fortran input rules for each 16-column field: blanks are ignored, a
// blank field is 0.0, E or D (also Q, or a sign alone) starts the exponent, a
// field without a point has 8 implied decimals; the result is the REAL nearest
// the decimal value (an underflow gives 0.0 or a denormal). Gives the same
// result as the general formatted reader. Returns 0, or 64 for a field that is
// not a number or lies beyond the largest REAL (NAME and VALUES are then
// unspecified).
int ParseCard(std::string_view line, TextRef name, std::span<float, 4> values);

// Reads one numeric field of an E16.8 edit under the rules above. Returns 0
// and VALUE, or 64 (VALUE unchanged). A field wider than 16 columns is allowed.
int ParseCardField(std::string_view field, float& value);

// The general conversions beneath ParseCardField and FormatCard, without the fast
// paths for the writer's own form and for whole numbers (which give the same results).
// FormatCardField writes the 16 characters at OUT.
int ParseCardFieldGeneral(std::string_view field, float& value);
void FormatCardField(float value, char* out);
void FormatCardFieldGeneral(float value, char* out);

// ---- One card as an unformatted record ------------------------------------

// RECORD = the 8 name bytes (cut or blank-padded) and the four reals.
void EncodeCardRecord(std::string_view name, std::span<const float, 4> values,
                      std::span<std::byte, kCardRecordBytes> record);

// Reads a card from an unformatted record. Returns 0, or 67 when the record
// is shorter than a card (bytes beyond the card are ignored).
int DecodeCardRecord(std::span<const std::byte> record, TextRef name,
                     std::span<float, 4> values);

// ---- Cards and text lines on units ------------------------------------------
// FORMATTED selects the formatted form, else the unformatted one. Each call
// is one record transfer. The results are the run time's I/O statuses: 0,
// -1 at end of file, or a positive status (64 a field that is not a number,
// 605 a corrupt unformatted record, 67 an unformatted record too short).

int WriteCard(int unit, bool formatted, std::string_view name, std::span<const float, 4> values);
int ReadCard(int unit, bool formatted, TextRef name, std::span<float, 4> values);

// Steps over the cards named NAME (cut or blank-padded to 8 characters) that come next
// on formatted UNIT, as far as the cards read on an earlier pass (or parsed ahead) hold
// them one after the other: the same as reading them one by one, without a transfer
// each. Returns how many (0 when the next card is not one of them or is not held). The
// card after them is read as usual.
std::int64_t SkipMemoCards(int unit, std::string_view name);
// The same for the cards whose names (8 characters, blank-padded) TAKE accepts.
std::int64_t SkipMemoCardsWhile(int unit, bool (*take)(std::string_view name));

// Writes LINE as A72: cut or blank-padded to 72 characters.
int WriteTextLine(int unit, bool formatted, std::string_view line);
// Reads a text line as A72 into LINE (cut or blank-padded to its length).
int ReadTextLine(int unit, bool formatted, TextRef line);

// The last formatted record that ReadCard or ReadTextLine read (for the report
// of a card that is not a number); empty before the first one.
std::string_view LastCardLine();

// Test seam: the cards of a formatted file are parsed ahead, when its first card is
// read, once at least MIN_BYTES follow that card's place (also on a machine of one
// processor; a negative MIN_BYTES: the default bytes, where the machine has more than
// one), in parts of PART_BYTES (0: the default). (-1, 0) restores the defaults.
void SetCardPreparseForTest(std::int64_t min_bytes, std::int64_t part_bytes);

}  // namespace runtime
