// Tests of keyword matching, comparisons, wildcards, natural order and the
// lookups over string lists.
#include "runtime/keywords.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/numtext.h"

namespace runtime {
namespace {

struct KeyCase {
  const char* keyword;
  const char* text;
  std::int32_t result;
};

TEST(KeyMatchTest, AbbreviationRule) {
  const KeyCase cases[] = {
      {"INTERFACE", "int", 9},
      {"INTERFACE", "INTERFACE", -1},
      {"INTERFACE", "interface", -1},
      {"INTERFACE", "INTERFACEX", 0},
      {"INTERFACE", "", 0},
      {"INTERFACE", "INX", 0},
      {"FORCED-EXIT", "F-E", 11},
      {"FORCED-EXIT", "FORCED-E", 11},
      {"FORCED-EXIT", "F-", 11},
      {"FORCED-EXIT", "-E", 0},  // the first character may not be a hyphen cut
      {"FORCED-EXIT", "F-X", 0},
      {"FORCED-EXIT", "F-E-", 0},
      {"DISPLAY-DEVICE", "DI-D", 14},
      {"DISPLAY-DEVICE", "DISP", 14},
      {"DISPLAY-DEVICE", "D-X", 0},
      {"DISP", "D-X", 0},  // the keyword ends at the cut: the text is left over
      {"SVGA-1024x768", "s-1024X", 13},
      {"EXIT", "EXI", 0},
      {"EXIT", "exit", -1},
      {"exit", "EX", 0},
      {"A B", "A-B", 0},  // a keyword with a blank is only shortened at its end
      {"A B", "A ", 3},
      {"", "A", 0},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(KeyMatch(c.keyword, c.text), c.result) << c.keyword << " / " << c.text;
  EXPECT_EQ(KeyMatch(nullptr, "A"), 0);
  EXPECT_EQ(KeyMatch("A", nullptr), 0);
}

TEST(KeyMatchTest, KeyOrWildMatch) {
  EXPECT_EQ(key_or_wild_match("DISPLAY-DEVICE", "DI-D"), 1);
  EXPECT_EQ(key_or_wild_match("DISPLAY-DEVICE", "*DEV*"), 1);
  EXPECT_EQ(key_or_wild_match("DISPLAY-DEVICE", "d&splay-device"), 1);
  EXPECT_EQ(key_or_wild_match("DISPLAY-DEVICE", "X*"), 0);
  EXPECT_EQ(key_or_wild_match("DISPLAY-DEVICE", "DX"), 0);
  EXPECT_EQ(key_or_wild_match(nullptr, "*"), 0);
}

TEST(ListFindTest, ExactBeatsAbbreviationAndAmbiguityIsReported) {
  const char* on_off[] = {"ON", "OFF"};
  EXPECT_EQ(list_find(on_off, 2, "O"), -1);
  EXPECT_EQ(list_find(on_off, 2, "ON"), 0);
  EXPECT_EQ(list_find(on_off, 2, "of"), 1);
  EXPECT_EQ(list_find(on_off, 2, "X"), -2);
  // Only the first n entries take part.
  EXPECT_EQ(list_find(on_off, 1, "O"), 0);

  const char* printers[] = {"PRINT", "PRINTER"};
  EXPECT_EQ(list_find(printers, 2, "PRINT"), 0);
  EXPECT_EQ(list_find(printers, 2, "PRINTE"), 1);
  EXPECT_EQ(list_find(printers, 2, "PRI"), -1);
  const char* reversed[] = {"PRINTER", "PRINT"};
  EXPECT_EQ(list_find(reversed, 2, "PRINT"), 1);

  const char* twins[] = {"SAME", "SAME"};
  EXPECT_EQ(list_find(twins, 2, "SAME"), -1);
}

TEST(ListFindTest, HyphenatedArgumentNames) {
  const char* names[] = {"EXECUTABLE",     "PREFIX",      "DISPLAY-DEVICE", "DISPLAY-COLOUR",
                         "PLOT-COLOUR",    "PLOT-FORMAT", "PLOT-ORIENTATION", "EYEDIR-X",
                         "EYEDIR-Y",       "PRINT-FORMFEED", "NOPREFIX"};
  struct Case {
    const char* text;
    std::int32_t index;
  };
  const Case cases[] = {
      {"DI-D", 2},  {"DISPLAY", -1}, {"D-C", 3},   {"P-F", -1},  // PLOT-FORMAT, PRINT-FORMFEED
      {"PL-F", 5},  {"PR-F", 9},     {"PL-O", 6},  {"E", -1},     {"EY-Y", 8},
      {"eyedir-x", 7}, {"NOP", 10},  {"PRE", 1},   {"P-X", -2},   {"-F", -2},
  };
  for (const Case& c : cases) EXPECT_EQ(list_find(names, 11, c.text), c.index) << c.text;
}

TEST(ListFindTest, NoneAndCountLimits) {
  const char* words[] = {"ALPHA", nullptr, "BETA"};
  EXPECT_EQ(list_find(words, 3, "B"), 2);  // a none entry never matches
  EXPECT_EQ(list_find(words, 0, "A"), -2);
  EXPECT_EQ(list_find(nullptr, 3, "A"), -2);
  EXPECT_EQ(list_find(words, 3, nullptr), -2);
  // A count past the end of the list reads the missing entries as none.
  EXPECT_EQ(list_find(words, 10, "BETA"), 2);

  std::vector<String> owned;
  owned.push_back(str_dup("LINE"));
  owned.push_back(str_dup("PICK"));
  EXPECT_EQ(list_find(owned, 2, "pi"), 1);
  StringArray arr = list_dup(2, owned);
  EXPECT_EQ(list_find(arr, 2, "L"), 0);
}

TEST(StrCompareTest, EqualityAndPrefixes) {
  EXPECT_EQ(str_eq("AB", "AB"), 1);
  EXPECT_EQ(str_eq("AB", "ab"), 0);
  EXPECT_EQ(str_eq(nullptr, nullptr), 0);
  EXPECT_EQ(str_eq_n("ABX", "ABY", 2), 1);
  EXPECT_EQ(str_eq_n("ABX", "ABY", 3), 0);
  EXPECT_EQ(str_eq_n("AB", "AB", 10), 1);  // stops where both end
  EXPECT_EQ(str_eq_n("AB", "ABC", 3), 0);
  EXPECT_EQ(str_eq_n(nullptr, "A", 1), 0);

  EXPECT_EQ(str_ieq("Model.DAT", "MODEL.dat"), 1);
  EXPECT_EQ(str_ieq("AB", "ABC"), 0);
  EXPECT_EQ(str_ieq("\xe9", "\xc9"), 0);  // only a..z are raised
  EXPECT_EQ(str_ieq(nullptr, "A"), 0);

  EXPECT_EQ(str_ieq_n("ABC", "abd", 2), 1);
  EXPECT_EQ(str_ieq_n("AB", "ABC", 3), 0);
  EXPECT_EQ(str_ieq_n("AB", "ab", 5), 1);
  EXPECT_EQ(str_ieq_n("AB", "XY", 0), 1);
  EXPECT_EQ(str_ieq_n("ABC", "ABD", 3), 0);
}

TEST(StrCompareTest, SubstringPositions) {
  EXPECT_EQ(str_index("CD", "ABCDCD"), 2);
  EXPECT_EQ(str_index("X", "ABC"), -1);
  EXPECT_EQ(str_index("", "ABC"), 0);
  EXPECT_EQ(str_index(nullptr, "ABC"), -1);
  EXPECT_EQ(str_iindex("cd", "abCDcd"), 2);
  EXPECT_EQ(str_iindex("x", "ABC"), -1);
  EXPECT_EQ(str_iindex("A", nullptr), -1);
}

TEST(WildMatchTest, Patterns) {
  struct Case {
    const char* pattern;
    const char* text;
    std::int32_t exact;
    std::int32_t result;
  };
  const Case cases[] = {
      {"*.DAT", "model.dat", 0, 1},
      {"*.DAT", "model.dat", 1, 0},
      {"*.DAT", "MODEL.DAT", 1, 1},
      {"A&C", "ABC", 0, 1},
      {"A&C", "AC", 0, 0},
      {"A&C", "ABBC", 0, 0},
      {"*", "", 0, 1},
      {"*", "ANY", 0, 1},
      {"", "", 0, 1},
      {"", "A", 0, 0},
      {"A*B*C", "AXXBYYC", 0, 1},
      {"A*B*C", "AXXBYY", 0, 0},
      {"*AB", "AAB", 0, 1},  // the first place of B is not the right one
      {"*A", "ABA", 0, 1},
      {"A*", "BA", 0, 0},
      {"*&C", "XYC", 0, 1},
      {"*&", "XY", 0, 1},  // a star before "&" still takes any run
      {"FILE*&", "FILE12", 0, 1},
      {"*&&", "A", 0, 0},
      {"ABC", "AB", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(str_wild_match(c.pattern, c.text, c.exact), c.result) << c.pattern << " / " << c.text;
  EXPECT_EQ(str_wild_match(nullptr, "A", 0), 0);
  EXPECT_EQ(str_wild_match("*", nullptr, 0), 0);

  EXPECT_EQ(str_has_wild("A*"), 1);
  EXPECT_EQ(str_has_wild("A&"), 1);
  EXPECT_EQ(str_has_wild("A?"), 0);
  EXPECT_EQ(str_has_wild(nullptr), 0);
}

TEST(NaturalOrderTest, TrailingNumbersCompareByValue) {
  struct Case {
    const char* a;
    const char* b;
    std::int32_t result;
  };
  const Case cases[] = {
      {"FILE5", "FILE10", -1}, {"FILE10", "FILE5", 1}, {"file10", "FILE10", 0},
      {"ABC", "ABCD", -1},     {"ABCD", "ABC", 1},     {"FILE05", "FILE5", 1},
      {"5", "10", -1},         {"B", "A", 1},          {"\x80", "A", -1},  // signed bytes
      {"A9", "a10", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(str_natcmp(c.a, c.b), c.result) << c.a << " / " << c.b;
  EXPECT_EQ(str_natcmp(nullptr, "A"), -1);
  EXPECT_EQ(str_natcmp("A", nullptr), 1);
  EXPECT_EQ(str_natcmp(nullptr, nullptr), 0);
}

StringArray make_array(std::initializer_list<const char*> items) {
  StringArray a = int_alloc(static_cast<std::int32_t>(items.size()));
  std::int32_t i = 0;
  for (const char* s : items) a[i++] = str_dup(s);
  return a;
}

std::vector<std::string> contents(const StringArray& a) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < a.size(); ++i)
    out.emplace_back(a[i].none() ? "<none>" : a[i].c_str());
  return out;
}

TEST(ListSortTest, SortsInNaturalOrder) {
  StringArray a = make_array({"B2", "a10", "A9", "B1"});
  list_sort(4, a);
  EXPECT_EQ(contents(a), (std::vector<std::string>{"A9", "a10", "B1", "B2"}));

  // A larger reversed list exercises several gaps; none entries sort first.
  StringArray b = int_alloc(12);
  for (std::int32_t i = 0; i < 11; ++i) b[i] = int_text(11 - i);
  list_sort(12, b);
  std::vector<std::string> want = {"<none>"};
  for (int i = 1; i <= 11; ++i) want.push_back(std::to_string(i));
  EXPECT_EQ(contents(b), want);

  // Only the first n are sorted.
  StringArray c = make_array({"C", "B", "A"});
  list_sort(2, c);
  EXPECT_EQ(contents(c), (std::vector<std::string>{"B", "C", "A"}));
  list_sort(0, c);
  EXPECT_EQ(contents(c), (std::vector<std::string>{"B", "C", "A"}));
  StringArray none;
  list_sort(3, none);
}

TEST(ListSortTest, EqualElementsKeepTheirPlaces) {
  // file1 and FILE1 compare equal; the sort must not swap them.
  StringArray a = make_array({"file1", "FILE1", "A"});
  list_sort(3, a);
  EXPECT_EQ(contents(a), (std::vector<std::string>{"A", "file1", "FILE1"}));
}

TEST(ListLookupTest, IndexAndFlags) {
  const char* names[] = {"Alpha", "BETA", nullptr, "alpha"};
  EXPECT_EQ(list_index("alpha", names, 4), 3);
  EXPECT_EQ(list_iindex("alpha", names, 4), 0);
  EXPECT_EQ(list_index("GAMMA", names, 4), -1);
  EXPECT_EQ(list_index("alpha", names, 0), -1);
  EXPECT_EQ(list_index(nullptr, names, 4), -1);

  std::int32_t flags[4] = {9, 9, 9, 9};
  EXPECT_EQ(list_wild_flags("A*", names, 4, flags, 0), 2);
  EXPECT_EQ((std::vector<std::int32_t>(flags, flags + 4)), (std::vector<std::int32_t>{1, 0, 0, 1}));
  EXPECT_EQ(list_wild_flags("A*", names, 4, flags, 1), 1);
  EXPECT_EQ((std::vector<std::int32_t>(flags, flags + 4)), (std::vector<std::int32_t>{1, 0, 0, 0}));
}

TEST(ListLookupTest, NumberFlags) {
  const char* values[] = {"1.5", "15e-1", "1.50001", "abc", nullptr, "1.5D0"};
  std::int32_t flags[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(list_num_flags("1.5", values, 6, flags), 3);
  EXPECT_EQ((std::vector<std::int32_t>(flags, flags + 6)),
            (std::vector<std::int32_t>{1, 1, 0, 0, 0, 1}));
  std::fill(flags, flags + 6, 7);
  EXPECT_EQ(list_num_flags("xyz", values, 6, flags), 0);
  EXPECT_EQ((std::vector<std::int32_t>(flags, flags + 6)), (std::vector<std::int32_t>(6, 0)));

  // 0.1 and 0.10000000001 differ in double precision but agree as floats.
  const char* close[] = {"0.10000000001"};
  std::int32_t f1[1] = {0};
  EXPECT_EQ(list_num_flags("0.1", close, 1, f1), 0);
  EXPECT_EQ(list_num_flags_float("0.1", close, 1, f1), 1);
}

}  // namespace
}  // namespace runtime
