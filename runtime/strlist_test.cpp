// Tests of the linked string lists: linking, walking, finding, removing,
// copying and conversion to arrays.
#include "runtime/strlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runtime {
namespace {

// Texts from node on, "<none>" for a none text.
std::vector<std::string> texts(const slist_node* node) {
  // The marker keeps a node without text apart from one holding an empty string when lists are
  // compared.
  std::vector<std::string> out;
  for (; node; node = node->next)
    out.emplace_back(node->text.none() ? "<none>" : node->text.c_str());
  return out;
}

// Checks that next and prev agree along the whole list.
void expect_linked(slist_node* any) {
  slist_node* first = slist_first(any);
  // ASSERT ends only this helper, not the test that called it, but it keeps the lines below from
  // using a none pointer.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->prev, nullptr);
  // Each step checks the link back, which a walk along next alone would not notice if it were
  // wrong.
  for (slist_node* p = first; p->next; p = p->next) EXPECT_EQ(p->next->prev, p);
}

// A list A, B, C made by inserting each after the one before.
slist_node* abc() {
  // The first node is returned, and the tests reach B and C through next.
  slist_node* a = slist_new_text("A");
  slist_node* b = slist_insert_after(a, "B");
  slist_insert_after(b, "C");
  return a;
}

TEST(SListTest, InsertAfterAndBefore) {
  slist_node* a = slist_new_text("A");
  slist_node* b = slist_insert_after(a, "B");
  slist_node* c = slist_insert_after(b, "C");
  EXPECT_EQ(texts(a), (std::vector<std::string>{"A", "B", "C"}));
  // Both walks start from the far end, so each must follow every link between A and C.
  EXPECT_EQ(slist_first(c), a);
  EXPECT_EQ(slist_last(a), c);

  // Covers an insert in the middle, one in front of the first node and one before the last. After
  // the second, a is no longer the first node, so the list has to be named anew through
  // slist_first.
  slist_insert_after(a, "AB");   // between A and B
  slist_insert_before(a, "0");   // new first
  slist_insert_before(c, "BC");  // between B and C
  slist_node* first = slist_first(c);
  EXPECT_EQ(texts(first), (std::vector<std::string>{"0", "A", "AB", "B", "BC", "C"}));
  expect_linked(first);
  EXPECT_EQ(slist_count(first), 6);
  // Counting starts at the given node and goes forward, so from the last node it is 1 however many
  // come before it.
  EXPECT_EQ(slist_count(c), 1);
  EXPECT_EQ(slist_count(nullptr), 0);
  // Called on the true first node, this releases all six; a, b and c must not be used after it.
  slist_free(first);
  EXPECT_EQ(first, nullptr);
}

TEST(SListTest, SingleNodesAndNoneText) {
  slist_node* n = slist_new();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->next, nullptr);
  EXPECT_EQ(n->prev, nullptr);
  EXPECT_TRUE(n->text.none());
  slist_free(n);

  // With no node to link to, the insert makes a list of one.
  slist_node* lone = slist_insert_after(nullptr, "X");
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(texts(lone), (std::vector<std::string>{"X"}));
  slist_free(lone);
  EXPECT_EQ(slist_first(nullptr), nullptr);
  EXPECT_EQ(slist_last(nullptr), nullptr);
}

TEST(SListTest, TextAt) {
  slist_node* list = abc();
  slist_node* b = list->next;
  EXPECT_STREQ(slist_text_at(b, 0), "B");
  EXPECT_STREQ(slist_text_at(b, 1), "C");
  EXPECT_STREQ(slist_text_at(b, -1), "A");
  // One step past either end gives none: C is 1 after B, so 2 is too far, and A is 1 before it.
  EXPECT_EQ(slist_text_at(b, 2), nullptr);
  EXPECT_EQ(slist_text_at(b, -2), nullptr);
  EXPECT_EQ(slist_text_at(nullptr, 0), nullptr);
  // Comparing the pointers, not the characters, shows that the text still belongs to the node.
  EXPECT_EQ(slist_text_at(b, 0), b->text.c_str());  // not a copy
  slist_free(list);
}

TEST(SListTest, FreeNodeRelinksItsNeighbours) {
  slist_node* list = abc();
  slist_node* b = list->next;
  // b is a separate variable here, so clearing it touches no link, and A and C are joined by the
  // relinking alone.
  slist_free_node(b);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"A", "C"}));
  expect_linked(list);

  // The handle may be a neighbour's link: the node after it is freed and the
  // link is set to the node after that.
  slist_node* d = slist_insert_after(list->next, "D");
  // The list is A, C, D and the handle is A's own next link. It is cleared, then set to D as C is
  // taken out, so it must not be none afterwards.
  slist_free_node(list->next);
  EXPECT_EQ(list->next, d);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"A", "D"}));
  expect_linked(list);

  // Freeing the tail from a middle node leaves the head as a whole list.
  slist_node* c = list->next;
  // c is a local copy of the link, so A's next becomes none only because slist_free cuts the list
  // at the node before.
  slist_free(c);
  EXPECT_EQ(list->next, nullptr);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"A"}));
  slist_free(list);
}

TEST(SListTest, Find) {
  slist_node* list = abc();
  EXPECT_EQ(slist_find(list, "B", 1), list->next);
  EXPECT_EQ(slist_find(list, "b", 1), nullptr);
  EXPECT_EQ(slist_find(list, "b", 0), list->next);
  EXPECT_EQ(slist_find(list->next, "A", 0), nullptr);  // only forward
  // A none text returns the starting node instead of searching.
  EXPECT_EQ(slist_find(list, nullptr, 1), list);
  EXPECT_EQ(slist_find(nullptr, "A", 1), nullptr);

  // Starts with a value no search here returns, so that a call that fails to set the offset shows
  // up.
  std::int32_t off = 7;
  slist_node* words = slist_new_text("alpha");
  slist_insert_after(words, "Gamma Ray");
  // "RAY" matches "Ray" when case is ignored, at offset 6 after "Gamma ". The exact search that
  // follows must fail and put the offset back to -1.
  EXPECT_EQ(slist_find_sub(words, "RAY", 0, &off), words->next);
  EXPECT_EQ(off, 6);
  EXPECT_EQ(slist_find_sub(words, "RAY", 1, &off), nullptr);
  EXPECT_EQ(off, -1);
  EXPECT_EQ(slist_find_sub(words, "ph", 1, &off), words);
  EXPECT_EQ(off, 2);
  EXPECT_EQ(slist_find_sub(words, nullptr, 1, &off), nullptr);
  EXPECT_EQ(off, -1);
  slist_free(words);
  slist_free(list);
}

TEST(SListTest, AddUnique) {
  std::int32_t added = -1;
  // Adding to a none list returns the new node, which the caller has to keep as the list.
  slist_node* list = slist_add_unique(nullptr, "ONE", 1, &added);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(slist_add_unique(list, "TWO", 1, &added), list);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(slist_add_unique(list, "ONE", 1, &added), list);
  EXPECT_EQ(added, 0);
  // The same text is found when case is ignored and added when it is not, so the mode decides what
  // unique means.
  EXPECT_EQ(slist_add_unique(list, "two", 0, &added), list);  // found ignoring case
  EXPECT_EQ(added, 0);
  EXPECT_EQ(slist_add_unique(list, "two", 1, &added), list);  // exact: a new text
  EXPECT_EQ(added, 1);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"ONE", "TWO", "two"}));
  expect_linked(list);
  slist_free(list);
}

TEST(SListTest, Remove) {
  slist_node* list = abc();
  std::int32_t removed = -1;
  // Kept before the removal, because the first node is freed and its next link cannot be read
  // later.
  slist_node* second = list->next;
  // The returned pointer replaces list, which would otherwise name a freed node.
  list = slist_remove(list, "A", 1, &removed);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(list, second);  // the second node is the new first
  EXPECT_EQ(list->prev, nullptr);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"B", "C"}));

  EXPECT_EQ(slist_remove(list, "X", 1, &removed), list);
  EXPECT_EQ(removed, 0);
  // Removing a later node leaves the first one in place, so the same pointer comes back.
  EXPECT_EQ(slist_remove(list, "c", 0, &removed), list);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"B"}));
  EXPECT_EQ(slist_remove(nullptr, "B", 1, &removed), nullptr);
  EXPECT_EQ(removed, 0);

  // Taking out the only node returns its next, which is none, so nothing is left to free.
  list = slist_remove(list, "B", 1, &removed);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(removed, 1);
}

TEST(SListTest, CopyAndArray) {
  slist_node* list = abc();
  slist_insert_after(slist_last(list), nullptr);  // a node without text
  // Copying starts at the given node, so A is left out although it comes before B in the same
  // list.
  slist_node* copy = slist_copy(list->next);
  EXPECT_EQ(texts(copy), (std::vector<std::string>{"B", "C", "<none>"}));
  // Equal texts at different addresses show that the copy owns its strings.
  EXPECT_NE(copy->text.c_str(), list->next->text.c_str());
  expect_linked(copy);

  std::int32_t n = -1;
  StringArray a = slist_to_array(list, &n);
  // The node without text is counted and takes the last element, which stays none.
  EXPECT_EQ(n, 4);
  ASSERT_EQ(a.size(), 4);
  EXPECT_STREQ(a[0].c_str(), "A");
  EXPECT_STREQ(a[2].c_str(), "C");
  EXPECT_TRUE(a[3].none());
  EXPECT_TRUE(slist_to_array(nullptr, &n).none());
  // A none list also sets the count, replacing the 4 from the call before.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(slist_copy(nullptr), nullptr);
  slist_free(copy);
  slist_free(list);
}

TEST(SListTest, FindKey) {
  slist_node* list = slist_new_text("ON");
  slist_insert_after(list, "OFF");
  // O begins both ON and OFF, so it is ambiguous; ON is an exact match at 0, and OF fits only OFF
  // at 1.
  EXPECT_EQ(slist_find_key(list, "O"), -1);
  EXPECT_EQ(slist_find_key(list, "ON"), 0);
  EXPECT_EQ(slist_find_key(list, "OF"), 1);
  EXPECT_EQ(slist_find_key(list, "X"), -2);
  EXPECT_EQ(slist_find_key(nullptr, "O"), -2);

  // A node without text is passed over but keeps its place in the count.
  slist_node* gap = slist_new();
  slist_node* tail = slist_insert_after(gap, "PRINTER");
  slist_insert_after(tail, "PRINT");
  // An exact match wins over the abbreviation of PRINTER found earlier. The node without text
  // takes index 0, so PRINT is at 2.
  EXPECT_EQ(slist_find_key(gap, "PRINT"), 2);
  EXPECT_EQ(slist_find_key(gap, "PRINTE"), 1);
  EXPECT_EQ(slist_find_key(gap, "PRI"), -1);  // two abbreviations
  slist_insert_after(slist_last(gap), "print");
  // The added "print" equals PRINT when case is ignored, and two exact matches are ambiguous just
  // as two abbreviations are.
  EXPECT_EQ(slist_find_key(gap, "PRINT"), -1);  // two exact matches
  slist_free(gap);
  slist_free(list);
}

TEST(SListTest, WildFlags) {
  slist_node* list = slist_new_text("model.dat");
  // The inner call returns the node it made, so the third text follows MODEL.FEM and the order is
  // model.dat, MODEL.FEM, other.DAT.
  slist_insert_after(slist_insert_after(list, "MODEL.FEM"), "other.DAT");
  // Filled with 9 so that a flag that was not written would differ from both 0 and 1.
  std::int32_t flags[3] = {9, 9, 9};
  EXPECT_EQ(slist_wild_flags("*.dat", list, flags, 0), 2);
  EXPECT_EQ((std::vector<std::int32_t>(flags, flags + 3)), (std::vector<std::int32_t>{1, 0, 1}));
  // The exact call no longer matches other.DAT and must overwrite the 1 left in its flag with 0.
  EXPECT_EQ(slist_wild_flags("*.dat", list, flags, 1), 1);
  EXPECT_EQ((std::vector<std::int32_t>(flags, flags + 3)), (std::vector<std::int32_t>{1, 0, 0}));
  EXPECT_EQ(slist_wild_flags("*", nullptr, flags, 0), 0);
  slist_free(list);
}

}  // namespace
}  // namespace runtime
