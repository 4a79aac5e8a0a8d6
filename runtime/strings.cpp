// Base routines over terminated strings: allocation, copying, joining,
// trimming, case conversion, quoting and token reading.
#include "runtime/strings.h"

#include <cstring>
#include <limits>
#include <new>

namespace runtime {

namespace {

// Largest string we make, so that every length and position fits int32.
constexpr std::size_t kMaxLen =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 1;

// Length of s, 0 for none.
std::size_t length(const char* s) { return s ? std::strlen(s) : 0; }

// A copy of s with every byte passed through f; none for none or no memory.
template <typename F>
String mapped_dup(const char* s, F f) {
  if (!s) return String();
  String r = String::copy_of(s);
  if (r.none()) return r;
  // The loop ends at the first NUL, so f must not turn another byte into one. ascii_upper and
  // ascii_lower map letters to letters only, which keeps the length as it was.
  for (char* p = r.data(); *p; ++p) *p = f(*p);
  return r;
}

}  // namespace

String String::alloc(std::size_t n) noexcept {
  String r;
  // Tested before n + 1 is formed, so the size cannot wrap around to 0 even for the largest
  // size_t.
  if (n > kMaxLen) return r;
  // The trailing () zeroes the block: the terminator is in place from the start and callers write
  // only the text bytes. With nothrow a failed allocation gives a null pointer, which is none.
  r.p_.reset(new (std::nothrow) char[n + 1]());
  return r;
}

String String::copy_of(std::string_view text) noexcept {
  // Cutting at the first NUL keeps the allocated length and the length that strlen finds the same.
  std::size_t n = text.find('\0');
  if (n == std::string_view::npos) n = text.size();
  String r = alloc(n);
  // An empty view may hold a null data pointer, which memcpy must not be given even for 0 bytes.
  if (r.p_ && n > 0) std::memcpy(r.p_.get(), text.data(), n);
  return r;
}

bool str_is_white(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::int32_t str_len(StrRef s) noexcept { return static_cast<std::int32_t>(length(s.get())); }

String str_dup(StrRef s) noexcept {
  if (s.none()) return String();
  return String::copy_of(s.get());
}

String str_ndup(StrRef s, std::int32_t n) noexcept {
  if (s.none()) return String();
  // A negative n is caught before the cast, which would turn it into a huge count.
  std::size_t want = n < 0 ? 0 : static_cast<std::size_t>(n);
  // Copy at most n bytes, stopping at the end of s.
  const char* end = static_cast<const char*>(std::memchr(s.get(), '\0', want));
  // For "ABC" and n = 5 the NUL is found at offset 3, so 3 bytes are copied; for n = 2 no NUL is
  // found and want itself is the length.
  std::size_t have = end ? static_cast<std::size_t>(end - s.get()) : want;
  return String::copy_of(std::string_view(s.get(), have));
}

std::int32_t str_is_blank(StrRef s) noexcept {
  if (s.none()) return 0;
  for (const char* p = s.get(); *p; ++p)
    if (!str_is_white(*p)) return 0;
  // The empty string gets here without a turn of the loop and so counts as blank.
  return 1;
}

std::int32_t str_is_empty(StrRef s) noexcept { return (s.none() || *s.get() == '\0') ? 1 : 0; }

String str_cat(StrRef a, StrRef b) noexcept {
  if (a.none() && b.none()) return String();
  std::size_t la = length(a.get());
  std::size_t lb = length(b.get());
  // la is tested first so that kMaxLen - la cannot wrap; comparing la + lb directly could overflow
  // where size_t has 32 bits.
  if (la > kMaxLen || lb > kMaxLen - la) return String();
  String r = String::alloc(la + lb);
  if (r.none()) return r;
  if (la) std::memcpy(r.data(), a.get(), la);
  if (lb) std::memcpy(r.data() + la, b.get(), lb);
  return r;
}

void str_append(String& a, StrRef b) noexcept {
  if (b.none()) return;
  // The new string is built before the old one goes, since b may point into a.
  String joined = str_cat(a, b);
  // The move releases the old text even when the join failed, so the previous contents of a are
  // not kept in that case.
  a = std::move(joined);
}

void str_free(String& s) noexcept { s = String(); }

void str_replace(String& s, String q) noexcept { s = std::move(q); }

String str_trim_dup(StrRef s) noexcept {
  if (s.none()) return String();
  const char* p = s.get();
  const char* first = p;
  while (*first && str_is_white(*first)) ++first;
  // Nothing but white space gives none, not an empty string; callers tell the two apart with
  // none().
  if (!*first) return String();
  // first stands on a byte that is not white, so the backward walk stops there at the latest. In "
  // x y  " first is 2 and last goes from 6 to 4, which gives 3 bytes.
  const char* last = first + std::strlen(first) - 1;
  while (last > first && str_is_white(*last)) --last;
  return String::copy_of(std::string_view(first, static_cast<std::size_t>(last - first + 1)));
}

std::int32_t str_set_case(String& s, char mode) noexcept {
  if (s.none()) return 0;
  char (*f)(char) = nullptr;
  if (mode == 'L' || mode == 'l') f = ascii_lower;
  if (mode == 'U' || mode == 'u') f = ascii_upper;
  // An unknown mode leaves before a byte is touched.
  if (!f) return 0;
  char* p = s.data();
  for (; *p; ++p) *p = f(*p);
  // p has stopped on the terminator, so its distance from the start is the length.
  return static_cast<std::int32_t>(p - s.data());
}

String str_upper_dup(StrRef s) noexcept { return mapped_dup(s.get(), ascii_upper); }

String str_lower_dup(StrRef s) noexcept { return mapped_dup(s.get(), ascii_lower); }

String str_quote(StrRef s, char q) noexcept {
  if (s.none() || q == '\0') return String();
  const char* p = s.get();
  std::size_t n = std::strlen(p);
  if (n == 0) {
    const char three[] = {q, ' ', q, '\0'};
    return String::copy_of(three);
  }
  // Only the first and last bytes are looked at; quotes inside such a string are not doubled.
  if (p[0] == q && p[n - 1] == q) return String::copy_of(p);
  std::size_t quotes = 0;
  for (const char* c = p; *c; ++c)
    if (*c == q) ++quotes;
  // Counting the quotes first gives the exact size: A'B has 3 bytes and 1 quote, so 3 + 1 + 2 = 6
  // bytes hold 'A''B'. The limit is moved to the other side to keep the sum from overflowing.
  if (n > kMaxLen - 2 - quotes) return String();
  String r = String::alloc(n + quotes + 2);
  if (r.none()) return r;
  char* out = r.data();
  *out++ = q;
  for (const char* c = p; *c; ++c) {
    *out++ = *c;
    if (*c == q) *out++ = q;
  }
  *out = q;
  return r;
}

String str_quote_if_blank(StrRef s, char q) noexcept {
  if (s.none() || q == '\0') return String();
  // Only the blank itself calls for quotes here; a tab or line feed does not.
  if (*s.get() == '\0' || std::strchr(s.get(), ' ')) return str_quote(s, q);
  return str_dup(s);
}

String str_quoted_token(StrRef s, char q, std::int32_t* pos) noexcept {
  if (s.none() || q == '\0' || !pos || *pos < 0) return String();
  const char* p = s.get();
  std::size_t start = static_cast<std::size_t>(*pos);
  // The range test must come first, since p[start] may be read only within s.
  if (start >= std::strlen(p) || p[start] != q) return String();
  // First pass: find the closing quote and the token's length.
  std::size_t i = start + 1;
  std::size_t len = 0;
  for (;;) {
    if (p[i] == '\0') return String();  // no closing quote
    if (p[i] == q) {
      // Reading p[i + 1] is within bounds because p[i] is a quote and so not the terminator.
      if (p[i + 1] != q) break;  // the closing quote
      i += 2;                    // a doubled quote stands for one
    } else {
      ++i;
    }
    ++len;
  }
  std::size_t close = i;
  // Here close is start + 1, so start + 2 is just past the closing quote.
  if (len == 0) {
    String blank = String::copy_of(" ");
    if (blank.none()) return blank;
    *pos = static_cast<std::int32_t>(start + 2);
    return blank;
  }
  String r = String::alloc(len);
  // *pos is written only after the allocation has succeeded, so a failed call can be repeated from
  // the same place.
  if (r.none()) return r;
  char* out = r.data();
  // Copies one byte for each one the first pass counted, since both passes step over doubled
  // quotes alike; otherwise the writes could run past len.
  for (std::size_t j = start + 1; j < close; ++j) {
    *out++ = p[j];
    if (p[j] == q) ++j;  // skip the second of a doubled pair
  }
  *pos = static_cast<std::int32_t>(close + 1);
  return r;
}

String str_next_token(StrRef s, char q, std::int32_t* pos) noexcept {
  if (s.none() || !pos || *pos < 0) return String();
  const char* p = s.get();
  std::size_t i = static_cast<std::size_t>(*pos);
  // A position equal to the length is accepted: it is where the last token leaves *pos, and the
  // next call then ends quietly with none.
  if (i > std::strlen(p)) return String();
  while (p[i] && str_is_white(p[i])) ++i;
  *pos = static_cast<std::int32_t>(i);
  if (p[i] == '\0') return String();
  // *pos already stands on the quote, as str_quoted_token requires. If that call fails, the
  // skipped white space stays skipped.
  if (q != '\0' && p[i] == q) return str_quoted_token(s, q, pos);
  std::size_t end = i;
  while (p[end] && !str_is_white(p[end])) ++end;
  String r = String::copy_of(std::string_view(p + i, end - i));
  // On failure *pos stays at the start of the token, not past it.
  if (r.none()) return r;
  *pos = static_cast<std::int32_t>(end);
  return r;
}

}  // namespace runtime
