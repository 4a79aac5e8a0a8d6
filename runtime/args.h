// Command-line argument store: "/KEY=value" arguments read against the table
// of the 34 known arguments, argument files with sections, bare words, and the
// named values the program publishes at run time (HWND, HINST). Values are
// looked up by name or unique abbreviation, as text, integer or real.
//
// A later duplicate replaces an earlier value, except while an argument file
// is read: there the command line's value (and the file's first value) wins.
// Rejected arguments are reported as "Cmd.Line: " lines on standard output
// when the diagnostic level (ARGINFO: NONE 0, ERROR 1 = default, ALL 2) is at
// least 1. Strings returned are new memory owned by the caller.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/strings.h"
#include "runtime/text.h"

namespace runtime {

// Types of stored values.
enum ArgType : std::int32_t {
  kArgFlag = 1,     // ON/OFF
  kArgKeyword = 2,  // one of a list of choices
  kArgFile = 3,     // a file name
  kArgText = 4,     // any text; also every name not in the table
  kArgInteger = 5,  // an integer; also the named integers (ArgAddInt)
  kArgReal = 6,     // a real number
};

// Capacity of the store.
inline constexpr std::int32_t kArgMaxEntries = 100;
// Number of known arguments.
inline constexpr std::int32_t kArgKnownCount = 34;

// ---- Reading arguments ---------------------------------------------------

// Reads a whole command line: argv[0] is stored as EXECUTABLE, argv[1..] are
// read as one text (ArgParseArgv), then, when SECTION is given, the argument
// file (ArgReadFile). The command-line text becomes " " + " word" per word.
// Returns the number of errors, or -99 when memory ran out.
std::int32_t ArgParse(StrRef section, std::int32_t argc, const char* const* argv);

// Joins the words into " w1 w2 ... " and reads it with ArgParseText; one or
// more errors leave the summary "N errors in parsing ..." as a Cmd.Line line.
// Returns the number of errors, -99 when memory ran out.
std::int32_t ArgParseArgv(std::int32_t argc, const char* const* argv);

// Splits TEXT into arguments ("/NAME", "/NAME=value", "/NAME='quoted value'",
// "-L", "-LINE", bare words) and stores each. An unquoted value ends at white
// space or "/" ("/NAME=NIVRO/INTERFACE=LINE" is two arguments), except that a
// value beginning with "/" (an absolute path) runs to white space. Returns the
// number of errors, -1 for a none or blank text, -99 when memory ran out.
std::int32_t ArgParseText(StrRef text);

// Reads the argument file named by ARGFILE: the lines of the sections named
// SECTION or "TALVO" (ignoring case), each read as arguments; values already
// stored are kept. Returns the number of errors, -1 when no file is named or it
// cannot be opened, -99 when memory ran out.
std::int32_t ArgReadFile(StrRef section);

// ---- Storing ---------------------------------------------------------------

// Stores one argument. A known name (exact or unique abbreviation, "NO" forms
// included) goes through SetKnownArg; an ambiguous name is rejected (-1) with
// "Ambiguous match: /%s has been ignored."; any other name is stored as text.
// Returns 0, -1 rejected, -2 store full, -99 out of memory.
std::int32_t ArgSet(StrRef name, StrRef value);

// Checks VALUE against known argument INDEX (0..33) and stores it by the
// argument's type; NEGATED != 0 for the "NO" form. Returns 0, -1 rejected
// (message pending), -2 store full, -99 out of memory.
std::int32_t SetKnownArg(std::int32_t index, StrRef value, std::int32_t negated);

// Adds NAME (compared ignoring case) or, in replace mode, overwrites it.
// Returns the entry's index (0-based), 0 when replace mode is off and NAME is
// stored already, -2 when the store is full, -99 out of memory.
std::int32_t ArgStore(std::int32_t type, std::int32_t ivalue, double dvalue, StrRef svalue,
                      StrRef name);

// Stores a named integer (type 5, no text). Result as ArgStore.
std::int32_t ArgAddInt(StrRef name, std::int32_t value);

// ---- Lookup ----------------------------------------------------------------

// Index of a stored name: exact (ignoring case), else a unique abbreviation
// (KeyMatch rule); -1 ambiguous, -2 none (also for a none name or empty store).
std::int32_t ArgIndex(StrRef name);

// 1 when ArgIndex finds NAME, else 0 (ambiguous included).
std::int32_t ArgGiven(StrRef name);

// A copy of NAME's text. STATUS 0 found with text, 1 not stored or without
// text, 2 ambiguous, -99 out of memory; none unless STATUS is 0.
String ArgString(StrRef name, std::int32_t& status);

// NAME's integer: a type-5 entry's integer, else its text as an integer.
// STATUS as ArgString, -1 when the text is not an integer; 0 unless STATUS 0.
std::int32_t ArgInt(StrRef name, std::int32_t& status);

// NAME's value as a double: type 5 converted, type 6 directly, else the text
// as a number. STATUS as ArgString, -1 when the text is not a number.
double ArgDouble(StrRef name, std::int32_t& status);

// ArgDouble as single precision.
float ArgFloat(StrRef name, std::int32_t& status);

// Prints every entry as "     /NAME = text" or "(no value specified)".
void ArgList();

// A copy of the command-line text (none before ArgParse).
String ArgCmdLine();

// Prints the pending diagnostic as "Cmd.Line: <text>" when the level is above
// 0, and clears it.
void ArgPrintMsg();

// ---- Bindings over text values ---------------------------------------------
// NAME's trailing blanks are dropped; a name that cannot be copied gives -99.

// VALUE = ArgString, blank-padded; ISTAT as ArgString, -4 when cut.
void ARGSTR(std::string_view name, TextRef value, std::int32_t& istat);
// IVALUE = ArgInt; ISTAT its status.
void ARGINT(std::string_view name, std::int32_t& ivalue, std::int32_t& istat);
// VALUE = ArgFloat; ISTAT its status.
void ARGREL(std::string_view name, float& value, std::int32_t& istat);
// DVALUE = ArgDouble; ISTAT its status.
void ARGDBL(std::string_view name, double& dvalue, std::int32_t& istat);
// ArgList.
void ARGLST();
// TEXT = the command-line text, blank-padded or cut.
void ARGCML(TextRef text);

// Test seam: empties the store and restores the start state (level 1,
// replace mode on, no bare words, no command line).
void ArgResetForTest();

}  // namespace runtime
