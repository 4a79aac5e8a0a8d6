// Formatted and list-directed output: edit descriptors applied to output items.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/format.h"
#include "platform/format_parse.h"
#include "platform/iostat.h"

namespace platform {
namespace {

using fmt::Kind;
using fmt::Node;

std::string Stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

// `s` right-justified in w columns; stars when it does not fit; w 0 = as it is.
std::string RightJustify(const std::string& s, int w) {
  if (w == 0) return s;
  const auto uw = static_cast<std::size_t>(w);
  if (s.size() > uw) return Stars(w);
  return std::string(uw - s.size(), ' ') + s;
}

// printf into a string of whatever length the conversion needs.
template <typename... Args>
std::string Printf(const char* f, Args... args) {
  const int n = std::snprintf(nullptr, 0, f, args...);
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), f, args...);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

std::string EditNonFinite(double x, int w) {
  std::string s;
  if (std::isnan(x)) {
    s = "NaN";
  } else {
    s = x < 0 ? "-Infinity" : "Infinity";
    if (w > 0 && s.size() > static_cast<std::size_t>(w)) s = x < 0 ? "-Inf" : "Inf";
  }
  return RightJustify(s, w);
}

// Iw and Iw.m (m < 0: not given). w 0 is the minimal width (I0).
std::string EditInt(std::int64_t v, int w, int m) {
  const std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  std::string digits = std::to_string(mag);
  if (m == 0 && v == 0) {
    digits.clear();  // Iw.0 shows a zero as blanks
  } else if (m > 0 && digits.size() < static_cast<std::size_t>(m)) {
    digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  }
  if (v < 0) digits.insert(0, 1, '-');
  return RightJustify(digits, w);
}

// Fw.d with scale factor k (the value is multiplied by 10**k). The zero before
// the point of a value below 1 is dropped when the field is too narrow for it.
std::string EditFixed(double x, int w, int d, int k) {
  if (!std::isfinite(x)) return EditNonFinite(x, w);
  if (w > 0 && d + 1 > w) return Stars(w);
  const double v = k != 0 ? x * std::pow(10.0, k) : x;
  std::string s = Printf("%#.*f", d, std::fabs(v));
  if (x < 0) s.insert(0, 1, '-');
  if (w == 0) return s;
  const auto uw = static_cast<std::size_t>(w);
  if (s.size() > uw) {
    const std::size_t z = x < 0 ? 1 : 0;
    if (s.size() - 1 == uw && s.compare(z, 2, "0.") == 0) {
      s.erase(z, 1);
    } else {
      return Stars(w);
    }
  }
  return RightJustify(s, w);
}

// Ew.d, Ew.dEe (e > 0) and Dw.d (letter 'D') with scale factor k. Returns false
// for a scale factor that the field cannot show (-d < k <= d+1 is needed).
bool EditExp(double x, int w, int d, int e, int k, char letter, std::string& out) {
  if (!std::isfinite(x)) {
    out = EditNonFinite(x, w);
    return true;
  }
  if (k <= -d || k > d + 1) {
    if (!(d == 0 && k == 0)) return false;
  }
  const int nsig = k > 0 ? d + 1 : d + k;
  if (nsig < 1) {  // Ew.0 without a scale factor has no digit to show
    out = Stars(w);
    return true;
  }
  std::string digits;
  int printed_exp = 0;
  if (x == 0) {
    digits.assign(static_cast<std::size_t>(nsig), '0');
  } else {
    const std::string t = Printf("%.*e", nsig - 1, std::fabs(x));  // d.ddde+XX
    const std::size_t epos = t.find('e');
    digits = t.substr(0, 1) + (epos > 2 ? t.substr(2, epos - 2) : std::string());
    printed_exp = std::atoi(t.c_str() + epos + 1) + 1 - k;
  }
  std::string mant;
  if (k <= 0) {
    mant = "0." + std::string(static_cast<std::size_t>(-k), '0') + digits;
  } else {
    mant = digits.substr(0, static_cast<std::size_t>(k)) + "." + digits.substr(static_cast<std::size_t>(k));
  }
  const int ae = std::abs(printed_exp);
  const char sign = printed_exp < 0 ? '-' : '+';
  std::string ex;
  if (e > 0) {
    std::string a = std::to_string(ae);
    if (a.size() > static_cast<std::size_t>(e)) {
      out = Stars(w);
      return true;
    }
    ex = std::string(1, letter) + sign + std::string(static_cast<std::size_t>(e) - a.size(), '0') + a;
  } else if (ae <= 999) {
    // Up to 99: the letter, sign and two digits; up to 999: sign and three digits.
    const std::string a = std::to_string(ae);
    ex = ae <= 99 ? std::string{letter, sign} + (ae < 10 ? "0" : "") + a : std::string(1, sign) + a;
  } else {
    out = Stars(w);
    return true;
  }
  std::string s = (x < 0 ? "-" : "") + mant + ex;
  const auto uw = static_cast<std::size_t>(w);
  if (s.size() > uw) {
    const std::size_t z = x < 0 ? 1 : 0;
    if (k <= 0 && s.size() - 1 == uw) {
      s.erase(z, 1);  // the optional zero before the point
    } else {
      out = Stars(w);
      return true;
    }
  }
  out = RightJustify(s, w);
  return true;
}

// The decimal exponent e of x != 0 written as 0.ddd * 10**e with `digits`
// significant digits, after rounding to them.
int DecimalExponent(double x, int digits) {
  const std::string t = Printf("%.*e", digits - 1, std::fabs(x));
  return std::atoi(t.c_str() + t.find('e') + 1) + 1;
}

// Gw.d and Gw.dEe: fixed form with d significant digits and n trailing blanks
// when 0.1 <= |x| < 10**d after rounding to d digits (and for zero), else E
// editing with the scale factor.
bool EditGeneral(double x, int w, int d, int e, int k, std::string& out) {
  if (!std::isfinite(x)) {
    out = EditNonFinite(x, w);
    return true;
  }
  const int n = e > 0 ? e + 2 : 4;
  const int fw = w - n;
  if (x == 0) {
    if (fw <= 0) {
      out = Stars(w);
      return true;
    }
    out = EditFixed(x, fw, d > 0 ? d - 1 : 0, 0) + std::string(static_cast<std::size_t>(n), ' ');
    return true;
  }
  if (d > 0 && fw > 0) {
    const int exp10 = DecimalExponent(x, d);
    if (exp10 >= 0 && exp10 <= d) {
      out = EditFixed(x, fw, d - exp10, 0) + std::string(static_cast<std::size_t>(n), ' ');
      return true;
    }
  }
  return EditExp(x, w, d, e, k, 'E', out);
}

std::string EditChar(std::string_view s, int w) {
  if (w < 0) return std::string(s);
  const auto uw = static_cast<std::size_t>(w);
  if (s.size() >= uw) return std::string(s.substr(0, uw));
  return std::string(uw - s.size(), ' ') + std::string(s);
}

// A real in the list-directed form: the REAL's 9 or the DOUBLE PRECISION's 17
// significant digits, fixed when 0.1 <= |x| < 10**digits, else one digit
// before the point and an exponent; without blanks.
std::string ListReal(double x, bool single) {
  const int d = single ? 9 : 17;
  std::string s;
  bool fixed = x == 0 || !std::isfinite(x);
  int exp10 = 1;
  if (!fixed) {
    exp10 = DecimalExponent(x, d);
    fixed = exp10 >= 0 && exp10 <= d;
  }
  if (fixed) {
    s = EditFixed(x, 0, x == 0 ? d - 1 : d - exp10, 0);  // a non-finite value edits as its name
  } else {
    EditExp(x, d + 8, d - 1, 0, 1, 'E', s);
  }
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// Edits one item under a data edit descriptor. Returns 0, 61 or 62.
int EditItem(const Node& n, const OutItem& item, int scale, std::string& field) {
  const auto* iv = std::get_if<std::int64_t>(&item);
  const auto* sv = std::get_if<std::string_view>(&item);
  const bool single = std::holds_alternative<float>(item);
  double x = 0;
  if (single) x = std::get<float>(item);
  if (const auto* dv = std::get_if<double>(&item)) x = *dv;
  const bool real = !iv && !sv;
  switch (n.kind) {
    case Kind::kInt:
      if (!iv) return kIosFormatMismatch;
      field = EditInt(*iv, n.w, n.d);
      return kIosOk;
    case Kind::kFixed:
      if (!real) return kIosFormatMismatch;
      field = EditFixed(x, n.w, n.d, scale);
      return kIosOk;
    case Kind::kExp:
    case Kind::kDouble:
      if (!real) return kIosFormatMismatch;
      return EditExp(x, n.w, n.d, n.e, scale, n.kind == Kind::kExp ? 'E' : 'D', field)
                 ? kIosOk
                 : kIosFormatSyntax;
    case Kind::kGeneral:
      if (iv) {
        field = EditInt(*iv, n.w, -1);
      } else if (sv) {
        field = EditChar(*sv, n.w == 0 ? -1 : n.w);
      } else if (n.w == 0) {
        field = ListReal(x, single);
      } else if (n.d < 0) {
        return kIosFormatSyntax;
      } else {
        return EditGeneral(x, n.w, n.d, n.e, scale, field) ? kIosOk : kIosFormatSyntax;
      }
      return kIosOk;
    case Kind::kChar:
      if (!sv) return kIosFormatMismatch;
      field = EditChar(*sv, n.w);
      return kIosOk;
    default:
      return kIosFormatSyntax;
  }
}

// The record being built, with the position of the next character (which may
// lie beyond its end after X or T editing: the gap is filled only when
// something is written there, so trailing skips add no blanks).
struct Record {
  std::string text;
  std::size_t pos = 0;
  void Put(std::string_view s) {
    if (text.size() < pos + s.size()) text.resize(pos + s.size(), ' ');
    text.replace(pos, s.size(), s);
    pos += s.size();
  }
  void Materialize() {
    if (text.size() < pos) text.resize(pos, ' ');
  }
};

}  // namespace

int FormatWrite(std::string_view format, std::span<const OutItem> items,
                std::vector<std::string>& records, bool* no_advance) {
  fmt::Format f;
  int rc = fmt::Parse(format, f);
  if (rc != kIosOk) return rc;
  if (!items.empty() && !f.has_data) return kIosInfiniteFormatLoop;
  std::vector<std::string> out;
  Record rec;
  int scale = 0;
  bool dollar = false;
  std::size_t next = 0;  // next item
  fmt::Cursor cur(f);
  bool done = false;
  while (!done) {
    const int i = cur.Next();
    if (i < 0) {
      if (next >= items.size()) break;
      out.push_back(std::move(rec.text));  // format reversion starts a new record
      rec = Record{};
      cur.Revert();
      continue;
    }
    const Node& n = f.nodes[static_cast<std::size_t>(i)];
    switch (n.kind) {
      case Kind::kLiteral:
        rec.Put(n.text);
        break;
      case Kind::kSkip:
      case Kind::kTab:
      case Kind::kTabLeft:
        rec.pos = n.Moved(rec.pos);
        break;
      case Kind::kScale:
        scale = n.n;
        break;
      case Kind::kSlash:
        out.push_back(std::move(rec.text));
        rec = Record{};
        break;
      case Kind::kColon:
        done = next >= items.size();
        break;
      case Kind::kDollar:
        dollar = true;
        break;
      default: {  // data edit descriptor
        if (next >= items.size()) {
          done = true;
          break;
        }
        std::string field;
        rc = EditItem(n, items[next], scale, field);
        if (rc != kIosOk) return rc;
        rec.Put(field);
        ++next;
        break;
      }
    }
  }
  if (dollar) rec.Materialize();
  out.push_back(std::move(rec.text));
  for (auto& r : out) records.push_back(std::move(r));
  if (no_advance) *no_advance = dollar;
  return kIosOk;
}

std::string FormatOne(std::string_view format, std::span<const OutItem> items, int* status) {
  std::vector<std::string> records;
  const int rc = FormatWrite(format, items, records);
  if (status) *status = rc;
  if (rc != kIosOk || records.empty()) return {};
  return records.front();
}

std::string ListWrite(std::span<const OutItem> items) {
  std::string s;
  for (const OutItem& item : items) {
    s += ' ';
    if (const auto* iv = std::get_if<std::int64_t>(&item)) {
      s += std::to_string(*iv);
    } else if (const auto* fv = std::get_if<float>(&item)) {
      s += ListReal(*fv, true);
    } else if (const auto* dv = std::get_if<double>(&item)) {
      s += ListReal(*dv, false);
    } else {
      s += std::get<std::string_view>(item);
    }
  }
  return s;
}

}  // namespace platform
