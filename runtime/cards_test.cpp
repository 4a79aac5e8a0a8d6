// Tests of the interface-file card codec: exact columns, Fortran input rules,
// round trips, and the reference models read and written back.
#include "runtime/cards.h"

#include "platform/format.h"
#include "platform/iostat.h"
#include "platform/test_dir.h"
#include "platform/units.h"
#include "platform/workers.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace runtime {
namespace {

std::string Card(std::string_view name, float a, float b, float c, float d) {
  std::array<char, kCardLineLength> line;
  std::array<float, 4> v{a, b, c, d};
  FormatCard(name, v, line);
  return std::string(line.data(), line.size());
}

std::string Field(float v) { return Card("X", v, 0, 0, 0).substr(8, 16); }

TEST(FormatCard, FieldsAreOnePEWidth16With8Decimals) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {4.0f, "  4.00000000E+00"},     {-123.5f, " -1.23500000E+02"},
      {0.0f, "  0.00000000E+00"},     {72.0f, "  7.20000000E+01"},
      {123456.0f, "  1.23456000E+05"}, {1.0f, "  1.00000000E+00"},
      {0.001f, "  1.00000005E-03"},  // the REAL nearest 0.001, to nine digits
      {16777216.0f, "  1.67772160E+07"}, {-0.1f, " -1.00000001E-01"},
      {3.40282347e38f, "  3.40282347E+38"},
  };
  for (const Case& c : cases) EXPECT_EQ(Field(c.value), c.text) << c.value;
}

// The fixed-column writer gives what the general formatter gives under
// (A8,1P,4E16.8).
TEST(FormatCard, AgreesWithTheGeneralFormatter) {
  std::mt19937 rng(99);
  for (int i = 0; i < 20000; ++i) {
    float v[4];
    for (float& x : v) {
      do x = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
      while (!std::isfinite(x));
    }
    if (i % 4 == 0) v[0] = static_cast<float>(i);  // whole numbers as node numbers
    // The name is a text of 8 (A8 would right-justify a shorter one).
    platform::OutItem items[] = {std::string_view("GCOORD  "), v[0], v[1], v[2], v[3]};
    std::string general = platform::FormatOne("(A8,1P,4E16.8)", items);
    ASSERT_EQ(Card("GCOORD", v[0], v[1], v[2], v[3]), general);
  }
}

TEST(FormatCard, DateCardMatchesTheInterfaceFileLayout) {
  EXPECT_EQ(Card("DATE", 1, 0, 4, 72),
            "DATE      1.00000000E+00  0.00000000E+00  4.00000000E+00  7.20000000E+01");
  // A name longer than 8 is cut; the line is always 72 columns.
  std::string long_name = Card("GSETMEMBER", 1, 2, 3, 4);
  EXPECT_EQ(long_name.size(), 72u);
  EXPECT_EQ(long_name.substr(0, 8), "GSETMEMB");
  EXPECT_EQ(Card("", 0, 0, 0, 0).substr(0, 8), "        ");
}

float ReadField(std::string_view text, int* status = nullptr) {
  float v = -999.0f;
  int st = ParseCardField(text, v);
  if (status) *status = st;
  return v;
}

TEST(ParseCardField, FortranInputRules) {
  struct Case {
    const char* text;
    float value;
  } cases[] = {
      {"", 0.0f},
      {"                ", 0.0f},
      {"  4.00000000E+00", 4.0f},
      {" -1.23500000E+02", -123.5f},
      {"1.5D+02", 150.0f},           // D exponent
      {"1.5d2", 150.0f},
      {"1.5e2", 150.0f},
      {"1.5+02", 150.0f},            // exponent with a sign alone
      {"1.5-02", 0.015f},
      {"  1 . 5 E + 0 2 ", 150.0f},  // embedded blanks are ignored
      {"-.5", -0.5f},
      {"+7.", 7.0f},
      {"4", 4.0e-8f},                // no point: 8 implied decimals
      {"400000000", 4.0f},
      {"4E2", 4.0e-6f},              // implied decimals with an exponent
      {"1.0Q2", 100.0f},
      {"1.0E-50", 0.0f},             // underflow
  };
  for (const Case& c : cases) {
    int st = -1;
    float v = ReadField(c.text, &st);
    EXPECT_EQ(st, 0) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST(ParseCardField, NotANumberIsInputConversionError) {
  for (const char* text : {"ABC", "1.2.3", "1E", "1E+", "--1", "1.0X", "1.0E+0A", "1.0E2.5",
                           "1.0E+39", "-3.5E+38", "INF", "NaN"}) {
    int st = 0;
    float v = ReadField(text, &st);
    EXPECT_EQ(st, 64) << '"' << text << '"';
    EXPECT_EQ(v, -999.0f) << "value must stay unchanged for \"" << text << '"';
  }
}

TEST(ParseCard, ColumnsShortAndLongLines) {
  char name[8];
  std::array<float, 4> v{};
  ASSERT_EQ(ParseCard("GNODE     1.00000000E+01  1.00000000E+00  6.00000000E+00  1.23456000E+05",
                      name, v),
            0);
  EXPECT_EQ(std::string_view(name, 8), "GNODE   ");
  EXPECT_EQ(v, (std::array<float, 4>{10, 1, 6, 123456}));

  // A short line reads as blank-padded: missing fields are 0.0.
  ASSERT_EQ(ParseCard("IEND", name, v), 0);
  EXPECT_EQ(std::string_view(name, 8), "IEND    ");
  EXPECT_EQ(v, (std::array<float, 4>{0, 0, 0, 0}));
  ASSERT_EQ(ParseCard("TEXT      2.5", name, v), 0);
  EXPECT_EQ(v, (std::array<float, 4>{2.5f, 0, 0, 0}));

  // Columns past 72 are ignored, even when they hold no number.
  std::string longer = Card("BLDEP", 1, 2, 3, 4) + "JUNK";
  ASSERT_EQ(ParseCard(longer, name, v), 0);
  EXPECT_EQ(v, (std::array<float, 4>{1, 2, 3, 4}));

  // A bad fourth field is reported.
  EXPECT_EQ(ParseCard("GNODE     1.0             2.0             3.0             X", name, v), 64);

  // A longer name buffer is blank-padded after column 8.
  char wide[10];
  ASSERT_EQ(ParseCard("ABCDEFGH", wide, v), 0);
  EXPECT_EQ(std::string_view(wide, 10), "ABCDEFGH  ");
}

// Every value written and read back is the same REAL, and ANINT of a node
// number gives the number.
TEST(CardRoundTrip, SameRealBack) {
  auto round_trip = [](float x) {
    char name[8];
    std::array<float, 4> v{};
    std::string line = Card("RT", x, -x, x * 0.5f, 0);
    EXPECT_EQ(ParseCard(line, name, v), 0) << line;
    return v[0];
  };
  for (std::int32_t node = 1; node <= 2000000; node += (node < 100000 ? 1 : 997)) {
    float back = round_trip(static_cast<float>(node));
    ASSERT_EQ(std::lround(back), node);
  }
  std::mt19937 rng(12345);
  for (int i = 0; i < 200000; ++i) {
    float x = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (!std::isfinite(x)) continue;
    float back = round_trip(x);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(x)) << x;
  }
  for (float x : {1.17549435e-38f, 1.4e-45f, 3.40282347e38f, 0.1f, 1.0f / 3.0f, 8388609.0f}) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(round_trip(x)), std::bit_cast<std::uint32_t>(x)) << x;
  }
}

// The reader's fast path for the writer's own form gives the general conversion's
// status and bits: canonical fields, forms beside it, blanks, signs, exponents of one,
// two and three digits, the extremes, and decimal values halfway (or nearly) between
// two floats, which a conversion through double could round the wrong way.
TEST(ParseCardField, FastPathAgreesWithTheGeneralConversion) {
  auto compare = [](const std::string& field) {
    float fast = -999, general = -999;
    const int st_fast = ParseCardField(field, fast);
    const int st_general = ParseCardFieldGeneral(field, general);
    ASSERT_EQ(st_fast, st_general) << '"' << field << '"';
    ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(general))
        << '"' << field << '"';
  };
  for (const char* f : {
           "  0.00000000E+00", " -0.00000000E+00", "  1.00000000E+00", " -1.23500000E+02",
           "  9.99999999E+08", "  1.67772170E+07", "  1.67772180E+07", "  1.67772190E+07",
           "  1.67772171E+07", "  3.35544330E+07", "  3.40282347E+38", "  3.40282357E+38",
           "  1.17549435E-38", "  1.40129846E-45", "  1.00000000E-14", "  1.00000000E-15",
           "  9.99999999E+30", "  1.00000000E+31", "  1.00000000E-30", "  1.00000000E-31",
           "  1.00000001E-01", "  3.33333343E-01", "  1.00000000E+22", "  1.23456789E+09",
           "  5.00000000E-01", "  1.00000000E+0",  "  1.00000000E+1",  " 1.00000000E+100",
           "  1.00000000E100", "  1.0000000E+00",  "  1.000000000E+0", " +1.00000000E+00",
           "1.00000000E+00  ", "  1.00000000e+00", "  1.00000000D+00", "  1,00000000E+00",
           " -1.00000000E-00", "  1.00000000E+-1", "  0.12345678E+03", "  1.0000000AE+00",
           "                ", "  1.00000000E+00 ", " 1.00000000E+00",  "  1.00000000E 00",
           "  8.38860900E+06", "  1.00000005E+00", "  1.00000006E+00", "  1.99999994E-08",
           "  1.00000001E+07", "  9.99999999E+07", "  1.00000001E+08", "  2.50000000E+00",
           "  1.00000000E-09", "  9.99999999E-01", "  1.99999999E+00", "  9.00000001E+00"}) {
    compare(f);
  }
  // Canonical fields over the whole exponent range, with mantissas at and near the
  // halfway points of the floats in reach.
  std::mt19937_64 rng(2027);
  char text[32];
  for (int i = 0; i < 400000; ++i) {
    const int exponent = static_cast<int>(rng() % 91) - 45;
    const auto mantissa = static_cast<std::uint32_t>(rng() % 900000000u) + 100000000u;
    std::snprintf(text, sizeof text, " %c%u.%08uE%c%02d", rng() % 2 ? '-' : ' ',
                  mantissa / 100000000u, mantissa % 100000000u, exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    compare(text);
  }
  for (std::uint32_t m = (1u << 24) - 4; m < (1u << 25) + 8; m += (m < (1u << 24) + 64 ? 1 : 1021)) {
    std::snprintf(text, sizeof text, "%16.8E", static_cast<double>(m));
    compare(text);
  }
  for (int i = 0; i < 200000; ++i) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (std::isfinite(x)) compare(Field(x));
  }
  // Whole numbers (node and element numbers, counts), every exponent up to E+08.
  for (std::uint32_t m = 0; m <= 300000; ++m) {
    std::snprintf(text, sizeof text, "%16.8E", static_cast<double>(m));
    compare(text);
  }
  for (int i = 0; i < 200000; ++i) {
    std::snprintf(text, sizeof text, "%16.8E", static_cast<double>(rng() % 1000000000u));
    compare(text);
  }
}

// The writer's fast path for whole numbers gives the general formatter's text.
TEST(FormatCard, WholeNumberPathAgreesWithTheGeneralFormatter) {
  auto compare = [](float v) {
    char fast[16], general[16];
    FormatCardField(v, fast);
    FormatCardFieldGeneral(v, general);
    ASSERT_EQ(std::string(fast, 16), std::string(general, 16)) << v;
  };
  for (float v : {0.0f, -0.0f, 1.0f, -1.0f, 9.0f, 10.0f, 123456.0f, 16777216.0f, 16777218.0f,
                  999999936.0f, -999999936.0f, 1.0e9f, 1.0e10f, 0.5f, -2.5f, 1.0e-45f,
                  3.40282347e38f, INFINITY, -INFINITY, NAN}) {
    compare(v);
  }
  for (std::int32_t n = -200000; n <= 2000000; ++n) compare(static_cast<float>(n));
  std::mt19937 rng(99);
  for (int i = 0; i < 200000; ++i) {
    compare(static_cast<float>(rng() % 1000000000u));
    compare(std::bit_cast<float>(static_cast<std::uint32_t>(rng())));
  }
}

// The writer's path for values with a fraction gives the general formatter's text:
// ties at the ninth digit (exact halves), values on either side of each power of ten
// (where the exponent changes, also by rounding up to the next power), the smallest
// denormal and the largest REAL, and a sweep through every bit pattern.
TEST(FormatCard, FractionPathAgreesWithTheGeneralFormatter) {
  auto compare = [](float v) {
    char fast[16], general[16];
    FormatCardField(v, fast);
    FormatCardFieldGeneral(v, general);
    ASSERT_EQ(std::string(fast, 16), std::string(general, 16)) << std::bit_cast<std::uint32_t>(v);
  };
  // Exact halves at the tenth significant digit round to even.
  for (float v : {1234567.125f, 1234567.375f, 2345678.625f, 8388607.5f, 0.5f, 1.5f, 2.5f, 0.125f,
                  1.0e-45f, 1.17549435e-38f, 3.40282347e38f, 0.1f, 0.3f, 1.0e-30f, 9.99999999e-31f}) {
    compare(v);
    compare(-v);
  }
  for (std::int32_t n = 1000000; n < 1100000; ++n) {
    for (int k = 1; k < 8; ++k) compare(static_cast<float>(n) + static_cast<float>(k) / 8.0f);
  }
  for (int e = -45; e <= 38; ++e) {
    const float p = std::strtof(("1e" + std::to_string(e)).c_str(), nullptr);
    float up = p, down = p;
    for (int k = 0; k < 2000; ++k) {
      compare(up);
      compare(-down);
      up = std::nextafter(up, INFINITY);
      down = std::nextafter(down, 0.0f);
    }
  }
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093) {
    compare(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
}

// The fixed-column reader gives what the general formatted reader gives under
// (A8,4E16.8), for fields of the characters that make numbers.
TEST(ParseCard, AgreesWithTheGeneralFormattedReader) {
  auto compare = [](const std::string& field) {
    std::string line = "NAME    " + field;
    char general_name[8];
    float a = -999, b = -999, c = -999, d = -999;
    platform::InItem items[] = {std::span<char>(general_name, 8), &a, &b, &c, &d};
    int general = platform::FormatReadText("(A8,4E16.8)", line, items);
    float mine = -999;
    int fast = ParseCardField(field, mine);
    ASSERT_EQ(fast, general) << '"' << field << '"';
    if (general == 0) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(mine), std::bit_cast<std::uint32_t>(a))
          << '"' << field << '"';
    }
  };
  for (const char* f : {"", "  4.00000000E+00", "1.5D+02", "1.5+02", "  1 . 5 E + 0 2 ", "-.5",
                        "4", "4E2", "1.0E+39", "1.0E-40", "1.0Q2", ".", "+", "E5", "1,5",
                        "INF", "  -0.0", "99999999999999E2", "0000000000000001"}) {
    compare(f);
  }
  std::mt19937 rng(7);
  const std::string alphabet = "0123456789012345678901234567890123456789.+-EeDd  ";
  for (int i = 0; i < 20000; ++i) {
    std::string field(rng() % 17, ' ');
    for (char& ch : field) ch = alphabet[rng() % alphabet.size()];
    compare(field);
  }
}

// A second pass over a file (after REWIND) gives the cards of the first, between text
// lines read as they come; a write through the unit, a reopening or a second unit on
// the same file makes the reader take the bytes as they are now.
class CardPasses : public platform::testing::TempDirTest {
 protected:
  struct Read {
    std::string name;
    std::array<float, 4> v{};
    int st = 0;
  };
  static Read Next(int unit) {
    Read r;
    char name[8] = {};  // left as it is at the end of the file
    r.st = ReadCard(unit, true, name, r.v);
    r.name.assign(name, 8);
    return r;
  }
  static platform::OpenParams Params(const std::string& file) {
    platform::OpenParams p;
    p.file = file;
    p.status = platform::OpenStatus::kOld;
    return p;
  }
};

TEST_F(CardPasses, RewoundPassesReadTheSameCards) {
  const std::string file = Path("M.FEM");
  WriteFile(file, Card("IDENT", 1, 2, 0, 0) + "\n" + Card("TEXT", 1, 0, 1, 72) + "\n" +
                      "GCOORD IN A TEXT LINE\n" + Card("GCOORD", 1, 0.1f, -2.5f, 3) + "\n" +
                      "CRLF             1.5D+02\r\n" + Card("IEND", 0, 0, 0, 0) + "\n");
  ASSERT_EQ(platform::OpenUnit(41, Params(file)), 0);
  auto pass = [&] {
    std::vector<Read> got;
    got.push_back(Next(41));
    got.push_back(Next(41));
    char text[72];
    EXPECT_EQ(ReadTextLine(41, true, text), 0);
    EXPECT_EQ(std::string(text, 21), "GCOORD IN A TEXT LINE");
    for (int k = 0; k < 3; ++k) {
      got.push_back(Next(41));
      // The text of the card read last, as the file holds it, for the reports.
      if (k == 1) {
        EXPECT_EQ(LastCardLine(), "CRLF             1.5D+02");
      }
    }
    got.push_back(Next(41));  // the end of the file
    return got;
  };
  const std::vector<Read> first = pass();
  ASSERT_EQ(first[2].name, "GCOORD  ");
  EXPECT_EQ(first[3].name, "CRLF    ");
  EXPECT_EQ(first[3].v[0], 150.0f);
  EXPECT_EQ(first[4].name, "IEND    ");
  EXPECT_EQ(first[5].st, platform::kIosEof);
  for (int again = 0; again < 2; ++again) {
    ASSERT_EQ(platform::RewindUnit(41), 0);
    const std::vector<Read> next = pass();
    ASSERT_EQ(next.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(next[i].st, first[i].st) << i;
      EXPECT_EQ(next[i].name, first[i].name) << i;
      EXPECT_EQ(next[i].v, first[i].v) << i;
    }
  }
  // Rewritten through the unit: the new bytes.
  ASSERT_EQ(platform::RewindUnit(41), 0);
  ASSERT_EQ(WriteCard(41, true, "GNODE", std::array<float, 4>{7, 8, 9, 10}), 0);
  ASSERT_EQ(platform::RewindUnit(41), 0);
  EXPECT_EQ(Next(41).name, "GNODE   ");
  EXPECT_EQ(Next(41).st, platform::kIosEof);
  EXPECT_EQ(platform::CloseUnit(41), 0);
}

TEST_F(CardPasses, ReopenedOrSharedFileIsReadAsItIsNow) {
  const std::string file = Path("M.FEM");
  WriteFile(file, Card("IDENT", 1, 0, 0, 0) + "\n" + Card("IEND", 0, 0, 0, 0) + "\n");
  ASSERT_EQ(platform::OpenUnit(42, Params(file)), 0);
  EXPECT_EQ(Next(42).v[0], 1.0f);
  ASSERT_EQ(platform::CloseUnit(42), 0);
  WriteFile(file, Card("IDENT", 2, 0, 0, 0) + "\n" + Card("IEND", 0, 0, 0, 0) + "\n");
  ASSERT_EQ(platform::OpenUnit(42, Params(file)), 0);
  EXPECT_EQ(Next(42).v[0], 2.0f);
  // A second unit on the file writes it; the first one's next pass sees that.
  ASSERT_EQ(platform::OpenUnit(43, Params(file)), 0);
  ASSERT_EQ(platform::RewindUnit(42), 0);
  EXPECT_EQ(Next(42).v[0], 2.0f);
  ASSERT_EQ(WriteCard(43, true, "IDENT", std::array<float, 4>{3, 0, 0, 0}), 0);
  ASSERT_EQ(platform::FlushUnit(43), 0);
  ASSERT_EQ(platform::RewindUnit(42), 0);
  EXPECT_EQ(Next(42).v[0], 3.0f);
  EXPECT_EQ(platform::CloseUnit(43), 0);
  EXPECT_EQ(platform::CloseUnit(42), 0);
}

// The first card read from a large formatted file parses all its lines ahead, in parts
// on several threads. Whatever the parts, every read gives what the sequential reader
// gives: the same statuses, names, values, text lines, and the unit at the same place
// after each record.
class CardPreparse : public platform::testing::TempDirTest {
 protected:
  void TearDown() override {
    SetCardPreparseForTest(-1, 0);
    platform::CloseUnit(kUnit);
    TempDirTest::TearDown();
  }

  static constexpr int kUnit = 44;

  // One line of a fixture: its text, its end ("\n", "\r\n", or none for a last line
  // without one), and whether the reader reads it as a card or as a text line.
  struct Line {
    std::string text;
    std::string end = "\n";
    bool card = true;
  };

  static std::string Bytes(const std::vector<Line>& lines) {
    std::string b;
    for (const Line& l : lines) b += l.text + l.end;
    return b;
  }

  void Open(const std::string& file) {
    platform::OpenParams p;
    p.file = file;
    p.status = platform::OpenStatus::kOld;
    ASSERT_EQ(platform::OpenUnit(kUnit, p), 0);
  }

  // The file of LINES, read twice over with the cards parsed ahead in parts of each of
  // PART_SIZES bytes (0: the parts of the program's own): as the sequential reader reads.
  void ReadInParts(const std::vector<Line>& lines, std::initializer_list<std::int64_t> part_sizes) {
    const std::string file = Path("M.FEM");
    WriteFile(file, Bytes(lines));
    for (std::int64_t part_bytes : part_sizes) {
      SCOPED_TRACE("parts of " + std::to_string(part_bytes));
      SetCardPreparseForTest(0, part_bytes);
      Open(file);
      for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(platform::RewindUnit(kUnit), 0);
        ReadAndCheck(lines, lines);
      }
      ASSERT_EQ(platform::CloseUnit(kUnit), 0);
    }
  }

  static std::int64_t Place() {
    std::uint64_t stamp = 0;
    std::int64_t pos = -1;
    EXPECT_TRUE(platform::RecordPlace(kUnit, stamp, pos));
    return pos;
  }

  // Reads LINES[FROM..] as the reader would and checks each against EXPECTED[i] (the
  // lines as the file held them when its cards were parsed; the file now holds LINES):
  // a card gives what parsing its text gives, a text line its first 72 columns, and
  // the unit is then at the next line. At the end the next card read is the end of
  // the file.
  static void ReadAndCheck(const std::vector<Line>& expected, const std::vector<Line>& lines,
                           std::size_t from = 0) {
    std::int64_t offset = 0;
    for (std::size_t i = 0; i < from; ++i) offset += static_cast<std::int64_t>(lines[i].text.size() + lines[i].end.size());
    for (std::size_t i = from; i < lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      offset += static_cast<std::int64_t>(lines[i].text.size() + lines[i].end.size());
      if (lines[i].card) {
        char want_name[8], name[8];
        std::array<float, 4> want{}, got{};
        const int want_st = ParseCard(expected[i].text, want_name, want);
        const int st = ReadCard(kUnit, true, name, got);
        ASSERT_EQ(st, want_st);
        if (st == 0) {
          EXPECT_EQ(std::string_view(name, 8), std::string_view(want_name, 8));
          for (int k = 0; k < 4; ++k) EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(want[k]));
        } else {
          EXPECT_EQ(LastCardLine(), lines[i].text);
        }
      } else {
        char text[72];
        ASSERT_EQ(ReadTextLine(kUnit, true, text), 0);
        EXPECT_EQ(std::string_view(text, 72), PaddedString(lines[i].text.substr(0, std::min<std::size_t>(lines[i].text.size(), 72)), 72));
      }
      ASSERT_EQ(Place(), offset);
    }
    char name[8];
    std::array<float, 4> v{};
    EXPECT_EQ(ReadCard(kUnit, true, name, v), platform::kIosEof);
  }

  // A few lines that cover the ways a line can end and parse; the first is a card.
  static std::vector<Line> Small() {
    return {
        {Card("IDENT", 1, 2, 0, 0)},
        {"ELEMENTS", "\n", false},  // parses as a card, read as text
        {Card("GCOORD", 1, 0.1f, -2.5f, 3), "\r\n"},
        {"CRLF             1.5D+02", "\r\n"},
        {"CR        2.00000000E+00", "\r\n"},  // the CR would lie in the second field
        {""},
        {"GNODE   " + std::string("              12") + "           -.5E1"},
        {"BAD     " + Field(1) + "            1.0X" + Field(3)},
        {"TEXT IN A LINE AFTER IT", "\n", false},
        {Card("GNODE", 4, 5, 6, 7) + "   trailing columns are ignored"},
        {Card("IEND", 0, 0, 0, 0), ""},
    };
  }

  // A model-like file of about COUNT lines: cards in the writer's form and in others,
  // text lines that parse as cards and ones that do not, CRLF and empty lines, one card
  // with a field that is not a number, and a last card without a line end.
  static std::vector<Line> Generated(int count, unsigned seed) {
    std::mt19937 rng(seed);
    auto real = [&] {
      switch (rng() % 4) {
        case 0: return static_cast<float>(rng() % 20000);
        case 1: return std::ldexp(static_cast<float>(rng() % 1000000) - 5e5f, static_cast<int>(rng() % 40) - 20);
        case 2: return -static_cast<float>(rng() % 100) / 8.0f;
        default: return std::bit_cast<float>(static_cast<std::uint32_t>(rng() % 0x7F000000u));
      }
    };
    const char* others[] = {"         1.5D+02", "              12", "           -.5E1", "           +3.25",
                            "                ", "     1 2 3 . 4 5", "        7.0E-003", "   2.5-1"};
    std::vector<Line> lines;
    lines.push_back({"HEADER OF A GENERATED MODEL", "\n", false});
    for (int i = 0; i < count; ++i) {
      const unsigned kind = rng() % 100;
      Line l;
      if (kind < 80) {
        l.text = Card("GNODE", real(), real(), real(), real());
      } else if (kind < 86) {
        l.text = "GELMNT1 ";
        for (int k = 0; k < 3; ++k) l.text += others[rng() % std::size(others)];
      } else if (kind < 89) {
        l.text = "TEXT LINE " + std::to_string(i) + " OF THE MODEL";
        l.card = false;
      } else if (kind < 92) {
        l.text = rng() % 2 ? "ELEMENTS" : "";
        l.card = rng() % 2 == 0;
      } else if (kind < 97) {
        l.text = Card("GCOORD", real(), real(), 0, 0).substr(0, 8 + 16 * (rng() % 4 + 1));
        l.end = "\r\n";
      } else {
        l.text = "IDENT      " + std::to_string(rng() % 1000) + "." + std::to_string(rng() % 1000);
        l.end = rng() % 2 ? "\r\n" : "\n";
      }
      lines.push_back(l);
      if (i == count / 2) lines.push_back({"GNODE   " + Field(1) + "      1.0E+0X   " + Field(2), "\n", true});
    }
    lines.push_back({Card("IEND", 0, 0, 0, 0), "", true});
    return lines;
  }
};

// A small fixture whose lines cover the ways a line can end and parse, split every way
// from one part to parts of one byte; the cards are parsed from the first card on (the
// line before it is text), three passes over the file.
TEST_F(CardPreparse, EverySplitReadsAsTheSequentialReader) {
  std::vector<Line> lines = Small();
  lines.insert(lines.begin(), {"HEADER LINE OF THE MODEL", "\n", false});
  const std::string file = Path("M.FEM");
  WriteFile(file, Bytes(lines));
  const int size = static_cast<int>(Bytes(lines).size());
  struct Split {
    std::int64_t min_bytes;
    std::int64_t part_bytes;
  };
  // Not parsed ahead; the default parts (one); parts from one byte to a few lines.
  const std::vector<Split> splits = {{std::numeric_limits<std::int64_t>::max(), 0}, {0, 0}, {0, 1}, {0, 2},
                                     {0, 3}, {0, 5}, {0, 8}, {0, 13}, {0, 40}, {0, 73}, {0, 74},
                                     {0, 100}, {0, size - 1}};
  for (const Split& split : splits) {
    SCOPED_TRACE("parts of " + std::to_string(split.part_bytes) + ", from " + std::to_string(split.min_bytes));
    SetCardPreparseForTest(split.min_bytes, split.part_bytes);
    Open(file);
    for (int pass = 0; pass < 3; ++pass) {
      SCOPED_TRACE("pass " + std::to_string(pass));
      ASSERT_EQ(platform::RewindUnit(kUnit), 0);
      ReadAndCheck(lines, lines);
    }
    ASSERT_EQ(platform::CloseUnit(kUnit), 0);
  }
  // The cards as the file holds them.
  char name[8];
  std::array<float, 4> v{};
  SetCardPreparseForTest(0, 20);
  Open(file);
  char text[72];
  ASSERT_EQ(ReadTextLine(kUnit, true, text), 0);
  ASSERT_EQ(ReadCard(kUnit, true, name, v), 0);
  EXPECT_EQ(v, (std::array<float, 4>{1, 2, 0, 0}));
  ASSERT_EQ(ReadTextLine(kUnit, true, text), 0);
  ASSERT_EQ(ReadCard(kUnit, true, name, v), 0);
  ASSERT_EQ(ReadCard(kUnit, true, name, v), 0);
  EXPECT_EQ(std::string_view(name, 8), "CRLF    ");
  EXPECT_EQ(v[0], 150.0f);
  ASSERT_EQ(ReadCard(kUnit, true, name, v), 0);
  EXPECT_EQ(v[0], 2.0f);
  ASSERT_EQ(ReadCard(kUnit, true, name, v), 0);
  EXPECT_EQ(std::string_view(name, 8), "        ");
  ASSERT_EQ(ReadCard(kUnit, true, name, v), 0);
  EXPECT_EQ(v, (std::array<float, 4>{12e-8f, -5, 0, 0}));
  EXPECT_EQ(ReadCard(kUnit, true, name, v), platform::kIosInputConversion);
  EXPECT_EQ(LastCardLine(), lines[8].text);
}

// Lines too long for an entry (beyond 64 KB, beyond a part's buffer, beyond the 1 MiB
// that a record keeps) are read as the reader reads them, and the lines after them
// still parse ahead.
TEST_F(CardPreparse, LongLinesAreReadAsTheyCome) {
  const std::vector<Line> lines = {
      {Card("IDENT", 1, 2, 0, 0)},
      {Card("LONG", 5, 6, 7, 8) + std::string(70000, ' ')},
      {Card("GNODE", 1, 2, 3, 4)},
      {Card("LONGER", 1, 1, 1, 1) + std::string(300000, ' '), "\r\n"},
      {std::string(1200000, 'x'), "\n", false},
      {Card("GNODE", 2, 3, 4, 5)},
      {Card("JUST", 3, 3, 3, 3) + std::string(0xFFFF - 73, ' ')},  // 65535 bytes with its end
      {Card("GNODE", 3, 4, 5, 6)},
      {Card("IEND", 0, 0, 0, 0) + std::string(0xFFFF, ' '), ""},
  };
  ReadInParts(lines, {0, 1000, 40000, 70000, 200000, 2000000});
}

// A file large enough to be split into parts by itself (and into many by force), with
// lines straddling every part's bounds: each pass reads as the sequential reader does,
// the card that is not a number gives its status and its text.
TEST_F(CardPreparse, LargeFileReadsAsTheSequentialReader) {
  const std::vector<Line> lines = Generated(12000, 11);
  ASSERT_GT(Bytes(lines).size(), 600000u);
  ReadInParts(lines, {0, 1700, 100000});
}

// Once the first card is read, every card of the file is held already: the file
// changed behind the unit's back (the same lengths, other values) still gives the
// cards as they were, while the text lines and the card that is not a number are
// read from the file as it is now.
TEST_F(CardPreparse, FirstPassTakesEveryCardAsParsedAhead) {
  // The first line a card: nothing of the file is read before it changes.
  std::vector<Line> generated = Generated(9000, 5);
  generated[0] = {Card("IDENT", 1, 0, 0, 0)};
  const std::vector<Line> small = Small();
  const int small_size = static_cast<int>(Bytes(small).size());
  struct Case {
    const std::vector<Line>* lines;
    std::int64_t min_bytes;
    std::int64_t part_bytes;
  };
  std::vector<Case> cases = {Case{&generated, 0, 2000}, Case{&generated, 0, 200000}, Case{&small, 0, 1},
                             Case{&small, 0, 7}, Case{&small, 0, small_size}};
  // As the program runs, where the machine has more than one processor.
  if (platform::AutomaticHelpers() > 0) cases.push_back(Case{&generated, -1, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE("parts of " + std::to_string(c.part_bytes) + ", " + std::to_string(c.lines->size()) + " lines");
    const std::vector<Line>& before = *c.lines;
    std::vector<Line> after = before;
    for (std::size_t i = 1; i < after.size(); ++i) {
      Line& l = after[i];
      if (l.text.size() >= 24 && l.text[23] >= '0' && l.text[23] <= '8') ++l.text[23];
      if (!l.card) l.text = PaddedString("CHANGED", l.text.size());
    }
    const std::string file = Path("M.FEM");
    SetCardPreparseForTest(c.min_bytes, c.part_bytes);
    WriteFile(file, Bytes(before));
    Open(file);
    char name[8];
    std::array<float, 4> v{};
    ASSERT_EQ(ReadCard(kUnit, true, name, v), 0);
    {
      std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
      out.seekp(0);
      out << Bytes(after);
    }
    std::vector<Line> expected = before;
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (!before[i].card || ParseCard(before[i].text, name, v) != 0) expected[i] = after[i];
    }
    ReadAndCheck(expected, after, 1);
    ASSERT_EQ(platform::CloseUnit(kUnit), 0);
  }
}

// Written through the unit between passes, the file is parsed again as it is now:
// longer and shorter than before, no card of the old one is given.
TEST_F(CardPreparse, FileWrittenBetweenPassesIsParsedAgain) {
  // Cards of the writer's form, as the ones written later: each lies where one of
  // those will.
  auto values = [](int count, int i) {
    return std::array<float, 4>{static_cast<float>(count), static_cast<float>(i), 0.5f, -1};
  };
  std::vector<Line> old;
  for (int i = 0; i < 5000; ++i) old.push_back({Card("GNODE", 1, static_cast<float>(i), 0, 0)});
  const std::string file = Path("M.FEM");
  WriteFile(file, Bytes(old));
  SetCardPreparseForTest(0, 100000);
  Open(file);
  ReadAndCheck(old, old);
  for (int count : {9000, 2000}) {
    SCOPED_TRACE(count);
    ASSERT_EQ(platform::RewindUnit(kUnit), 0);
    for (int i = 0; i < count; ++i) ASSERT_EQ(WriteCard(kUnit, true, "GNODE", values(count, i)), 0);
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_EQ(platform::RewindUnit(kUnit), 0);
      for (int i = 0; i < count; ++i) {
        char name[8];
        std::array<float, 4> v{};
        ASSERT_EQ(ReadCard(kUnit, true, name, v), 0);
        ASSERT_EQ(v, values(count, i)) << i;
      }
      char name[8];
      std::array<float, 4> v{};
      EXPECT_EQ(ReadCard(kUnit, true, name, v), platform::kIosEof);
    }
  }
}

TEST(CardRecord, UnformattedLayout) {
  std::array<std::byte, kCardRecordBytes> rec;
  std::array<float, 4> in{1.0f, -2.5f, 4.0f, 72.0f};
  EncodeCardRecord("DATE", in, rec);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(rec.data()), 8), "DATE    ");
  float second;
  std::memcpy(&second, rec.data() + 12, 4);
  EXPECT_EQ(second, -2.5f);

  char name[8];
  std::array<float, 4> out{};
  ASSERT_EQ(DecodeCardRecord(rec, name, out), 0);
  EXPECT_EQ(std::string_view(name, 8), "DATE    ");
  EXPECT_EQ(out, in);
  EXPECT_EQ(DecodeCardRecord(std::span<const std::byte>(rec).first(23), name, out), 67);
}

// Each card of the reference models reads as REALs that write back as the
// same 72 columns (the models are written that way).
TEST(CardReferenceModels, EveryCardWritesBackUnchanged) {
  namespace fs = std::filesystem;
  fs::path root = fs::path(NIVRO_TEST_DATA) / "models";
  ASSERT_TRUE(fs::exists(root));
  int cards = 0;
  for (const auto& entry : fs::directory_iterator(root)) {
    std::ifstream in(entry.path() / "MODEL.FEM");
    ASSERT_TRUE(in) << entry.path();
    std::string line;
    int cont_cards = 0;  // continuation cards of a TD record still to come
    int text_lines = 0;  // text lines still to come (not cards)
    int td_lines = 0;    // text lines that follow a TD record's cards
    while (std::getline(in, line)) {
      if (cont_cards == 0 && text_lines > 0) {
        --text_lines;
        continue;
      }
      char name[8];
      std::array<float, 4> v{};
      ASSERT_EQ(ParseCard(line, name, v), 0) << line;
      std::string_view nm(name, 8);
      ASSERT_EQ(Card(nm, v[0], v[1], v[2], v[3]), line);
      if (cont_cards > 0) {
        if (--cont_cards == 0) text_lines = td_lines;
      } else if (nm == "DATE    " || nm == "TEXT    ") {
        text_lines = static_cast<int>(std::lround(v[2]));
      } else if (nm.substr(0, 2) == "TD") {
        long nw = std::lround(v[0]);
        td_lines = static_cast<int>(std::lround(v[2]) / 100 + std::lround(v[3]) / 100);
        cont_cards = static_cast<int>(nw > 0 ? (nw + 3) / 4 - 1 : 0);
        if (cont_cards == 0) text_lines = td_lines;
      }
      ++cards;
    }
  }
  EXPECT_GT(cards, 1000);
}

}  // namespace
}  // namespace runtime
