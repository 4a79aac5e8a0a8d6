// Entry check, range check and error handling of the graphics kernel: every
// entry routine starts with ENTCHK; every error goes through ERRREP, which
// prints it in seven short lines (or the long form) and stops the program on
// severity 3 and 4 after the fatal shutdown.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/kernel/kstate.h"

namespace quib {

// Initialises the kernel on first use, records the routine, counts the call
// and checks the required state (-1 none, 0 open segment, 1 current device,
// 2 and 3 close an open segment first; 3 needs no device). Returns 1 when the
// routine may go on, 0 when it must return without effect.
std::int32_t ENTCHK(std::int32_t routine, std::int32_t state);

// Returns VALUE when LOW <= VALUE <= HIGH; otherwise reports 113 with the value
// (the program stops). The caller sets the argument number first.
std::int32_t RNGCHK(std::int32_t value, std::int32_t low, std::int32_t high);

// Reports error CODE (number * 10 + severity) with VALUE. Returns for
// severities other than 3 and 4; those shut the kernel down and stop the
// program with exit code 1.
void ERRREP(std::int32_t code, std::int32_t value);

// Prints the error block in the current print mode.
void ERRPRT(const ErrorBlock& block);

// The long form; STATUS 0 printed, -1 the message or the routine was not found.
void ERRLNG(const ErrorBlock& block, std::int32_t& status);

// One line of the long form: TEXT, then (WIDTH >= 1) INTEGER right-aligned so
// that its last digit stands in column LENGTH + WIDTH.
void ERRLIN(std::string_view text, std::int32_t length, std::int32_t integer, std::int32_t width);

// One line of the short form on the print unit: a blank, the first LENGTH
// characters of LABEL, a blank, INTEGER in 10 columns. WIDTH has no effect.
void MSGLIN(std::string_view label, std::int32_t length, std::int32_t integer, std::int32_t width);

// Fatal shutdown: ends the open segment, clears and releases every open device,
// frees the picture buffers and clears the initialised flag.
void SHUTDN();

// Frees one block of kernel memory.
void FREBLK(std::int32_t block);

// Ends the open segment: the handler that the segment routines install (the
// body of ENDPIC), or, without one, the end-of-segment instruction 10 / 0 and
// no segment open.
void EndOpenSegment();
using SegmentEndFn = void (*)();
void SetSegmentEndHandler(SegmentEndFn handler);

// Tables of the long form.
inline constexpr int kRoutineRows = 380;
inline constexpr int kMessageLines = 127;
inline constexpr int kMessageWidth = 63;
struct RoutineRow {
  std::int16_t number;
  const char* name;
};
std::span<const RoutineRow> RoutineTable();
std::span<const char* const> MessageTable();

}  // namespace quib
