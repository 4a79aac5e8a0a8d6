// Tests of the card-name test that the FEM readers apply to every card.
#include "optimiser/cardstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "runtime/text.h"

namespace nivro {
namespace {

Card Named(std::string_view eight) {
  Card c;
  std::memcpy(c.name.data(), eight.data(), c.name.size());
  return c;
}

// A name matches when it equals the card's 8 columns once both are padded with blanks;
// the word-at-once comparison must agree with the general text comparison on each case.
TEST(CardNameTest, NamesMatchBlankPadded) {
  struct Case {
    std::string_view card, name;
    bool same;
  } cases[] = {
      {"GNODE   ", "GNODE", true},
      {"GNODE   ", "GNODE   ", true},
      {"GNODE   ", "GNODE    ", true},  // longer than 8, blanks only beyond
      {"GNODE   ", "GNOD", false},
      {"GNODE   ", "GNODEX", false},
      {"GNODE   ", "gnode", false},     // case counts
      {"GELMNT1 ", "GELMNT1", true},
      {"GELMNT1 ", "GELMNT2", false},
      {"GELREF1 ", "GELMNT1", false},
      {"IDENT   ", "IEND", false},
      {"12345678", "12345678", true},
      {"12345678", "1234567", false},
      {"12345678", "123456789", false},   // a ninth character that is not a blank
      {"        ", "", true},             // a continuation card
      {"        ", " ", true},
      {"A       ", "", false},
      {" GNODE  ", "GNODE", false},       // leading blanks count
      {"GNO DE  ", "GNO DE", true},
      {std::string_view("GNODE\0\0\0", 8), "GNODE", false},  // NUL is not a blank
  };
  for (const Case& c : cases) {
    const Card card = Named(c.card);
    EXPECT_EQ(NameIs(card, c.name), c.same) << "'" << c.card << "' vs '" << c.name << "'";
    EXPECT_EQ(NameIs(card, c.name), runtime::TextEqual(card.Name(), c.name)) << "'" << c.name << "'";
  }
}

}  // namespace
}  // namespace nivro
