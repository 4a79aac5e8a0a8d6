// Number texts of the questions: answers read as reals and integers, and the
// short text of a real for the log.
#include "commandline/numbers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "commandline/state.h"
#include "platform/format.h"
#include "runtime/text.h"

namespace cli {

double NUMPAR(std::string_view text, std::int32_t& ierr) {
  ierr = 0;
  const std::int32_t l = runtime::LENNUL(text);
  if (l == 0) return 0.0;
  const std::string_view field = text.substr(0, static_cast<std::size_t>(l));
  if (std::none_of(field.begin(), field.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    ierr = -3;
    return 0.0;
  }
  // One real input field of width L without implied decimals (Dw.0).
  const std::string format = "(D" + std::to_string(l) + ".0)";
  double value = 0.0;
  const platform::InItem items[] = {&value};
  const int rc = platform::FormatReadText(format, field, items);
  if (rc != 0) {
    ierr = rc > 0 ? rc : 64;
    return 0.0;
  }
  return value;
}

float REAPAR(std::string_view text, std::int32_t& ierr) {
  return static_cast<float>(NUMPAR(text, ierr));
}

std::int32_t INTPAR(std::string_view text, std::int32_t& ierr) {
  const double v = NUMPAR(text, ierr);
  if (ierr != 0) return 0;
  // The bound is kept as a single-precision real; an int32 cannot go past 2147483647.
  const double bound = std::min(static_cast<double>(CLICOM().largest_integer), 2147483647.0);
  if (std::fabs(v) > bound) {
    ierr = -1;
    return v < 0 ? -static_cast<std::int32_t>(bound) : static_cast<std::int32_t>(bound);
  }
  const double whole = std::trunc(v);
  if (whole != v) ierr = -2;
  return static_cast<std::int32_t>(whole);
}

std::array<char, 24> REATXT(float value) {
  const platform::OutItem items[] = {value};
  const std::string edited = platform::FormatOne("(G24.7)", items);
  std::string s(runtime::TrimmedText(edited));
  const std::size_t first = s.find_first_not_of(' ');
  s = first == std::string::npos ? std::string() : s.substr(first);
  const std::size_t e = s.find_first_of("ED");
  std::string mantissa = s.substr(0, e);
  std::string exponent = e == std::string::npos ? std::string() : s.substr(e);
  if (exponent == "E+00") exponent.clear();
  const std::size_t dot = mantissa.find('.');
  if (dot != std::string::npos) {
    while (mantissa.size() > dot + 2 && mantissa.back() == '0') mantissa.pop_back();
  }
  std::array<char, 24> out;
  runtime::CopyText(runtime::TextRef(out.data(), out.size()), mantissa + exponent);
  return out;
}

}  // namespace cli
