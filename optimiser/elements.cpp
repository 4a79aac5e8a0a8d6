// Element-type table: node counts and valid-type flags of the interface file's
// element types.
#include "optimiser/elements.h"

#include <bit>
#include <cstdint>

namespace nivro {
namespace {

// Constant data of the element types, indexed 1..71 (entry 0 unused).
struct ElementTable {
  // Node count of types 1..70; entry 71 stands for types 100..163, whose
  // count depends on the type itself.
  std::int8_t nodes[kElementTableSize + 1];
  // 1 for a valid type, 0 for a type without a node count.
  std::int8_t valid[kElementTableSize + 1];
};

constexpr ElementTable MakeTable() {
  ElementTable t{};
  struct Entry {
    std::int8_t type, nodes;
  };
  constexpr Entry kCounts[] = {
      {2, 2},   {3, 3},   {5, 4},   {6, 6},   {8, 8},   {9, 4},   {10, 2},  {11, 1},
      {12, 2},  {13, 2},  {15, 2},  {16, 2},  {17, 2},  {18, 1},  {19, 1},  {20, 20},
      {21, 8},  {22, 0},  {23, 3},  {24, 4},  {25, 3},  {26, 6},  {27, 6},  {28, 8},
      {29, 8},  {30, 15}, {31, 10}, {32, 6},  {33, 4},  {34, 6},  {35, 8},  {36, 18},
      {37, 15}, {38, 12}, {40, 2},  {41, 3},  {42, 4},  {43, 6},  {44, 8},  {45, 1},
      {46, 2},  {47, 1},  {51, 2},  {52, 4},  {55, 6},  {56, 8},  {57, 16}, {58, 18},
      {59, 3},  {60, 4},  {61, 9},  {70, -1},
  };
  for (const Entry& e : kCounts) {
    t.nodes[e.type] = e.nodes;
    t.valid[e.type] = 1;
  }
  t.nodes[kElementTableSize] = 21;
  t.valid[kElementTableSize] = 1;
  return t;
}

constexpr ElementTable kElements = MakeTable();

}  // namespace

void ELTIDX(std::int32_t type, std::int32_t& index, std::int32_t& istat) {
  std::int32_t i = 0;
  if (type >= 1 && type <= 70) {
    i = type;
  } else if (type >= 100 && type <= 163) {
    i = kElementTableSize;
  }
  if (i == 0 || kElements.valid[i] == 0) {
    index = 0;
    istat = -1;
    return;
  }
  index = i;
  istat = 0;
}

void ELNODS(std::int32_t type, std::int32_t& nnode, std::int32_t& istat) {
  std::int32_t index = 0;
  ELTIDX(type, index, istat);
  if (istat != 0) {
    nnode = 0;
    return;
  }
  if (index == kElementTableSize) {
    // Types 100..163: 21 nodes plus one for each one-bit of the type's offset.
    nnode = 21 + std::popcount(static_cast<std::uint32_t>(type - 100));
  } else {
    nnode = kElements.nodes[index];
  }
}

}  // namespace nivro
