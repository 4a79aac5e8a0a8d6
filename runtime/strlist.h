// Doubly linked lists of owned strings: nodes made, linked, found by text,
// removed, counted, copied and turned into string arrays.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/strarray.h"
#include "runtime/strings.h"

namespace runtime {

// One node. A list is named by any of its nodes; most routines work from the
// given node forward along next. Nodes are made only by the routines below and
// released only by slist_free_node / slist_free.
struct slist_node {
  slist_node* next = nullptr;  // following node, or none
  slist_node* prev = nullptr;  // preceding node, or none
  String text;                 // the node's own copy (may be none)
};

// A node with next, prev and text none; none when memory runs out.
slist_node* slist_new() noexcept;

// A single node holding a copy of s; none when memory runs out.
slist_node* slist_new_text(StrRef s) noexcept;

// A new node holding a copy of s, linked after (before) node; with none node,
// a single node. None when memory runs out; the list is then unchanged.
slist_node* slist_insert_after(slist_node* node, StrRef s) noexcept;
slist_node* slist_insert_before(slist_node* node, StrRef s) noexcept;

// Releases node and its text, linking its prev and next to each other; node is
// none afterwards.
void slist_free_node(slist_node*& node) noexcept;

// Releases node and every node after it; the node before it (if any) becomes
// the end of the list. node is none afterwards.
void slist_free(slist_node*& node) noexcept;

// The first (following prev) / last (following next) node; none for none.
slist_node* slist_first(slist_node* node) noexcept;
slist_node* slist_last(slist_node* node) noexcept;

// Number of nodes from node to the end; 0 for none.
std::int32_t slist_count(const slist_node* node) noexcept;

// The text (not a copy) of the node k steps after (k > 0) or before (k < 0)
// node, or of node itself (k = 0); none when the walk leaves the list.
const char* slist_text_at(const slist_node* node, std::int32_t k) noexcept;

// The first node from node on whose text equals s (mode 1 exactly, any other
// mode ignoring case); node itself when s is none; none when there is none.
slist_node* slist_find(slist_node* node, StrRef s, std::int32_t mode) noexcept;

// The first node from node on whose text contains s (ignoring case when exact
// is 0); *offset = its offset there. None and *offset = -1 when there is none.
slist_node* slist_find_sub(slist_node* node, StrRef s, std::int32_t exact,
                           std::int32_t* offset) noexcept;

// Adds a node with s at the end unless slist_find(list, s, mode) finds one;
// *added = 1 when added, 0 when found (or memory ran out). Returns list, or the
// new node when list was none.
slist_node* slist_add_unique(slist_node* list, StrRef s, std::int32_t mode,
                             std::int32_t* added) noexcept;

// Removes the first node that slist_find(list, s, mode) finds; *removed = 1
// when one was removed, else 0. Returns list, or list's next when list itself
// was removed; none for none list.
slist_node* slist_remove(slist_node* list, StrRef s, std::int32_t mode,
                         std::int32_t* removed) noexcept;

// A new list with copies of the texts from node on, in order; its first node.
// None for none or when memory runs out (nothing is left allocated then).
slist_node* slist_copy(const slist_node* node) noexcept;

// *n = slist_count(node) and a string array with copies of the texts; none
// when the count is 0. When memory runs out: none and *n = 0.
StringArray slist_to_array(const slist_node* node, std::int32_t* n) noexcept;

// The list_find rule over the nodes' texts from list on (index = steps from
// list; nodes with none text never match): index, -1 ambiguous, -2 none.
std::int32_t slist_find_key(const slist_node* list, StrRef text) noexcept;

// flags[i] = str_wild_match(pattern, text of the i-th node, exact) for each
// node in turn (at most flags.size() nodes); returns the number of matches;
// 0 for none list.
std::int32_t slist_wild_flags(StrRef pattern, const slist_node* list,
                              std::span<std::int32_t> flags, std::int32_t exact) noexcept;

}  // namespace runtime
