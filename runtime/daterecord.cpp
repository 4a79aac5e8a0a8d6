// DATE record of an interface file and the writer of one card record with its
// continuation cards and text lines.
#include "runtime/daterecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "runtime/cards.h"
#include "runtime/dates.h"
#include "runtime/files.h"
#include "runtime/text.h"
#include "runtime/values.h"

namespace runtime {
namespace {

// Where DATTXT takes the computer, user and account values from.
struct DateRecordState {
  DateRecordSystemSource source = nullptr;  // nullptr: blank values
};
DateRecordState g_state;

// ANINT of a card value as a count, clamped so that no conversion overflows.
std::int64_t Anint(float v) {
  if (!std::isfinite(v)) return 0;
  double r = std::round(static_cast<double>(v));
  return static_cast<std::int64_t>(std::clamp(r, -2147483647.0, 2147483647.0));
}

// Number of text lines that follow the card NAME with these first values.
std::int64_t TextLinesOf(std::string_view name, std::span<const float, 4> v) {
  if (TextEqual(name, "DATE") || TextEqual(name, "TEXT")) return std::max<std::int64_t>(0, Anint(v[2]));
  if (name.size() >= 2 && name.substr(0, 2) == "TD") {
    return std::max<std::int64_t>(0, Anint(v[2]) / 100 + Anint(v[3]) / 100);
  }
  return 0;
}

// Puts TEXT into LINE(first:first+width-1), cut to the width; the rest of
// that range is left as it is (blank).
void PutField(std::span<char> line, std::size_t first, std::size_t width, std::string_view text) {
  std::size_t n = std::min(text.size(), width);
  std::memcpy(line.data() + (first - 1), text.data(), n);
}

}  // namespace

void SetDateRecordSystemSource(DateRecordSystemSource source) { g_state.source = source; }

void DATTXT(std::string_view program, std::string_view version, std::string_view date,
            std::int32_t nline, std::span<char> lines, std::int32_t len) {
  if (nline <= 0 || len <= 0) return;
  std::size_t total = static_cast<std::size_t>(nline) * static_cast<std::size_t>(len);
  std::memset(lines.data(), ' ', std::min(total, lines.size()));
  if (len < kDateLineLength || nline < kDateLineCount) return;

  char today[20];
  DATTOD(today);
  char now[8];
  NOWTIM(now);
  std::string ver = std::string(TrimmedText(version)) + " " + std::string(date);
  char installation[kValKeyLength];
  VALSTO("GET", "INSTALLATION", installation);
  DateRecordSystem sys;
  if (g_state.source != nullptr) sys = g_state.source();

  struct Row {
    std::string_view label1, value1, label2, value2;
  };
  const Row rows[kDateLineCount] = {
      {"DATE:", {today, sizeof today}, "TIME:", {now, sizeof now}},
      {"PROGRAM:", program, "VERSION:", ver},
      {"COMPUTER:", sys.computer, "INSTALLATION:", {installation, sizeof installation}},
      {"USER:", sys.user, "ACCOUNT:", sys.account},
  };
  for (std::int32_t i = 0; i < kDateLineCount; ++i) {
    std::span<char> line = lines.subspan(static_cast<std::size_t>(i) * len, kDateLineLength);
    PutField(line, 9, 10, rows[i].label1);
    PutField(line, 19, 20, rows[i].value1);
    PutField(line, 39, 14, rows[i].label2);
    PutField(line, 53, 20, rows[i].value2);
    UPCASE(line);
  }
}

void RECWRT(std::int32_t iunit, bool iform, std::string_view name, std::span<const float> values,
            std::span<const char> lines, std::int32_t len, std::int32_t& istat1,
            std::int32_t& istat2) {
  istat1 = 0;
  istat2 = 0;
  std::array<float, 4> card{};
  std::copy_n(values.begin(), std::min<std::size_t>(values.size(), 4), card.begin());

  // Check the text lines before anything is written, so that a record is
  // never left without the lines its card announces.
  std::int64_t nlines = TextLinesOf(name, card);
  if (nlines > 0 && (len <= 0 || static_cast<std::int64_t>(lines.size()) / len < nlines)) {
    istat1 = -2;
    istat2 = static_cast<std::int32_t>(nlines);
    return;
  }

  std::int32_t nwrite = 0;
  auto failed = [&](int st) {
    ++nwrite;
    if (st == 0) return false;
    istat1 = st;
    istat2 = nwrite;
    return true;
  };

  if (failed(WriteCard(iunit, iform, name, card))) return;
  for (std::size_t first = 4; first < values.size(); first += 4) {
    std::array<float, 4> cont{};
    std::copy_n(values.begin() + first, std::min<std::size_t>(values.size() - first, 4), cont.begin());
    if (failed(WriteCard(iunit, iform, "", cont))) return;
  }
  for (std::int64_t k = 0; k < nlines; ++k) {
    const std::string_view line(lines.data() + k * len, static_cast<std::size_t>(len));
    const std::size_t n = std::min<std::size_t>(line.size(), kTextLineLength);
    if (failed(WriteTextLine(iunit, iform, line.substr(0, n)))) return;
  }
}

void DATREC(std::int32_t iunit, bool iform, std::string_view program, std::string_view version,
            std::string_view date, std::int32_t& istat1, std::int32_t& istat2) {
  std::array<char, kDateLineCount * kDateLineLength> lines;
  DATTXT(program, version, date, kDateLineCount, lines, kDateLineLength);
  const float values[4] = {1.0f, 0.0f, static_cast<float>(kDateLineCount),
                           static_cast<float>(kDateLineLength)};
  RECWRT(iunit, iform, "DATE", values, lines, kDateLineLength, istat1, istat2);
}

}  // namespace runtime
