// Stable sorts of node lists and key lists used by the level-structure stages.
#include "optimiser/levelstructure/levelstructure.h"
#include "optimiser/levelstructure/levelstructure_internal.h"

namespace nivro {

namespace {

// Common frame: N < 1 sets the flag, one entry is left alone (flag not written).
template <typename Less, typename Swap>
void SortList(std::int32_t n, std::int32_t& flag, Less less, Swap swap) {
  // FLAG keeps whatever the caller put there, so GPSNBW and GPSNPR set it to 0 before they call.
  if (n == 1) return;
  if (n < 1) {
    flag = 1;
    return;
  }
  flag = 0;
  StableSort(n, less, swap);
}

}  // namespace

// LIST holds node numbers that index KEY from 1; only LIST is reordered. The strict comparison
// leaves equal degrees in the order reached.
void GPSSRT(std::int32_t n, OneBased<std::int32_t> list, OneBased<const std::int32_t> key,
            std::int32_t& flag) {
  std::int32_t* l = list.data();
  SortList(
      n, flag, [&](std::int64_t i, std::int64_t j) { return key(l[i]) < key(l[j]); },
      [&](std::int64_t i, std::int64_t j) { std::swap(l[i], l[j]); });
}

// For numbering downwards: slots of degree 3, 1, 2 lie in the words as 2, 1, 3; sorted to 3, 2, 1
// they read 1, 2, 3 in slot order.
void GPSSRD(std::int32_t n, OneBased<std::int32_t> list, OneBased<const std::int32_t> key,
            std::int32_t& flag) {
  std::int32_t* l = list.data();
  SortList(
      n, flag, [&](std::int64_t i, std::int64_t j) { return key(l[i]) > key(l[j]); },
      [&](std::int64_t i, std::int64_t j) { std::swap(l[i], l[j]); });
}

void GPSSRP(std::int32_t n, OneBased<std::int32_t> key, OneBased<std::int32_t> data,
            std::int32_t& flag) {
  std::int32_t* k = key.data();
  std::int32_t* d = data.data();
  SortList(
      n, flag, [&](std::int64_t i, std::int64_t j) { return k[i] > k[j]; },
      [&](std::int64_t i, std::int64_t j) {
        // Key and companion move together; DATA never breaks a tie.
        std::swap(k[i], k[j]);
        std::swap(d[i], d[j]);
      });
}

// Decreasing, because GPSNPR reads its queue from the highest word down and so meets the smallest
// node first.
void GPSSRI(std::int32_t n, OneBased<std::int32_t> list, std::int32_t& flag) {
  std::int32_t* l = list.data();
  SortList(
      n, flag, [&](std::int64_t i, std::int64_t j) { return l[i] > l[j]; },
      [&](std::int64_t i, std::int64_t j) { std::swap(l[i], l[j]); });
}

}  // namespace nivro
