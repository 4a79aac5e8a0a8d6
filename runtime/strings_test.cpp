// Tests of the base string routines: ownership, copies, trimming, case,
// quoting and tokens.
#include "runtime/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime {
namespace {

// None and the empty string differ in one place: str_is_empty says 1 for both, while str_is_blank
// says 0 for none and 1 for "".
TEST(StringsTest, NoneAndEmptyAreTold) {
  EXPECT_EQ(str_len(nullptr), 0);
  EXPECT_EQ(str_len("ABC"), 3);
  EXPECT_EQ(str_is_blank(nullptr), 0);
  EXPECT_EQ(str_is_empty(nullptr), 1);
  EXPECT_EQ(str_is_blank(""), 1);
  EXPECT_EQ(str_is_empty(""), 1);
  // Holds all six white space characters, so dropping one from str_is_white fails here.
  EXPECT_EQ(str_is_blank(" \t\n\v\f\r"), 1);
  EXPECT_EQ(str_is_blank(" x "), 0);
  EXPECT_EQ(str_is_empty(" "), 0);
}

TEST(StringsTest, DupMakesAnIndependentCopy) {
  char buf[] = "HELLO";
  String copy = str_dup(buf);
  // Changing the source after the copy shows that the two do not share bytes.
  buf[0] = 'J';
  EXPECT_STREQ(copy.c_str(), "HELLO");
  EXPECT_TRUE(str_dup(nullptr).none());
  EXPECT_STREQ(str_dup("").c_str(), "");  // the empty string is not none
}

TEST(StringsTest, NdupCopiesAtMostN) {
  // A count beyond the end is cut to the 3 bytes there are, and the terminator is not counted as
  // text.
  EXPECT_STREQ(str_ndup("ABC", 5).c_str(), "ABC");
  EXPECT_STREQ(str_ndup("ABC", 2).c_str(), "AB");
  EXPECT_STREQ(str_ndup("ABC", 0).c_str(), "");
  EXPECT_TRUE(str_ndup(nullptr, 3).none());
  // A block that is not terminated within n bytes is read only up to n.
  const char raw[2] = {'X', 'Y'};
  EXPECT_STREQ(str_ndup(raw, 2).c_str(), "XY");
}

TEST(StringsTest, CatOfNone) {
  // None acts as an empty part as long as the other side is a string; only two nones give none.
  EXPECT_STREQ(str_cat(nullptr, "AB").c_str(), "AB");
  EXPECT_STREQ(str_cat("AB", nullptr).c_str(), "AB");
  EXPECT_STREQ(str_cat("AB", "CD").c_str(), "ABCD");
  EXPECT_TRUE(str_cat(nullptr, nullptr).none());
}

TEST(StringsTest, AppendFreeReplaceOwnTheirStrings) {
  String s;
  // Appending to a none handle works like a first assignment, because str_cat copies the side that
  // exists.
  str_append(s, "AB");
  EXPECT_STREQ(s.c_str(), "AB");
  str_append(s, nullptr);
  EXPECT_STREQ(s.c_str(), "AB");
  str_append(s, s);  // b may be the string itself
  EXPECT_STREQ(s.c_str(), "ABAB");

  // The temporary is moved into the parameter and from there into s, so s ends as the only owner
  // of "NEW".
  str_replace(s, str_dup("NEW"));
  EXPECT_STREQ(s.c_str(), "NEW");
  str_free(s);
  EXPECT_TRUE(s.none());
  str_free(s);  // freeing twice is harmless: the handle is none
  EXPECT_TRUE(s.none());
}

TEST(StringsTest, TrimDup) {
  // The blank between x and y must survive, as only the ends are trimmed.
  EXPECT_STREQ(str_trim_dup("  x y  ").c_str(), "x y");
  EXPECT_STREQ(str_trim_dup("\tz\r\n").c_str(), "z");
  EXPECT_TRUE(str_trim_dup("   ").none());
  EXPECT_TRUE(str_trim_dup("").none());
  EXPECT_TRUE(str_trim_dup(nullptr).none());
}

TEST(StringsTest, CaseConversionTouchesOnlyAsciiLetters) {
  // The last byte lies outside ASCII and must come through both conversions unchanged. The
  // returned 5 counts all bytes, not just the converted ones.
  String s = str_dup("aZ9-\xe9");
  EXPECT_EQ(str_set_case(s, 'U'), 5);
  EXPECT_STREQ(s.c_str(), "AZ9-\xe9");
  EXPECT_EQ(str_set_case(s, 'l'), 5);
  EXPECT_STREQ(s.c_str(), "az9-\xe9");
  // An unknown mode returns 0 and must leave the text from the step before.
  EXPECT_EQ(str_set_case(s, 'X'), 0);
  EXPECT_STREQ(s.c_str(), "az9-\xe9");
  String none;
  EXPECT_EQ(str_set_case(none, 'U'), 0);
  EXPECT_STREQ(str_upper_dup("mixed Case").c_str(), "MIXED CASE");
  EXPECT_STREQ(str_lower_dup("MIXED Case").c_str(), "mixed case");
  EXPECT_TRUE(str_upper_dup(nullptr).none());
}

TEST(StringsTest, Quote) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The cases cover doubling an inner quote, leaving a quoted string alone, the blank put into an
  // empty one, a lone quote that is both first and last byte, and plain text.
  const Case cases[] = {
      {"A'B", "'A''B'"}, {"'AB'", "'AB'"}, {"", "' '"}, {"'", "'"}, {"AB", "'AB'"},
  };
  for (const Case& c : cases) EXPECT_STREQ(str_quote(c.in, '\'').c_str(), c.out) << c.in;
  EXPECT_TRUE(str_quote(nullptr, '\'').none());
  EXPECT_TRUE(str_quote("A", '\0').none());

  EXPECT_STREQ(str_quote_if_blank("A B", '"').c_str(), "\"A B\"");
  EXPECT_STREQ(str_quote_if_blank("AB", '"').c_str(), "AB");
  EXPECT_STREQ(str_quote_if_blank("", '"').c_str(), "\" \"");
  // A missing quote character gives none even though "AB" would need no quotes.
  EXPECT_TRUE(str_quote_if_blank("AB", '\0').none());
}

TEST(StringsTest, QuotedToken) {
  std::int32_t pos = 0;
  // The token takes bytes 0 to 6 with its closing quote at 6, so the position becomes 7, on the
  // blank before X. The doubled quote comes back as one.
  EXPECT_STREQ(str_quoted_token("'IT''S' X", '\'', &pos).c_str(), "IT'S");
  EXPECT_EQ(pos, 7);

  pos = 0;
  // An empty token comes back as one blank, which mirrors how str_quote writes the empty string.
  EXPECT_STREQ(str_quoted_token("''", '\'', &pos).c_str(), " ");
  EXPECT_EQ(pos, 2);

  pos = 0;
  EXPECT_TRUE(str_quoted_token("'ABC", '\'', &pos).none());
  // After each failed read the position is compared too, since callers rely on it staying put.
  EXPECT_EQ(pos, 0);

  pos = 1;  // not at a quote
  EXPECT_TRUE(str_quoted_token("'ABC'", '\'', &pos).none());
  EXPECT_EQ(pos, 1);

  pos = 99;  // outside the string
  EXPECT_TRUE(str_quoted_token("'A'", '\'', &pos).none());
  EXPECT_EQ(pos, 99);
  EXPECT_TRUE(str_quoted_token("'A'", '\'', nullptr).none());
}

TEST(StringsTest, NextTokenWalksTheString) {
  const char* s = "  ONE TWO";
  std::int32_t pos = 0;
  // Two blanks are skipped and ONE fills 2 to 4, so the position ends on the blank at 5. The next
  // call skips that blank, reads TWO and stops at 9, the length of the string.
  EXPECT_STREQ(str_next_token(s, '\0', &pos).c_str(), "ONE");
  EXPECT_EQ(pos, 5);
  EXPECT_STREQ(str_next_token(s, '\0', &pos).c_str(), "TWO");
  EXPECT_EQ(pos, 9);
  EXPECT_TRUE(str_next_token(s, '\0', &pos).none());
  // A further call at the end gives none again and does not move, so a loop may stop on none.
  EXPECT_EQ(pos, 9);
}

TEST(StringsTest, NextTokenReadsQuotedTokens) {
  const char* s = " 'A B' C";
  std::int32_t pos = 0;
  // The blank inside the quotes does not end the token. The opening quote is at 1 and the closing
  // one at 5, so the position becomes 6.
  EXPECT_STREQ(str_next_token(s, '\'', &pos).c_str(), "A B");
  EXPECT_EQ(pos, 6);
  EXPECT_STREQ(str_next_token(s, '\'', &pos).c_str(), "C");
  // Without a quote character the quote is an ordinary character.
  pos = 0;
  // With quotes off the token runs only to the first white space and keeps its leading quote.
  EXPECT_STREQ(str_next_token(s, '\0', &pos).c_str(), "'A");
  // An unterminated quote gives none; the position stays at the quote.
  pos = 0;
  EXPECT_TRUE(str_next_token("  'AB", '\'', &pos).none());
  EXPECT_EQ(pos, 2);
}

TEST(StringsTest, StrRefTakesEveryStringForm) {
  std::string std_text = "ABC";
  String owned = str_dup("ABC");
  // Each call converts its argument to StrRef implicitly; the temporary String lives until the
  // full expression ends, long enough for the call.
  EXPECT_EQ(str_len(std_text), 3);
  EXPECT_EQ(str_len(owned), 3);
  EXPECT_EQ(str_len(String()), 0);
  EXPECT_EQ(owned.view(), "ABC");
  EXPECT_EQ(String().view(), "");
}

TEST(StringsTest, CopyOfStopsAtNul) {
  // The explicit length 5 carries the inner NUL into the view; built from the literal alone, the
  // view would already end at AB.
  EXPECT_STREQ(String::copy_of(std::string_view("AB\0CD", 5)).c_str(), "AB");
  // A fresh block is all NUL and so reads as the empty string before anything is written.
  EXPECT_STREQ(String::alloc(3).c_str(), "");
}

}  // namespace
}  // namespace runtime
