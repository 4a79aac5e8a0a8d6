// One interface-file card held in memory, with the helpers that the readers of
// the FEM input share: whole-number conversions of card values, name tests and
// the skipping of text lines, TD records and runs of cards.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace nivro {

// A card: the 8-character name (blank-padded) and its four values.
struct Card {
  std::array<char, 8> name{};
  std::array<float, 4> values{};

  std::string_view Name() const { return {name.data(), name.size()}; }
  // Value k, 1-based (value(1) .. value(4)).
  float value(int k) const { return values[static_cast<std::size_t>(k - 1)]; }
};

namespace card_detail {
// A whole number of at most 2^31 in magnitude held within +-2147483647.
inline std::int32_t ClampWhole(std::int64_t r) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, -2147483647, 2147483647));
}
// D beyond +-2^31 (or NaN, which gives 0) held within +-2147483647.
inline std::int32_t ClampBeyond(double d) {
  if (!(d == d)) return 0;
  return d > 0 ? 2147483647 : -2147483647;
}
}  // namespace card_detail

// ANINT: the nearest whole number (halves away from zero), clamped to the
// 32-bit range so that a wild value cannot overflow. Below 2^31 in magnitude the
// conversion to a 64-bit integer truncates exactly and the fraction it drops is exact
// in double precision, so no library rounding is called (this runs for every node
// reference of every card).
inline std::int32_t Anint(float x) {
  const double d = x;
  if (!(d > -2147483648.0 && d < 2147483648.0)) return card_detail::ClampBeyond(d);
  const auto whole = static_cast<std::int64_t>(d);
  const double fraction = d - static_cast<double>(whole);
  return card_detail::ClampWhole(whole + (fraction >= 0.5) - (fraction <= -0.5));
}
// Truncation toward zero, clamped the same way (INT of a real).
inline std::int32_t Itrunc(float x) {
  const double d = x;
  if (!(d > -2147483648.0 && d < 2147483648.0)) return card_detail::ClampBeyond(d);
  return card_detail::ClampWhole(static_cast<std::int64_t>(d));
}

// True when the card's name equals NAME as 8 blank-padded characters. A name of up to
// 8 characters, blank-padded to the card's 8, is compared as one word (a constant word
// for a name given as a literal): what the general blank-padded comparison (LongNameIs)
// gives, without its rules on every card.
bool LongNameIs(const Card& card, std::string_view name);
inline bool NameIs(const Card& card, std::string_view name) {
  if (name.size() <= sizeof card.name) {
    if constexpr (std::endian::native == std::endian::little) {
      // The padded name built in a register (a literal's folds to a constant): built in
      // memory, its bytes would be stored apart and loaded as one word, which stalls.
      std::uint64_t want = 0x2020202020202020u;
      for (std::size_t i = 0; i < name.size(); ++i) {
        const auto shift = static_cast<unsigned>(8 * i);
        want = (want & ~(std::uint64_t{0xFF} << shift)) |
               (std::uint64_t{static_cast<unsigned char>(name[i])} << shift);
      }
      std::uint64_t have;
      std::memcpy(&have, card.name.data(), sizeof have);
      return have == want;
    }
    char padded[sizeof card.name];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, name.data(), name.size());
    return std::memcmp(card.name.data(), padded, sizeof padded) == 0;
  }
  return LongNameIs(card, name);
}

// True when the name begins with "TD".
bool IsTdName(const Card& card);

// Reads the next card of the FEM input (REDCRD: a failed read stops the run).
void ReadCard(std::string_view form, Card& card);

// Reads the next card as a continuation card of the record named RECORD: its
// name must be blank, as every reader takes a named card for the start of a
// record. A named card is a fatal input error (FatalMissingContinuation).
void ReadContinuation(std::string_view form, Card& card, std::string_view record);

// Reads and drops COUNT text lines of the FEM input (none when COUNT <= 0).
void SkipLines(std::string_view form, std::int64_t count);

// Number of continuation cards that hold W further words, four a card: the
// smallest whole number at or above W/4, none when W <= 0.
std::int64_t ContCards(std::int64_t w);

// Lines that follow a TD record: ANINT(value 3)/100 + ANINT(value 4)/100.
std::int64_t TdLines(const Card& card);

// Continuation cards of a TD record: ceil(nw/4) - 1 with nw = ANINT(value 1).
std::int64_t TdContCards(const Card& card);

// Reads past the TD record whose first card is CARD (its continuation cards,
// each read by ReadContinuation, and its lines); CARD becomes the card after it.
void SkipTdRecord(std::string_view form, Card& card);

// Reads past the run of cards named as CARD; CARD becomes the first card of
// another name.
void SkipRun(std::string_view form, Card& card);

}  // namespace nivro
