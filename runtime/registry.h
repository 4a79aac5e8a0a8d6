// Routine registry: routines registered under names so that one part of the
// program can call a hook of another by name ("AppMain", "VERSION_0", "HELP MENU
// <topic>", "PICT-REDRAW"); calls by name; and the operating-system command
// runner.
//
// A routine is stored as an opaque address (RegRoutine). The caller of a call
// by name passes the arguments the routine was registered to take: register
// with AsRegRoutine(&f) and call through the routine's own signature below.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/strings.h"
#include "runtime/text.h"

namespace runtime {

// Opaque routine address.
using RegRoutine = void (*)();

// Signatures of the routines called by name.
using PlainRoutine = void (*)();                                     // CALNAM, RegCall0
using TextRoutine = void (*)(TextRef text);                          // RegCallText
using TextIntRoutine = void (*)(TextRef text, std::int32_t& i);      // CALNM3, RegCall2
using TextIntIntRoutine = void (*)(TextRef text, std::int32_t& i1, std::int32_t& i2);  // CALNM4
// A version routine: ident, title, version, implementation update, notes and
// release date, each filled blank-padded to the caller's length.
using VersionRoutine = void (*)(TextRef ident, TextRef title, TextRef version, TextRef impupd,
                                TextRef notes, TextRef date);

// A routine of any signature as a registry address.
template <typename R, typename... A>
RegRoutine AsRegRoutine(R (*f)(A...)) {
  return reinterpret_cast<RegRoutine>(f);
}

// Registry type of every routine of this program: arguments by reference, a
// text with its length; looked up without regard to case.
inline constexpr std::int32_t kRegTypeByRef = 1;

// ---- Registration and lookup ---------------------------------------------

// Registers ROUTINE under NAME (trailing blanks dropped) as type 1. ISTAT 0,
// 1 for an empty or blank name, -99 when memory ran out. A name registered
// already gets the new routine.
void REGFUN(RegRoutine routine, std::string_view name, std::int32_t& istat);

// Registers a version routine under "VERSION_" and the number of version
// routines registered so far (VERSION_0, VERSION_1, ..., VERSION_10).
void REGVRS(VersionRoutine routine);

// Adds NAME with ROUTINE and TYPE, or replaces the routine and type of a name
// that RegFind finds. 0, 1 for a none or empty name, -99 out of memory.
std::int32_t RegAdd(RegRoutine routine, StrRef name, std::int32_t type);

// The routine registered under NAME: the first entry whose name equals NAME
// exactly or, for a type-1 entry, ignoring case (at most 95 characters are
// compared); nullptr when none.
RegRoutine RegLookup(StrRef name);

// The type registered under NAME, or 0.
std::int32_t RegType(StrRef name);

// A copy of the name of the first entry whose routine is ROUTINE, or none.
String RegNameOf(RegRoutine routine);

// The type of the first entry whose routine is ROUTINE, or 0.
std::int32_t RegTypeOf(RegRoutine routine);

// ROUTINE = the routine registered under NAME; ISTAT 0 found, 1 not, -99.
void REGFND(std::string_view name, RegRoutine& routine, std::int32_t& istat);

// NAME = the name ROUTINE is registered under, blank-padded; ISTAT 0, 1 not
// registered, -4 when the name was longer than NAME (cut).
void REGNAM(RegRoutine routine, TextRef name, std::int32_t& istat);

// ITYPE = RegType(NAME); -99 when the name cannot be copied.
void REGTYP(std::string_view name, std::int32_t& itype);

// ITYPE = RegTypeOf(ROUTINE).
void REGTYV(RegRoutine routine, std::int32_t& itype);

// IOP 1: ISTAT = the status of the last call by name (0 called, 1 no routine
// registered, -99); IOP 2: that status = ISTAT; other IOP: nothing.
void REGSTS(std::int32_t iop, std::int32_t& istat);

// ---- Calls by name (the status is left for REGSTS) -----------------------

// Calls the PlainRoutine registered under NAME.
void CALNAM(std::string_view name);
// Calls the TextIntRoutine registered under NAME with TEXT and I.
void CALNM3(std::string_view name, TextRef text, std::int32_t& i);
// Calls the TextIntIntRoutine registered under NAME with TEXT, I1 and I2.
void CALNM4(std::string_view name, TextRef text, std::int32_t& i1, std::int32_t& i2);
// Calls the VersionRoutine registered under NAME; when none is registered the
// six texts become blanks.
void CALVRS(std::string_view name, TextRef c1, TextRef c2, TextRef c3, TextRef c4, TextRef c5,
            TextRef c6);

// Calls CALVRS with texts of 20, 255, 20, 20, 100 and 20 characters and copies
// one into RESULT by REQUEST's first letter: P ident, S title, V version,
// I implementation update, R the fifth field, D release date; any other letter
// (lower case included) gives "Error in GETVRS".
void GETVRS(std::string_view name, std::string_view request, TextRef result);

// When a routine is registered under NAME: GETVRS into 255 characters, as a
// new string without trailing blanks; otherwise none.
String CallVersion(StrRef name, StrRef request);

// Calls by name with terminated strings; 0 called, 1 no routine registered.
// RegCallText passes a working copy of TEXT (none: an empty text).
std::int32_t RegCall0(StrRef name);
std::int32_t RegCallText(StrRef name, StrRef text);
std::int32_t RegCall2(StrRef name, StrRef a, std::int32_t& b);

// ---- Command runner --------------------------------------------------------

// Runs COMMAND (trailing blanks dropped) through the command processor and
// waits for its end. Used for the "!" line of the command line interface.
void SYSCMD(std::string_view command);

// Runs COMMAND through the command processor ("/bin/sh -c", the text passed
// whole as one argument); NOWAIT 0 waits for its end. RESERVED is not used.
// The exit code is not returned.
void RunCommand(StrRef command, std::int32_t reserved, std::int32_t nowait);

// Test seam: empties the registry, the version counter and the call status.
void RegResetForTest();

}  // namespace runtime
