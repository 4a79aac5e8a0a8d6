// Doubly linked lists of owned strings.
#include "runtime/strlist.h"

#include <new>

#include "runtime/keywords.h"

namespace runtime {

namespace {

bool text_equal(const String& text, StrRef s, std::int32_t mode) {
  // Only mode 1 compares exactly; every other value, 0 included, ignores case. Just a result of 1
  // from the comparison counts as equal.
  return mode == 1 ? str_eq(text, s) == 1 : str_ieq(text, s) == 1;
}

}  // namespace

slist_node* slist_new() noexcept { return new (std::nothrow) slist_node(); }

slist_node* slist_new_text(StrRef s) noexcept {
  slist_node* node = slist_new();
  // A none s is not a failure: the node is returned with no text. The test below can therefore
  // take a none copy to mean that memory ran out.
  if (!node || s.none()) return node;
  node->text = str_dup(s);
  if (node->text.none()) {
    delete node;
    return nullptr;
  }
  return node;
}

slist_node* slist_insert_after(slist_node* node, StrRef s) noexcept {
  slist_node* fresh = slist_new_text(s);
  // Nothing in the list has been touched yet, so a failed allocation leaves it whole.
  if (!fresh || !node) return fresh;
  fresh->prev = node;
  fresh->next = node->next;
  // Must come before node->next is overwritten, since the old follower is reached through it.
  if (node->next) node->next->prev = fresh;
  node->next = fresh;
  return fresh;
}

slist_node* slist_insert_before(slist_node* node, StrRef s) noexcept {
  slist_node* fresh = slist_new_text(s);
  if (!fresh || !node) return fresh;
  fresh->next = node;
  fresh->prev = node->prev;
  // The old predecessor is still reached through node->prev here, so this link is set before
  // node->prev changes.
  if (node->prev) node->prev->next = fresh;
  node->prev = fresh;
  return fresh;
}

// The caller's handle is cleared before the neighbours are relinked: the
// handle may be a neighbour's own link (slist_free_node(list->next)), which the
// relinking then sets right.
void slist_free_node(slist_node*& node) noexcept {
  // The pointer is kept in a local because clearing node may clear the very link that led here. In
  // slist_free_node(a->next) a->next becomes none first and then the node after the freed one.
  slist_node* p = node;
  if (!p) return;
  node = nullptr;
  if (p->prev) p->prev->next = p->next;
  if (p->next) p->next->prev = p->prev;
  delete p;
}

void slist_free(slist_node*& node) noexcept {
  slist_node* p = node;
  if (!p) return;
  node = nullptr;
  // The node before becomes the end, so that no node points at freed memory.
  if (p->prev) p->prev->next = nullptr;
  while (p) {
    // next is read before the node is deleted, as its links are gone afterwards.
    slist_node* next = p->next;
    delete p;
    p = next;
  }
}

slist_node* slist_first(slist_node* node) noexcept {
  if (!node) return nullptr;
  while (node->prev) node = node->prev;
  return node;
}

slist_node* slist_last(slist_node* node) noexcept {
  if (!node) return nullptr;
  while (node->next) node = node->next;
  return node;
}

std::int32_t slist_count(const slist_node* node) noexcept {
  std::int32_t n = 0;
  for (; node; node = node->next) ++n;
  return n;
}

const char* slist_text_at(const slist_node* node, std::int32_t k) noexcept {
  // At most one of the two loops runs, depending on the sign of k; with 0 neither does. Stepping
  // off the list makes node none and ends the loop early.
  for (; node && k > 0; --k) node = node->next;
  for (; node && k < 0; ++k) node = node->prev;
  return node ? node->text.c_str() : nullptr;
}

slist_node* slist_find(slist_node* node, StrRef s, std::int32_t mode) noexcept {
  // No text to look for matches the starting node at once, whatever it holds. slist_add_unique and
  // slist_remove take on this rule through their calls.
  if (s.none()) return node;
  for (; node; node = node->next)
    if (text_equal(node->text, s, mode)) return node;
  return nullptr;
}

slist_node* slist_find_sub(slist_node* node, StrRef s, std::int32_t exact,
                           std::int32_t* offset) noexcept {
  // Set first so that every way out without a match, running out of memory included, reports -1.
  if (offset) *offset = -1;
  if (s.none()) return nullptr;
  String caps;
  if (exact == 0) {
    // The sought text is converted once, before the walk, while each node's text needs its own
    // copy in the loop.
    caps = str_upper_dup(s);
    if (caps.none()) return nullptr;
  }
  for (; node; node = node->next) {
    std::int32_t at = -1;
    if (exact != 0) {
      at = str_index(s, node->text);
    } else if (!node->text.none()) {
      // Upper-casing keeps every byte in its place, so an offset found in the copy holds for the
      // node's own text: RAY is at 6 in both "Gamma Ray" and "GAMMA RAY".
      String text = str_upper_dup(node->text);
      if (text.none()) return nullptr;
      at = str_index(caps, text);
    }
    if (at >= 0) {
      if (offset) *offset = at;
      return node;
    }
  }
  return nullptr;
}

slist_node* slist_add_unique(slist_node* list, StrRef s, std::int32_t mode,
                             std::int32_t* added) noexcept {
  if (added) *added = 0;
  // The search runs forward from list only, so an equal text in a node before it does not count.
  if (list && slist_find(list, s, mode)) return list;
  // For a none list slist_last gives none and slist_insert_after then makes a single node, which
  // becomes the list.
  slist_node* fresh = slist_insert_after(slist_last(list), s);
  if (!fresh) return list;
  if (added) *added = 1;
  return list ? list : fresh;
}

slist_node* slist_remove(slist_node* list, StrRef s, std::int32_t mode,
                         std::int32_t* removed) noexcept {
  if (removed) *removed = 0;
  if (!list) return nullptr;
  slist_node* hit = slist_find(list, s, mode);
  if (!hit) return list;
  // list->next has to be read before the node is freed. Callers must go on with the returned
  // pointer, because list itself may be the node that was removed.
  slist_node* result = hit == list ? list->next : list;
  slist_free_node(hit);
  if (removed) *removed = 1;
  return result;
}

slist_node* slist_copy(const slist_node* node) noexcept {
  slist_node* first = nullptr;
  slist_node* last = nullptr;
  for (; node; node = node->next) {
    // Adding after last keeps the order and saves a walk to the end for each node. A node without
    // text is copied as one without text.
    slist_node* fresh = slist_insert_after(last, node->text);
    if (!fresh) {
      // first heads everything made so far, so this releases the whole partial copy.
      slist_free(first);
      return nullptr;
    }
    if (!first) first = fresh;
    last = fresh;
  }
  return first;
}

StringArray slist_to_array(const slist_node* node, std::int32_t* n) noexcept {
  std::int32_t count = slist_count(node);
  if (n) *n = 0;
  if (count == 0) return StringArray();
  StringArray a = int_alloc(count);
  if (a.none()) return a;
  std::int32_t i = 0;
  for (; node; node = node->next, ++i) {
    // The element is left as allocated but keeps its index, so array positions match node
    // positions.
    if (node->text.none()) continue;
    a[i] = str_dup(node->text);
    if (a[i].none()) return StringArray();
  }
  // The count is given out only once every copy has been made; until then *n stays 0.
  if (n) *n = count;
  return a;
}

std::int32_t slist_find_key(const slist_node* list, StrRef text) noexcept {
  if (!list || text.none()) return -2;
  KeyTally tally(text);
  std::int32_t i = 0;
  for (; list; list = list->next, ++i)
    if (!tally.offer(i, list->text)) break;
  return tally.result();
}

std::int32_t slist_wild_flags(StrRef pattern, const slist_node* list,
                              std::span<std::int32_t> flags, std::int32_t exact) noexcept {
  std::int32_t hits = 0;
  // Stops at the shorter of the two; flags beyond the last node keep their old values.
  for (std::size_t i = 0; list && i < flags.size(); list = list->next, ++i) {
    flags[i] = str_wild_match(pattern, list->text, exact);
    // The sum is the number of matches because a match sets its flag to 1 and a miss to 0.
    hits += flags[i];
  }
  return hits;
}

}  // namespace runtime
