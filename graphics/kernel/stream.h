// The instruction stream: instruction words (opcode bits 0-3, sub-code bits
// 4-7, count or value from bit 8) and escapes (256 * class + code) sent to the
// current device's driver through the interface block.
#pragma once

#include <cstdint>
#include <span>

namespace quib {

// One-word instruction OPCODE + 16 * SUB.
void OUTOPC(std::int32_t opcode, std::int32_t sub);
// One-word instruction OPCODE + 16 * SUB + 256 * VALUE.
void OUTOPV(std::int32_t opcode, std::int32_t sub, std::int32_t value);
// OPCODE + 16 * SUB + 256 * N followed by the N parameter words (opcode 5
// carries no count).
void OUTOPP(std::int32_t opcode, std::int32_t sub, std::span<const std::int32_t> params, std::int32_t n);
// The same with float parameters, stored as their bits.
void OUTOPP(std::int32_t opcode, std::int32_t sub, std::span<const float> params, std::int32_t n);
// OPCODE + 16 * SUB + 256 * N followed by the N character codes two to a word.
void OUTTXT(std::int32_t opcode, std::int32_t sub, std::span<const std::int32_t> codes, std::int32_t n);
// Sends the instruction block now in the interface block.
void OUTBLK();
// Sends the escape CLASS / CODE; the caller has filled the arguments.
void OUTESC(std::int32_t cls, std::int32_t code);
// Sends the redraw step 8 / 10 with VALUE (then the flush escape for 0).
void RDRSTP(std::int32_t value);
// Redraws the current device.
void REDRAW();
// Called when input waits: finishes line-style gathering and, while the
// redraw mode is set and MODE is 1, sends redraw steps 0 and 1.
void INWHK(std::int32_t mode);

// Called when a driver reports end of medium while a picture is stored in
// memory with dynamic memory: moves the open segment to a new block and hands
// out a new store window; returns -1 when there is no room. The picture
// storage installs it; without it there is never room.
using EndOfMediumFn = std::int32_t (*)();
void SetEndOfMediumHandler(EndOfMediumFn handler);

}  // namespace quib
