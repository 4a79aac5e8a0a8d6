// Helpers shared by the readers of the FEM input.
#include "optimiser/cardstream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "optimiser/cards.h"
#include "runtime/text.h"

namespace nivro {

// Readers step through the FEM input with one Card as their lookahead: each read overwrites it,
// and the skipping functions return with it holding the first card they did not skip. All reads
// end in REDCRD or REDLIN, which stop the program on failure, so no status is passed back.
bool LongNameIs(const Card& card, std::string_view name) { return runtime::TextEqual(card.Name(), name); }

bool IsTdName(const Card& card) { return card.name[0] == 'T' && card.name[1] == 'D'; }

void ReadCard(std::string_view form, Card& card) {
  REDCRD(form, runtime::TextRef(card.name), std::span<float, 4>(card.values));
}

void ReadContinuation(std::string_view form, Card& card, std::string_view record) {
  ReadCard(form, card);
  if (!NameIs(card, "")) FatalMissingContinuation(record);
}

void SkipLines(std::string_view form, std::int64_t count) {
  char line[72];
  for (std::int64_t i = 0; i < count; ++i) REDLIN(form, runtime::TextRef(line));
}

std::int64_t ContCards(std::int64_t w) { return w <= 0 ? 0 : (w + 3) / 4; }

std::int64_t TdLines(const Card& card) {
  // Each value is divided on its own: 250 and 199 give 2 + 1 = 3 lines, not 4.
  return static_cast<std::int64_t>(Anint(card.value(3)) / 100) + Anint(card.value(4)) / 100;
}

std::int64_t TdContCards(const Card& card) {
  // The first card accounts for one group of four: nw = 9 gives 3 - 1 = 2.
  return std::max<std::int64_t>(ContCards(Anint(card.value(1))) - 1, 0);
}

void SkipTdRecord(std::string_view form, Card& card) {
  // The counts and name come from this copy, as reading continuations overwrites CARD.
  const Card td = card;
  for (std::int64_t c = 0; c < TdContCards(td); ++c) ReadContinuation(form, card, td.Name());
  SkipLines(form, TdLines(td));
  ReadCard(form, card);
}

void SkipRun(std::string_view form, Card& card) {
  const Card first = card;
  // Held cards go in one step; the loop then reads any others of that name and the card that ends
  // the run.
  SkipHeldCards(form, first.Name());
  do {
    ReadCard(form, card);
  } while (card.name == first.name);
}

}  // namespace nivro
