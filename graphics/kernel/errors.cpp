// Entry check, range check, error routine, short and long error print and
// the fatal shutdown of the graphics kernel.
#include "graphics/kernel/errors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/kernel/devices.h"
#include "graphics/kernel/init.h"
#include "graphics/kernel/stream.h"
#include "graphics/kernel/syslayer.h"
#include "platform/units.h"
#include "runtime/startup.h"
#include "runtime/text.h"

namespace quib {

namespace {

// Error numbers for which the long form adds the argument number and value.
constexpr std::int32_t kArgumentErrors[] = {9, 10, 11, 13, 22, 30, 31, 41, 44, 45};

std::int32_t PrintUnit() {
  std::int32_t in = 0;
  std::int32_t pr = 0;
  // The unit is asked for again at each call, so nothing here goes stale when the assignment
  // changes; the first of the two answers is not used.
  runtime::GETUNI(2, in, pr);
  return pr;
}

// The digits of INTEGER right-aligned in WIDTH columns (wider when needed).
std::string RightAligned(std::int32_t integer, int width) {
  char buf[16];
  // The width is a minimum: a longer number is printed in full, and 16 bytes hold the longest
  // case, a sign and ten digits.
  std::snprintf(buf, sizeof buf, "%*d", width, static_cast<int>(integer));
  return buf;
}

// Writes " " + LINE on unit 1 of the long form (the print unit) and on the copy unit.
void LongLine(std::string_view line) {
  KernelState& k = K();
  const std::string record = " " + std::string(line);
  // The sign of copy_unit picks the targets: 0 writes to the print unit alone, 5 to the print unit
  // and unit 5, and -5 to unit 5 alone.
  if (k.err.copy_unit >= 0) platform::WriteRecord(PrintUnit(), record);
  if (k.err.copy_unit != 0) {
    const int unit = std::abs(k.err.copy_unit);
    if (platform::WriteRecord(unit, record) != 0) {
      platform::WriteRecord(PrintUnit(), " Error when writing to user specified file");
      // Clearing copy_unit stops the failure from being reported again for each further line, and
      // after a negative unit it brings the following lines back to the print unit.
      k.err.copy_unit = 0;
    }
  }
}

std::string Key(std::int32_t number) {
  char buf[16];
  // Zero-padded to match the first three columns of a message line: error 8 is looked up as "008".
  std::snprintf(buf, sizeof buf, "%03d", static_cast<int>(number));
  return buf;
}

// Message lines from the user-supplied file; false when the table is to be used.
bool UserFileMessage(const std::string& key) {
  KernelState& k = K();
  const int unit = k.err.error_unit;
  platform::OpenParams p;
  p.file = std::string(runtime::TrimmedText(
      std::string_view(k.error_file_name.data(), k.error_file_name.size())));
  p.status = platform::OpenStatus::kOld;
  p.read_only = true;
  if (platform::OpenUnit(unit, p) != 0) {
    LongLine("Could not open user supplied error message file");
    return false;
  }
  std::string rec;
  for (;;) {
    const int st = platform::ReadRecord(unit, rec);
    // Status -1 ends the search without a match, so the table takes over with no extra line; any
    // other nonzero status is reported first.
    if (st == -1) {
      platform::CloseUnit(unit);
      return false;
    }
    if (st != 0) {
      LongLine("Error when reading from user supplied error message file");
      platform::CloseUnit(unit);
      return false;
    }
    // Padding to 80 keeps column 4 and the 76 text columns in range for short records; without it
    // substr(4, 76) would throw on a record of under four characters.
    rec = runtime::PaddedString(rec, 80);
    if (rec.compare(0, 3, key) == 0) break;
  }
  for (int i = 0; i < 5; ++i) {
    static const char* const kBanner[] = {"", "  ****************************",
                                          "  *** QUIB-F Error message ***",
                                          "  ****************************", ""};
    LongLine(kBanner[i]);
  }
  for (;;) {
    LongLine("  " + rec.substr(4, 76));
    // A '+' in column 4 announces one more record. The key of that record is not looked at, and a
    // failed read just ends the message, which still counts as printed.
    if (rec[3] != '+') break;
    if (platform::ReadRecord(unit, rec) != 0) break;
    rec = runtime::PaddedString(rec, 80);
  }
  LongLine("");
  platform::CloseUnit(unit);
  return true;
}

}  // namespace

std::int32_t ENTCHK(std::int32_t routine, std::int32_t state) {
  KernelState& k = K();
  if (k.initialised == 0) {
    // Set before KRNINI, which carries the flag over its reset of the state. The error words are
    // filled in afterwards because that reset clears them, so the first counted call is 1.
    k.initialised = 1;
    KRNINI();
  }
  k.err.routine = routine;
  k.err.call += 1;
  k.err.argument = 0;
  k.err.number = 0;
  if (state < 0) return 1;
  if (state == 0) {
    if (k.open_segment != 0) return 1;
    // Code 82 is error 8 with severity 2, so ERRREP comes back. The flag then stays 1 and silences
    // the report until a segment begins or ends.
    if (k.no_segment_flag != 1) ERRREP(82, 0);
    k.no_segment_flag = 1;
    return 0;
  }
  // Code 43 has severity 3 and stops the program, so a missing device is dealt with before an open
  // segment is closed.
  if (k.cur_entry == 0 && state != 3) ERRREP(43, 0);
  if (k.open_segment != 0 && state != 1) {
    // The segment number is reported before EndOpenSegment runs, since ending the segment clears
    // it.
    ERRREP(72, k.open_segment);
    EndOpenSegment();
  }
  return 1;
}

std::int32_t RNGCHK(std::int32_t value, std::int32_t low, std::int32_t high) {
  // 113 stops the program; it returns only while the shutdown runs.
  if (value < low || value > high) ERRREP(113, value);
  return value;
}

// Completes the error block: routine and call number come from the last ENTCHK, the argument
// number from the caller. Code 113 splits into number 11 and severity 3, code 82 into 8 and 2.
void ERRREP(std::int32_t code, std::int32_t value) {
  KernelState& k = K();
  k.err.value = value;
  k.err.number = code / 10;
  k.err.severity = code % 10;
  // The driver gets this escape before the message is printed, and only when a segment is open on
  // a current device.
  if (k.open_segment != 0 && k.cur_entry != 0 && !k.shutting_down) {
    IFB()(kEscapeWord) = 256 * 0 + 'G';
    DRVDSP(4);
  }
  ERRPRT(k.err);
  if (k.err.severity == 3 || k.err.severity == 4) {
    // An error raised while the shutdown itself runs is printed only.
    if (k.shutting_down) return;
    // The devices must be released before the program stops, as nothing after STOPRC would do it.
    SHUTDN();
    runtime::STOPRC(1);
  }
}

void ERRPRT(const ErrorBlock& block) {
  KernelState& k = K();
  if (k.err.print_mode == 1) {
    std::int32_t status = 0;
    ERRLNG(block, status);
    // When the long form finds no message or no routine, the mode drops to short for this error
    // and later ones, until print_mode is set again. A mode other than 0 and 1 prints nothing.
    if (status != 0) k.err.print_mode = 0;
  }
  if (k.err.print_mode != 0) return;
  const struct {
    const char* label;
    std::int32_t value;
  } lines[] = {
      {"**QUIB ERROR   ", block.number},   {"* SEVERITY     ", block.severity},
      {"* CALL NO.     ", block.call},     {"* ROUTINE NO.  ", block.routine},
      {"* ARGUMENT NO. ", block.argument}, {"* VALUE        ", block.value},
      {"**QUIB VERSION ", block.version},
  };
  for (const auto& l : lines) MSGLIN(l.label, 15, l.value, 10);
}

void ERRLNG(const ErrorBlock& block, std::int32_t& status) {
  KernelState& k = K();
  status = 0;
  const std::string key = Key(block.number);
  // Number -1 asks for no error message, just the line naming the calling routine.
  if (block.number != -1) {
    bool printed = false;
    if (k.user_error_file == 1) printed = UserFileMessage(key);
    if (!printed) {
      const auto table = MessageTable();
      std::size_t row = 0;
      while (row < table.size() && std::string_view(table[row]).substr(0, 3) != key) ++row;
      if (row == table.size()) {
        status = -1;
        return;
      }
      LongLine("");
      LongLine("  ****************************");
      LongLine("  *** QUIB-F Error message ***");
      LongLine("  ****************************");
      LongLine("");
      std::string_view line = table[row];
      LongLine("  ** " + std::string(line.substr(4)));
      // A '+' in column 4 joins the next row to this message; the row check keeps a '+' in the
      // last row from reading past the table.
      while (line[3] == '+' && row + 1 < table.size()) {
        line = table[++row];
        LongLine("     " + std::string(line.substr(4)));
      }
      LongLine("");
    }
  }
  const auto routines = RoutineTable();
  const RoutineRow* found = nullptr;
  for (const RoutineRow& r : routines) {
    if (r.number == block.routine) {
      found = &r;
      break;
    }
  }
  if (found == nullptr) {
    status = -1;
    return;
  }
  const std::string name = runtime::PaddedString(found->name, 6);
  if (block.number == -1) {
    LongLine("  * Called by routine    : " + name);
    return;
  }
  LongLine("  * Routine giving error : " + name);
  ERRLIN("  * Severity code        :", 26, block.severity, 7);
  ERRLIN("  * Call no.             :", 26, block.call, 7);
  // Error 11 gets the two argument lines, error 16 does not; the listed numbers are distinct, so
  // the pair is printed at most once.
  for (std::int32_t e : kArgumentErrors) {
    if (e != block.number) continue;
    ERRLIN("  * Argument no.         :", 26, block.argument, 7);
    ERRLIN("  * Value of argument    :", 26, block.value, 7);
  }
  ERRLIN("  * QUIB-F version       :", 26, block.version, 7);
  LongLine("");
}

void ERRLIN(std::string_view text, std::int32_t length, std::int32_t integer, std::int32_t width) {
  // An 80-character line: the text, then the digits ending in column
  // LENGTH + WIDTH (a number too wide for its field runs into the text).
  length = std::clamp<std::int32_t>(length, 0, 80);
  // For length 4, width 5 and -12 the line ends at column 9 and the three characters fill columns
  // 7 to 9. Width 0 leaves the number out.
  const std::int32_t end = width >= 1 ? std::min<std::int32_t>(length + width, 80) : length;
  std::string line(80, ' ');
  text.copy(line.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(length)));
  if (width >= 1) {
    // Widened to 64 bits because negating the smallest 32-bit integer would overflow.
    const std::int64_t mag = integer < 0 ? -static_cast<std::int64_t>(integer) : integer;
    std::string digits = std::to_string(mag);
    if (integer < 0) digits = "-" + digits;
    const std::int32_t first = std::max<std::int32_t>(0, end - static_cast<std::int32_t>(digits.size()));
    // When the digits exceed the whole line, the leading ones are dropped: 12345 with end 3 starts
    // at offset 2 and leaves "345".
    digits.copy(line.data() + first, static_cast<std::size_t>(end - first),
                digits.size() - static_cast<std::size_t>(end - first));
  }
  LongLine(std::string_view(line).substr(0, static_cast<std::size_t>(end)));
}

void MSGLIN(std::string_view label, std::int32_t length, std::int32_t integer, std::int32_t /*width*/) {
  const std::size_t n = static_cast<std::size_t>(std::max<std::int32_t>(0, length));
  const std::string text = runtime::PaddedString(label.substr(0, std::min(n, label.size())), n);
  platform::WriteRecord(PrintUnit(), " " + text + " " + RightAligned(integer, 10));
}

namespace {
// Kept outside KernelState, so an installed handler survives KRNINI; null selects the minimal
// ending below.
SegmentEndFn g_segment_end = nullptr;
}  // namespace

void SetSegmentEndHandler(SegmentEndFn handler) { g_segment_end = handler; }

void EndOpenSegment() {
  KernelState& k = K();
  if (k.open_segment == 0) return;
  if (g_segment_end != nullptr) {
    // The handler takes over the whole job, including clearing open_segment; nothing is cleared
    // for it here.
    g_segment_end();
    return;
  }
  k.open_segment = 0;
  // Any value but 1 lets ENTCHK report error 8 again.
  k.no_segment_flag = -1;
  if (k.cur_entry != 0) OUTOPC(10, 0);
}

void SHUTDN() {
  KernelState& k = K();
  if (k.initialised == 0) return;
  // From here on ERRREP prints and returns, even for severity 3 and 4, so the release of the
  // remaining devices goes on.
  k.shutting_down = true;
  if (k.open_segment != 0) {
    // Ended directly and not through the installed handler; this happens while the device that was
    // current is still selected.
    k.open_segment = 0;
    if (k.cur_entry != 0) OUTOPC(10, 0);
  }
  for (int e = 1; e <= kDeviceEntries; ++e) {
    const std::int32_t slot = k.entry_slot[e - 1];
    if (slot == 0) continue;
    // Each device is made current before its calls; entries and slots count from 1, hence the - 1
    // in the indexes.
    k.cur_entry = e;
    k.cur_slot = slot;
    k.cur_type = k.slot_types[slot - 1];
    OUTOPV(8, 4, 255);
    DRVDSP(3);
    k.entry_slot[e - 1] = 0;
  }
  k.cur_entry = 0;
  k.cur_slot = 0;
  k.cur_type = -1;
  k.library_open = 0;
  if (k.memory_mode == 2) {
    // Buffers are chained through word 1 of their first block; the blocks of
    // one buffer through word 7.
    std::int32_t buffer = k.chain_head;
    while (buffer != 0) {
      // Both link words are read before the block that holds them is freed; a link of 0 ends its
      // chain.
      std::int32_t next_buffer = 0;
      MOVWRD(buffer, 1, std::span<std::int32_t>(&next_buffer, 1), 1, 0);
      std::int32_t block = buffer;
      while (block != 0) {
        std::int32_t next_block = 0;
        MOVWRD(block, 7, std::span<std::int32_t>(&next_block, 1), 1, 0);
        FREBLK(block);
        block = next_block;
      }
      buffer = next_buffer;
    }
  }
  // The next ENTCHK will run KRNINI again and start from fresh state.
  k.initialised = 0;
  k.chain_head = 0;
  k.shutting_down = false;
}

void FREBLK(std::int32_t block) { MEMFRE(block); }

}  // namespace quib
