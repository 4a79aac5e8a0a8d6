// Command-file driver and the driver library's version record.
#include "graphics/drivers/cmddrv.h"

#include <array>
#include <bit>
#include <cstddef>
#include <string>

#include "graphics/kernel/kstate.h"
#include "graphics/kernel/syslayer.h"
#include "platform/osfile.h"
#include "platform/units.h"

namespace quib {

namespace {

constexpr std::int32_t kRecordWords = 280;
constexpr std::int32_t kUnit = 8;
// The bytes "BIUQ" in file order.
constexpr std::int32_t kMagic = 'B' | ('I' << 8) | ('U' << 16) | ('Q' << 24);

struct CommandDriver {
  std::array<std::int32_t, kRecordWords> record{};  // word 1 always the magic
  std::int32_t index = 1;                           // last word filled
  std::int32_t two_dimensional = 1;                 // points stored without z
  std::int32_t z_omitted = 1024;
  std::int32_t open_status = 0;                     // 133 after a failed open
};
CommandDriver g;

// Writes the record (280 words, little-endian) as one unformatted record and,
// once written, clears words 2-280, so that a reader of the last record finds
// no stale instructions of the record before. A failed write keeps the words:
// the caller goes on from the words it kept. 0 or the I/O status.
int WriteRecord() {
  std::array<std::byte, 4 * kRecordWords> bytes{};
  for (std::int32_t i = 0; i < kRecordWords; ++i) {
    const auto w = static_cast<std::uint32_t>(g.record[i]);
    for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<std::byte>((w >> (8 * k)) & 255);
  }
  // Flushed at once, so that a failed write is seen by the call that made it.
  int st = platform::WriteUnformatted(kUnit, bytes);
  if (st == 0) st = platform::FlushUnit(kUnit);
  if (st == 0) std::fill(g.record.begin() + 1, g.record.end(), 0);
  return st;
}

void Terminal(std::string_view line) {
  platform::FlushUnit(6);  // what the program has written to standard output comes first
  const std::string text = " " + std::string(line) + "\n";
  platform::OsWrite(1, std::as_bytes(std::span<const char>(text.data(), text.size())), nullptr);
}

// The answer to a prompt: the next record of unit 5, read through the same
// stream as the program's own unit-5 reads, so that input they have buffered
// is not lost. End of input or a read error gives an empty answer.
std::string TerminalLine() {
  std::string line;
  if (platform::ReadRecord(5, line) != 0) line.clear();
  return line;
}

void Open() {
  std::array<char, 50> name;
  name.fill(' ');
  std::array<std::int32_t, 1> len{};
  std::array<std::span<char>, 1> texts = {std::span<char>(name)};
  DEVPAR({}, 0, {}, 0, len, texts, 1);
  if (len[0] == 0) {
    Terminal("Name of file where QUIB-F commands are to be stored:");
    const std::string answer = TerminalLine();
    name.fill(' ');
    std::copy_n(answer.begin(), std::min<std::size_t>(answer.size(), name.size()), name.begin());
  }
  platform::OpenParams p;
  p.file = std::string(name.data(), name.size());
  p.status = platform::OpenStatus::kUnknown;
  p.access = platform::Access::kSequential;
  p.form = platform::Form::kUnformatted;
  // An all-blank name is refused by the open (status 43).
  if (platform::OpenUnit(kUnit, p) != 0) {
    Terminal("Error when opening file");
    g.open_status = 133;
  } else {
    g.open_status = 0;
  }
}

void Interpret() {
  InterfaceBlock& b = IFB();
  std::int32_t n = b(kWordCount);
  std::int32_t first = b(kInstruction);
  if ((first & 15) == 5 && g.two_dimensional == 1 && (first & g.z_omitted) == 0) {
    n -= 1;
    first += g.z_omitted;
  }
  const std::int32_t kept = g.index;
  for (std::int32_t i = 0; i < n; ++i) {
    g.index += 1;
    g.record[g.index - 1] = i == 0 ? first : b(kInstruction + i);
    if (g.index == kRecordWords) {
      if (WriteRecord() != 0) {
        b(kStatus) = -1;
        g.index = kept;
        return;
      }
      g.index = 1;
    }
  }
}

void Escape() {
  InterfaceBlock& b = IFB();
  auto arg = [&](int k) -> std::int32_t& { return b(kEscapeWord + k); };
  switch (b(kEscapeWord) & 63) {
    case 0:
      arg(6) = 9;
      if (arg(9) == 1) g.two_dimensional = 0;
      Open();
      break;
    case 1: {
      const float answers[6] = {1.0f, 1.0f, 1.0f, 1.0f, std::bit_cast<float>(std::uint32_t{0x3B0039B3}), 0.001f};
      for (std::int32_t i = 0; i < arg(3) && i < 6; ++i) b.SetFloat(kAnswer + i, answers[i]);
      break;
    }
    case 3:
      arg(1) = g.open_status;
      g.open_status = 0;
      break;
    default:
      break;
  }
}

}  // namespace

void CMDDRV(std::int32_t& fcode) {
  switch (fcode) {
    case 1:
      g = CommandDriver{};
      g.record[0] = kMagic;
      break;
    case 2:
      Interpret();
      break;
    case 4:
      Escape();
      break;
    default:
      if (WriteRecord() != 0) IFB()(kStatus) = -1;
      platform::CloseUnit(kUnit);
      break;
  }
}

void DRVVER(runtime::TextRef ident, runtime::TextRef title, runtime::TextRef version,
            runtime::TextRef impupd, runtime::TextRef further, runtime::TextRef date) {
  runtime::CopyText(ident, "QUIBDRV");
  runtime::CopyText(title, "QUIB driver library");
  runtime::CopyText(version, "1.3-01");
  runtime::CopyText(impupd, " ");
  runtime::CopyText(further, " ");
  runtime::CopyText(date, "10-FEB-2004");
}

}  // namespace quib
