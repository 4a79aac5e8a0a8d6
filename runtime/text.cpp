// Text values: copy-and-pad, trimmed length, compare, and the text value
// utilities (case conversion, quoting, number texts, text to number).
#include "runtime/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/iostat.h"

namespace runtime {

namespace {

bool IsSignificant(char c) { return c != ' ' && c != '\0'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Writes S into TEXT from 1-based position POS on; characters that would fall
// outside TEXT are dropped.
void PlaceAt(TextRef text, std::int64_t pos, std::string_view s) {
  const auto n = static_cast<std::int64_t>(text.size());
  for (std::size_t k = 0; k < s.size(); ++k) {
    const std::int64_t p = pos + static_cast<std::int64_t>(k);
    if (p >= 1 && p <= n) text(static_cast<std::size_t>(p)) = s[k];
  }
}

// Places the number text S into TEXT(1:WIDTH) by the justification JUST
// ("C" centred, "R" right, other left) and gives the resulting NCHAR. A number
// wider than its field shows as stars, as the run time shows it, rather than
// as a cut number.
void Justify(TextRef text, std::string_view just, std::string_view s, std::int32_t width,
             std::int32_t& nchar) {
  const auto nc = static_cast<std::int32_t>(s.size());
  text.fill(' ');
  if ((just == "C" || just == "R") && nc > width) {
    std::fill(text.data(), text.data() + width, '*');
    nchar = width;
  } else if (just == "C") {
    PlaceAt(text, (width - nc) / 2 + 1, s);
    nchar = width;
  } else if (just == "R") {
    PlaceAt(text, width - nc + 1, s);
    nchar = width;
  } else {
    PlaceAt(text, 1, s);
    nchar = nc;
  }
}

std::int32_t ClampWidth(std::int32_t width, TextRef text) {
  return std::clamp<std::int32_t>(width, 0, static_cast<std::int32_t>(text.size()));
}

}  // namespace

// ---- Helpers -------------------------------------------------------------

void TextRef::assign(std::string_view src) const { CopyText(*this, src); }

void TextRef::fill(char c) const { std::fill(s_.begin(), s_.end(), c); }

void CopyText(TextRef dst, std::string_view src) {
  const std::size_t n = std::min(dst.size(), src.size());
  if (n > 0) std::memmove(dst.data(), src.data(), n);
  std::fill(dst.data() + n, dst.data() + dst.size(), ' ');
}

std::string PaddedString(std::string_view s, std::size_t len) {
  std::string out(len, ' ');
  std::copy_n(s.begin(), std::min(len, s.size()), out.begin());
  return out;
}

std::string_view TrimmedText(std::string_view s) {
  return s.substr(0, static_cast<std::size_t>(LENNUL(s)));
}

std::string_view WithoutTrailingBlanks(std::string_view s) {
  const std::size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view() : s.substr(0, n + 1);
}

int CompareText(std::string_view a, std::string_view b) {
  // The common length byte by byte (unsigned, as memcmp compares), then the rest of
  // the longer text against the blanks that pad the shorter.
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    const int c = std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  const bool a_longer = a.size() > common;
  std::string_view rest = (a_longer ? a : b).substr(common);
  // Long runs of padding blanks (the tails of fixed-length texts) a block at a time.
  static constexpr std::string_view kBlanks = "                                ";  // 32
  while (rest.size() >= kBlanks.size() && std::memcmp(rest.data(), kBlanks.data(), kBlanks.size()) == 0) {
    rest.remove_prefix(kBlanks.size());
  }
  for (const char ch : rest) {
    const auto c = static_cast<unsigned char>(ch);
    if (c != ' ') return (c < ' ') == a_longer ? -1 : 1;
  }
  return 0;
}

bool TextEqual(std::string_view a, std::string_view b) {
  // Most comparisons of names differ in their first character (blank when empty).
  if ((a.empty() ? ' ' : a[0]) != (b.empty() ? ' ' : b[0])) return false;
  return CompareText(a, b) == 0;
}

// ---- Trimmed length and first position -----------------------------------

std::int32_t LENNUL(std::string_view text) {
  for (std::size_t i = text.size(); i >= 1; --i) {
    if (IsSignificant(text[i - 1])) return static_cast<std::int32_t>(i);
  }
  return 0;
}

std::int32_t FSTNBL(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsSignificant(text[i])) return static_cast<std::int32_t>(i + 1);
  }
  return static_cast<std::int32_t>(text.size() + 1);
}

// ---- CASCNV ----------------------------------------------------------------

void CASCNV(TextRef text, std::string_view mode) {
  const char k1 = mode.size() >= 1 ? ToUpper(mode[0]) : ' ';
  const char k2 = mode.size() >= 2 ? ToUpper(mode[1]) : ' ';
  const auto len = static_cast<std::int32_t>(text.size());
  const std::int32_t l = LENNUL(text);
  const std::int32_t f = FSTNBL(text);
  const std::int32_t n = std::max(l - f + 1, 0);  // significant span, 0 for a blank text

  if (k1 == 'U') {
    for (char& c : text.span()) c = ToUpper(c);
  } else if (k1 == 'L' && k2 == 'O') {
    for (char& c : text.span()) c = ToLower(c);
  } else if (k1 == 'I') {
    // A text that already holds lower case is taken as written by hand.
    if (std::any_of(text.span().begin(), text.span().end(), IsLower)) return;
    for (std::int32_t i = 2; i <= len; ++i) {
      if (IsUpper(text(i)) && text(i - 1) != ' ') text(i) = ToLower(text(i));
    }
  } else if (k1 == 'L' && k2 == 'E') {
    if (f < 2) return;
    for (std::int32_t i = 0; i < n; ++i) text(1 + i) = text(f + i);
    for (std::int32_t i = n + 1; i <= l; ++i) text(i) = ' ';
  } else if (k1 == 'R') {
    if (l >= len) return;
    // Copied from the right end first so that the overlap does no harm.
    for (std::int32_t i = n - 1; i >= 0; --i) text(len - n + 1 + i) = text(f + i);
    for (std::int32_t i = 1; i <= len - n; ++i) text(i) = ' ';
  } else if (k1 == 'C') {
    const std::int32_t spare = len - n;
    std::int32_t start = spare / 2 + 1;
    if (spare % 2 == 1 && mode.size() >= 7 && (mode[6] == 'L' || mode[6] == 'l')) ++start;
    if (start == f || n == 0) return;
    if (start > f) {
      for (std::int32_t i = n - 1; i >= 0; --i) text(start + i) = text(f + i);
      for (std::int32_t i = 1; i <= start - 1; ++i) text(i) = ' ';
    } else {
      for (std::int32_t i = 0; i < n; ++i) text(start + i) = text(f + i);
      for (std::int32_t i = start + n; i <= l; ++i) text(i) = ' ';
    }
  } else if (k1 == '+' && k2 == 'H') {
    for (std::int32_t i = f + 1; i <= l - 1; ++i) {
      if (text(i) == ' ') text(i) = '-';
    }
  } else if (k1 == '-' && k2 == 'H') {
    for (std::int32_t i = f + 1; i <= l - 1; ++i) {
      if (text(i) == '-') text(i) = ' ';
    }
  } else if (k1 == 'X' && k2 == ':') {
    const std::string_view excluded = mode.substr(2);
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (excluded.find(text[i]) == std::string_view::npos) text[out++] = text[i];
    }
    std::fill(text.data() + out, text.data() + text.size(), ' ');
  } else if (k1 == '-' && k2 == 'T') {
    for (char& c : text.span()) {
      if (c == '\t') c = ' ';
    }
  }
}

// ---- QUOTXT ----------------------------------------------------------------

void QUOTXT(std::string_view text, TextRef out) {
  const std::int32_t l = LENNUL(text);
  const std::string_view body = text.substr(0, static_cast<std::size_t>(l));
  if (l > 0 && text[l - 1] == '\'' && text[FSTNBL(text) - 1] == '\'') {
    CopyText(out, text);  // already quoted
    return;
  }
  if (body.find(' ') == std::string_view::npos) {
    CopyText(out, text);
    return;
  }
  std::string quoted = "'";
  for (char c : body) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += '\'';
  CopyText(out, quoted);
}

// ---- INTCHR ----------------------------------------------------------------

void INTCHR(std::int32_t iword, TextRef ch4) {
  const auto u = static_cast<std::uint32_t>(iword);
  const char bytes[4] = {static_cast<char>((u >> 24) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
                         static_cast<char>((u >> 8) & 0xFF), static_cast<char>(u & 0xFF)};
  CopyText(ch4, std::string_view(bytes, 4));
}

// ---- NUMTXT ----------------------------------------------------------------

namespace {

constexpr std::size_t kNumBuffer = 24;

// Form "P": picks fixed or exponent form and the digits, writes VALUE with
// (1PGww.dd) into B and tidies it. Returns the write status.
int AutomaticPrecision(float value, std::int32_t ndig, std::size_t text_len, std::string& b) {
  std::int32_t nd = ndig == 0 ? 6 : std::min(ndig, 35);
  const double xa = std::fabs(static_cast<double>(value));
  const auto text_w = static_cast<std::int32_t>(std::min<std::size_t>(text_len, 1000));
  bool exponent = xa != 0.0 && (xa < 0.1 || xa > std::pow(10.0, nd));
  std::int32_t w = 0;
  if (!exponent) {
    const std::int32_t c = value < 0 ? 5 : 4;
    w = std::min(text_w + c, 24);
    if (nd > w - c) {
      nd = w - c;
      if (xa > std::pow(10.0, nd)) exponent = true;
    }
  }
  if (exponent) {
    w = std::min(text_w, 24);
    const std::int32_t c = value < 0 ? 7 : 6;
    nd = std::min(nd, w - c);
  }
  nd = std::max(nd, 0);
  char format[32];
  std::snprintf(format, sizeof format, "(1PG%02d.%02d)", w, nd);
  const platform::OutItem item = value;
  int status = 0;
  const std::string rec = platform::FormatOne(format, std::span(&item, 1), &status);
  if (status != 0) return status;
  if (rec.size() > kNumBuffer) return platform::kIosRecordOverflow;
  b = PaddedString(rec, kNumBuffer);

  // Tidying, on 1-based positions of B(1:24).
  auto at = [&](std::size_t p) { return b[p - 1]; };
  std::size_t f = 25;
  for (std::size_t p = 1; p <= 24; ++p) {
    if (at(p) != ' ') { f = p; break; }
  }
  std::size_t ep = 25;
  for (std::size_t p = f; p <= 24; ++p) {
    if (at(p) == 'E' || at(p) == ' ') { ep = p; break; }
  }
  std::size_t dot = 23;
  for (std::size_t p = ep - 1; p >= 1 && p >= f; --p) {
    if (at(p) == '.') { dot = p; break; }
  }
  if (ep <= 21 && b.compare(ep - 1, 4, "E+00") == 0) b.replace(ep - 1, 4, "    ");
  std::size_t z = 0;  // last position before EP that is not "0"
  for (std::size_t p = ep - 1; p >= 1; --p) {
    if (at(p) != '0') { z = p; break; }
  }
  std::string r;
  auto append = [&](std::size_t from, std::size_t to) {  // B(from:to), empty when to < from
    for (std::size_t p = from; p <= to && p <= 24; ++p) r += at(p);
  };
  append(f, dot + 1);
  append(dot + 2, z);
  append(ep, 24);
  b = PaddedString(r, kNumBuffer);
  return 0;
}

}  // namespace

void NUMTXT(float value, std::string_view just, std::string_view form, std::int32_t ndig,
            TextRef text, std::int32_t width, std::int32_t& nchar) {
  width = ClampWidth(width, text);
  std::string b;
  std::size_t first = 1;  // where the number starts in B
  std::int32_t nc = 0;
  int status = 0;
  if (!form.empty() && form[0] == 'P') {
    status = AutomaticPrecision(value, ndig, text.size(), b);
    if (status == 0) {
      const std::size_t blank = b.find(' ');
      nc = blank == std::string::npos ? 24 : static_cast<std::int32_t>(blank);
    }
  } else if (!form.empty() && form[0] == '(') {
    const platform::OutItem item = value;
    const std::string rec = platform::FormatOne(form, std::span(&item, 1), &status);
    if (status == 0 && rec.size() > kNumBuffer) status = platform::kIosRecordOverflow;
    if (status == 0) {
      b = PaddedString(rec, kNumBuffer);
      first = static_cast<std::size_t>(FSTNBL(b));
      nc = std::max(LENNUL(b) - FSTNBL(b) + 1, 0);
    }
  } else {
    // Neither form: no number to show.
    text.fill(' ');
    nchar = 0;
    return;
  }
  if (status != 0) {
    std::fill(text.data(), text.data() + width, '*');
    nchar = width;
    return;
  }
  const std::string_view s = std::string_view(b).substr(first - 1, static_cast<std::size_t>(nc));
  Justify(text, just, s, width, nchar);
}

// ---- INTTXT ----------------------------------------------------------------

void INTTXT(std::int32_t ival, std::string_view just, TextRef text, std::int32_t width,
            std::int32_t& nchar) {
  width = ClampWidth(width, text);
  char digits[32];
  const int nc = std::snprintf(digits, sizeof digits, "%d", ival);  // at most 11 characters
  const std::string_view s(digits, static_cast<std::size_t>(nc));
  if (just == "Z") {
    Justify(text, "R", s, width, nchar);
    if (nc > width) return;  // stars
    if (ival < 0) {
      if (width >= 1) text(1) = '-';
      for (std::int32_t i = 2; i <= width - nc + 1; ++i) text(i) = '0';
    } else {
      for (std::int32_t i = 1; i <= width - nc; ++i) text(i) = '0';
    }
    nchar = width;
    return;
  }
  Justify(text, just, s, width, nchar);
}

// ---- ABBTXT ----------------------------------------------------------------

void ABBTXT(TextRef text, std::int32_t maxlen) {
  std::int32_t l = LENNUL(text);
  if (l <= maxlen) return;

  struct Word {
    std::int32_t start;  // first position
    std::int32_t len;    // length, shortened as the words are cut
  };
  constexpr int kMaxWords = 10;
  std::vector<Word> words;
  auto is_sep = [&](std::int32_t p) { return text(p) == ' ' || text(p) == '-'; };
  for (std::int32_t p = 1; p <= l;) {
    if (is_sep(p)) { ++p; continue; }
    if (words.size() + 1 == kMaxWords) {  // the 10th word runs to the end
      words.push_back({p, l - p + 1});
      break;
    }
    std::int32_t e = p;
    while (e + 1 <= l && !is_sep(e + 1)) ++e;
    words.push_back({p, e - p + 1});
    p = e + 1;
  }
  if (words.size() < 2) return;

  // Long words by decreasing length; equal lengths keep their text order.
  std::vector<std::size_t> list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].len > 4) list.push_back(i);
  }
  std::stable_sort(list.begin(), list.end(),
                   [&](std::size_t a, std::size_t b) { return words[a].len > words[b].len; });

  while (!list.empty()) {
    const std::int32_t m = words[list[0]].len;
    std::size_t j = 0;
    while (j < list.size() && words[list[j]].len == m) ++j;
    const std::int32_t next = j < list.size() ? std::max(words[list[j]].len, 4) : 4;
    const std::int32_t d = m - next;
    const std::int32_t excess = l - maxlen;
    const auto jj = static_cast<std::int32_t>(j);
    if (static_cast<std::int64_t>(excess) <= static_cast<std::int64_t>(jj) * d) {
      const std::int32_t q = excess / jj;
      const std::int32_t r = excess - q * jj;
      for (std::int32_t k = 0; k < jj; ++k) words[list[k]].len -= (k < jj - r) ? q : q + 1;
      break;
    }
    if (d < 1) break;
    for (std::size_t k = 0; k < j; ++k) words[list[k]].len -= d;
    l -= jj * d;
    if (l <= maxlen) break;
  }

  // Rebuild: up to the end of word 1 in place, then per word its separator and
  // its kept characters.
  const std::string orig(text.view());
  std::string out = orig.substr(0, static_cast<std::size_t>(words[0].start - 1 + words[0].len));
  for (std::size_t i = 1; i < words.size(); ++i) {
    out += orig[static_cast<std::size_t>(words[i].start - 2)];
    out += orig.substr(static_cast<std::size_t>(words[i].start - 1),
                       static_cast<std::size_t>(words[i].len));
  }
  CopyText(text, out);
}

// ---- TXTREA / TXTIVL -------------------------------------------------------

double TXTREA(std::string_view text, std::int32_t& ierr) {
  const std::string_view body = WithoutTrailingBlanks(text);
  const std::size_t l = body.size();
  ierr = 0;
  if (l == 0) return 0.0;
  if (std::none_of(body.begin(), body.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    ierr = -3;
    return 0.0;
  }
  if (l > 99) {  // the field width does not fit the two digits of the format
    ierr = platform::kIosFormatSyntax;
    return 0.0;
  }
  char format[16];
  std::snprintf(format, sizeof format, "(D%02zu.0)", l);
  double value = 0.0;
  const platform::InItem item = &value;
  const int status = platform::FormatReadText(format, body, std::span(&item, 1));
  if (status != 0) {
    // An end of file cannot be meant here: report it as an error of the read.
    ierr = status > 0 ? status : platform::kIosEofDuringRead;
    return 0.0;
  }
  return value;
}

std::int32_t TXTIVL(std::string_view text, std::int32_t& ierr) {
  const double d = TXTREA(text, ierr);
  if (ierr != 0) return 0;
  constexpr double kMax = 2147483647.0;
  if (!(std::fabs(d) <= kMax)) {  // out of range (or not a number)
    ierr = -1;
    return d < 0 ? -2147483647 : 2147483647;
  }
  const double t = std::trunc(d);
  ierr = t != d ? -2 : 0;
  return static_cast<std::int32_t>(t);
}

}  // namespace runtime
