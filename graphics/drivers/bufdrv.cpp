// Buffer pseudo-driver.
#include "graphics/drivers/bufdrv.h"

#include <array>
#include <bit>

#include "graphics/kernel/kstate.h"
#include "graphics/kernel/syslayer.h"

namespace quib {

namespace {

// Words collected in memory before one MOVWRD call stores them. A block longer than this is moved
// in groups, so the buffer lags behind the pointer until a flush.
constexpr std::int32_t kStaging = 50;

// State kept between calls. Invariant: the staged words belong at indices pointer - count to
// pointer - 1.
struct BufferDriver {
  std::array<std::int32_t, 4> compressed{};  // instruction word and up to three floats
  std::array<float, 3> last{};               // last stored point
  std::int32_t mode = 0;                     // 0 not storing
  std::int32_t start = 0;                    // index of the buffer's first word
  std::int32_t base = 0;                     // the buffer block
  std::int32_t limit = 0;                    // first index that may not be written
  std::int32_t pointer = 0;                  // next index to write
  std::int32_t pending = 0;                  // next word (from 1) of the block; 0 none
  std::int32_t block_length = 0;
  std::int32_t source = 0;                   // 1 compressed point, 0 interface block
  std::array<std::int32_t, kStaging> staging{};
  std::int32_t count = 0;                    // words in the staging area
};
BufferDriver g;

void MoveStaging() {
  if (g.count == 0) return;
  MOVWRD(g.base, g.pointer - g.count, g.staging, g.count, 1);
  g.count = 0;
}

// Later points are compared with 0, 0, 0 again, so a reader must restart from zeros at the same
// places. Staged words go out too.
void ResetCompression() {
  g.last = {0.0f, 0.0f, 0.0f};
  MoveStaging();
}

// Copies the pending block word by word; status 1 when the buffer is full.
void CopyBlock() {
  // A full buffer leaves pending at the first uncopied word, which is where the next call resumes.
  InterfaceBlock& b = IFB();
  while (g.pending <= g.block_length) {
    if (g.pointer >= g.limit || g.count == kStaging) MoveStaging();
    if (g.pointer >= g.limit) {
      b(kStatus) = 1;
      return;
    }
    const std::int32_t word =
        g.source == 1 ? g.compressed[g.pending - 1] : b(kInstruction + g.pending - 1);
    g.staging[g.count++] = word;
    g.pointer += 1;
    g.pending += 1;
  }
  g.pending = 0;
}

void StartBlock(std::int32_t length, std::int32_t source) {
  g.block_length = length;
  g.source = source;
  g.pending = 1;
  CopyBlock();
}

void Interpret() {
  InterfaceBlock& b = IFB();
  if (g.mode == 0) return;
  // An unfinished block goes first and the instruction just passed is not examined. With source 0
  // the remaining words are read from the interface block, so the caller must present the same
  // block again.
  if (g.pending != 0) {
    CopyBlock();
    return;
  }
  const std::int32_t word = b(kInstruction);
  const std::int32_t opcode = word & 15;
  const std::int32_t sub = (word >> 4) & 15;
  switch (opcode) {
    case 0: case 6: case 9: case 13: case 14: case 15:
      return;
    case 8:
      if (sub == 10) return;
      break;
    case 10:
      ResetCompression();
      return;
    case 11:
      if (sub != 0 && sub != 2 && sub != 3) return;
      break;
    case 5:
      // Only a word with nothing above bit 7 qualifies, as the omission flags are added there.
      // Point (1, 2, 3) after (0, 2, 3) sets 512 and 1024 and stores two words: instruction and x.
      if ((word >> 8) == 0 && sub <= 11) {
        std::int32_t out = word;
        std::int32_t n = 1;
        for (int a = 0; a < 3; ++a) {
          const float c = b.Float(kInstruction + 1 + a);
          if (c == g.last[a]) {
            out += 256 << a;
          } else {
            g.compressed[n++] = std::bit_cast<std::int32_t>(c);
            g.last[a] = c;
          }
        }
        g.compressed[0] = out;
        StartBlock(n, 1);
        return;
      }
      break;
    default:
      break;
  }
  StartBlock(b(kWordCount), 0);
  // Reset after storing, so that this instruction's own words are flushed as well.
  if (opcode == 1) ResetCompression();
}

void Escape() {
  InterfaceBlock& b = IFB();
  auto arg = [&](int k) -> std::int32_t& { return b(kEscapeWord + k); };
  switch (b(kEscapeWord) & 127) {
    case '@':
      // Staged words are dropped, not written; mode 0 then stores nothing until "B".
      g = BufferDriver{};
      arg(4) = 1;
      arg(5) = 0;
      arg(6) = 1;
      break;
    case 'A': {
      b(kInstruction + 7) = 1;
      b(kInstruction + 15) = 5;
      constexpr float kAnswers[6] = {1.0f, 1.0f, 10000.0f, 1.0f, 0.00001f, 1.0f};
      for (std::int32_t i = 0; i < arg(3) && i < 6; ++i) b.SetFloat(kAnswer + i, kAnswers[i]);
      break;
    }
    case 'B':
      g.base = arg(5);
      g.mode = arg(4) & 7;
      g.start = arg(6);
      // The size counts from the start and includes the words already used: size 50, used 7, start
      // 3 gives limit 53 and pointer 10. A pending block survives, so it can continue in the new
      // buffer.
      g.limit = arg(2) + arg(6);
      g.pointer = arg(6) + arg(3);
      break;
    case 'E':
      // Includes words still in staging.
      arg(1) = g.pointer - g.start;
      break;
    default:
      break;
  }
}

}  // namespace

void BUFDRV(std::int32_t& fcode) {
  if (fcode == 2) {
    Interpret();
  } else if (fcode == 4) {
    Escape();
  }
}

}  // namespace quib
