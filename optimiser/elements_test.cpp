// Tests of the element-type table: every type from below the range to above it.
#include "optimiser/elements.h"

#include <gtest/gtest.h>

#include <map>

namespace nivro {
namespace {

// The node counts of the interface file's element types 1..70.
const std::map<int, int> kNodeCounts = {
    {2, 2},   {3, 3},   {5, 4},   {6, 6},   {8, 8},   {9, 4},   {10, 2},  {11, 1},  {12, 2},
    {13, 2},  {15, 2},  {16, 2},  {17, 2},  {18, 1},  {19, 1},  {20, 20}, {21, 8},  {22, 0},
    {23, 3},  {24, 4},  {25, 3},  {26, 6},  {27, 6},  {28, 8},  {29, 8},  {30, 15}, {31, 10},
    {32, 6},  {33, 4},  {34, 6},  {35, 8},  {36, 18}, {37, 15}, {38, 12}, {40, 2},  {41, 3},
    {42, 4},  {43, 6},  {44, 8},  {45, 1},  {46, 2},  {47, 1},  {51, 2},  {52, 4},  {55, 6},
    {56, 8},  {57, 16}, {58, 18}, {59, 3},  {60, 4},  {61, 9},  {70, -1},
};

// The expected counts are held apart from the table under test, so an entry changed on one side
// only fails here.
TEST(ElementTypes, TypesOneToSeventyIndexTheTableDirectly) {
  for (int type = 1; type <= 70; ++type) {
    // No type expects 99, so an output that is left unwritten shows up as a failure.
    std::int32_t index = 99, istat = 99, nnode = 99;
    ELTIDX(type, index, istat);
    ELNODS(type, nnode, istat);
    auto it = kNodeCounts.find(type);
    if (it == kNodeCounts.end()) {
      EXPECT_EQ(istat, -1) << type;
      EXPECT_EQ(nnode, 0) << type;
      // ELNODS has overwritten istat, so ELTIDX is called again to check its own status.
      ELTIDX(type, index, istat);
      EXPECT_EQ(istat, -1) << type;
    } else {
      EXPECT_EQ(istat, 0) << type;
      // Type 22 expects 0 nodes and type 70 expects -1, both with status 0; the status, not the
      // count, tells a valid type from an invalid one.
      EXPECT_EQ(nnode, it->second) << type;
      ELTIDX(type, index, istat);
      EXPECT_EQ(index, type);
    }
  }
}

TEST(ElementTypes, HigherTypesShareTheLastEntry) {
  struct Case {
    // The count is 21 plus the one-bits of type - 100: 103 gives 3, binary 11, so 23; 163 gives
    // 63, six one-bits, so 27.
    int type, nodes;
  } cases[] = {{100, 21}, {101, 22}, {102, 22}, {103, 23}, {115, 25}, {131, 26}, {163, 27}};
  for (const Case& c : cases) {
    std::int32_t index = 0, istat = 99, nnode = 0;
    ELTIDX(c.type, index, istat);
    EXPECT_EQ(istat, 0) << c.type;
    EXPECT_EQ(index, 71) << c.type;
    ELNODS(c.type, nnode, istat);
    EXPECT_EQ(istat, 0) << c.type;
    EXPECT_EQ(nnode, c.nodes) << c.type;
  }
  // The offsets 0..63 have at most six one-bits, which bounds the count to 21..27.
  for (int type = 100; type <= 163; ++type) {
    std::int32_t nnode = 0, istat = 99;
    ELNODS(type, nnode, istat);
    EXPECT_EQ(istat, 0);
    EXPECT_GE(nnode, 21);
    EXPECT_LE(nnode, 27);
  }
}

TEST(ElementTypes, OutsideTheRangesIsInvalid) {
  // Types 1 and 4 lie inside 1..70 but have no count, and 71 is the index of the shared entry, not
  // a type. The smallest integer is written as a difference because 2147483648 does not fit an
  // int.
  for (int type : {-2147483647 - 1, -5, 0, 1, 4, 71, 85, 99, 164, 1000, 2147483647}) {
    std::int32_t index = 7, istat = 0, nnode = 7;
    ELTIDX(type, index, istat);
    EXPECT_EQ(istat, -1) << type;
    ELNODS(type, nnode, istat);
    EXPECT_EQ(istat, -1) << type;
    EXPECT_EQ(nnode, 0) << type;
  }
}

}  // namespace
}  // namespace nivro
