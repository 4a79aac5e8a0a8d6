// Formatted input: fields of input records converted under edit descriptors.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/format.h"
#include "platform/format_parse.h"
#include "platform/iostat.h"

namespace platform {
namespace {

using fmt::Kind;
using fmt::Node;

// Digits stop accumulating once the exponent reaches this bound, so it can never pass 999999 and
// the arithmetic on it cannot overflow.
constexpr long kMaxExponent = 100000;  // larger exponents are clamped: the value is 0 or too big

// A plain range test, which ignores the locale and, unlike std::isdigit, is defined for negative
// char values.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The field's characters without blanks (blanks in numeric fields are ignored).
std::string Squeeze(std::string_view field) {
  std::string s;
  for (char c : field) {
    // Blanks between digits vanish too and never count as zeros: "1 2 3 4" becomes "1234".
    if (c != ' ' && c != '\t') s += c;
  }
  return s;
}

// A real field to the text "[-]digits e exponent". Without a point the last d
// digits are decimals; without an exponent the scale factor k divides by 10**k.
int NormalizeReal(std::string_view field, int d, int k, std::string& norm, long& magnitude) {
  const std::string s = Squeeze(field);
  norm.clear();
  magnitude = 0;
  // An all-blank field is the value zero, not an error.
  if (s.empty()) {
    norm.assign(1, '0');
    return kIosOk;
  }
  std::size_t i = 0;
  bool neg = false;
  if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
  std::string digits;
  long frac = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      digits += s[i];
      if (point) ++frac;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // At least one digit is required on either side of the point, so "+", "." and "abc" stop here.
  if (digits.empty()) return kIosInputConversion;
  long exp = 0;
  bool has_exp = false;
  if (i < s.size()) {
    const char c = s[i];
    // The letter is optional: in "1.5+3" the sign alone starts the exponent. Any other leftover
    // character, like the second point of "1.2.3", fails the digit test below.
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') ++i;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    // An exponent letter or sign with no digits after it, as in "1E", is rejected.
    if (i >= s.size()) return kIosInputConversion;
    for (; i < s.size(); ++i) {
      if (!IsDigit(s[i])) return kIosInputConversion;
      if (exp < kMaxExponent) exp = exp * 10 + (s[i] - '0');
    }
    if (eneg) exp = -exp;
    has_exp = true;
  }
  // With d = 2, "15E1" gives frac 2 and exp 1, hence 15e-1 = 1.5: the implied decimals apply even
  // when an exponent is present.
  if (!point && d > 0) frac += d;
  // Under 2P the field "300" becomes 300e-2 = 3, while "3E2" stays 300.
  if (!has_exp) exp -= k;
  const long e10 = exp - frac;
  const std::size_t lead = digits.find_first_not_of('0');
  // The value equals 0.ddd * 10**magnitude, leading zeros not counted: "1.0E39" has digits "10"
  // and e10 = 38, so magnitude is 40. All-zero digits get the minimum, so a zero with a huge
  // exponent can never pass for an overflow.
  magnitude = lead == std::string::npos ? std::numeric_limits<long>::min()
                                        : static_cast<long>(digits.size() - lead) + e10;
  norm = (neg ? "-" : "") + digits + "e" + std::to_string(e10);
  return kIosOk;
}

// Converts through the normalized text, because std::from_chars accepts neither a leading '+' nor
// a D exponent. The target is written only on success.
template <typename T>
int ReadReal(std::string_view field, int d, int k, T* target) {
  std::string norm;
  long magnitude;
  int rc = NormalizeReal(field, d, k, norm, magnitude);
  if (rc != kIosOk) return rc;
  T v{};
  const auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
  // from_chars reports too large and too small with the same code and leaves v unchanged, so the
  // sign of magnitude tells them apart.
  if (r.ec == std::errc::result_out_of_range) {
    if (magnitude > 0) return kIosInputConversion;  // overflow
    v = norm[0] == '-' ? -T(0) : T(0);              // underflow
  } else if (r.ec != std::errc() || std::isinf(v)) {
    return kIosInputConversion;
  }
  *target = v;
  return kIosOk;
}

// Parses the magnitude as unsigned 64-bit and range-checks it against T afterwards, so one path
// serves both integer sizes. A failure leaves the target as it was.
template <typename T>
int ReadInt(std::string_view field, T* target) {
  const std::string s = Squeeze(field);
  if (s.empty()) {
    *target = 0;
    return kIosOk;
  }
  std::size_t i = 0;
  bool neg = false;
  if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
  if (i >= s.size()) return kIosInputConversion;
  std::uint64_t mag = 0;
  const auto r = std::from_chars(s.data() + i, s.data() + s.size(), mag);
  // The whole field must be consumed: "12.5" stops at the point and fails, as does a magnitude
  // beyond 64 bits.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return kIosInputConversion;
  // The negative side reaches one further: for 32 bits, 2147483648 passes only with a minus sign.
  // The negation below is done unsigned, so the minimum value does not overflow.
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + (neg ? 1 : 0);
  if (mag > limit) return kIosInputConversion;
  *target = neg ? static_cast<T>(0 - mag) : static_cast<T>(mag);
  return kIosOk;
}

// A editing into a fixed-length text: a field at least as long as the text fills
// it with the field's last characters; a shorter one is blank-padded.
void ReadChar(std::string_view field, std::span<char> target) {
  const std::size_t len = target.size();
  if (field.size() >= len) {
    field = field.substr(field.size() - len);
    std::copy(field.begin(), field.end(), target.begin());
  } else {
    std::copy(field.begin(), field.end(), target.begin());
    std::fill(target.begin() + static_cast<std::ptrdiff_t>(field.size()), target.end(), ' ');
  }
}

// Width of the field that descriptor `n` takes for `item`; -1 when invalid.
int FieldWidth(const Node& n, const InItem& item) {
  // An explicit zero width, as in I0, falls through to -1, since input needs a real column count.
  if (n.w > 0) return n.w;
  if (n.w < 0 && (n.kind == Kind::kChar || n.kind == Kind::kGeneral)) {
    if (const auto* t = std::get_if<std::span<char>>(&item)) return static_cast<int>(t->size());
  }
  return -1;
}

// G takes its meaning from the item's type; the other descriptors must match the item or give
// kIosFormatMismatch.
int ReadItem(const Node& n, std::string_view field, int scale, const InItem& item) {
  Kind kind = n.kind;
  if (kind == Kind::kGeneral) {
    if (std::holds_alternative<std::span<char>>(item)) {
      kind = Kind::kChar;
    } else if (std::holds_alternative<float*>(item) || std::holds_alternative<double*>(item)) {
      kind = Kind::kFixed;
    } else {
      kind = Kind::kInt;
    }
  }
  // A missing d is stored as -1 and must count as no implied decimals.
  const int d = n.d > 0 ? n.d : 0;
  switch (kind) {
    case Kind::kInt:
      if (auto* p = std::get_if<std::int32_t*>(&item)) return ReadInt(field, *p);
      if (auto* p = std::get_if<std::int64_t*>(&item)) return ReadInt(field, *p);
      return kIosFormatMismatch;
    case Kind::kFixed:
    case Kind::kExp:
    case Kind::kDouble:
      if (auto* p = std::get_if<float*>(&item)) return ReadReal(field, d, scale, *p);
      if (auto* p = std::get_if<double*>(&item)) return ReadReal(field, d, scale, *p);
      return kIosFormatMismatch;
    case Kind::kChar:
      if (auto* p = std::get_if<std::span<char>>(&item)) {
        ReadChar(field, *p);
        return kIosOk;
      }
      return kIosFormatMismatch;
    default:
      return kIosFormatSyntax;
  }
}

}  // namespace

// Runs the format's nodes against the items, pulling records through next_record as needed. The
// first record is read even when there are no items. On an error, items already converted keep
// their new values.
int FormatRead(std::string_view format, std::span<const InItem> items,
               const std::function<int(std::string&)>& next_record) {
  fmt::Format f;
  int rc = fmt::Parse(format, f);
  if (rc != kIosOk) return rc;
  // Without a data descriptor in the reversion part, each pass would consume a record and no item.
  if (!items.empty() && !f.has_data) return kIosInfiniteFormatLoop;
  std::string rec;
  rc = next_record(rec);
  if (rc != kIosOk) return rc;
  std::size_t pos = 0;
  int scale = 0;
  std::size_t next = 0;
  fmt::Cursor cur(f);
  while (true) {
    const int i = cur.Next();
    if (i < 0) {
      // The format is exhausted: finish if the items are too, otherwise restart it on a fresh
      // record. The scale factor is deliberately not reset and carries over.
      if (next >= items.size()) break;
      rc = next_record(rec);  // format reversion reads the next record
      if (rc != kIosOk) return rc;
      pos = 0;
      cur.Revert();
      continue;
    }
    const Node& n = f.nodes[static_cast<std::size_t>(i)];
    switch (n.kind) {
      case Kind::kLiteral:
        return kIosFormatSyntax;  // a literal has no meaning in input
      case Kind::kSkip:
      case Kind::kTab:
      case Kind::kTabLeft:
        pos = n.Moved(pos);
        continue;
      case Kind::kScale:
        scale = n.n;
        continue;
      case Kind::kSlash:
        // A slash reached after the last item still reads a record, and a failure there is
        // returned.
        rc = next_record(rec);
        if (rc != kIosOk) return rc;
        pos = 0;
        continue;
      case Kind::kColon:
        if (next >= items.size()) return kIosOk;
        continue;
      case Kind::kDollar:
        continue;
      default:
        break;
    }
    // Control nodes after the last item are still acted on; the first data descriptor without an
    // item ends the read.
    if (next >= items.size()) break;
    const InItem& item = items[next];
    const int w = FieldWidth(n, item);
    if (w < 0) return n.kind == Kind::kChar ? kIosFormatMismatch : kIosFormatSyntax;
    // The record reads as if padded with blanks; what lies beyond the field stays unread.
    std::string field(static_cast<std::size_t>(w), ' ');
    // Tabs and skips can leave pos beyond the record, where rec.copy would throw; the field then
    // stays all blank.
    if (pos < rec.size()) rec.copy(field.data(), std::min(field.size(), rec.size() - pos), pos);
    rc = ReadItem(n, field, scale, item);
    if (rc != kIosOk) return rc;
    pos += static_cast<std::size_t>(w);
    ++next;
  }
  return kIosOk;
}

// Serves the text as a single record. A second request, from a slash or from reversion, gets
// kIosEof: "(I3)" with two items fills the first and then fails.
int FormatReadText(std::string_view format, std::string_view text, std::span<const InItem> items) {
  bool given = false;
  return FormatRead(format, items, [&](std::string& rec) {
    if (given) return static_cast<int>(kIosEof);
    given = true;
    rec.assign(text);
    return static_cast<int>(kIosOk);
  });
}

}  // namespace platform
