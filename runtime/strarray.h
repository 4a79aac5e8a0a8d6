// Arrays of owned strings: allocation, release, copying, longest entry, and
// cutting a string into fixed columns or laying entries out in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "runtime/strings.h"

namespace runtime {

// A block of entries, each a String (possibly none), or none (no block).
// The array owns its strings. Move-only; copies are made with list_dup.
// Entries are indexed 0..size()-1 as the list routines give indices.
class StringArray {
 public:
  StringArray() noexcept = default;
  StringArray(std::nullptr_t) noexcept {}
  StringArray(StringArray&&) noexcept = default;
  StringArray& operator=(StringArray&&) noexcept = default;
  StringArray(const StringArray&) = delete;
  StringArray& operator=(const StringArray&) = delete;

  // n none entries; none for n < 1 or when memory runs out.
  static StringArray alloc(std::int32_t n) noexcept;

  bool none() const noexcept { return p_ == nullptr; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  std::int32_t size() const noexcept { return n_; }

  // REQUIRES: 0 <= i < size()
  String& operator[](std::int32_t i) noexcept;
  const String& operator[](std::int32_t i) const noexcept;

  std::span<String> span() noexcept { return {p_.get(), static_cast<std::size_t>(n_)}; }
  std::span<const String> span() const noexcept {
    return {p_.get(), static_cast<std::size_t>(n_)};
  }

 private:
  std::unique_ptr<String[]> p_;
  std::int32_t n_ = 0;
};

// A read-only view of a list of strings for the list routines: a StringArray,
// a span of Strings, or a span/array of C strings (a static keyword table).
// An entry past the end of the viewed list reads as none, so a count larger
// than the list never reads outside it.
class StrListRef {
 public:
  StrListRef(std::nullptr_t) noexcept {}
  StrListRef(const StringArray& a) noexcept
      : strings_(a.none() ? nullptr : a.span().data()), n_(a.size()) {}
  StrListRef(std::span<const String> s) noexcept : strings_(s.data()), n_(s.size()) {}
  StrListRef(const std::vector<String>& v) noexcept : strings_(v.data()), n_(v.size()) {}
  StrListRef(std::span<const char* const> s) noexcept : cstrs_(s.data()), n_(s.size()) {}
  StrListRef(const std::vector<const char*>& v) noexcept : cstrs_(v.data()), n_(v.size()) {}
  template <std::size_t N>
  StrListRef(const char* const (&a)[N]) noexcept : cstrs_(a), n_(N) {}

  bool none() const noexcept { return strings_ == nullptr && cstrs_ == nullptr; }
  std::size_t size() const noexcept { return n_; }
  // Entry i, or nullptr for a none entry or i outside the list.
  const char* at(std::int64_t i) const noexcept {
    if (i < 0 || static_cast<std::size_t>(i) >= n_) return nullptr;
    if (strings_ != nullptr) return strings_[i].c_str();
    if (cstrs_ != nullptr) return cstrs_[i];
    return nullptr;
  }

 private:
  const String* strings_ = nullptr;
  const char* const* cstrs_ = nullptr;
  std::size_t n_ = 0;
};

// An array of n none entries (the empty string array); none for n < 1.
StringArray int_alloc(std::int32_t n) noexcept;

// Releases every entry and then the array, leaving list none. Does nothing
// when list is none or n < 1.
void list_free(std::int32_t n, StringArray& list) noexcept;

// A new array of n entries copying list[0..n-1] (none stays none); none for
// n < 1, a none list, or when memory runs out.
StringArray list_dup(std::int32_t n, StrListRef list) noexcept;

// Length of the longest of list[0..n-1]; 0 for none or n < 1.
std::int32_t list_max_len(std::int32_t n, StrListRef list) noexcept;

// n strings cut from fixed columns of s: s is cut or blank-padded to
// n * gap + sum(widths); entry i is the widths[i] characters at the running
// offset, which then grows by widths[i] + gap. None when n < 1, s is none,
// widths has fewer than n entries, or memory runs out. Negative widths and
// gaps count as 0.
StringArray list_split(StrRef s, std::int32_t n, std::span<const std::int32_t> widths,
                       std::int32_t gap) noexcept;

// A new string of widths[0] + sum over i >= 1 of (gap + widths[i]) blanks in
// which each non-none entry is written from its column's start; a long entry
// runs on into the following gap and column (where the next entry overwrites
// it) and the last is cut at the end. None when n < 1, list is none, widths
// has fewer than n entries, or memory runs out.
String list_join(StrListRef list, std::int32_t n, std::span<const std::int32_t> widths,
                 std::int32_t gap) noexcept;

}  // namespace runtime
