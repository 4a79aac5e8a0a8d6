// Dates and times of the environment library: today's date, the time of day,
// the numeric and month-name forms of a date, and Julian day numbers.
#include "runtime/dates.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "runtime/files.h"

namespace runtime {
namespace {

ClockReading SystemClock();

// The clock the routines read.
struct ClockBlock {
  ClockSource source = SystemClock;  // set by SetClockSource
};
ClockBlock clock_block;

// The month names, three letters each: month MM is at positions 3*MM-2..3*MM.
constexpr std::string_view kMonths = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

// Reads an unsigned integer field as the run time's integer input does:
// blanks are ignored and an all-blank field is 0. Anything other than a digit
// or a blank makes the field unreadable (nullopt).
std::optional<std::int32_t> ReadField(std::string_view field) {
  std::int32_t value = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Character k (1-based) of `s`, a blank beyond its end.
char At(std::string_view s, std::size_t k) { return k <= s.size() ? s[k - 1] : ' '; }

// s(first:last), 1-based inclusive, blank-padded beyond the end of `s`.
std::string Sub(std::string_view s, std::size_t first, std::size_t last) {
  std::string r;
  for (std::size_t k = first; k <= last; ++k) r += At(s, k);
  return r;
}

// Month name of month number mm; REQUIRES 1 <= mm <= 12.
std::string_view MonthName(std::int32_t mm) { return kMonths.substr(3 * (mm - 1), 3); }

// Month number of a three-letter name (exact, upper case), 0 when it is none.
std::int32_t MonthNumber(std::string_view name) {
  for (std::int32_t mm = 1; mm <= 12; ++mm) {
    if (MonthName(mm) == name) return mm;
  }
  return 0;
}

// YYYYMMDD of a date (the year's last four digits).
std::string DateDigits(std::int32_t y, std::int32_t m, std::int32_t d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", static_cast<int>(y % 10000),
                static_cast<int>(m), static_cast<int>(d));
  return buf;
}

// Two digits with a leading zero.
std::string TwoDigits(std::int32_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(v % 100));
  return buf;
}

// The day as two characters; a blank first digit becomes 0.
std::string DayDigits(std::string_view in) {
  std::string dd = Sub(in, 1, 2);
  if (dd[0] == ' ') dd[0] = '0';
  return dd;
}

// Julian day number of a valid Gregorian date, divisions truncating.
std::int64_t DayNumber(std::int64_t y, std::int64_t m, std::int64_t d) {
  return 367 * y - (7 * (y + (m + 9) / 12)) / 4 + (275 * m) / 9 + d + 1721014;
}

// One date of DATCNV, taken apart.
struct ParsedDate {
  std::int32_t form = 0;  // 1 numeric, 2 month-name
  std::int64_t day_number = 0;
  std::string text;       // YYYYMMDD
};

// Reads DATE as DATCNV does: its first 11 characters, in upper case.
std::optional<ParsedDate> ParseDate(std::string_view date) {
  std::string text = PaddedString(date, 11);
  UPCASE(text);
  // The rest from a blank at position 3 or later on is ignored.
  const std::size_t blank = text.find(' ', 2);
  if (blank != std::string::npos) text.resize(blank);
  ParsedDate p;
  std::optional<std::int32_t> y, m, d;
  switch (LENTRM(text)) {
    case 11:
      p.form = 2;
      m = MonthNumber(Sub(text, 4, 6));
      d = ReadField(Sub(text, 1, 2));
      y = ReadField(Sub(text, 8, 11));
      break;
    case 8:
      p.form = 1;
      y = ReadField(Sub(text, 1, 4));
      m = ReadField(Sub(text, 5, 6));
      d = ReadField(Sub(text, 7, 8));
      break;
    default:
      return std::nullopt;
  }
  if (!y || !m || !d) return std::nullopt;
  if (*m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
  p.text = DateDigits(*y, *m, *d);
  p.day_number = DayNumber(*y, *m, *d);
  return p;
}

}  // namespace

namespace {
ClockReading SystemClock() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  ClockReading r;
  r.year = tm.tm_year + 1900;
  r.month = tm.tm_mon + 1;
  r.day = tm.tm_mday;
  r.hour = tm.tm_hour;
  r.minute = tm.tm_min;
  r.second = tm.tm_sec;
  return r;
}
}  // namespace

ClockReading ReadClock() { return clock_block.source(); }

void SetClockSource(ClockSource source) {
  clock_block.source = source != nullptr ? source : SystemClock;
}

void GETDT8(TextRef date) {
  const ClockReading r = ReadClock();
  date.assign(DateDigits(r.year, r.month, r.day));
}

void GETDAT(TextRef date) { GETDT8(date); }

void DATTOD(TextRef date) {
  char today[8];
  GETDT8(today);
  date.fill(' ');
  DATFMT(std::string_view(today, sizeof today), date);
}

void NOWTIM(TextRef time) {
  ClockReading r = ReadClock();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(r.hour),
                static_cast<int>(r.minute), static_cast<int>(r.second));
  time.assign(buf);
}

void DATFMT(std::string_view in, TextRef out) {
  std::size_t len = static_cast<std::size_t>(LENTRM(in));
  if (len > 1) {
    // Only the first word counts: the characters before a blank after position 1.
    std::size_t blank = in.substr(1, len - 1).find(' ');
    if (blank != std::string_view::npos) len = blank + 1;
  }
  const std::size_t n = out.size();
  std::string result;
  if ((len == 6 && n >= 9) || (len == 8 && n >= 11)) {
    const std::size_t m0 = len == 6 ? 3 : 5;  // position of MM
    std::optional<std::int32_t> mm = ReadField(Sub(in, m0, m0 + 1));
    if (!mm || *mm < 1 || *mm > 12) return;
    result = Sub(in, m0 + 2, m0 + 3) + "-" + std::string(MonthName(*mm)) + "-" + Sub(in, 1, m0 - 1);
  } else if ((len == 9 && n >= 6) || (len == 11 && n >= 8)) {
    std::string year = len == 9 ? Sub(in, 8, 9) : Sub(in, 8, 11);
    result = year + TwoDigits(MonthNumber(Sub(in, 4, 6))) + DayDigits(in);
  } else {
    return;
  }
  out.assign(result);
}

void DATCNV(std::string_view op, std::string_view date1, TextRef date2, std::int32_t& istat) {
  std::string op_up = PaddedString(op, 20);
  UPCASE(op_up);
  std::string_view oper = TrimmedText(op_up);
  const bool dif = oper == "DIF";

  std::optional<ParsedDate> p1 = ParseDate(date1);
  if (!p1) {
    istat = -1;
    return;
  }
  std::optional<ParsedDate> p2;
  if (dif) {
    p2 = ParseDate(date2.view());
    if (!p2) {
      istat = -1;
      return;
    }
  }

  istat = 0;
  if (oper == "FORMAT") {
    istat = p1->form;
  } else if (oper == "LONG") {
    date2.fill(' ');
    if (date2.size() < 11) {
      istat = -1;
      return;
    }
    DATFMT(p1->text, date2);
  } else if (oper == "SHORT") {
    if (date2.size() < 8) {
      date2.fill(' ');
      istat = -1;
      return;
    }
    date2.assign(p1->text);
  } else if (dif) {
    istat = static_cast<std::int32_t>(p1->day_number - p2->day_number);
  } else if (oper == "JULIAN") {
    istat = static_cast<std::int32_t>(p1->day_number);
  } else {
    istat = -1;
  }
}

}  // namespace runtime
