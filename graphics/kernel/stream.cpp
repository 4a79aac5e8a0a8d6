// Instructions and escapes to the current driver, with the end-of-medium
// retry of OUTBLK and the redraw steps.
#include "graphics/kernel/stream.h"

#include "graphics/kernel/devices.h"
#include "graphics/kernel/errors.h"
#include "graphics/kernel/kstate.h"
#include "graphics/kernel/lines.h"

namespace quib {

namespace {

// Instructions are built in the shared interface block, with operands first and then the
// instruction word and word count, and OUTBLK offers the block to the pick device or the driver
// until it is taken or an error is reported. Escapes use their own word in the same block and
// bypass that retry loop. The redraw routines combine both kinds. Since there is a single block,
// each send overwrites the one before.
EndOfMediumFn g_end_of_medium = nullptr;

void SendWords(std::int32_t word, std::int32_t count) {
  InterfaceBlock& b = IFB();
  b(kInstruction) = word;
  b(kWordCount) = count;
  OUTBLK();
}

// The class of the current device (device record word 1).
std::int32_t CurrentClass() {
  // Entries count from 1, and 0 means no current device, which yields -1 so that it cannot match
  // class 4.
  const KernelState& k = K();
  return k.cur_entry == 0 ? -1 : k.device_record[k.cur_entry - 1][0];
}

}  // namespace

void SetEndOfMediumHandler(EndOfMediumFn handler) { g_end_of_medium = handler; }

void OUTOPC(std::int32_t opcode, std::int32_t sub) { SendWords(opcode + 16 * sub, 1); }

void OUTOPV(std::int32_t opcode, std::int32_t sub, std::int32_t value) {
  SendWords(opcode + 16 * sub + 256 * value, 1);
}

void OUTOPP(std::int32_t opcode, std::int32_t sub, std::span<const std::int32_t> params,
            std::int32_t n) {
  InterfaceBlock& b = IFB();
  for (std::int32_t i = 0; i < n; ++i) b(kInstruction + 1 + i) = params[i];
  // Opcode 5 leaves out the count: sub-code 3 gives 5 + 48 = 53. Opcode 11, sub-code 3 with two
  // operands gives 11 + 48 + 512 = 571.
  SendWords(opcode == 5 ? opcode + 16 * sub : opcode + 16 * sub + 256 * n, n + 1);
}

void OUTOPP(std::int32_t opcode, std::int32_t sub, std::span<const float> params, std::int32_t n) {
  InterfaceBlock& b = IFB();
  for (std::int32_t i = 0; i < n; ++i) b.SetFloat(kInstruction + 1 + i, params[i]);
  SendWords(opcode == 5 ? opcode + 16 * sub : opcode + 16 * sub + 256 * n, n + 1);
}

void OUTTXT(std::int32_t opcode, std::int32_t sub, std::span<const std::int32_t> codes,
            std::int32_t n) {
  InterfaceBlock& b = IFB();
  for (std::int32_t i = 0; i < n; i += 2) {
    const std::int32_t hi = codes[i] & 255;
    // An odd count leaves the low half of the last word 0.
    const std::int32_t lo = i + 1 < n ? (codes[i + 1] & 255) : 0;
    b(kInstruction + 1 + i / 2) = 256 * hi + lo;
  }
  SendWords(opcode + 16 * sub + 256 * n, 1 + (n + 1) / 2);
}

void OUTBLK() {
  KernelState& k = K();
  InterfaceBlock& b = IFB();
  while (k.cur_entry != 0) {
    // Cleared on every round, or the status of a refused offer would still be there after the next
    // one.
    b(kStatus) = 0;
    if (k.pick_store1 == 0 && k.pick_store2 == 0) {
      DRVDSP(2);
      if (b(kStatus) == 0) return;
    } else {
      PIKDEV(2);
      if (b(kStatus) == 0) {
        // A block taken by the pick device reaches the driver as well only in these two cases.
        if (k.pick_pass_through != 0 || k.pick_store1 != 0) DRVDSP(2);
        return;
      }
    }
    // Status 1 can be relieved only while a picture is being stored; any other nonzero status, or
    // 1 with storage mode 0, is reported as error 233.
    const std::int32_t status = b(kStatus);
    if (status != 1 || k.storage_mode == 0) {
      ERRREP(233, status);
      return;
    }
    // Memory storage: a dynamic buffer may be extended. No room, or library
    // storage (not present in this system), ends the run: a block that cannot
    // be stored must not be dropped silently, nor offered again for ever.
    const std::int32_t room = (k.storage_mode == 1 && k.memory_mode == 2 && g_end_of_medium != nullptr)
                                  ? g_end_of_medium()
                                  : -1;
    // Any other answer means room was made, and the loop offers the same, still intact block
    // again.
    if (room == -1) {
      ERRREP(13, k.open_segment);
      return;
    }
  }
  ERRREP(43, 0);
}

void OUTESC(std::int32_t cls, std::int32_t code) {
  KernelState& k = K();
  LSFINISH();
  IFB()(kEscapeWord) = 256 * cls + code;
  if (k.cur_entry == 0) {
    ERRREP(43, 0);
    return;
  }
  // These four codes go to the pick device ahead of the driver unless the flag is set.
  if (k.pick_escape_flag == 0 && code >= 'B' && code <= 'E') PIKDEV(4);
  DRVDSP(4);
}

void RDRSTP(std::int32_t value) {
  InterfaceBlock& b = IFB();
  // Value 2 gives 8 + 160 + 512 = 680. The block is filled here and not through SendWords because
  // class 4 sends it to the pick device.
  b(kInstruction) = 8 + 16 * 10 + 256 * value;
  b(kWordCount) = 1;
  if (CurrentClass() == 4) {
    b(kStatus) = 0;
    PIKDEV(2);
  } else {
    OUTBLK();
  }
  if (value == 0) OUTESC(0, 'G');
}

void REDRAW() {
  if (ENTCHK(18, 1) == 0) return;
  RDRSTP(2);
  RDRSTP(0);
  if (K().redraw_mode == 1) RDRSTP(1);
  // Comes in addition to the flush that step 0 has already sent.
  OUTESC(0, 'G');
}

void INWHK(std::int32_t mode) {
  LSFINISH();
  if (K().redraw_mode != 0 && mode == 1) {
    RDRSTP(0);
    RDRSTP(1);
  }
}

}  // namespace quib
