// Test helper: fixes "now" of the date and time routines through the clock source.
#pragma once

#include "runtime/dates.h"

namespace runtime {

inline ClockReading& FixedClockReading() {
  static ClockReading reading;
  return reading;
}

// Every date and time routine then reads a copy of `*fixed`; nullptr restores
// the system clock.
inline void SetClockForTest(const ClockReading* fixed) {
  if (fixed == nullptr) {
    SetClockSource(nullptr);
    return;
  }
  FixedClockReading() = *fixed;
  SetClockSource([] { return FixedClockReading(); });
}

}  // namespace runtime
