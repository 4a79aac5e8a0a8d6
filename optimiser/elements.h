// Element types of the interface file: which types are valid and how many
// node numbers follow an element card of each type.
#pragma once

#include <cstdint>

namespace nivro {

// Number of entries of the element-type table: types 1..70 index it directly,
// types 100..163 all share entry 71.
inline constexpr std::int32_t kElementTableSize = 71;

// Checks TYPE. On success ISTAT = 0 and INDEX = its entry (1..71) in the
// element-type table. An invalid type (below 1, 71..99, above 163, or a type
// of 1..70 without a node count) gives ISTAT = -1 and INDEX = 0.
void ELTIDX(std::int32_t type, std::int32_t& index, std::int32_t& istat);

// NNODE = the number of nodes of an element of TYPE and ISTAT = 0; types
// 100..163 have 21 plus the number of one-bits of (TYPE - 100) nodes. Type 70
// has the count -1 and type 22 none. An invalid type gives NNODE = 0 and
// ISTAT = -1.
void ELNODS(std::int32_t type, std::int32_t& nnode, std::int32_t& istat);

}  // namespace nivro
