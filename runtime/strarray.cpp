// Arrays of owned strings: allocation, release, copies, and fixed columns.
#include "runtime/strarray.h"

#include <cassert>
#include <cstring>
#include <limits>
#include <new>

namespace runtime {

namespace {

std::int64_t non_negative(std::int32_t v) { return v < 0 ? 0 : v; }

}  // namespace

StringArray StringArray::alloc(std::int32_t n) noexcept {
  StringArray a;
  if (n < 1) return a;
  a.p_.reset(new (std::nothrow) String[static_cast<std::size_t>(n)]);
  if (a.p_) a.n_ = n;
  return a;
}

String& StringArray::operator[](std::int32_t i) noexcept {
  assert(p_ && i >= 0 && i < n_);
  return p_[static_cast<std::size_t>(i)];
}

const String& StringArray::operator[](std::int32_t i) const noexcept {
  assert(p_ && i >= 0 && i < n_);
  return p_[static_cast<std::size_t>(i)];
}

StringArray int_alloc(std::int32_t n) noexcept { return StringArray::alloc(n); }

void list_free(std::int32_t n, StringArray& list) noexcept {
  if (list.none() || n < 1) return;
  list = StringArray();
}

StringArray list_dup(std::int32_t n, StrListRef list) noexcept {
  if (n < 1 || list.none()) return StringArray();
  StringArray copy = StringArray::alloc(n);
  if (copy.none()) return copy;
  for (std::int32_t i = 0; i < n; ++i) {
    const char* e = list.at(i);
    if (!e) continue;
    copy[i] = str_dup(e);
    if (copy[i].none()) return StringArray();  // no partial copy
  }
  return copy;
}

std::int32_t list_max_len(std::int32_t n, StrListRef list) noexcept {
  if (n < 1 || list.none()) return 0;
  std::int32_t longest = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t len = str_len(list.at(i));
    if (len > longest) longest = len;
  }
  return longest;
}

StringArray list_split(StrRef s, std::int32_t n, std::span<const std::int32_t> widths,
                       std::int32_t gap) noexcept {
  if (n < 1 || s.none() || widths.size() < static_cast<std::size_t>(n)) return StringArray();
  // Total = n * gap + sum of the widths: a gap also follows the last column.
  std::int64_t total = static_cast<std::int64_t>(n) * non_negative(gap);
  for (std::int32_t i = 0; i < n; ++i) total += non_negative(widths[i]);
  if (total > std::numeric_limits<std::int32_t>::max() - 1) return StringArray();
  String padded = String::alloc(static_cast<std::size_t>(total));
  if (padded.none()) return StringArray();
  std::size_t have = std::strlen(s.get());
  const auto size = static_cast<std::size_t>(total);
  std::size_t take = have < size ? have : size;
  std::memcpy(padded.data(), s.get(), take);
  std::memset(padded.data() + take, ' ', size - take);

  StringArray cols = int_alloc(n);
  if (cols.none()) return cols;
  std::int64_t offset = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    std::int64_t w = non_negative(widths[i]);
    const char* column = padded.c_str() + offset;
    cols[i] = String::copy_of(std::string_view(column, static_cast<std::size_t>(w)));
    if (cols[i].none()) return StringArray();
    offset += w + non_negative(gap);
  }
  return cols;
}

String list_join(StrListRef list, std::int32_t n, std::span<const std::int32_t> widths,
                 std::int32_t gap) noexcept {
  if (n < 1 || list.none() || widths.size() < static_cast<std::size_t>(n)) return String();
  std::int64_t total = non_negative(widths[0]);
  for (std::int32_t i = 1; i < n; ++i) total += non_negative(gap) + non_negative(widths[i]);
  if (total > std::numeric_limits<std::int32_t>::max() - 1) return String();
  String r = String::alloc(static_cast<std::size_t>(total));
  if (r.none()) return r;
  std::memset(r.data(), ' ', static_cast<std::size_t>(total));
  std::int64_t start = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    if (const char* e = list.at(i)) {
      // A long entry runs on into the next columns; the end of the result cuts it.
      std::int64_t len = static_cast<std::int64_t>(std::strlen(e));
      std::int64_t room = total - start;
      std::int64_t put = len < room ? len : room;
      if (put > 0) std::memcpy(r.data() + start, e, static_cast<std::size_t>(put));
    }
    start += non_negative(widths[i]) + non_negative(gap);
  }
  return r;
}

}  // namespace runtime
