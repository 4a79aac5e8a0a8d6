// Formatted conversions of the record-file run time: formats such as
// "(A8,1P,4E16.8)", "(20I5)", "(2A,2X,A)" applied to lists of items, with
// Fortran input rules, and list-directed output.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// One output item. Integers of any width, REAL (float), DOUBLE PRECISION (double)
// and texts. A float is edited as a REAL (list-directed output and G editing use
// the REAL's digits).
using OutItem = std::variant<std::int64_t, float, double, std::string_view>;

// One input item: where the value goes. A text item is filled to its length,
// blank-padded, as Fortran's A editing does.
using InItem = std::variant<std::int32_t*, std::int64_t*, float*, double*, std::span<char>>;

// Writes `items` under `format` (with or without the enclosing parentheses).
// Each record the format produces (slash, format reversion) is appended to
// `records`. A "$" edit descriptor sets *no_advance (when given) so that the
// last record is not ended. Returns 0, 62 for a bad format, 61 for an item that
// does not match its edit descriptor. A number too wide for its field fills the
// field with '*', as the run time does (that is not an error).
int FormatWrite(std::string_view format, std::span<const OutItem> items,
                std::vector<std::string>& records, bool* no_advance = nullptr);

// Convenience for a format that yields one record: the record, or "" on error
// (with *status set when given).
std::string FormatOne(std::string_view format, std::span<const OutItem> items,
                      int* status = nullptr);

// Reads `items` under `format`. `next_record` gives the next input record
// (returns 0, or -1 at end of file, or a positive status); it is called once at
// the start and again for every slash and format reversion. Fortran input
// rules: blanks in a numeric field are ignored, a blank field is 0, a field
// without a point takes the implied decimals of Fw.d/Ew.d/Dw.d, E or D
// introduces an exponent, a short record reads as blank-padded and the rest of
// a long record is ignored. Returns 0, -1 at end of file, 64 for a field that
// is not a number, 61 for a mismatched item, 62 for a bad format.
int FormatRead(std::string_view format, std::span<const InItem> items,
               const std::function<int(std::string&)>& next_record);

// Reads from one text as from an internal file of one record.
int FormatReadText(std::string_view format, std::string_view text, std::span<const InItem> items);

// List-directed output of the items: one record, one blank, then the items
// separated by blanks (integers without padding, reals in the run time's
// default form, texts as they are).
std::string ListWrite(std::span<const OutItem> items);

}  // namespace platform
