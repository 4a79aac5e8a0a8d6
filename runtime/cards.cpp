// Interface-file card codec: fixed-column writer and reader of cards and text
// lines, built for files of hundreds of thousands of cards.
#include "runtime/cards.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/iostat.h"
#include "platform/prefault.h"
#include "platform/unit_bytes.h"
#include "platform/units.h"
#include "platform/workers.h"

namespace runtime {
namespace {

// "00" "01" .. "99": two decimal digits at a time.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// The eight decimal digits of LOW (below 10^8) at OUT. On a little-endian machine all
// eight at once: the halves of LOW in two 32-bit lanes, each split into pairs in 16-bit
// lanes and those into digits in bytes (the multiply-shifts divide exactly by 100 below
// 43,699 and by 10 below 179, and no lane carries into the next).
void WriteEightDigits(std::uint32_t low, char* out) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t v = (low / 10000u) | (static_cast<std::uint64_t>(low % 10000u) << 32);
    std::uint64_t q = ((v * 10486u) >> 20) & 0x0000007F0000007Fu;
    v = q | ((v - q * 100u) << 16);
    q = ((v * 103u) >> 10) & 0x000F000F000F000Fu;
    v = q | ((v - q * 10u) << 8);
    v |= 0x3030303030303030u;
    std::memcpy(out, &v, 8);
  } else {
    const std::uint32_t pairs[4] = {low / 1000000u, low / 10000u % 100u, low / 100u % 100u, low % 100u};
    for (int i = 0; i < 4; ++i) std::memcpy(out + 2 * i, kDigitPairs.data() + 2 * pairs[i], 2);
  }
}

// Whole numbers below 10^9 have at most nine significant digits, so their 1PE16.8 text
// is their digits, zero-padded, and no rounding is involved. Returns false for any
// other value.
bool FormatWholeField(float value, char* out) {
  const float magnitude = std::fabs(value);
  if (!(magnitude < 1.0e9f)) return false;
  // Below 10^9 the conversion is exact for a whole number and drops the fraction of
  // any other.
  const auto m = static_cast<std::uint32_t>(magnitude);
  if (static_cast<float>(m) != magnitude) return false;
  static constexpr std::uint32_t kTens[] = {1,      10,      100,      1000,     10000,
                                            100000, 1000000, 10000000, 100000000};
  int count = 1;  // decimal digits of M (one for zero)
  while (count < 9 && m >= kTens[count]) ++count;
  // The digits of M followed by zeros, nine in all: d.dddddddd.
  const std::uint32_t nine = m * kTens[9 - count];
  const std::uint32_t low = nine % 100000000u;
  // " -d.ddddddddE+0x" or "  d.ddddddddE+0x"
  std::memcpy(out, "  0.00000000E+00", kCardFieldWidth);
  out[1] = std::signbit(value) ? '-' : ' ';
  out[2] = static_cast<char>('0' + nine / 100000000u);
  WriteEightDigits(low, out + 4);
  out[15] = static_cast<char>('0' + count - 1);
  return true;
}

// Powers of ten in double precision: exact up to 10^22, the nearest double above.
constexpr double kPow10[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14,
    1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29,
    1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44,
    1e45, 1e46, 1e47, 1e48, 1e49, 1e50, 1e51, 1e52, 1e53, 1e54, 1e55, 1e56};
constexpr int kMaxPow10 = static_cast<int>(std::size(kPow10)) - 1;
// 10^-k for k = 0..22 (nearest doubles) and 10^k as whole numbers for k = 0..9.
constexpr double kInvPow10[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
constexpr std::uint64_t kWholePow10[] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};

// D * 10^K for |K| <= kMaxPow10, within two double roundings (relative 2^-52).
double ScaleByPow10(double d, int k) { return k >= 0 ? d * kPow10[k] : d / kPow10[-k]; }

// Any other finite value, nonzero: its nine significant digits are those of D * 10^(8-E)
// rounded to a whole number, E the decimal exponent. A float is a normal double, and
// the scaled value lies below 10^9 with an error of at most 2^-52 of it (2.3e-7), so
// rounding it gives the correctly rounded digits unless its fraction lies within that
// of one half; such a value (an exact tie among them), and one so close to 10^8 or 10^9
// that the exponent itself is in doubt, are left to the general conversion. Returns
// false for those and for zero, whole numbers aside, and values that are not finite.
bool FormatFractionField(float value, char* out) {
  if (!std::isfinite(value) || value == 0.0f) return false;
  const double d = std::fabs(static_cast<double>(value));
  int e2 = 0;
  std::frexp(d, &e2);  // 2^(e2-1) <= d < 2^e2
  // floor(log10(d)), or one below it: corrected below.
  int e10 = static_cast<int>(std::floor((e2 - 1) * 0.30102999566398120));
  if (8 - e10 > kMaxPow10 || e10 - 8 > kMaxPow10 - 1) return false;
  double scaled = ScaleByPow10(d, 8 - e10);
  if (scaled >= 1e9) {
    ++e10;
    scaled = ScaleByPow10(d, 8 - e10);
  } else if (scaled < 1e8) {
    --e10;
    if (8 - e10 > kMaxPow10) return false;
    scaled = ScaleByPow10(d, 8 - e10);
  }
  if (!(scaled >= 1e8 + 1 && scaled <= 1e9 - 2)) return false;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;  // exact: SCALED is below 2^30
  if (std::fabs(fraction - 0.5) < 1e-6) return false;
  const auto digits = static_cast<std::uint32_t>(whole) + (fraction > 0.5 ? 1u : 0u);
  const std::uint32_t low = digits % 100000000u;
  // " -d.ddddddddE-dd" or "  d.ddddddddE+dd"
  std::memcpy(out, "  0.00000000E+00", kCardFieldWidth);
  out[1] = value < 0 ? '-' : ' ';
  out[2] = static_cast<char>('0' + digits / 100000000u);
  WriteEightDigits(low, out + 4);
  out[13] = e10 < 0 ? '-' : '+';
  const auto e = static_cast<std::size_t>(e10 < 0 ? -e10 : e10);  // at most 45
  std::memcpy(out + 14, kDigitPairs.data() + 2 * e, 2);
  return true;
}

}  // namespace

void FormatCardFieldGeneral(float value, char* out) {
  char buf[32];
  std::size_t n;
  if (std::isnan(value)) {
    n = 3;
    std::memcpy(buf, "NaN", n);
  } else if (std::isinf(value)) {
    std::string_view t = value < 0 ? "-Infinity" : "Infinity";
    n = t.size();
    std::memcpy(buf, t.data(), n);
  } else {
    // A float has at most a two-digit decimal exponent, so the text is 14 or
    // 15 characters; the double holds the float exactly, so the rounding to
    // nine significant digits is the float's own.
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                           std::chars_format::scientific, 8);
    n = static_cast<std::size_t>(r.ptr - buf);
    for (std::size_t i = 0; i < n; ++i) {
      if (buf[i] == 'e') buf[i] = 'E';
    }
  }
  std::memset(out, ' ', kCardFieldWidth);
  if (n > kCardFieldWidth) {  // cannot happen for a float
    std::memset(out, '*', kCardFieldWidth);
    return;
  }
  std::memcpy(out + kCardFieldWidth - n, buf, n);
}

void FormatCardField(float value, char* out) {
  if (!FormatWholeField(value, out) && !FormatFractionField(value, out)) FormatCardFieldGeneral(value, out);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Number of implied decimals of the E16.8 edit when a field has no point.
constexpr int kImpliedDecimals = 8;

// NAME = the 8 characters at TEXT (cut or blank-padded to NAME's length).
void AssignName(TextRef name, const char* text) {
  if (name.size() == kCardNameLength) {
    std::memcpy(name.data(), text, kCardNameLength);
  } else {
    name.assign(std::string_view(text, kCardNameLength));
  }
}

// Buffers of the readers, kept between calls so that reading a card allocates
// nothing once they have grown.
struct ReadBuffers {
  std::string line;              // last formatted record (see hit_unit)
  int hit_unit = -1;             // >= 0: the last card's text is not in LINE; it is
  std::int64_t hit_pos = 0;      // the record at HIT_POS of that unit
  std::vector<std::byte> record;  // last unformatted record
};
ReadBuffers g_read;

// The cards read from one formatted unit, by the place where each begins, so that a
// later pass over the same bytes (after REWIND) takes them without reading and
// converting again. Kept while the unit's stamp stays (no reopening, no writing), and
// for the first kMaxCards cards of the file: 128 MB at most, the cards of the largest
// models the run takes (some 2 million for 160,000 nodes of tetrahedra), so that a file
// of cards beyond the model's own (loads, say) cannot make the run's memory grow
// without bound.
struct CardMemo {
  static constexpr std::size_t kMaxCards = 4000000;
  // 32 bytes: the place packed as 48 bits of position and 16 of length.
  static constexpr std::int64_t kMaxPos = (std::int64_t{1} << 48) - 1;
  static constexpr std::int64_t kMaxLength = 0xFFFF;
  struct Entry {
    // Left unset, so that room for entries is had without writing it (they are filled
    // in place by the parts of a file parsed ahead).
    Entry() {}
    explicit Entry(std::uint64_t p) : place(p) {}
    std::uint64_t place;  // where the card begins (low 48 bits), its record's length with
                          // the line end (high 16): the next record begins at pos + length
    char name[kCardNameLength];
    float values[kCardValueCount];
    std::int64_t pos() const { return static_cast<std::int64_t>(place & kMaxPos); }
    std::int64_t next() const { return pos() + static_cast<std::int64_t>(place >> 48); }
  };
  static_assert(sizeof(Entry) == 32);
  int unit = -1;
  std::uint64_t stamp = 0;
  std::vector<Entry> cards;  // in the order of POS
  std::size_t cursor = 0;    // the entry after the last one taken

  // The entry that begins at POS, or nullptr.
  const Entry* At(std::int64_t pos) {
    if (cursor < cards.size() && cards[cursor].pos() == pos) return &cards[cursor++];
    // The first pass reads beyond the last card kept: nothing to search.
    if (cards.empty() || pos > cards.back().pos()) return nullptr;
    auto it = std::lower_bound(cards.begin(), cards.end(), pos,
                               [](const Entry& e, std::int64_t p) { return e.pos() < p; });
    if (it == cards.end() || it->pos() != pos) return nullptr;
    cursor = static_cast<std::size_t>(it - cards.begin()) + 1;
    return &*it;
  }
};
CardMemo g_memo;

// ---- Parsing ahead ----------------------------------------------------------
// When the memo of a large file is made, every line from the first card on is parsed
// at once, in parts side by side on the process's worker pool, so that the first pass
// too takes its cards from the memo. A line is parsed as a card whatever it is: a text
// line that does not parse gets no entry (its reader reads it), one that does is
// harmless (a card read there gives just that). Lines are split as the unit's reader
// splits them, so each entry's place is the one that RecordPlace would give.

// The file is parsed in parts of kPartBytes, each the lines that begin in its bytes,
// taken in turn by whichever thread is free; in rounds of kRoundParts parts, which
// keep their entries until the round ends.
constexpr std::int64_t kPartBytes = 64 * 1024;
constexpr int kRoundParts = 64;
// The pool's helpers that take part: the first round in the process starts them. A
// file of kManyHelpersBytes or more is worth more of them; below, more threads than
// the few gained nothing in the measurements (their start and memory cost what they
// saved).
constexpr int kPreparseHelpers = 3;
constexpr int kPreparseHelpersLarge = 7;
constexpr std::int64_t kManyHelpersBytes = std::int64_t{16} << 20;
// Below this many bytes from the first card on (too few for two parts), or on a
// machine of one processor, the cards are kept as they are read.
constexpr std::int64_t kPreparseMinBytes = 2 * kPartBytes;
// A parser's read buffer: holds any line that an entry can be made of, twice over.
constexpr std::size_t kPartBufferBytes = 2 * (static_cast<std::size_t>(CardMemo::kMaxLength) + 1);

struct PreparseSettings {
  std::int64_t min_bytes = kPreparseMinBytes;
  std::int64_t part_bytes = kPartBytes;
  bool one_processor = false;  // parse ahead on a machine of one processor too
};
PreparseSettings g_preparse;

// Where a part's entries go: first into its slots in the memo, then into a vector of
// its own when they are more (lines shorter than the writer's).
struct PartCards {
  CardMemo::Entry* slots = nullptr;
  std::size_t room = 0;  // slots
  std::size_t used = 0;  // slots filled
  std::vector<CardMemo::Entry> more;
  std::size_t size() const { return used + more.size(); }
  void Add(const CardMemo::Entry& e) {
    if (used < room) {
      slots[used++] = e;
    } else {
      more.push_back(e);
    }
  }
};

// The parser of one thread: the lines of a part of a file of SIZE bytes.
class PartParser {
 public:
  // BUF: kPartBufferBytes of the parser's own.
  PartParser(const platform::UnitBytes& file, std::int64_t size, char* buf) : file_(file), size_(size), buf_(buf) {}

  // Appends to OUT the entries of the lines that begin in [BEGIN, END), at most
  // MAX_CARDS of them. A line begins at BEGIN when LINE_START, else at the first byte
  // after a line end. Returns false on a read error (OUT then holds the entries
  // before it).
  bool Run(std::int64_t begin, std::int64_t end, bool line_start, std::size_t max_cards, PartCards& out) {
    end = std::min(end, size_);
    end_ = end;
    std::int64_t s = begin;
    if (!line_start) {
      const std::int64_t nl = FindLineEnd(begin - 1, end);
      if (nl < 0) return nl == kNone;
      s = nl + 1;
    }
    while (s < end && out.size() < max_cards) {
      // A line that can have an entry lies within kMaxLength bytes of its start.
      const std::int64_t want = std::min<std::int64_t>(CardMemo::kMaxLength, size_ - s);
      if ((s < at_ || s >= at_ + static_cast<std::int64_t>(len_)) && !Load(s)) return false;
      const char* p = buf_ + (s - at_);
      auto scan = static_cast<std::size_t>(std::min(want, at_ + static_cast<std::int64_t>(len_) - s));
      const void* nl = std::memchr(p, '\n', scan);
      if (nl == nullptr && static_cast<std::int64_t>(scan) < want) {
        // The line goes on beyond the buffer.
        if (!Load(s)) return false;
        p = buf_;
        scan = static_cast<std::size_t>(std::min<std::int64_t>(want, static_cast<std::int64_t>(len_)));
        if (static_cast<std::int64_t>(scan) < want) return true;  // the file was cut meanwhile
        nl = std::memchr(p, '\n', scan);
      }
      std::size_t length;  // with the line end
      std::size_t text;    // without it and a trailing CR
      if (nl != nullptr) {
        text = static_cast<std::size_t>(static_cast<const char*>(nl) - p);
        length = text + 1;
      } else if (want == size_ - s) {
        text = length = scan;  // the last line, without an end
      } else {
        // Longer than any entry: its end is the next line's start, if within the part.
        const std::int64_t e = FindLineEnd(s + want, end);
        if (e < 0) return e == kNone;
        s = e + 1;
        continue;
      }
      if (text > 0 && p[text - 1] == '\r') --text;
      if (s <= CardMemo::kMaxPos) {
        CardMemo::Entry e(static_cast<std::uint64_t>(s) | (static_cast<std::uint64_t>(length) << 48));
        if (ParseCard(std::string_view(p, text), TextRef(e.name), e.values) == 0) out.Add(e);
      }
      s += static_cast<std::int64_t>(length);
    }
    return true;
  }

 private:
  static constexpr std::int64_t kNone = -1, kFailed = -2;

  // Fills the buffer from OFFSET (before the part's end) on, up to the end of the
  // longest line with an entry that can begin in the part.
  bool Load(std::int64_t offset) {
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(kPartBufferBytes, end_ + CardMemo::kMaxLength - offset));
    int status = 0;
    const std::int64_t r = file_.ReadAt(std::as_writable_bytes(std::span<char>(buf_, n)), offset, &status);
    if (r < 0) return false;
    at_ = offset;
    len_ = static_cast<std::size_t>(r);
    return true;
  }

  // The first line end in [FROM, LIMIT): its offset, kNone, or kFailed.
  std::int64_t FindLineEnd(std::int64_t from, std::int64_t limit) {
    while (from < limit) {
      if (from < at_ || from >= at_ + static_cast<std::int64_t>(len_)) {
        if (!Load(from)) return kFailed;
        if (len_ == 0) return kNone;
      }
      const char* p = buf_ + (from - at_);
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(at_ + static_cast<std::int64_t>(len_), limit) - from);
      if (const void* nl = std::memchr(p, '\n', n)) return from + (static_cast<const char*>(nl) - p);
      from += static_cast<std::int64_t>(n);
    }
    return kNone;
  }

  const platform::UnitBytes& file_;
  const std::int64_t size_;
  char* const buf_;
  std::int64_t end_ = 0;  // the part's end
  std::int64_t at_ = 0;   // the buffer holds [AT_, AT_ + LEN_)
  std::size_t len_ = 0;
};

// One round: COUNT parts of PART_BYTES from START on, the first line of the file's
// cards at POS.
struct Round {
  const platform::UnitBytes& file;
  std::int64_t size, pos, start, part_bytes;
  int count;
  std::size_t max_cards;  // of a part
  // A part's entries; a part of its own in a cache line, as each thread writes its own.
  struct alignas(64) Part {
    PartCards cards;
    bool ok = false;
  };
  std::vector<Part> parts;
  std::atomic<int> next{0};  // the part to take next
  // The parsers' buffers, taken one by each thread that works: allocated by the calling
  // thread, so that the helpers allocate nothing of their own (a thread's first
  // allocation costs it a heap of its own).
  std::vector<std::unique_ptr<char[]>>& buffers;
  std::atomic<std::size_t> next_buffer{0};

  // Parses parts until none is left.
  void Work() {
    int k = -1;
    try {
      const std::size_t b = next_buffer.fetch_add(1, std::memory_order_relaxed);
      std::unique_ptr<char[]> own;
      char* buf = b < buffers.size() ? buffers[b].get() : (own.reset(new char[kPartBufferBytes]), own.get());
      PartParser parser(file, size, buf);
      while ((k = next.fetch_add(1, std::memory_order_relaxed)) < count) {
        Part& part = parts[static_cast<std::size_t>(k)];
        const std::int64_t begin = start + part_bytes * k, end = std::min(size, begin + part_bytes);
        // The pages of its slots mapped in at once, by the thread that fills them.
        if (part.cards.room > 0) platform::PopulateForWrite(part.cards.slots, part.cards.room * sizeof(CardMemo::Entry));
        part.ok = parser.Run(begin, end, begin == pos, max_cards, part.cards);
      }
    } catch (const std::bad_alloc&) {
      if (k >= 0 && k < count) parts[static_cast<std::size_t>(k)].ok = false;  // and the parts not taken
    }
  }
};

// The helpers that parse ahead a file of FILE_BYTES.
int PreparseHelpers(std::int64_t file_bytes) {
  return file_bytes >= kManyHelpersBytes ? kPreparseHelpersLarge : kPreparseHelpers;
}

// Runs ROUND on this thread and the worker pool's helpers, the pool grown first where
// it has fewer. (Started beside the round instead, a thread of its own to grow it was
// often left waiting for a processor until this thread had parsed most of the parts.)
void RunRound(Round& round) {
  const int helpers = std::min({platform::AutomaticHelpers(), PreparseHelpers(round.size), round.count - 1});
  if (helpers <= 0) return round.Work();
  platform::WorkerPool::Shared(helpers).Run(helpers + 1, [&round](int) { round.Work(); });
}

// Parses the lines of FILE from POS (where a line begins) on into CARDS, round after
// round, until the file or the memo's room ends. A part that cannot read stops the
// parsing there: the lines after it are read as they come.
void Preparse(const platform::UnitBytes& file, std::int64_t pos, std::vector<CardMemo::Entry>& cards) {
  const std::int64_t size = file.size();
  const std::int64_t part_bytes = g_preparse.part_bytes;
  // A part's slots: the lines of the writer's form that can begin in it. Its entries
  // beyond them (lines of 16 bytes on average at most) go into a vector of its own;
  // a part of still shorter lines leaves the rest to be read as they come.
  const auto part_slots = static_cast<std::size_t>(part_bytes / (kCardLineLength + 1) + 2);
  const auto part_cards = static_cast<std::size_t>(part_bytes / 16 + 16);
  std::vector<std::unique_ptr<char[]>> buffers;
  for (std::int64_t start = pos; start < size && cards.size() < CardMemo::kMaxCards;) {
    const std::int64_t rest = size - start;
    const int count = static_cast<int>(std::min<std::int64_t>(kRoundParts, (rest + part_bytes - 1) / part_bytes));
    Round round{file, size, pos, start, part_bytes, count, part_cards,
                std::vector<Round::Part>(static_cast<std::size_t>(count)), {}, buffers};
    // This thread and the helpers of the pool.
    const std::size_t workers =
        static_cast<std::size_t>(std::min({platform::AutomaticHelpers(), PreparseHelpers(size), count - 1}) + 1);
    while (buffers.size() < workers) buffers.emplace_back(new char[kPartBufferBytes]);
    // The slots within the room reserved and the most kept (the resize writes none).
    const std::size_t base = cards.size();
    cards.resize(std::min({cards.capacity(), CardMemo::kMaxCards, base + part_slots * static_cast<std::size_t>(count)}));
    for (std::size_t k = 0; k < round.parts.size(); ++k) {
      const std::size_t at = base + part_slots * k;
      if (at >= cards.size()) break;
      round.parts[k].cards.slots = cards.data() + at;
      round.parts[k].cards.room = std::min(part_slots, cards.size() - at);
    }
    RunRound(round);
    // The entries closed up in file order: the slots of each part moved down to the end
    // of those before it, until a part has more than its slots; from there on the
    // entries are gathered aside and appended.
    std::size_t end = base;
    std::vector<CardMemo::Entry> after;
    bool stop = false;
    for (const Round::Part& part : round.parts) {
      const PartCards& c = part.cards;
      if (after.empty() && c.more.empty()) {
        if (c.used > 0 && cards.data() + end != c.slots) {
          std::memmove(static_cast<void*>(cards.data() + end), c.slots, c.used * sizeof(CardMemo::Entry));
        }
        end += c.used;
      } else {
        after.insert(after.end(), c.slots, c.slots + c.used);
        after.insert(after.end(), c.more.begin(), c.more.end());
      }
      if (!part.ok) {
        stop = true;
        break;
      }
    }
    cards.resize(end);
    const std::size_t take = std::min(after.size(), CardMemo::kMaxCards - cards.size());
    cards.insert(cards.end(), after.begin(), after.begin() + static_cast<std::ptrdiff_t>(take));
    if (stop) return;
    start += part_bytes * count;
  }
}

// Makes the memo that of UNIT at STAMP, its first card at POS.
void StartMemo(int unit, std::uint64_t stamp, std::int64_t pos) {
  g_memo.unit = unit;
  g_memo.stamp = stamp;
  g_memo.cards.clear();
  g_memo.cursor = 0;
  // Room for the cards the file can hold (a card of the writer's form is a line of
  // 73 bytes) up to the most it keeps, at once: growing it would copy what it holds
  // again and again. Its pages are mapped in at once: by a helper while the cards are
  // read, or by the threads that parse them ahead (a helper of its own would start
  // beside theirs and slow their start).
  const platform::UnitBytes file = platform::UnitBytes::Of(unit);
  const std::int64_t bytes = file.size();
  const std::size_t lines = bytes > 0 ? static_cast<std::size_t>(bytes / (kCardLineLength + 1)) + 1 : 0;
  g_memo.cards.reserve(std::min(std::max<std::size_t>(lines, 1024), CardMemo::kMaxCards));
  if (file.valid() && bytes - pos >= g_preparse.min_bytes &&
      (g_preparse.one_processor || platform::AutomaticHelpers() > 0)) {
    Preparse(file, pos, g_memo.cards);
  } else {
    platform::PrefaultForWrite(g_memo.cards.data(), g_memo.cards.capacity() * sizeof(CardMemo::Entry));
  }
}

// Reads a formatted card, or takes it from the memo. Returns the status of ReadCard.
int ReadFormattedCard(int unit, TextRef name, std::span<float, 4> values) {
  std::uint64_t stamp = 0;
  std::int64_t pos = 0;
  const bool placed = platform::RecordPlace(unit, stamp, pos);
  if (placed) {
    if (g_memo.unit != unit || g_memo.stamp != stamp) StartMemo(unit, stamp, pos);
    if (const CardMemo::Entry* e = g_memo.At(pos)) {
      g_read.hit_unit = unit;
      g_read.hit_pos = pos;
      AssignName(name, e->name);
      std::memcpy(values.data(), e->values, sizeof e->values);
      platform::SkipRecord(unit, e->next());
      return 0;
    }
  }
  g_read.hit_unit = -1;
  std::string_view line;
  int st = platform::ReadRecordView(unit, line);
  if (st != 0) {
    g_read.line.clear();
    return st;
  }
  st = ParseCard(line, name, values);
  if (st != 0 || !placed) {
    g_read.line.assign(line);
    return st;
  }
  // The text is read again from its place if it is asked for (LastCardLine).
  g_read.hit_unit = unit;
  g_read.hit_pos = pos;
  std::uint64_t after_stamp = 0;
  std::int64_t next = 0;
  if (g_memo.cards.size() < CardMemo::kMaxCards && (g_memo.cards.empty() || g_memo.cards.back().pos() < pos) &&
      platform::RecordPlace(unit, after_stamp, next) && after_stamp == stamp && pos >= 0 &&
      pos <= CardMemo::kMaxPos && next > pos && next - pos <= CardMemo::kMaxLength) {
    CardMemo::Entry e(static_cast<std::uint64_t>(pos) | (static_cast<std::uint64_t>(next - pos) << 48));
    // The name as TextRef holds it: columns 1-8, blank-padded.
    if (line.size() >= kCardNameLength) {
      std::memcpy(e.name, line.data(), kCardNameLength);
    } else {
      std::memset(e.name, ' ', sizeof e.name);
      std::memcpy(e.name, line.data(), line.size());
    }
    std::memcpy(e.values, values.data(), sizeof e.values);
    g_memo.cards.push_back(e);
    g_memo.cursor = g_memo.cards.size();
  }
  return 0;
}

}  // namespace

void FormatCard(std::string_view name, std::span<const float, 4> values,
                std::span<char, kCardLineLength> line) {
  char* p = line.data();
  std::memset(p, ' ', kCardNameLength);
  std::memcpy(p, name.data(), std::min(name.size(), kCardNameLength));
  for (std::size_t i = 0; i < kCardValueCount; ++i) {
    FormatCardField(values[i], p + kCardNameLength + i * kCardFieldWidth);
  }
}

namespace {

// The field in the form that the card writer gives, " sd.ddddddddEsdd" (s a blank or a
// minus, exponent within +-30), read without the general conversion. The nine-digit
// mantissa M and a power of ten up to 10^22 are exact doubles, so M*10^k or M/10^k is
// the double nearest the decimal value; that double rounds to the float nearest the
// decimal value unless it lies exactly halfway between two floats (then the decimal
// value may lie on either side, and the general conversion decides). Returns false
// when the field is not in that form or the value is such a halfway case.
bool ParseCanonicalField(std::string_view field, float& value) {
  if (field.size() != kCardFieldWidth) return false;
  const char* f = field.data();
  if (f[0] != ' ' || (f[1] != ' ' && f[1] != '-') || f[3] != '.' || f[12] != 'E' ||
      (f[13] != '+' && f[13] != '-')) {
    return false;
  }
  if constexpr (std::endian::native != std::endian::little) return false;
  // The eight decimals at once: each byte less '0' must be 0..9.
  std::uint64_t eight;
  std::memcpy(&eight, f + 4, 8);
  eight -= 0x3030303030303030u;
  if (((eight | (eight + 0x7676767676767676u)) & 0x8080808080808080u) != 0) return false;
  // Pairs, then fours, then all eight digits (little-endian: the first digit is lowest).
  eight = (eight * 10 + (eight >> 8)) & 0x00FF00FF00FF00FFu;
  eight = (eight * 100 + (eight >> 16)) & 0x0000FFFF0000FFFFu;
  eight = (eight * 10000 + (eight >> 32)) & 0xFFFFFFFFu;
  const auto lead = static_cast<std::uint32_t>(f[2] - '0');
  const auto e1 = static_cast<std::uint32_t>(f[14] - '0'), e2 = static_cast<std::uint32_t>(f[15] - '0');
  if (lead > 9 || e1 > 9 || e2 > 9) return false;
  std::uint32_t mantissa = lead * 100000000u + static_cast<std::uint32_t>(eight);
  int exponent = static_cast<int>(e1 * 10 + e2);
  if (f[13] == '-') exponent = -exponent;
  if (exponent > 30 || exponent < -30) return false;
  const int scale = exponent - kImpliedDecimals;  // value = mantissa * 10^scale
  const bool negative = f[1] == '-';
  if (mantissa == 0) {
    value = negative ? -0.0f : 0.0f;
    return true;
  }
  double nearest;
  if (scale >= 0) {
    if (scale > 22) return false;
    nearest = static_cast<double>(mantissa) * kPow10[scale];
  } else {
    // Correctly rounded, so exact whenever the quotient is a whole number.
    if (scale < -22) return false;
    // Most fields hold whole numbers (node numbers, counts): their quotient comes from
    // a multiplication, confirmed exact in whole numbers, instead of the slow division.
    // The product is within 2^-40 of the quotient, so a whole quotient is found.
    const auto whole = static_cast<std::uint64_t>(static_cast<double>(mantissa) * kInvPow10[-scale] + 0.5);
    if (scale >= -9 && whole * kWholePow10[-scale] == mantissa) {
      nearest = static_cast<double>(whole);
    } else {
      nearest = static_cast<double>(mantissa) / kPow10[-scale];
    }
  }
  // The 29 low mantissa bits of a double are those a float drops; 1 followed by 28
  // zeros is halfway between two floats.
  if ((std::bit_cast<std::uint64_t>(nearest) & 0x1FFFFFFFu) == 0x10000000u) return false;
  const auto result = static_cast<float>(nearest);
  value = negative ? -result : result;
  return true;
}

}  // namespace

int ParseCardField(std::string_view field, float& value) {
  if (ParseCanonicalField(field, value)) return 0;
  return ParseCardFieldGeneral(field, value);
}

int ParseCardFieldGeneral(std::string_view field, float& value) {
  // Compact the field: blanks are ignored under the run time's input rules.
  char s[80];
  std::size_t n = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if (n == sizeof s) return platform::kIosInputConversion;
    s[n++] = c;
  }
  if (n == 0) {
    value = 0.0f;
    return 0;
  }
  std::size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  // Mantissa: digits with at most one point; at least one digit.
  char num[96];
  std::size_t m = 0;
  if (negative) num[m++] = '-';
  int digits = 0;
  bool point = false;
  for (; i < n; ++i) {
    char c = s[i];
    if (IsDigit(c)) {
      num[m++] = c;
      ++digits;
    } else if (c == '.' && !point) {
      num[m++] = '.';
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return platform::kIosInputConversion;

  // Exponent: E, D (or Q) with an optional sign, or a sign alone, then digits.
  long exponent = 0;
  if (i < n) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
      ++i;
    } else if (c != '+' && c != '-') {
      return platform::kIosInputConversion;
    }
    bool exp_negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      exp_negative = s[i] == '-';
      ++i;
    }
    if (i == n) return platform::kIosInputConversion;
    for (; i < n; ++i) {
      if (!IsDigit(s[i])) return platform::kIosInputConversion;
      // Bounded so that the sum cannot overflow; any such exponent is far
      // outside the range of a REAL anyway.
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (exp_negative) exponent = -exponent;
  }
  if (!point) exponent -= kImpliedDecimals;

  num[m++] = 'e';
  auto er = std::to_chars(num + m, num + sizeof num, exponent);
  m = static_cast<std::size_t>(er.ptr - num);

  float result = 0.0f;
  auto [ptr, ec] = std::from_chars(num, num + m, result);
  if (ec == std::errc::result_out_of_range) {
    // Underflow gives zero or a denormal, as the C library's correctly
    // rounded conversion gives it; a value beyond the largest REAL is not
    // a number that a REAL can hold.
    num[m] = '\0';
    result = std::strtof(num, nullptr);
    if (std::isinf(result)) return platform::kIosInputConversion;
  } else if (ec != std::errc() || ptr != num + m) {
    return platform::kIosInputConversion;
  }
  value = result;
  return 0;
}

int ParseCard(std::string_view line, TextRef name, std::span<float, 4> values) {
  if (line.size() >= kCardNameLength) {
    AssignName(name, line.data());
  } else {
    name.assign(line);
  }
  for (std::size_t k = 0; k < kCardValueCount; ++k) {
    std::size_t first = kCardNameLength + k * kCardFieldWidth;
    std::string_view field =
        first < line.size() ? line.substr(first, kCardFieldWidth) : std::string_view();
    int st = ParseCardField(field, values[k]);
    if (st != 0) return st;
  }
  return 0;
}

void EncodeCardRecord(std::string_view name, std::span<const float, 4> values,
                      std::span<std::byte, kCardRecordBytes> record) {
  std::byte* p = record.data();
  std::memset(p, ' ', kCardNameLength);
  std::memcpy(p, name.data(), std::min(name.size(), kCardNameLength));
  std::memcpy(p + kCardNameLength, values.data(), 4 * kCardValueCount);
}

int DecodeCardRecord(std::span<const std::byte> record, TextRef name,
                     std::span<float, 4> values) {
  if (record.size() < kCardRecordBytes) return platform::kIosTooMuchData;
  name.assign(std::string_view(reinterpret_cast<const char*>(record.data()), kCardNameLength));
  std::memcpy(values.data(), record.data() + kCardNameLength, 4 * kCardValueCount);
  return 0;
}

namespace {

// The line of a card whose name and values lie at DATA (see WriteCard).
void FillCardLine(const std::byte* data, char* out) {
  std::array<float, kCardValueCount> values;
  std::memcpy(values.data(), data + kCardNameLength, sizeof values);
  FormatCard(std::string_view(reinterpret_cast<const char*>(data), kCardNameLength), values,
             std::span<char, kCardLineLength>(out, kCardLineLength));
}

}  // namespace

int WriteCard(int unit, bool formatted, std::string_view name, std::span<const float, 4> values) {
  if (formatted) {
    // The line is made when the output is written out, off this thread: a card's
    // name (blank-padded) and values are all it depends on.
    static_assert(kCardNameLength + sizeof(float) * kCardValueCount == platform::kFillDataBytes);
    std::array<std::byte, platform::kFillDataBytes> data;
    std::memset(data.data(), ' ', kCardNameLength);
    std::memcpy(data.data(), name.data(), std::min(name.size(), kCardNameLength));
    std::memcpy(data.data() + kCardNameLength, values.data(), sizeof(float) * kCardValueCount);
    return platform::WriteRecordFilled(unit, kCardLineLength, FillCardLine, data);
  }
  std::array<std::byte, kCardRecordBytes> record;
  EncodeCardRecord(name, values, record);
  return platform::WriteUnformatted(unit, record);
}

int ReadCard(int unit, bool formatted, TextRef name, std::span<float, 4> values) {
  if (formatted) return ReadFormattedCard(unit, name, values);
  int st = platform::ReadUnformatted(unit, g_read.record);
  if (st != 0) return st;
  return DecodeCardRecord(g_read.record, name, values);
}

namespace {

// Steps over the held cards that come next on UNIT as long as TAKE(name) holds for
// each (see SkipMemoCards).
template <typename Take>
std::int64_t SkipHeld(int unit, const Take& take) {
  std::uint64_t stamp = 0;
  std::int64_t pos = 0;
  if (!platform::RecordPlace(unit, stamp, pos) || g_memo.unit != unit || g_memo.stamp != stamp) return 0;
  const std::vector<CardMemo::Entry>& cards = g_memo.cards;
  std::size_t i = g_memo.cursor;
  if (i >= cards.size() || cards[i].pos() != pos) {
    if (cards.empty() || pos > cards.back().pos()) return 0;
    i = static_cast<std::size_t>(std::lower_bound(cards.begin(), cards.end(), pos,
                                                  [](const CardMemo::Entry& e, std::int64_t p) { return e.pos() < p; }) -
                                 cards.begin());
  }
  // Cards one after the other, each where the one before ends: a line between them that
  // is not a card (or one the memo does not hold) ends the stretch.
  const std::size_t first = i;
  while (i < cards.size() && cards[i].pos() == pos && take(cards[i].name)) {
    pos = cards[i].next();
    ++i;
  }
  if (i == first) return 0;
  g_memo.cursor = i;
  g_read.hit_unit = unit;  // the last card stepped over is the last one read
  g_read.hit_pos = cards[i - 1].pos();
  platform::SkipRecord(unit, pos);
  return static_cast<std::int64_t>(i - first);
}

}  // namespace

std::int64_t SkipMemoCards(int unit, std::string_view name) {
  char want[kCardNameLength];
  std::memset(want, ' ', sizeof want);
  std::memcpy(want, name.data(), std::min(name.size(), sizeof want));
  return SkipHeld(unit, [&](const char* have) { return std::memcmp(have, want, sizeof want) == 0; });
}

std::int64_t SkipMemoCardsWhile(int unit, bool (*take)(std::string_view name)) {
  return SkipHeld(unit, [&](const char* have) { return take(std::string_view(have, kCardNameLength)); });
}

int WriteTextLine(int unit, bool formatted, std::string_view line) {
  std::array<char, kTextLineLength> text;
  std::memset(text.data(), ' ', text.size());
  std::memcpy(text.data(), line.data(), std::min(line.size(), text.size()));
  if (formatted) return platform::WriteRecord(unit, std::string_view(text.data(), text.size()));
  return platform::WriteUnformatted(unit, std::as_bytes(std::span<const char>(text)));
}

int ReadTextLine(int unit, bool formatted, TextRef line) {
  if (formatted) {
    g_read.hit_unit = -1;
    int st = platform::ReadRecord(unit, g_read.line);
    if (st != 0) return st;
    // A72: the first 72 columns, a short record blank-padded.
    std::string_view rec = g_read.line;
    line.assign(rec.substr(0, std::min(rec.size(), kTextLineLength)));
    return 0;
  }
  int st = platform::ReadUnformatted(unit, g_read.record);
  if (st != 0) return st;
  if (g_read.record.size() < kTextLineLength) return platform::kIosTooMuchData;
  line.assign(std::string_view(reinterpret_cast<const char*>(g_read.record.data()), kTextLineLength));
  return 0;
}

void SetCardPreparseForTest(std::int64_t min_bytes, std::int64_t part_bytes) {
  g_preparse.min_bytes = min_bytes < 0 ? kPreparseMinBytes : min_bytes;
  g_preparse.part_bytes = part_bytes > 0 ? part_bytes : kPartBytes;
  g_preparse.one_processor = min_bytes >= 0;
}

std::string_view LastCardLine() {
  // A card taken from the memo is read again (once) when its text is asked for.
  if (g_read.hit_unit >= 0 && platform::ReadRecordAt(g_read.hit_unit, g_read.hit_pos, g_read.line) != 0) {
    g_read.line.clear();
  }
  g_read.hit_unit = -1;
  return g_read.line;
}

}  // namespace runtime
