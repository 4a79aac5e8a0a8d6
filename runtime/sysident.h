// System identification: installation and computer, processor type, machine
// identifier, operating system, letter-case option, user, account and the
// batch flag. Each value is gathered from the system once and kept for the run.
//
// On Linux the processor type is the kernel's machine name (uname, "x86_64"),
// the operating system is the kernel's name and release ("Linux 6.1.0"), and
// the machine identifier comes from the network interfaces' hardware addresses
// (platform/sysinfo.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/sysinfo.h"
#include "runtime/text.h"

namespace runtime {

// COMPUTER = the installation (the first value of the configuration key
// INSTALLATION, "," when the key gives none), one blank and the computer name
// (left out when the installation leaves no room for it in 50 characters);
// CPUTYP the processor type; OPSYS the operating system (each cut or padded to
// its text's length, at most 50 characters of it); ICPUID the machine
// identifier; ICASE the letter-case flag. Gathered on the first call, copied
// out afterwards.
void SYSIDN(TextRef computer, TextRef cputyp, TextRef opsys, std::int32_t& icpuid,
            std::int32_t& icase);

// USER = the user name, ACCOUNT = blank (there are no accounts here), IBATCH =
// 1 for a batch run, else 0.
void USRINF(TextRef user, TextRef account, std::int32_t& ibatch);

// True when the argument RUN-MODE, in upper case, is "BATCH". Asked once; the
// answer is kept for the run.
bool BATCHQ();

// NAME = the computer (host) name, cut at 50 characters; a single blank (so a
// blank NAME) when the system gives none.
void COMPNM(TextRef name);

// NAME = the user's login name; blank when the system gives none.
void USERNM(TextRef name);

// VALUE = the environment variable NAME (trailing blanks dropped), cut at 255
// characters and at VALUE's length; blank when it is unset or the trimmed name
// is longer than 79 characters.
void GETENV(std::string_view name, TextRef value);

// IPID = the process id with its sign bit cleared.
void GETPID(std::int32_t& ipid);

// TYPE = the processor type (the kernel's machine name), cut or padded.
void CPUTYP(TextRef type);

// ID = the machine identifier (0..2147483647), computed on the first call by
// MachineIdentifier from the interfaces' hardware addresses; with no address,
// the number YYYYMM of today's date.
void CPUID(std::int32_t& id);

// TEXT = the operating system: kernel name, one blank, release.
void OPSYS(TextRef text);

// ICASE = 1 when the configuration key LETTER-CASE has the value "UPPER"
// (exactly, in capitals), else 0.
void LETCAS(std::int32_t& icase);

// ACCOUNT = blank.
void ACCNT(TextRef account);

// The identifier of a list of adapter addresses, as they answer in turn: each
// gives ((b4*256 + b3)*256 + b6)*256 + b5 of its bytes b1..b6, top bit cleared,
// which becomes the current result; a positive last result wins, else the
// first value. 0 when the list is empty or every value is 0 (the caller then
// falls back to the date).
std::int32_t MachineIdentifier(std::span<const platform::HardwareAddress> addresses);

// Test seam: forgets every kept value, so the next calls gather them afresh.
void SysIdentResetForTest();

}  // namespace runtime
