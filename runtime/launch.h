// Launching other programs of the suite: the status list, finding a suite
// program, starting a program with or without waiting, foreground and batch
// runs, and the system-command routine with its trace switch.
//
// Programs are started with an argument vector (posix_spawn), never through a
// command line built from names; only sys_command, whose caller hands it a
// whole command, goes through the command processor. Strings are terminated
// strings (runtime/strings.h); a returned String is owned by the caller.
#pragma once

#include <cstdint>

#include "runtime/strings.h"

namespace runtime {

// Starts the status list without waiting, with the arguments
// "/program=<ident>/version=<version>" taken from the version routine
// VERSION_0 (no arguments without one, or for the program TALVO MANAGER).
// The program file is <bin>status_motif.exe, else <bin>status.exe (bin: see
// suite_bin_dir; the current directory without a home directory). ISTAT 0
// when a program file was found (whether it starts is not looked at), 1 when
// none was.
void STALST(std::int32_t& istat);

// The path of the suite program NAME: with USE_ENV != 0 first the value of the
// environment variable TALVO_<NAME> when that file is readable; then
// <bin><name in lower case>.exe when readable; none otherwise.
String prog_find(std::int32_t use_env, StrRef name);

// The suite's home directory followed by "/bin/"; none when there is no home
// directory.
String suite_bin_dir();

// Starts the program PATH with the argument vector {PATH, ARGS} (ARGS as one
// word; left out when none). NOWAIT 0: waits and returns the exit code; other
// NOWAIT: returns 0 at once. -1 when the process cannot be started; 0 for a
// none PATH.
std::int32_t prog_spawn(StrRef path, StrRef args, std::int32_t nowait);

// prog_spawn(PATH, ARGS, NOWAIT); TITLE and KIND are not used.
void prog_start(StrRef title, StrRef path, StrRef args, char kind, std::int32_t nowait);

// MODE "F"/"f": foreground run: BEFORE (when given) and, when it ends with 0,
// PROGRAM with ARGS and, when that ends with 0, AFTER; each waited for. MODE
// "B"/"b": batch run: a batch file (batch_write, under the stored batch name,
// else "runbatch.bat", which then reverts to the default) is written and
// started without waiting. Any other MODE, or a none PROGRAM: nothing.
void prog_run(StrRef program, StrRef args, StrRef input, StrRef output, StrRef dir,
              StrRef before, StrRef after, char mode);

// Writes the batch file NAME (in the stored batch directory when there is
// one), lines ended by CR LF:
//   "REM Run a program in batch from DOS", "REM",
//   "CHDIR <dir>" (when DIR is given), "CALL <before>" (when given),
//   "<program> [<args> ][< <input> ][> <output> ]", "<after>" (when given).
// Returns its path; none for a none NAME or when the file cannot be written.
String batch_write(StrRef name, StrRef program, StrRef args, StrRef input, StrRef output,
                   StrRef dir, StrRef before, StrRef after);

// Stores DIR (taken over) as the batch directory; none clears it.
void batch_set_dir(String dir);

// Stores NAME (taken over) as the name of the next batch file; none, an empty
// name or one of white space only restores the default.
void batch_set_name(String name);

// Runs COMMAND through the command processor and waits for its end. With the
// trace switch on, first writes the command (for none: "Attempt to pass NULL
// string to system!") and a line end to standard output.
void sys_command(StrRef command);

// NAME "SYSTEM" (any case): OP "G"/"g" gives the trace switch in *PVALUE, OP
// "P"/"p"/"S"/"s" sets it from *PVALUE; returns 1. Any other OP or NAME, or a
// null PVALUE: 0, nothing changed.
std::int32_t sys_option(char op, StrRef name, std::int32_t* pvalue);

// Test seam: restores the start settings (no batch directory or name, trace off).
void LaunchResetForTest();

}  // namespace runtime
