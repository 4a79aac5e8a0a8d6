// Number and date texts: strict parsing of integers and reals, the tolerant
// date parser, and the texts of integers, tidied reals and dates.
#include "runtime/numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace runtime {

namespace {

// Default formats of the two real-text routines: none until first use or set.
struct RealFormats {
  String single_fmt;  // "%.Ng" for single precision, or a format that was set
  String double_fmt;  // the same for double precision
};
RealFormats formats;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper_alnum(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z'); }

// Length of the decimal number at the start of s: [sign] digits [. digits]
// [e [sign] digits], at least one mantissa digit; 0 when there is none. An
// exponent letter without digits is not part of the number.
std::size_t number_length(const char* s) {
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  std::size_t digits = 0;
  while (is_digit(s[i])) ++i, ++digits;
  if (s[i] == '.') {
    ++i;
    while (is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (s[i] == 'e' || s[i] == 'E') {
    std::size_t j = i + 1;
    if (s[j] == '+' || s[j] == '-') ++j;
    if (is_digit(s[j])) {
      while (is_digit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

// Digits of precision of the working arithmetic: v goes 1, 0.1, 0.01, ... in
// type T until 1 + v equals 1; N = K - 2 for K divisions (K - 1 when K <= 2).
template <typename T>
String computed_format() {
  volatile T v = 1;
  std::int32_t k = 0;
  do {
    v = static_cast<T>(v * static_cast<T>(0.1));
    ++k;
  } while (static_cast<T>(1 + v) != static_cast<T>(1));
  std::int32_t n = k <= 2 ? k - 1 : k - 2;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%%.%dg", n);
  return String::copy_of(buf);
}

// True when fmt is a printf format with exactly one floating conversion for a
// double (flags, width and precision as digits, optional "l") and no "*".
bool safe_real_format(const char* fmt) {
  std::int32_t conversions = 0;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (is_digit(*p)) ++p;
    if (*p == '.') {
      ++p;
      while (is_digit(*p)) ++p;
    }
    if (*p == 'l') ++p;
    if (!*p || !std::strchr("eEfFgGaA", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

std::int32_t set_format(String& slot, StrRef fmt, String (*compute)()) {
  if (fmt.none()) {
    String f = compute();
    if (f.none()) return 0;
    slot = std::move(f);
    return 1;
  }
  if (!safe_real_format(fmt.get())) return 0;
  String f = str_dup(fmt);
  if (f.none()) return 0;
  slot = std::move(f);
  return 1;
}

// x written with fmt (a checked real format) and tidied.
String write_real(const String& fmt, double x) {
  if (fmt.none()) return String();
  int len = std::snprintf(nullptr, 0, fmt.c_str(), x);
  if (len < 0) return String();
  String raw = String::alloc(static_cast<std::size_t>(len));
  if (raw.none()) return raw;
  std::snprintf(raw.data(), static_cast<std::size_t>(len) + 1, fmt.c_str(), x);
  return real_text_tidy(raw);
}

struct MonthName {
  const char* name;
  std::int32_t month;
};

// Tried in this order; the first name that the typed run begins fits.
constexpr MonthName kMonthNames[] = {
    {"JANUARY", 1}, {"FEBRUARY", 2}, {"MARCH", 3},     {"MARTS", 3},     {"APRIL", 4},
    {"MAY", 5},     {"MAJ", 5},      {"JUNE", 6},      {"JUNI", 6},      {"JULY", 7},
    {"JULI", 7},    {"AUGUST", 8},   {"SEPTEMBER", 9}, {"OCTOBER", 10},  {"OKTOBER", 10},
    {"NOVEMBER", 11}, {"DECEMBER", 12}};

constexpr const char* kMonthCaps[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Reads the integer of s[from, to) with str_to_int.
bool run_to_int(const char* s, std::size_t from, std::size_t to, std::int32_t* out) {
  String run = String::copy_of(std::string_view(s + from, to - from));
  return !run.none() && str_to_int(run, out) == 1;
}

}  // namespace

std::int32_t str_to_double(StrRef s, double* pd) noexcept {
  if (s.none() || !pd || str_is_blank(s) || !std::strchr("0123456789.+-", *s.get())) return 0;
  // Exponents written with D (1.5D3) are read as E.
  String copy = str_dup(s);
  if (copy.none()) return 0;
  for (char* p = copy.data(); *p; ++p)
    if (*p == 'd' || *p == 'D') *p = 'e';
  std::size_t len = number_length(copy.c_str());
  char* rest = copy.data() + len;
  double value = 0.0;
  if (len > 0) {
    char saved = *rest;
    *rest = '\0';  // convert exactly the decimal number, nothing the C library adds
    value = std::strtod(copy.c_str(), nullptr);
    *rest = saved;
  }
  *pd = value;
  if (!str_is_blank(rest)) return 0;  // only white space may follow
  if (len == 0) return 0;
  if (!(value > -1.7976931348623157e308 && value < 1.7976931348623157e308)) return 0;
  return 1;
}

std::int32_t str_to_float(StrRef s, float* pf) noexcept {
  double v = 0.0;
  if (!pf || str_to_double(s, &v) != 1) return 0;
  if (!(v > -3.4028234663852886e38 && v < 3.4028234663852886e38)) return 0;
  *pf = static_cast<float>(v);
  return 1;
}

std::int32_t str_to_int(StrRef s, std::int32_t* pi) noexcept {
  double v = 0.0;
  if (!pi || str_to_double(s, &v) != 1) return 0;
  if (v != std::ceil(v)) return 0;
  if (!(v < 2147483647.0 && v > -2147483647.0)) return 0;
  *pi = static_cast<std::int32_t>(v);
  return 1;
}

std::int32_t date_parse(StrRef s, std::int32_t* pday, std::int32_t* pmonth,
                        std::int32_t* pyear) noexcept {
  if (!pday || !pmonth || !pyear) return 0;
  String trimmed = str_trim_dup(s);
  if (trimmed.none()) return 0;
  String caps = str_upper_dup(trimmed);
  if (caps.none()) return 0;
  const char* t = caps.c_str();

  // Day: a run of digits that text must follow.
  std::size_t i = 0;
  while (is_digit(t[i])) ++i;
  std::int32_t day = 0;
  if (i == 0 || t[i] == '\0' || !run_to_int(t, 0, i, &day)) return 0;
  ++i;  // the separator, whatever it is

  // Month: a run of letters and digits that text must follow.
  std::size_t m0 = i;
  while (is_upper_alnum(t[i])) ++i;
  if (i == m0 || t[i] == '\0') return 0;
  std::int32_t month = 0;
  std::size_t run = i - m0;
  if (run_to_int(t, m0, i, &month)) {
    if (month < 1 || month > 12) return 0;
  } else {
    month = 0;
    for (const MonthName& mn : kMonthNames) {
      if (run <= std::strlen(mn.name) && std::strncmp(t + m0, mn.name, run) == 0) {
        month = mn.month;
        break;
      }
    }
    if (month == 0) return 0;
  }
  ++i;  // the separator

  // Year: a run of digits; whatever follows it is ignored.
  std::size_t y0 = i;
  while (is_digit(t[i])) ++i;
  std::int32_t year = 0;
  if (i == y0 || !run_to_int(t, y0, i, &year)) return 0;

  *pday = day;
  *pmonth = month;
  *pyear = year;
  return 1;
}

String int_text(std::int32_t i) noexcept {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", i);
  return String::copy_of(buf);
}

String real_text_single(double x) noexcept {
  if (formats.single_fmt.none() && !real_format_single(nullptr)) return String();
  return write_real(formats.single_fmt, x);
}

String real_text_double(double x) noexcept {
  if (formats.double_fmt.none() && !real_format_double(nullptr)) return String();
  return write_real(formats.double_fmt, x);
}

std::int32_t real_format_single(StrRef fmt) noexcept {
  return set_format(formats.single_fmt, fmt, computed_format<float>);
}

std::int32_t real_format_double(StrRef fmt) noexcept {
  return set_format(formats.double_fmt, fmt, computed_format<double>);
}

String real_text_tidy(StrRef t) noexcept {
  if (t.none()) return String();
  const char* s = t.get();
  if (!std::strpbrk(s, "0123456789")) return str_dup(t);  // inf, nan: nothing to tidy
  std::size_t len = std::strlen(s);
  std::size_t epos = std::strcspn(s, "eE");
  // The exponent counts only when one of its digits is not 0.
  bool has_exp = false;
  for (std::size_t i = epos; i < len; ++i)
    if (is_digit(s[i]) && s[i] != '0') has_exp = true;
  std::size_t mend = epos;
  bool has_point = std::memchr(s, '.', epos) != nullptr;
  if (has_point)
    while (mend > 0 && s[mend - 1] == '0') --mend;
  const char* tail = "";
  if (!has_point) tail = ".0";
  else if (mend > 0 && s[mend - 1] == '.') tail = "0";
  std::size_t tlen = std::strlen(tail);
  std::size_t elen = has_exp ? len - epos : 0;
  String r = String::alloc(mend + tlen + elen);
  if (r.none()) return r;
  char* out = r.data();
  std::memcpy(out, s, mend);
  std::memcpy(out + mend, tail, tlen);
  if (elen) std::memcpy(out + mend + tlen, s + epos, elen);
  return r;
}

String date_text(std::int32_t day, std::int32_t month, std::int32_t year) noexcept {
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1) return String();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%s-%d", day, kMonthCaps[month - 1], year);
  return String::copy_of(buf);
}

}  // namespace runtime
