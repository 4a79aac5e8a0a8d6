// The new interface file and the renumbering file.
#include "optimiser/newfem.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <string>

#include "optimiser/cards.h"
#include "optimiser/driver.h"
#include "optimiser/elements.h"
#include "optimiser/optuni.h"
#include "platform/units.h"
#include "runtime/daterecord.h"
#include "runtime/messages.h"

namespace nivro {
namespace {

using runtime::OneBased;

// V as Iw at OUT(0..WIDTH-1): right-aligned after blanks, or WIDTH stars when it does not
// fit.
void PutInteger(std::int64_t v, int width, char* out) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, v);
  const auto n = static_cast<int>(r.ptr - digits);
  if (n > width) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return;
  }
  std::memset(out, ' ', static_cast<std::size_t>(width - n));
  std::memcpy(out + (width - n), digits, static_cast<std::size_t>(n));
}

// The first failed write of the copy (0 none); the copy stops at the next
// record once it is set.
std::int32_t g_write_status = 0;

void NoteWrite(std::int32_t status) {
  if (g_write_status == 0) g_write_status = status;
}

// The numbering and form of one copy.
struct Copy {
  std::string_view form;
  OneBased<const std::int32_t> newnum;
  std::int32_t nnodes = 0;
  bool bad = false;  // a node reference outside 1..NNODES was met
  std::string_view record;  // name of the record being copied
};

void Write(const Copy& c, const Card& card) {
  NoteWrite(WRTCRD(c.form, card.Name(), std::span<const float, 4>(card.values)));
}

void ReadNext(const Copy& c, Card& card) { ReadCard(c.form, card); }

// The next card as a continuation card of the record being copied: a card with
// a name there is a fatal input error, so that no record swallows the next one.
void ReadCont(const Copy& c, Card& card) { ReadContinuation(c.form, card, c.record); }

// A word count multiplied from card values, held within +-2^62 so that a product of
// three wild values cannot overflow; a count that large runs into the end of the file.
std::int64_t WordProduct(std::int64_t x, std::int64_t y) {
  constexpr __int128 kLimit = __int128{1} << 62;
  const __int128 p = static_cast<__int128>(x) * y;
  return static_cast<std::int64_t>(std::clamp(p, -kLimit, kLimit));
}

// Reads COUNT continuation cards and writes them unchanged.
void CopyCards(const Copy& c, std::int64_t count) {
  Card card;
  for (std::int64_t i = 0; i < count; ++i) {
    ReadCont(c, card);
    Write(c, card);
  }
}

// Reads COUNT text lines and writes them unchanged.
void CopyLines(const Copy& c, std::int64_t count) {
  char line[72];
  for (std::int64_t i = 0; i < count; ++i) {
    REDLIN(c.form, runtime::TextRef(line));
    NoteWrite(WRTLIN(c.form, std::string_view(line, sizeof line)));
  }
}

void ReportBadReference(std::string_view record, std::int32_t node, std::int32_t nnodes) {
  runtime::MSGPUT("Node number outside the model in record");
  runtime::MSGAPP(1, runtime::TrimmedText(record));
  runtime::MSGPUT("Node number             : $$$$$$$$$$$$$$");
  runtime::MSGFIN(node);
  runtime::MSGPUT("Number of nodes         : $$$$$$$$$$$$$$");
  runtime::MSGFIN(nnodes);
  runtime::MSGUSE(-1);
}

// rn(x): the new number of node ANINT(x) as a real. A reference outside
// 1..NNODES is reported once and left as it was.
void Renumber(Copy& c, std::string_view record, float& x) {
  const std::int32_t k = Anint(x);
  if (k < 1 || k > c.nnodes) {
    if (!c.bad) ReportBadReference(record, k, c.nnodes);
    c.bad = true;
    return;
  }
  x = static_cast<float>(c.newnum(k));
}

// Writes the gathered GNODE or GCOORD cards for j = 1..NNODES in the order of
// OLDNUM: the stored card of node OLDNUM(j).
void WriteStore(const Copy& c, std::string_view name, OneBased<const std::int32_t> store,
                OneBased<const std::int32_t> oldnum) {
  Card card;
  runtime::CopyText(runtime::TextRef(card.name), name);
  for (std::int32_t j = 1; j <= c.nnodes; ++j) {
    const std::size_t base = 4 * static_cast<std::size_t>(oldnum(j) - 1);
    for (int k = 0; k < 4; ++k) card.values[k] = std::bit_cast<float>(store(base + k + 1));
    Write(c, card);
  }
}

// Echoes the lines of a DATE or TEXT record as messages while copying them.
void CopyEchoedRecord(const Copy& c, const Card& card) {
  Write(c, card);
  char line[72];
  for (std::int32_t i = 0; i < Anint(card.value(3)); ++i) {
    REDLIN(c.form, runtime::TextRef(line));
    NoteWrite(WRTLIN(c.form, std::string_view(line, sizeof line)));
    runtime::MSGPUT(std::string_view(line, sizeof line));
    runtime::MSGUSE(0);
  }
  runtime::MSGPUT(" ");
  runtime::MSGUSE(0);
}

// The superelement warning of the IDENT card.
void WarnSuperelement(const Card& ident) {
  const std::int32_t level = Anint(ident.value(1));
  const std::int32_t type = Anint(ident.value(2));
  if (level == 1) {
    runtime::MSGPUT("Superelement type $$$$$$$$ is a first level superelement and");
    runtime::MSGPUT("must NOT be optimized if already included in a superelement");
    runtime::MSGPUT("assembly in JUNTAL or after hydrodynamic load generation.");
  } else if (level >= 2) {
    runtime::MSGPUT("Superelement type $$$$$$$$ is a higher level superelement and");
    runtime::MSGPUT("must NOT be optimized unless being the top of the assembly.");
  }
  runtime::MSGPUT(" ");
  runtime::MSGFIN(type);
  runtime::MSGUSE(0);
}

// Stores one GNODE or GCOORD card as the card of node COUNT+1 (value FIELD is
// the node's internal number, renumbered). Returns false after reporting a
// card that is not the next node's.
bool StoreCard(Copy& c, Card card, int field, std::int32_t count, OneBased<std::int32_t> store) {
  const std::int32_t node = Anint(card.value(field));
  if (count >= c.nnodes || node != count + 1) {
    runtime::MSGPUT(runtime::TrimmedText(card.Name()));
    runtime::MSGAPP(1, "cards are not one per node in ascending internal node number");
    runtime::MSGPUT("Card number             : $$$$$$$$$$$$$$");
    runtime::MSGFIN(static_cast<std::int64_t>(count) + 1);
    runtime::MSGPUT("Internal node number    : $$$$$$$$$$$$$$");
    runtime::MSGFIN(node);
    runtime::MSGUSE(-1);
    return false;
  }
  card.values[field - 1] = static_cast<float>(c.newnum(node));
  const std::size_t base = 4 * static_cast<std::size_t>(count);
  for (int k = 0; k < 4; ++k) store(base + k + 1) = std::bit_cast<std::int32_t>(card.values[k]);
  return true;
}

void ReportMissingCards(std::string_view name, std::int32_t count, std::int32_t nnodes) {
  runtime::MSGPUT(name);
  runtime::MSGAPP(1, "cards missing: fewer cards than nodes");
  runtime::MSGPUT("Cards read              : $$$$$$$$$$$$$$");
  runtime::MSGFIN(count);
  runtime::MSGPUT("Number of nodes         : $$$$$$$$$$$$$$");
  runtime::MSGFIN(nnodes);
  runtime::MSGUSE(-1);
}

}  // namespace

std::int32_t RENREC(std::string_view form, const Card& first, std::int32_t index,
                    OneBased<const std::int32_t> newnum, OneBased<const std::int32_t> oldnum,
                    std::int32_t /*n*/, std::int32_t nnodes, OneBased<const std::int32_t> gnode,
                    OneBased<const std::int32_t> gcoord) {
  Copy c{form, newnum, nnodes, false, first.Name()};
  const std::string_view rec = first.Name();
  Card card = first;
  auto rn = [&](Card& k, int field) { Renumber(c, rec, k.values[field - 1]); };
  switch (index) {
    case kGelmnt1: {  // the element's nodes on the following cards
      Write(c, card);
      std::int32_t nel = 0;
      std::int32_t st = 0;
      ELNODS(Anint(card.value(3)), nel, st);
      const std::int32_t ncards = (nel - 1) / 4 + 1;
      for (std::int32_t k = 0; k < ncards; ++k) {
        ReadCont(c, card);
        for (int f = 1; f <= 4; ++f) {
          if (4 * k + f <= nel) rn(card, f);
        }
        Write(c, card);
      }
      break;
    }
    case kGnode:
      WriteStore(c, "GNODE", gnode, oldnum);
      break;
    case kGcoord:
      WriteStore(c, "GCOORD", gcoord, oldnum);
      break;
    case kBnbcd:
    case kBnmass: {
      rn(card, 1);
      Write(c, card);
      CopyCards(c, ContCards(static_cast<std::int64_t>(Anint(first.value(2))) - 2));
      break;
    }
    case kBldep: {
      rn(card, 1);
      rn(card, 2);
      Write(c, card);
      CopyCards(c, std::max<std::int64_t>(0, Anint(first.value(4))));
      break;
    }
    case kGelmnt2: {  // card 5 holds the node count and nodes 1-3
      Write(c, card);
      CopyCards(c, 3);
      ReadCont(c, card);
      const std::int64_t nel = Anint(card.value(1));
      for (int f = 2; f <= 4; ++f) {
        if (f - 1 <= nel) rn(card, f);
      }
      Write(c, card);
      const std::int64_t rest = nel - 3;
      for (std::int64_t k = 0; k < ContCards(rest); ++k) {
        ReadCont(c, card);
        for (int f = 1; f <= 4; ++f) {
          if (4 * k + f <= rest) rn(card, f);
        }
        Write(c, card);
      }
      break;
    }
    case kBndof:
      rn(card, 1);
      Write(c, card);
      break;
    case kBndispl:
    case kBntemp:
    case kBnload:
    case kBnacclo:
    case kBninco:
    case kBnloax: {  // the node on card 2
      Write(c, card);
      const std::int64_t a = Anint(first.value(3));
      ReadCont(c, card);
      std::int64_t m = Anint(card.value(2));
      rn(card, 1);
      Write(c, card);
      if (index == kBnloax) {  // card 4 holds a further factor of the word count
        CopyCards(c, 1);
        ReadCont(c, card);
        m = WordProduct(m, Anint(card.value(2)));
        Write(c, card);
      }
      CopyCards(c, ContCards(WordProduct(a + 1, m) - 2));
      break;
    }
    case kBnwalo: {
      rn(card, 2);
      Write(c, card);
      const std::int64_t a = Anint(first.value(3));
      const std::int64_t b = Anint(first.value(4));
      CopyCards(c, ContCards((a + 1) * b));
      break;
    }
    case kBqdp: {  // three groups, value 1 of each group's first card a node
      rn(card, 1);
      Write(c, card);
      const std::int64_t nq = Anint(first.value(2));
      const std::int64_t group = ContCards(2 * nq + 1);
      for (int g = 0; g < 3; ++g) {
        for (std::int64_t k = 0; k < group; ++k) {
          ReadCont(c, card);
          if (k == 0) rn(card, 1);
          Write(c, card);
        }
      }
      break;
    }
    case kGsetmemb: {  // a node set (t = 1) holds nodes from word 6 on
      Write(c, card);
      const std::int64_t nw = Anint(first.value(1));
      const std::int32_t t = Anint(first.value(4));
      for (std::int64_t k = 1; k <= ContCards(nw - 4); ++k) {
        ReadCont(c, card);
        if (t == 1) {
          const std::int64_t count = std::min<std::int64_t>(nw - 4 * k, 4);
          for (int f = (k == 1 ? 2 : 1); f <= count; ++f) rn(card, f);
        }
        Write(c, card);
      }
      break;
    }
    case kTdnode: {
      rn(card, 2);
      Write(c, card);
      CopyCards(c, TdContCards(first));
      CopyLines(c, TdLines(first));
      break;
    }
    default:
      Write(c, card);
      break;
  }
  return c.bad ? -1 : 0;
}

std::int32_t NEWFEM(std::string_view form, std::int32_t n, std::int32_t nnodes,
                    OneBased<const std::int32_t> oldnum, OneBased<const std::int32_t> newnum,
                    OneBased<std::int32_t> gnode, OneBased<std::int32_t> gcoord) {
  Copy c{form, newnum, nnodes, false, {}};
  g_write_status = 0;
  const OneBased<const std::int32_t> gn(gnode.data(), gnode.size());
  const OneBased<const std::int32_t> gc(gcoord.data(), gcoord.size());
  std::int32_t ngnode = 0;
  std::int32_t ngcoord = 0;
  Card card;
  ReadNext(c, card);
  for (;;) {
    const std::int32_t index = NodeRecordIndex(card.Name());
    if (index == kGnode || index == kGcoord) {
      const Card first = card;
      std::int32_t& count = index == kGnode ? ngnode : ngcoord;
      OneBased<std::int32_t> store = index == kGnode ? gnode : gcoord;
      do {
        if (!StoreCard(c, card, index == kGnode ? 2 : 1, count, store)) return -1;
        count += 1;
        if (count == nnodes) RENREC(form, first, index, newnum, oldnum, n, nnodes, gn, gc);
        ReadNext(c, card);
      } while (card.name == first.name);
    } else if (index != kNotNodeRecord) {
      const Card first = card;
      do {
        if (RENREC(form, card, index, newnum, oldnum, n, nnodes, gn, gc) != 0) return -1;
        ReadNext(c, card);
      } while (card.name == first.name);
    } else if (NameIs(card, "IDENT")) {
      Write(c, card);
      WarnSuperelement(card);
      ReadNext(c, card);
      while (NameIs(card, "DATE") || NameIs(card, "TEXT")) {
        CopyEchoedRecord(c, card);
        ReadNext(c, card);
      }
      char ident[10], title[100], version[10], impupd[10], notes[100], date[11];
      OPTVRS(ident, title, version, impupd, notes, date);
      std::int32_t st1 = 0;
      std::int32_t st2 = 0;
      runtime::DATREC(OPTUNI().fem_out, runtime::TextEqual(form, "FORMATTED"),
                      std::string_view(ident, sizeof ident),
                      std::string_view(version, sizeof version), std::string_view(date, sizeof date),
                      st1, st2);
      if (st1 != 0) return st1;
    } else if (NameIs(card, "DATE") || NameIs(card, "TEXT")) {
      CopyEchoedRecord(c, card);
      ReadNext(c, card);
    } else if (IsTdName(card)) {
      const Card td = card;
      c.record = td.Name();
      Write(c, td);
      CopyCards(c, TdContCards(td));
      CopyLines(c, TdLines(td));
      ReadNext(c, card);
    } else if (NameIs(card, "IEND")) {
      Write(c, card);
      break;
    } else {
      const Card first = card;
      do {
        Write(c, card);
        ReadNext(c, card);
      } while (card.name == first.name || NameIs(card, ""));
    }
    if (c.bad) return -1;
    if (g_write_status != 0) return g_write_status;
  }
  if (g_write_status != 0) return g_write_status;
  if (ngnode > 0 && ngnode < nnodes) {
    ReportMissingCards("GNODE", ngnode, nnodes);
    return -1;
  }
  if (ngcoord > 0 && ngcoord < nnodes) {
    ReportMissingCards("GCOORD", ngcoord, nnodes);
    return -1;
  }
  return 0;
}

std::int32_t WRTPRT(std::int32_t iunit, std::int64_t bw0, std::int64_t pr0, std::int64_t bw1,
                    std::int64_t pr1, std::int32_t nnodes, OneBased<const std::int32_t> newnum) {
  const std::pair<std::string_view, std::int64_t> head[] = {
      {"BANDWIDTH BEFORE         :", bw0},
      {"PROFILE   BEFORE         :", pr0},
      {"BANDWIDTH  AFTER         :", bw1},
      {"PROFILE    AFTER         :", pr1}};
  for (const auto& [text, value] : head) {
    char line[1 + 26 + 16];
    line[0] = ' ';
    std::memcpy(line + 1, text.data(), 26);
    PutInteger(value, 16, line + 27);
    if (int st = platform::WriteRecord(iunit, std::string_view(line, sizeof line))) return st;
  }
  for (std::string_view line : {"", " INTERNAL BEFORE   INTERNAL AFTER    ", ""}) {
    if (int st = platform::WriteRecord(iunit, line)) return st;
  }
  // (6X,I6,12X,I6)
  char line[30];
  std::memset(line, ' ', sizeof line);
  for (std::int32_t k = 1; k <= nnodes; ++k) {
    PutInteger(k, 6, line + 6);
    PutInteger(newnum(k), 6, line + 24);
    if (int st = platform::WriteRecord(iunit, std::string_view(line, sizeof line))) return st;
  }
  return platform::FlushUnit(iunit);
}

}  // namespace nivro
