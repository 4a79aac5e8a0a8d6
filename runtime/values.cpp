// Value store and message lists: two small keyed stores of fixed-length texts.
#include "runtime/values.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/units.h"
#include "runtime/startup.h"

namespace runtime {
namespace {

// Named texts, in the order of first storing.
struct ValueStore {
  std::array<std::string, kValMaxEntries> keys;    // 90 characters each, blank-padded
  std::array<std::string, kValMaxEntries> values;  // 90 characters each, blank-padded
  std::int32_t count = 0;                          // entries stored
};
ValueStore vals;

// Tagged lines, in the order of appending.
struct MessageLists {
  std::array<std::string, kMsgListMaxEntries> entries;  // tag (8) + text (132)
  std::int32_t count = 0;                                // entries held
};
MessageLists lists;

// The 0-based entry of KEY in the value store, or -1.
std::int32_t FindKey(const std::string& key) {
  for (std::int32_t i = 0; i < vals.count; ++i) {
    if (vals.keys[i] == key) return i;
  }
  return -1;
}

std::string_view EntryTag(const std::string& e) {
  return std::string_view(e).substr(0, kMsgListTagLength);
}
std::string_view EntryText(const std::string& e) {
  return std::string_view(e).substr(kMsgListTagLength);
}

}  // namespace

void VALSTO(std::string_view op, std::string_view key, TextRef value) {
  std::string k = PaddedString(key, kValKeyLength);
  if (TextEqual(op, "PUT")) {
    std::int32_t i = FindKey(k);
    if (i < 0) {
      if (vals.count >= kValMaxEntries) return;  // full: not stored, not reported
      i = vals.count++;
      vals.keys[i] = k;
    }
    vals.values[i] = PaddedString(value.view(), kValKeyLength);
  } else if (TextEqual(op, "GET")) {
    std::int32_t i = FindKey(k);
    CopyText(value, i < 0 ? std::string_view() : std::string_view(vals.values[i]));
  }
}

void MSGLST(std::string_view op, std::string_view tag, std::span<const TextRef> texts,
            std::int32_t n, std::int32_t& ngot, std::int32_t& istat) {
  std::string o = PaddedString(op, 10);
  CASCNV(TextRef(o), "Upper");
  std::string t = PaddedString(tag, kMsgListTagLength);
  bool all = LENNUL(t) == 0;
  std::int32_t avail = static_cast<std::int32_t>(
      std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), texts.size()));
  istat = 0;
  if (TextEqual(o, "CLEAR")) {
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < lists.count; ++i) {
      if (all || EntryTag(lists.entries[i]) == t) continue;
      if (kept != i) lists.entries[kept] = std::move(lists.entries[i]);
      ++kept;
    }
    lists.count = kept;
  } else if (TextEqual(o, "APPEND")) {
    if (avail < n) istat = -1;  // fewer texts than N were passed
    for (std::int32_t i = 0; i < avail; ++i) {
      if (lists.count >= kMsgListMaxEntries) {
        istat = -1;
        break;
      }
      lists.entries[lists.count++] = t + PaddedString(texts[i].view(), kMsgListTextLength);
    }
  } else if (TextEqual(o, "GET")) {
    ngot = 0;
    for (std::int32_t i = 0; i < lists.count; ++i) {
      if (EntryTag(lists.entries[i]) != t) continue;
      if (ngot >= avail) {
        istat = -1;
        break;
      }
      CopyText(texts[ngot++], EntryText(lists.entries[i]));
    }
  } else if (TextEqual(o, "PRINT")) {
    std::int32_t inunit = 0, prunit = 0;
    GETUNI(2, inunit, prunit);
    for (std::int32_t i = 0; i < lists.count; ++i) {
      if (!all && EntryTag(lists.entries[i]) != t) continue;
      std::string_view text = EntryText(lists.entries[i]);
      platform::WriteRecord(prunit, text.substr(0, std::max(LENNUL(text), 1)));
    }
  }
}

void ValuesResetForTest() {
  vals.count = 0;
  lists.count = 0;
}

}  // namespace runtime
