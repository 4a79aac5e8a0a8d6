// Steps over runs of cards that an earlier pass holds: the same as reading them.
#include "runtime/cards.h"

#include "platform/iostat.h"
#include "platform/test_dir.h"
#include "platform/units.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace runtime {
namespace {

std::string Line(std::string_view name, float a) {
  std::array<char, kCardLineLength> line;
  const std::array<float, 4> v{a, 0, 0, 0};
  FormatCard(name, v, line);
  return std::string(line.data(), line.size()) + "\n";
}

class SkipCards : public platform::testing::TempDirTest {
 protected:
  static constexpr int kUnit = 44;
  void Open(const std::string& text) {
    WriteFile(Path("S.FEM"), text);
    platform::OpenParams p;
    p.file = Path("S.FEM");
    p.status = platform::OpenStatus::kOld;
    ASSERT_EQ(platform::OpenUnit(kUnit, p), 0);
  }
  void TearDown() override {
    platform::CloseAllUnits();
    TempDirTest::TearDown();
  }
  // The next card: name, first value and status.
  struct Got {
    std::string name;
    float v = 0;
    int st = 0;
  };
  static Got Next() {
    Got g;
    char name[8];
    std::array<float, 4> v{};
    g.st = ReadCard(kUnit, true, name, v);
    g.name.assign(name, 8);
    g.v = v[0];
    return g;
  }
  // Reads to the end of the file, one card after another (past lines that are not).
  static void ReadAll() {
    for (int k = 0; k < 100000 && Next().st != platform::kIosEof; ++k) {
    }
  }
};

// A run held by an earlier pass is stepped over up to the first card of another name, a
// line that is not a card, or the end of what is held; the next read takes it from there.
TEST_F(SkipCards, StepsOverTheHeldRunAndNoFurther) {
  Open(Line("GCOORD", 1) + Line("GCOORD", 2) + Line("GCOORD", 3) + Line("GNODE", 4) + Line("GNODE", 5) +
       "not a card at all\n" + Line("GNODE", 6) + Line("IEND", 0));
  // Nothing is held before a pass has read the file.
  EXPECT_EQ(SkipMemoCards(kUnit, "GCOORD"), 0);
  EXPECT_EQ(Next().v, 1.0f);
  ReadAll();
  ASSERT_EQ(platform::RewindUnit(kUnit), 0);
  EXPECT_EQ(Next().v, 1.0f);
  EXPECT_EQ(SkipMemoCards(kUnit, "GCOORD"), 2);
  EXPECT_EQ(SkipMemoCards(kUnit, "GCOORD"), 0);  // the next card is of another name
  EXPECT_EQ(SkipMemoCards(kUnit, "GNODE   "), 2);
  // The line that is not a card is read as it is: a field that is not a number.
  const Got bad = Next();
  EXPECT_EQ(bad.st, platform::kIosInputConversion);
  EXPECT_EQ(LastCardLine(), "not a card at all");
  EXPECT_EQ(SkipMemoCards(kUnit, "GNODE"), 1);
  const Got end = Next();
  EXPECT_EQ(end.name, "IEND    ");
  EXPECT_EQ(Next().st, platform::kIosEof);
}

// The last card stepped over is the one a report of the card read last names.
TEST_F(SkipCards, TheLastCardSteppedOverIsTheLastOneRead) {
  Open(Line("GNODE", 1) + Line("GNODE", 2) + Line("IEND", 0));
  ReadAll();
  ASSERT_EQ(platform::RewindUnit(kUnit), 0);
  ASSERT_EQ(SkipMemoCards(kUnit, "GNODE"), 2);
  EXPECT_EQ(LastCardLine(), Line("GNODE", 2).substr(0, kCardLineLength));
}

// A file written since the pass that read it holds nothing any more.
TEST_F(SkipCards, AWrittenFileIsReadAgain) {
  Open(Line("GNODE", 1) + Line("GNODE", 2) + Line("IEND", 0));
  ReadAll();
  ASSERT_EQ(platform::RewindUnit(kUnit), 0);
  ASSERT_EQ(WriteCard(kUnit, true, "GNODE", std::array<float, 4>{9, 0, 0, 0}), 0);
  ASSERT_EQ(WriteCard(kUnit, true, "GNODE", std::array<float, 4>{8, 0, 0, 0}), 0);
  ASSERT_EQ(platform::RewindUnit(kUnit), 0);
  EXPECT_EQ(SkipMemoCards(kUnit, "GNODE"), 0);
  EXPECT_EQ(Next().v, 9.0f);
}

// Skipping runs and reading the rest ends at the same cards as reading every card, on
// a file of random runs.
TEST_F(SkipCards, SkippingAgreesWithReadingEveryCard) {
  std::mt19937 rng(11);
  const char* names[] = {"GNODE", "GCOORD", "GELMNT1", ""};
  std::string text;
  std::vector<std::string> order;
  for (int i = 0; i < 400; ++i) {
    const std::string name = names[rng() % 4];
    const int run = 1 + static_cast<int>(rng() % 5);
    for (int k = 0; k < run; ++k) {
      text += Line(name, static_cast<float>(order.size()));
      order.push_back(name);
    }
  }
  text += Line("IEND", 0);
  Open(text);
  ReadAll();
  ASSERT_EQ(platform::RewindUnit(kUnit), 0);
  std::size_t at = 0;
  while (at < order.size()) {
    const Got g = Next();
    ASSERT_EQ(g.st, 0);
    ASSERT_EQ(g.v, static_cast<float>(at));
    ++at;
    if (rng() % 2 == 0) {
      std::size_t same = 0;
      while (at + same < order.size() && order[at + same] == order[at - 1]) ++same;
      ASSERT_EQ(SkipMemoCards(kUnit, order[at - 1]), static_cast<std::int64_t>(same)) << at;
      at += same;
    }
  }
  EXPECT_EQ(Next().name, "IEND    ");
}

}  // namespace
}  // namespace runtime
