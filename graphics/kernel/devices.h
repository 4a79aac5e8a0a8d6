// Devices: identifiers (type = id mod 100, qualifier = id / 100), the table
// of four open devices, the 64-entry slot list, the driver slots and their
// dispatch, and the stubs of the device types that have no driver here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quib {

// A driver: one routine taking a function code (1 initialise, 2 interpret,
// 3 release, 4 escape) that exchanges everything through the interface block.
// The code is passed by reference: a driver may answer in it.
using DriverFn = void (*)(std::int32_t& fcode);

// Driver slots 1-64. The drivers of graphics/drivers fill theirs at start-up;
// a slot left empty behaves as a stub without a code. Slot 2 (type 1) is the
// null device and slot 1 also answers for slot 0 and slots above 64.
void SetDriverSlot(std::int32_t slot, DriverFn driver);
// The driver now in SLOT (its stub when none was set).
DriverFn DriverSlot(std::int32_t slot);
// Puts every slot back to its stub (the null device in slot 2).
void ResetDriverSlots();

// Opens device IDENT (0..9999) and makes it current.
void NITDEV(std::int32_t ident);
// Makes the open device of IDENT's type current.
void SELDEV(std::int32_t ident);
// Releases the open device of IDENT's type.
void RLSDEV(std::int32_t ident);
// Clears the open device of IDENT's type with MODE (0..255).
void CLRDEV(std::int32_t ident, std::int32_t mode);
// Device data of the current device: NI (0..80) integer words and NR (0..40)
// real answer words.
void DATDEV(std::span<std::int32_t> ints, std::int32_t ni, std::span<float> reals, std::int32_t nr);
void DEVDAT(std::span<std::int32_t> ints, std::int32_t ni, std::span<float> reals, std::int32_t nr);

// Selects the open device of IDENT's type; -1 selects none.
void DEVSEL(std::int32_t ident);
// Calls the driver of the current slot.
void DRVDSP(std::int32_t fcode);
// Clears the current device.
void CLRCUR(std::int32_t mode);
// Selects the device of an input tool word and converts its class * 100 + n
// into 256 * class + n.
void TOOLID(std::int32_t tool, std::int32_t allowed, std::int32_t& result);
// Fills the slot list and empties the device table.
void SLTINI();
// The body of every stub: CODE is the four-letter code of the device.
void DRVNIM(std::int32_t& fcode, std::string_view code, std::int32_t length);

// The four empty output hooks, called only while the kernel's hook flag is
// set (nothing in this system sets it): after a window or viewport
// instruction, after each point instruction, in polygon output and in scan
// conversion.
void HookWindow();
void HookPoint(float x, float y);
void HookPolygon(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e);
void HookScan(std::int32_t a, std::int32_t b);

// The pick pseudo-device; a stand-in that ignores its calls (its storing
// flags stay 0) until the segment store is built.
void PIKDEV(std::int32_t fcode);

}  // namespace quib
