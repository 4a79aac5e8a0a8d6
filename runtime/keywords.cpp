// Equality, substring and wildcard tests, the keyword abbreviation rule and
// natural ordering over terminated strings, and lookups over string lists.
#include "runtime/keywords.h"

#include <cmath>
#include <cstring>

#include "runtime/numtext.h"

namespace runtime {

namespace {

bool same_char(char a, char b, bool exact) {
  return exact ? a == b : ascii_upper(a) == ascii_upper(b);
}

// Matches pattern p against text t as a whole. After a "*" the rest of the
// pattern is tried against the text from each position in turn, so that any
// pattern character after a star ("&" included) can take any later place.
bool wild(const char* p, const char* t, bool exact) {
  bool star = false;
  while (*p) {
    if (*p == '*') {
      star = true;
      ++p;
      if (*p == '\0') return true;  // a trailing star takes the rest
      continue;
    }
    if (star) {
      for (const char* from = t; *from; ++from)
        if ((*p == '&' || same_char(*p, *from, exact)) && wild(p, from, exact)) return true;
      return false;
    }
    if (*t == '\0') return false;
    if (*p != '&' && !same_char(*p, *t, exact)) return false;
    ++p;
    ++t;
  }
  return *t == '\0';
}

// Index of a trailing run of digits in s (len bytes), or len when s does not
// end in a digit.
std::size_t digits_start(const char* s, std::size_t len) {
  std::size_t i = len;
  while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
  return i;
}

// Compares a and b character by character, raised to capitals, as signed bytes.
std::int32_t compare_raised(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (*a == '\0' || *b == '\0') {
      if (*a == '\0' && *b == '\0') return 0;
      return *a ? 1 : -1;
    }
    auto ca = static_cast<signed char>(ascii_upper(*a));
    auto cb = static_cast<signed char>(ascii_upper(*b));
    if (ca != cb) return ca > cb ? 1 : -1;
  }
}

// Copy of s (len bytes, ending in digits from `ds`) widened to `width`:
// the part before the digits, blanks, then the digits right-aligned.
String widened(const char* s, std::size_t len, std::size_t ds, std::size_t width) {
  String r = String::alloc(width);
  if (r.none()) return r;
  char* out = r.data();
  std::memcpy(out, s, ds);
  std::memset(out + ds, ' ', width - len);
  std::memcpy(out + ds + (width - len), s + ds, len - ds);
  return r;
}

template <typename T, typename Parse>
std::int32_t num_flags(StrRef text, StrListRef list, std::int32_t n, std::span<std::int32_t> flags,
                       Parse parse) {
  std::size_t count = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), flags.size());
  for (std::size_t i = 0; i < count; ++i) flags[i] = 0;
  if (list.none() || text.none()) return 0;
  T value{};
  if (!parse(text, &value)) return 0;
  std::int32_t hits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    T entry{};
    const char* e = list.at(static_cast<std::int64_t>(i));
    if (e && parse(e, &entry) && entry == value) {
      flags[i] = 1;
      ++hits;
    }
  }
  return hits;
}

}  // namespace

std::int32_t str_eq(StrRef a, StrRef b) noexcept {
  if (a.none() || b.none()) return 0;
  return std::strcmp(a.get(), b.get()) == 0 ? 1 : 0;
}

std::int32_t str_eq_n(StrRef a, StrRef b, std::int32_t n) noexcept {
  if (a.none() || b.none()) return 0;
  if (n < 1) return 1;
  return std::strncmp(a.get(), b.get(), static_cast<std::size_t>(n)) == 0 ? 1 : 0;
}

std::int32_t str_index(StrRef needle, StrRef hay) noexcept {
  if (needle.none() || hay.none()) return -1;
  const char* hit = std::strstr(hay.get(), needle.get());
  return hit ? static_cast<std::int32_t>(hit - hay.get()) : -1;
}

std::int32_t str_ieq(StrRef a, StrRef b) noexcept {
  if (a.none() || b.none()) return 0;
  return compare_raised(a.get(), b.get()) == 0 ? 1 : 0;
}

std::int32_t str_ieq_n(StrRef a, StrRef b, std::int32_t n) noexcept {
  if (a.none() || b.none()) return 0;
  const char* p = a.get();
  const char* q = b.get();
  for (std::int32_t i = 0; i < n; ++i) {
    if (p[i] == '\0' || q[i] == '\0') return (p[i] == '\0' && q[i] == '\0') ? 1 : 0;
    if (ascii_upper(p[i]) != ascii_upper(q[i])) return 0;
  }
  return 1;
}

std::int32_t str_iindex(StrRef needle, StrRef hay) noexcept {
  if (needle.none() || hay.none()) return -1;
  String n = str_upper_dup(needle);
  String h = str_upper_dup(hay);
  if (n.none() || h.none()) return -1;
  return str_index(n, h);
}

std::int32_t str_has_wild(StrRef s) noexcept {
  if (s.none()) return 0;
  return std::strpbrk(s.get(), "&*") ? 1 : 0;
}

std::int32_t str_wild_match(StrRef pattern, StrRef text, std::int32_t exact) noexcept {
  if (pattern.none() || text.none()) return 0;
  return wild(pattern.get(), text.get(), exact != 0) ? 1 : 0;
}

std::int32_t KeyMatch(StrRef keyword, StrRef text) noexcept {
  if (keyword.none() || text.none() || *text.get() == '\0') return 0;
  // Both sides are raised to capitals on the fly; no working copy is needed.
  const char* k = keyword.get();
  const char* t = text.get();
  const bool has_blank = std::strchr(k, ' ') != nullptr;
  std::size_t i = 0;  // position in the keyword
  std::size_t j = 0;  // position in the text
  while (k[i] && t[j]) {
    char kc = ascii_upper(k[i]);
    char tc = ascii_upper(t[j]);
    if (kc == tc) {
      ++i;
      ++j;
      continue;
    }
    // The text may cut a part of the keyword short only at one of its hyphens.
    if (j == 0 || tc != '-' || has_blank) return 0;
    while (k[i] && k[i] != '-') ++i;
    if (!k[i]) break;
    ++i;
    ++j;
  }
  if (t[j]) return 0;
  std::size_t klen = std::strlen(k);
  if (klen == std::strlen(t)) return -1;
  // The command EXIT must be typed in full (its capitals are compared).
  if (str_ieq(keyword, "EXIT") == 1) return 0;
  return static_cast<std::int32_t>(klen);
}

std::int32_t key_or_wild_match(StrRef keyword, StrRef text) noexcept {
  if (keyword.none() || text.none()) return 0;
  if (str_has_wild(text)) return str_wild_match(text, keyword, 0);
  return KeyMatch(keyword, text) != 0 ? 1 : 0;
}

bool KeyTally::offer(std::int32_t index, StrRef entry) noexcept {
  std::int32_t r = KeyMatch(entry, text_);
  if (r == 0) return true;
  ++matches_;
  if (r == -1) {
    if (exact_) {
      answer_ = -1;  // two exact matches
      return false;
    }
    answer_ = index;
    exact_ = true;
  } else if (!exact_) {
    answer_ = index;  // a later abbreviation replaces an earlier one
  }
  return true;
}

std::int32_t KeyTally::result() const noexcept {
  if (exact_ || matches_ == 1) return answer_;
  return matches_ >= 2 ? -1 : -2;
}

std::int32_t list_find(StrListRef list, std::int32_t n, StrRef text) noexcept {
  if (list.none() || text.none() || n < 1) return -2;
  KeyTally tally(text);
  for (std::int32_t i = 0; i < n; ++i)
    if (!tally.offer(i, list.at(i))) break;
  return tally.result();
}

std::int32_t str_natcmp(StrRef a, StrRef b) noexcept {
  if (a.none()) return b.none() ? 0 : -1;
  if (b.none()) return 1;
  const char* pa = a.get();
  const char* pb = b.get();
  std::size_t la = std::strlen(pa);
  std::size_t lb = std::strlen(pb);
  std::size_t da = digits_start(pa, la);
  std::size_t db = digits_start(pb, lb);
  if (la != lb && da < la && db < lb) {
    // Both end in numbers: right-align the shorter one's number in blanks.
    std::size_t width = la > lb ? la : lb;
    String wa = widened(pa, la, da, width);
    String wb = widened(pb, lb, db, width);
    if (wa.none() || wb.none()) return 0;
    return compare_raised(wa.c_str(), wb.c_str());
  }
  return compare_raised(pa, pb);
}

void list_sort(std::int32_t n, std::span<String> list) noexcept {
  if (n < 1) return;
  if (static_cast<std::size_t>(n) > list.size()) n = static_cast<std::int32_t>(list.size());
  if (n < 1) return;
  // First gap 2^(m+1) - 1 with m = floor(log2(n)), then halved down to 1.
  auto m = static_cast<std::int32_t>(std::log2(static_cast<double>(n)) + 0.00001);
  std::int64_t gap = ((std::int64_t{1} << (m + 2)) - 2) / 2;
  for (; gap >= 1; gap /= 2) {
    // Gapped insertion over 1-based positions i + gap, i = 1 .. n - gap.
    for (std::int64_t i = 1; i <= n - gap; ++i) {
      for (std::int64_t j = i + gap; j > gap; j -= gap) {
        String& lo = list[static_cast<std::size_t>(j - gap - 1)];
        String& hi = list[static_cast<std::size_t>(j - 1)];
        if (str_natcmp(hi, lo) >= 0) break;
        std::swap(lo, hi);
      }
    }
  }
}

void list_sort(std::int32_t n, StringArray& list) noexcept {
  if (list.none()) return;
  list_sort(n, list.span());
}

std::int32_t list_index(StrRef s, StrListRef list, std::int32_t n) noexcept {
  if (s.none() || list.none() || n < 1) return -1;
  for (std::int32_t i = 0; i < n; ++i)
    if (str_eq(s, list.at(i))) return i;
  return -1;
}

std::int32_t list_iindex(StrRef s, StrListRef list, std::int32_t n) noexcept {
  if (s.none() || list.none() || n < 1) return -1;
  for (std::int32_t i = 0; i < n; ++i)
    if (str_ieq(s, list.at(i))) return i;
  return -1;
}

std::int32_t list_wild_flags(StrRef pattern, StrListRef list, std::int32_t n,
                             std::span<std::int32_t> flags, std::int32_t exact) noexcept {
  std::size_t count = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), flags.size());
  std::int32_t hits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    flags[i] = str_wild_match(pattern, list.at(static_cast<std::int64_t>(i)), exact);
    hits += flags[i];
  }
  return hits;
}

std::int32_t list_num_flags(StrRef text, StrListRef list, std::int32_t n,
                            std::span<std::int32_t> flags) noexcept {
  return num_flags<double>(text, list, n, flags,
                           [](StrRef s, double* v) { return str_to_double(s, v) == 1; });
}

std::int32_t list_num_flags_float(StrRef text, StrListRef list, std::int32_t n,
                                  std::span<std::int32_t> flags) noexcept {
  return num_flags<float>(text, list, n, flags,
                          [](StrRef s, float* v) { return str_to_float(s, v) == 1; });
}

}  // namespace runtime
