// Conversions between blank-padded text values and terminated strings.
#include "runtime/textconv.h"

#include <algorithm>
#include <cstring>

namespace runtime {

String text_to_str(std::string_view text) noexcept {
  if (text.empty()) return String::copy_of("");
  std::string_view t = WithoutTrailingBlanks(text);
  return String::copy_of(t.empty() ? std::string_view(" ") : t);
}

std::int32_t str_to_text(StrRef s, TextRef text) noexcept {
  text.fill(' ');
  if (s.none()) return 0;
  std::string_view v(s.get());
  text.assign(v);
  return v.size() > text.size() ? 1 : 0;
}

StringArray text_array_to_str(std::int32_t n, std::string_view texts, std::int32_t len) noexcept {
  StringArray out = StringArray::alloc(n);
  if (out.none() || len < 0 || texts.size() < static_cast<std::size_t>(n) * len) {
    return StringArray();
  }
  for (std::int32_t i = 0; i < n; ++i) {
    out[i] = text_to_str(texts.substr(static_cast<std::size_t>(i) * len, len));
    if (out[i].none()) return StringArray();  // releases the copies made
  }
  return out;
}

bool text_array_to_str_opt(std::string_view texts, StringArray& array, std::int32_t n,
                           std::int32_t len) noexcept {
  if (n < 1 || len < 0 || texts.size() < static_cast<std::size_t>(n) * len) return true;
  if (array.none() || array.size() < n) {
    array = StringArray::alloc(n);
    if (array.none()) return false;
  }
  for (std::int32_t i = 0; i < n; ++i) {
    std::string_view t = WithoutTrailingBlanks(texts.substr(static_cast<std::size_t>(i) * len, len));
    if (t.empty()) {
      array[i] = String();
      continue;
    }
    array[i] = String::copy_of(t);
    if (array[i].none()) return false;
  }
  return true;
}

String str_array_to_text(StrListRef array, std::int32_t n, std::int32_t len) noexcept {
  if (n < 0 || len < 0) return String();
  std::size_t total = static_cast<std::size_t>(n) * static_cast<std::size_t>(len);
  String block = String::alloc(total);
  if (block.none()) return block;
  char* p = block.data();
  std::memset(p, ' ', total);
  for (std::int32_t i = 0; i < n; ++i) {
    const char* s = array.at(i);
    if (s == nullptr) continue;
    std::size_t k = std::min(std::strlen(s), static_cast<std::size_t>(len));
    std::memcpy(p + static_cast<std::size_t>(i) * len, s, k);
  }
  return block;
}

void c_trim(char* buf, std::int32_t n) noexcept {
  if (buf == nullptr || n < 0) return;
  buf[n] = '\0';
  for (std::int32_t i = n - 1; i >= 0 && str_is_white(buf[i]); --i) buf[i] = '\0';
}

std::int32_t c_strlen(StrRef s) noexcept { return str_len(s); }

}  // namespace runtime
