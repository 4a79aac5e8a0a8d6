// Device table, slot list, selection, dispatch and driver stubs.
#include "graphics/kernel/devices.h"

#include <array>
#include <string>
#include <utility>

#include "graphics/kernel/errors.h"
#include "graphics/kernel/kstate.h"
#include "graphics/kernel/stream.h"

namespace quib {

namespace {

// Device type at each slot 1..64.
constexpr std::array<std::int32_t, kSlots> kSlotTypes = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,  // slots 1-17
    18, 19, 20, 21, 22,                                                  // 18-22
    31, 33, 40, 41, 51, 52, 53, 54, 55,                                  // 23-31
    57, 58, 59, 61, 62, 63, 64, 65, 66, 67, 68, 69,                      // 32-43
    80, 81, 82, 83, 84, 85, 86, 87,                                      // 44-51
    70, 88, 71, 89, 35, 72, 90, 74, 92, 91, 34, 93, 46,                  // 52-64
};

// Stub code of each slot; empty for the slots of real drivers and the null device.
constexpr std::array<const char*, kSlots> kStubCodes = {
    "",     "",     "SNAP", "META", "HP77", "HP20", "",     "NA68", "",     "HP74", "TX63",
    "HP21", "TX62", "CALC", "KING", "VERS", "PRIN", "HP75", "CC81", "TX14", "TX14", "TX44",
    "IWS1", "APOL", "C600", "ALTK", "HP48", "RAMT", "TX27", "TX25", "TD22", "REGI", "TX42",
    "TX43", "IRGW", "TX05", "TDGO", "REGI", "WW32", "WW32", "TX29", "TPAZ", "WWGM", "HP70",
    "CPCI", "CNA2", "HP40", "TA10", "VCOL", "CC81", "LASR", "TPAZ", "CCOL", "RUBY", "TX45",
    "ICGM", "",     "PSCR", "REGI", "GTEC", "NDLA", "UISD", "HPG2", "IBGD",
};

constexpr std::int32_t kUisdSlot = 62;
constexpr std::int32_t kNullSlot = 2;

// One stub routine per slot, so that a slot's driver is a plain function.
template <int Slot>
void Stub(std::int32_t& fcode) {
  if constexpr (Slot == kNullSlot) {
    return;
  } else {
    // Function code 99 is answered in the code word itself, through the reference. DRVDSP passes a
    // local copy, so a caller that wants the -99 must call the slot's driver directly.
    if (Slot == kUisdSlot && fcode == 99) {
      fcode = -99;
      return;
    }
    const std::string_view code = kStubCodes[Slot - 1];
    DRVNIM(fcode, code, static_cast<std::int32_t>(code.size()));
  }
}

template <std::size_t... I>
constexpr std::array<DriverFn, kSlots> MakeStubs(std::index_sequence<I...>) {
  return {&Stub<static_cast<int>(I) + 1>...};
}
constexpr std::array<DriverFn, kSlots> kStubs = MakeStubs(std::make_index_sequence<kSlots>{});

std::array<DriverFn, kSlots> g_slots = kStubs;

// Makes entry E (1-4) the current device.
void MakeCurrent(int e) {
  KernelState& k = K();
  k.cur_entry = e;
  k.cur_slot = k.entry_slot[e - 1];
  k.cur_type = kSlotTypes[k.cur_slot - 1];
}

// Selects the kept device type again, or none.
void Reselect(std::int32_t type) { DEVSEL(type < 0 ? -1 : type); }

// Count field of the capability flags: value + 2, where 2 and 17 mean 127.
std::int32_t DerivedCount(std::int32_t field) {
  // Field 3 gives 5. Fields 0 and 15 give 2 and 17, the two sums stored as 127.
  const std::int32_t n = field + 2;
  return (n == 2 || n == 17) ? 127 : n;
}

}  // namespace

void SetDriverSlot(std::int32_t slot, DriverFn driver) {
  if (slot < 1 || slot > kSlots) return;
  g_slots[slot - 1] = driver != nullptr ? driver : kStubs[slot - 1];
}

DriverFn DriverSlot(std::int32_t slot) {
  if (slot < 1 || slot > kSlots) return g_slots[0];
  return g_slots[slot - 1];
}

void ResetDriverSlots() { g_slots = kStubs; }

// No driver is called, so devices still open are forgotten, not released. The driver slots stay as
// installed.
void SLTINI() {
  KernelState& k = K();
  k.slot_count = kSlots;
  k.slot_types = kSlotTypes;
  k.entry_slot.fill(0);
  k.cur_slot = 0;
  k.cur_type = -1;
  k.cur_entry = 0;
}

void DRVDSP(std::int32_t fcode) {
  // With no current device the slot is 0 and the call goes to slot 1's driver. What a driver
  // writes into the code is lost with the local copy.
  const std::int32_t slot = K().cur_slot;
  std::int32_t code = fcode;
  DriverSlot(slot >= 1 && slot <= kSlots ? slot : 1)(code);
}

void DRVNIM(std::int32_t& fcode, std::string_view code, std::int32_t length) {
  InterfaceBlock& b = IFB();
  if (fcode == 1) {
    const std::string text =
        std::string(code.substr(0, static_cast<std::size_t>(length))) +
        "-Driver not impl. or at least not loaded";
    MSGLIN(text, static_cast<std::int32_t>(text.size()), 0, 10);
    return;
  }
  if (fcode == 2 && b(kInstruction) == 0) {
    b(kInstruction) = -1;
    return;
  }
  // Release and escape calls come here too. NITDEV reads this word after its 'C' escape, and 133
  // ends in 3, so opening a stub device is refused.
  b(kEscapeArg) = 133;
  if (fcode == 2) ERRREP(134, fcode);
}

void PIKDEV(std::int32_t /*fcode*/) {}

void HookWindow() {}
void HookPoint(float /*x*/, float /*y*/) {}
void HookPolygon(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void HookScan(std::int32_t, std::int32_t) {}

void DEVSEL(std::int32_t ident) {
  KernelState& k = K();
  if (ident == -1) {
    k.cur_type = -1;
    k.cur_entry = 0;
    k.cur_slot = 0;
    return;
  }
  // Compares the full identifier: with type 72 current, 72 returns here, while 172 goes through
  // the loop and finds the same entry, without a flush.
  if (ident == k.cur_type) return;
  RNGCHK(ident, 0, 9999);
  const std::int32_t type = ident % 100;
  for (int e = 1; e <= kDeviceEntries; ++e) {
    const std::int32_t slot = k.entry_slot[e - 1];
    if (slot == 0 || kSlotTypes[slot - 1] != type) continue;
    // The escape goes to whichever device is current, so it has to be sent before MakeCurrent
    // switches to the new one.
    if (e != k.cur_entry && k.open_segment != 0 && k.cur_entry != 0) OUTESC(0, 'G');
    MakeCurrent(e);
    return;
  }
  ERRREP(133, ident);
}

void SELDEV(std::int32_t ident) {
  ENTCHK(3, 3);
  K().err.argument = 1;
  RNGCHK(ident, 0, 9999);
  DEVSEL(ident);
}

// Works in a fixed order: claim a table entry, select it, initialise the driver, send '@' with the
// options, ask for the status with 'C', then fill the device's tables from the answers. A refused
// opening gives the entry back and selects the earlier device again.
void NITDEV(std::int32_t ident) {
  ENTCHK(1, 3);
  KernelState& k = K();
  InterfaceBlock& b = IFB();
  const std::int32_t kept = k.cur_type;
  k.err.argument = 1;
  RNGCHK(ident, 0, 9999);
  const std::int32_t type = ident % 100;
  const std::int32_t qualifier = ident / 100;
  std::int32_t slot = 0;
  for (std::int32_t s = 1; s <= k.slot_count; ++s) {
    if (k.slot_types[s - 1] == type) {
      slot = s;
      break;
    }
  }
  if (slot == 0) ERRREP(133, type);
  int entry = 0;
  for (int e = 1; e <= kDeviceEntries; ++e) {
    // One open device per type: 8 and 108 share slot 9, so the second is refused despite its
    // qualifier.
    if (k.entry_slot[e - 1] == slot) ERRREP(133, type);
  }
  for (int e = 1; e <= kDeviceEntries && entry == 0; ++e) {
    if (k.entry_slot[e - 1] == 0) entry = e;
  }
  if (entry == 0) ERRREP(133, type);

  // DEVSEL searches the table, so the entry must be filled before it is called; DRVDSP then
  // reaches the new driver through the slot DEVSEL made current.
  k.entry_slot[entry - 1] = slot;
  DEVSEL(type);
  DRVDSP(1);

  // Entry and qualifier share a word: 172 in the first entry sends 1, and qualifier 0 in the
  // second sends 4096. Words 3 to 5, counted from 0, are zeroed for the driver's answers, and the
  // ten integer options follow from word 6.
  b(kEscapeArg) = 4096 * (entry - 1) + qualifier;
  b(kEscapeArg + 1) = k.chain_head;
  b(kEscapeArg + 2) = 256 * type + 2;
  b(kEscapeArg + 3) = 0;
  b(kEscapeArg + 4) = 0;
  b(kEscapeArg + 5) = 0;
  for (int i = 0; i < 10; ++i) b(kEscapeArg + 6 + i) = k.int_options[i];
  OUTESC(16, '@');
  const std::int32_t dev_class = b(kEscapeArg + 3);
  const std::int32_t text_word = b(kEscapeArg + 4);
  const std::int32_t flags = b(kEscapeArg + 5);

  // Zeroed beforehand, so a driver that leaves the word alone, such as the null device, passes the
  // check.
  b(kEscapeArg) = 0;
  OUTESC(1, 'C');
  const std::int32_t status = b(kEscapeArg);
  if (status != 0) {
    // The last digit is the severity: 12 is reported and the opening goes on, 133 is refused.
    if (status % 10 < 3) {
      ERRREP(status, type);
    } else {
      // Freed before ERRREP, which can end the run: the shutdown releases devices still in the
      // table and must not reach this one.
      k.entry_slot[entry - 1] = 0;
      // The failed entry may be the current one; select the kept device afresh.
      k.cur_type = -1;
      k.cur_entry = 0;
      k.cur_slot = 0;
      if (kept >= 0) DEVSEL(kept);
      ERRREP(status, type);
      return;
    }
  }

  auto& rec = k.device_record[entry - 1];
  rec[0] = dev_class;
  rec[1] = text_word;
  // The null device answers nothing, so its flags are set here; both counts then come from field 0
  // and become 127.
  rec[2] = type == 1 ? 1 : flags;
  rec[3] = DerivedCount((rec[2] >> 7) & 15);
  rec[4] = DerivedCount((rec[2] >> 11) & 15);
  k.device_window[entry - 1] = 1;

  k.attribute_rows[entry - 1].fill(0);
  k.colour_codes[entry - 1] = {100, 0, 60, 30, 20, 50, 10, 40};
  if (k.redraw_mode > 0) OUTOPV(8, 10, 1);
  // Options serve one successful opening; the next NITDEV starts from zeros and blanks unless they
  // are set again.
  k.int_options.fill(0);
  k.real_options.fill(0.0f);
  for (auto& t : k.text_options) t.fill(' ');
  k.text_lengths.fill(0);
}

void RLSDEV(std::int32_t ident) {
  ENTCHK(2, 3);
  KernelState& k = K();
  const std::int32_t kept = k.cur_type;
  k.err.argument = 1;
  RNGCHK(ident, 0, 9999);
  DEVSEL(ident);
  CLRCUR(255);
  const std::int32_t released = k.cur_type;
  // Clearing and releasing both work on the current slot, so the entry is emptied only afterwards.
  DRVDSP(3);
  k.entry_slot[k.cur_entry - 1] = 0;
  k.cur_type = -1;
  k.cur_entry = 0;
  k.cur_slot = 0;
  // Releasing the current device leaves none current, even one opened after the buffer device.
  if (kept != released) Reselect(kept);
  if (k.background_type == released) k.background_type = -1;
}

void CLRDEV(std::int32_t ident, std::int32_t mode) {
  ENTCHK(4, 3);
  KernelState& k = K();
  RNGCHK(ident, 0, 9999);
  const std::int32_t kept = k.cur_type;
  k.err.argument = 1;
  DEVSEL(ident % 100);
  k.err.argument = 2;
  RNGCHK(mode, 0, 255);
  CLRCUR(mode);
  Reselect(kept);
}

void CLRCUR(std::int32_t mode) {
  OUTOPV(8, 4, mode);
  // Stored segments of the device are deleted by the picture storage; the
  // chain stays empty while it is not built.
}

void DATDEV(std::span<std::int32_t> ints, std::int32_t ni, std::span<float> reals, std::int32_t nr) {
  ENTCHK(300, 1);
  DEVDAT(ints, ni, reals, nr);
}

void DEVDAT(std::span<std::int32_t> ints, std::int32_t ni, std::span<float> reals, std::int32_t nr) {
  KernelState& k = K();
  InterfaceBlock& b = IFB();
  k.err.argument = 2;
  RNGCHK(ni, 0, 80);
  k.err.argument = 4;
  RNGCHK(nr, 0, 40);
  // Defaults for words the driver leaves unanswered: 0 for integers, 1.0 for reals.
  for (std::int32_t i = 0; i < ni; ++i) b(kInstruction + i) = 0;
  for (std::int32_t i = 0; i < nr; ++i) b.SetFloat(kAnswer + i, 1.0f);
  b(kEscapeArg) = ni;
  b(kEscapeArg + 1) = 1;
  b(kEscapeArg + 2) = nr;
  b(kEscapeArg + 3) = 81;
  OUTESC(4, 'A');
  // A seventh real above 0.99, which includes the unanswered 1.0, is replaced by the fifth. With a
  // fifth answer of 0.5 the seventh becomes 0.5; 0.99 itself is kept.
  if (nr > 6 && b.Float(kAnswer + 6) > 0.99f) b.SetFloat(kAnswer + 6, b.Float(kAnswer + 4));
  for (std::int32_t i = 0; i < ni && static_cast<std::size_t>(i) < ints.size(); ++i) {
    ints[i] = b(kInstruction + i);
  }
  for (std::int32_t i = 0; i < nr && static_cast<std::size_t>(i) < reals.size(); ++i) {
    reals[i] = b.Float(kAnswer + i);
  }
}

void TOOLID(std::int32_t tool, std::int32_t allowed, std::int32_t& result) {
  KernelState& k = K();
  // Six bits hold the type, so types above 63 cannot be named here, and 0 means the kernel's input
  // device, if one is set.
  const std::int32_t type = (tool >> 10) & 63;
  if (type == 0) {
    if (k.input_type >= 0) DEVSEL(k.input_type);
  } else if (allowed == 1) {
    DEVSEL(type);
  } else {
    ERRREP(412, tool);
  }
  const std::int32_t w = tool & 1023;
  // 156 is 256 - 100: 211 gives 211 + 156 * 2 = 523 = 2 * 256 + 11. The conversion also runs after
  // a 412 report that returns.
  result = w + 156 * (w / 100);
}

}  // namespace quib
