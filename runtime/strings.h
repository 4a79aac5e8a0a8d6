// Terminated byte strings owned by their holder, and the base string routines:
// allocation, copying, joining, trimming, case conversion, quoting and tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace runtime {

// A terminated byte string on the heap, or none (no string at all). Move-only:
// copies are made with str_dup, which can fail and then gives none. Releasing
// (str_free, or destruction) frees the bytes and leaves none behind.
// Every String holds fewer than 2^31 bytes, so lengths and positions fit int32.
class String {
 public:
  String() noexcept = default;
  String(std::nullptr_t) noexcept {}
  String(String&&) noexcept = default;
  String& operator=(String&&) noexcept = default;
  String(const String&) = delete;
  String& operator=(const String&) = delete;

  // A copy of `text` up to its first NUL; none when memory runs out.
  static String copy_of(std::string_view text) noexcept;
  // A block of n bytes, all NUL, plus the terminator; none when memory runs out
  // or n is too large. The caller fills it through data().
  static String alloc(std::size_t n) noexcept;

  bool none() const noexcept { return p_ == nullptr; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // The bytes, terminated; nullptr for none.
  const char* c_str() const noexcept { return p_.get(); }
  char* data() noexcept { return p_.get(); }
  // The text up to its terminator; empty for none.
  std::string_view view() const noexcept {
    return p_ ? std::string_view(p_.get()) : std::string_view();
  }

 private:
  std::unique_ptr<char[]> p_;
};

// A read-only string argument: a terminated string or none (nullptr). Made
// implicitly from a literal, a const char*, a String or a std::string. It does
// not own the bytes: they must outlive the call.
class StrRef {
 public:
  StrRef(std::nullptr_t) noexcept {}
  StrRef(const char* s) noexcept : p_(s) {}
  StrRef(const String& s) noexcept : p_(s.c_str()) {}
  StrRef(const std::string& s) noexcept : p_(s.c_str()) {}

  const char* get() const noexcept { return p_; }
  bool none() const noexcept { return p_ == nullptr; }
  // The bytes before the terminator; empty for none.
  std::string_view view() const noexcept { return p_ ? std::string_view(p_) : std::string_view(); }

 private:
  const char* p_ = nullptr;
};

// White space of these routines: blank, tab, LF, VT, FF, CR.
bool str_is_white(char c) noexcept;

// c raised to a capital (lowered to a small letter) when it is a..z (A..Z);
// every other byte as it is. The case rule of every routine here.
inline char ascii_upper(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char ascii_lower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length of s; 0 for none.
std::int32_t str_len(StrRef s) noexcept;

// A copy of s; none for none or when memory runs out.
String str_dup(StrRef s) noexcept;

// A copy of the first n bytes of s (fewer when s is shorter), terminated;
// none for none or when memory runs out. n < 0 counts as 0.
String str_ndup(StrRef s, std::int32_t n) noexcept;

// 1 when s is empty or white space only; 0 for none and otherwise.
std::int32_t str_is_blank(StrRef s) noexcept;

// 1 when s is none or empty; else 0.
std::int32_t str_is_empty(StrRef s) noexcept;

// A new string a followed by b; a copy of the other when one is none; none
// when both are none or memory runs out.
String str_cat(StrRef a, StrRef b) noexcept;

// a becomes str_cat(a, b) and the old a is released; nothing happens when b is
// none. When memory runs out a is left none.
void str_append(String& a, StrRef b) noexcept;

// Releases s; s is none afterwards.
void str_free(String& s) noexcept;

// Releases s and stores q in its place (taken over, not copied).
void str_replace(String& s, String q) noexcept;

// A copy without leading and trailing white space; none for none, empty or
// all-white-space s.
String str_trim_dup(StrRef s) noexcept;

// Converts s in place: mode 'L'/'l' to lower case, 'U'/'u' to upper case (only
// a..z and A..Z change). Returns the length; 0 for any other mode or for none.
std::int32_t str_set_case(String& s, char mode) noexcept;

// An upper-case / lower-case copy; none for none or when memory runs out.
String str_upper_dup(StrRef s) noexcept;
String str_lower_dup(StrRef s) noexcept;

// A quoted copy: the empty string gives q, blank, q; a string that starts and
// ends with q is copied as it is; otherwise q, s with every q doubled, q.
// None when s is none, q is 0 or memory runs out.
String str_quote(StrRef s, char q) noexcept;

// str_quote(s, q) when s holds a blank (or is empty), else a plain copy.
String str_quote_if_blank(StrRef s, char q) noexcept;

// The quoted token that starts with q at s[*pos]: doubled quotes become one,
// the first single q closes it, *pos is set just past it. An empty token gives
// one blank. None, with *pos unchanged, when s, q or pos is missing, *pos is
// outside s, s[*pos] is not q, the closing quote is missing or memory runs out.
String str_quoted_token(StrRef s, char q, std::int32_t* pos) noexcept;

// The next token of s from *pos: white space is skipped (moving *pos); a token
// starting with q (q != 0) is read by str_quoted_token; otherwise it is the run
// up to the next white space and *pos is set just after it. None at the end of
// s, when s or pos is none, *pos is outside s, or memory runs out.
String str_next_token(StrRef s, char q, std::int32_t* pos) noexcept;

}  // namespace runtime
