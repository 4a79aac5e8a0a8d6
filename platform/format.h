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
// Edit descriptors: Iw, Iw.m, I0; Fw.d, F0.d; Ew.d, Ew.dEe; Dw.d; Gw.d, Gw.dEe,
// G0; A, Aw; 'text', "text", nHtext; nX, Tn, TLn, TRn; kP; "/"; ":"; "$";
// repeat counts before data descriptors, "/" and groups, such as 4E16.8, 20I5,
// 30(A,1X). Commas between descriptors may be left out; blanks outside texts
// are ignored. Output rules are Fortran's: numbers are right-justified, a number
// too wide for its field fills the field with '*' (not an error), Ew.d shows
// "0.12345E+01" (the zero is dropped when the field is one short), 1P gives one
// digit before the point ("  4.00000000E+00"), an exponent above 99 drops its
// letter ("-0.12345+121"), Gw.d is fixed with 4 trailing blanks for
// 0.1 <= |x| < 10**d (and for zero), else E editing with the scale factor; an
// integer under G is edited as Iw, a text as Aw. Trailing nX adds no blanks.
// Output stops at the first data descriptor (or ":") met with no item left.
// When items remain at the end of the format, a new record starts and the
// format is taken again from its last group at the outer level (or from its
// start); the scale factor is kept.
// Each record produced is appended to `records`; nothing is appended on error.
// A "$" sets *no_advance (when given) so that the last record is not ended.
// Returns 0, 62 for a bad format, 61 for an item that does not match its edit
// descriptor (a real under I, an integer under F/E/D, a number under A), 60
// when items are left but the format has no data descriptor to take them.
int FormatWrite(std::string_view format, std::span<const OutItem> items,
                std::vector<std::string>& records, bool* no_advance = nullptr);

// Convenience for a format that yields one record: the (first) record, or ""
// on error (with *status set when given).
std::string FormatOne(std::string_view format, std::span<const OutItem> items,
                      int* status = nullptr);

// Reads `items` under `format`. `next_record` gives the next input record
// (returns 0, or -1 at end of file, or a positive status, which is passed on);
// it is called once at the start and again for every slash and format
// reversion. Fortran input rules: blanks in a numeric field are ignored, a blank
// field is 0, a field without a point takes the implied decimals of
// Fw.d/Ew.d/Dw.d/Gw.d, E, D or a sign introduces an exponent, a field without
// exponent is divided by 10**k under kP, a short record reads as blank-padded
// and the rest of a long record is ignored. Aw fills a text of length L with
// the field's last L characters when w >= L, else with the field blank-padded;
// A takes w = L. Under G an integer is read as Iw, a text as Aw, a real as Fw.d.
// Items get their values in order; on error, the items before the failing one
// are set and the rest are unchanged.
// Returns 0, -1 at end of file, 64 for a field that is not a number (or
// overflows its item), 61 for a mismatched item, 62 for a bad format (a quoted
// text in an input format is one), 60 as for FormatWrite.
int FormatRead(std::string_view format, std::span<const InItem> items,
               const std::function<int(std::string&)>& next_record);

// Reads from one text as from an internal file of one record: a format that
// asks for a second record gives -1.
int FormatReadText(std::string_view format, std::string_view text, std::span<const InItem> items);

// List-directed output of the items: one record, one blank before each item
// (integers without padding, texts as they are, reals with 9 significant digits
// for a REAL and 17 for a DOUBLE PRECISION: fixed for 0.1 <= |x| < 10**digits
// and for zero, as "1.50000000" or "0.100000001", else one digit before the
// point and an exponent, as "1.00000000E+10"). No items give an empty record.
std::string ListWrite(std::span<const OutItem> items);

}  // namespace platform
