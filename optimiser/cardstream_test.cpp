// Tests of the card-name test that the FEM readers apply to every card.
#include "optimiser/cardstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

// ANINT (halves away from zero) and INT of a real, clamped to +-2147483647, as the
// library's rounding gives them: halves on both sides, values next to whole numbers,
// the ends of the range, NaN and infinities, and a sweep through the bit patterns.
TEST(CardValueTest, WholeNumbersOfRealsAgreeWithTheLibraryRounding) {
  auto clamp = [](double x) -> std::int32_t {
    if (std::isnan(x)) return 0;
    return static_cast<std::int32_t>(std::clamp(x, -2147483647.0, 2147483647.0));
  };
  auto check = [&](float x) {
    ASSERT_EQ(Anint(x), clamp(std::round(static_cast<double>(x)))) << x;
    ASSERT_EQ(Itrunc(x), clamp(std::trunc(static_cast<double>(x)))) << x;
  };
  for (float x : {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, -2.5f, 0.49999997f, -0.49999997f,
                  8388607.5f, -8388607.5f, 16777216.0f, 2147483520.0f, -2147483520.0f,
                  2147483648.0f, -2147483648.0f, 1.0e10f, -1.0e10f, 1.0e-45f, INFINITY, -INFINITY,
                  NAN}) {
    check(x);
    check(std::nextafter(x, INFINITY));
    check(std::nextafter(x, -INFINITY));
  }
  for (int n = -100000; n <= 100000; ++n) {
    for (float f : {0.0f, 0.25f, 0.5f, 0.75f}) check(static_cast<float>(n) + f);
  }
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
    check(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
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
