// 1-based views over contiguous arrays, so that loops read like the algorithms
// they implement (DEGREE(1..N), the work array W(1..2000000)).
#pragma once

#include <cassert>
#include <cstddef>
#include <span>
#include <type_traits>

namespace runtime {

// View of n elements indexed 1..n. The view does not own its storage.
template <typename T>
class OneBased {
 public:
  OneBased() = default;
  OneBased(T* first, std::size_t n) : base_(first), n_(n) {}
  explicit OneBased(std::span<T> s) : base_(s.data()), n_(s.size()) {}
  // A view of writable elements serves where a read-only one is asked for.
  template <typename U>
    requires std::is_same_v<T, const U>
  OneBased(OneBased<U> v) : base_(v.data()), n_(v.size()) {}

  // REQUIRES: 1 <= i <= size()
  T& operator()(std::size_t i) const {
    assert(i >= 1 && i <= n_);
    return base_[i - 1];
  }
  std::size_t size() const { return n_; }
  T* data() const { return base_; }
  // Sub-view starting at element `first` (1-based) with n elements.
  OneBased sub(std::size_t first, std::size_t n) const {
    assert(first >= 1 && first - 1 + n <= n_);
    return OneBased(base_ + (first - 1), n);
  }

 private:
  T* base_ = nullptr;
  std::size_t n_ = 0;
};

}  // namespace runtime
