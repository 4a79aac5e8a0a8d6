// The kernel's static state and the driver interface block.
#include "graphics/kernel/kstate.h"

#include <bit>

namespace quib {

KernelState& K() {
  static KernelState state;
  return state;
}

InterfaceBlock& IFB() {
  static InterfaceBlock block;
  return block;
}

float InterfaceBlock::Float(int i) const { return std::bit_cast<float>(words_[i - 1]); }
void InterfaceBlock::SetFloat(int i, float f) { words_[i - 1] = std::bit_cast<std::int32_t>(f); }

}  // namespace quib
