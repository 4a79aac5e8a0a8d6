// Kernel initialisation (KRNINI) and the option routines.
#include "graphics/kernel/init.h"

#include <algorithm>

#include "graphics/kernel/devices.h"
#include "graphics/kernel/errors.h"
#include "graphics/kernel/kstate.h"

namespace quib {

void KRNINI() {
  KernelState& k = K();
  // Starting values are those of a fresh block, apart from the flags that the
  // entry check has already set.
  const std::int32_t initialised = k.initialised;
  k = KernelState{};
  k.initialised = initialised;
  k.err = ErrorBlock{};
  k.window_limits = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  // Pairs of size and centre per axis: the limits 0 to 1 give size 1 and centre 0.5.
  k.window_sc = {1.0f, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f};
  k.viewport_sc = {1.0f, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f};
  k.csizes = {0.0125f, 0.025f};
  k.csizel = {0.7f, 0.5f};
  for (auto& t : k.text_options) t.fill(' ');
  IDNMAT(k.matrix);
  // Must follow the reset, which would undo anything set up before it.
  SLTINI();
}

void QUIB() {
  KernelState& k = K();
  k.initialised = 0;
  k.input_first_use = 0;
  // With the flag cleared, this check runs KRNINI and then records QUIB as call 1, routine 17.
  ENTCHK(17, -1);
}

void SETFNU(std::int32_t /*ifirst*/, std::int32_t iunit) {
  ENTCHK(52, -1);
  if (iunit > 0) {
    K().err.error_unit = iunit;
  } else if (iunit == -1) {
    K().err.error_unit = 12;
  }
}

void NITOPT(std::span<const std::int32_t> values, std::int32_t count) {
  ENTCHK(14, -1);
  KernelState& k = K();
  const std::int32_t n = RNGCHK(count, 0, 10);
  for (std::int32_t i = 0; i < 10; ++i) {
    // Options past the count, or past the end of a shorter span, become 0.
    k.int_options[i] = (i < n && static_cast<std::size_t>(i) < values.size()) ? values[i] : 0;
  }
}

namespace {

// Options 1..n from the first n elements, or option -n alone from the first.
template <typename Set>
void SetCounted(std::int32_t count, std::size_t available, Set set) {
  if (count > 0) {
    for (std::int32_t i = 0; i < count && static_cast<std::size_t>(i) < available; ++i) set(i, i);
  } else if (count < 0 && available > 0) {
    set(-count - 1, 0);
  }
}

}  // namespace

void DEVOPT(std::span<const std::int32_t> ints, std::int32_t ni, std::span<const float> reals,
            std::int32_t nr, std::span<const std::string_view> texts, std::int32_t nt) {
  ENTCHK(19, -1);
  KernelState& k = K();
  // The argument number is set before each check so that an error names the count at fault; all
  // three pass before any option changes.
  k.err.argument = 2;
  RNGCHK(ni, -20, 20);
  k.err.argument = 4;
  RNGCHK(nr, -20, 20);
  k.err.argument = 6;
  RNGCHK(nt, -10, 10);
  SetCounted(ni, ints.size(), [&](int opt, int src) { k.int_options[opt] = ints[src]; });
  SetCounted(nr, reals.size(), [&](int opt, int src) { k.real_options[opt] = reals[src]; });
  SetCounted(nt, texts.size(), [&](int opt, int src) {
    const std::string_view t = texts[src];
    // The length is capped to the stored width: 43 non-blank characters give 40.
    k.text_lengths[opt] = std::min<std::int32_t>(TRMLEN(t), 40);
    auto& dst = k.text_options[opt];
    dst.fill(' ');
    std::copy_n(t.begin(), std::min<std::size_t>(t.size(), dst.size()), dst.begin());
  });
}

void CESCAP(std::int32_t ichar) {
  ENTCHK(91, -1);
  KernelState& k = K();
  k.err.argument = 1;
  // The masked value is checked and reported: 300 becomes 44 and passes, 10 is rejected.
  k.escape_char = RNGCHK(ichar & 255, 32, 127);
}

void IDNMAT(std::span<float> m) {
  // Indexes 0, 5, 10 and 15 form the diagonal.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

std::int32_t TRMLEN(std::string_view text) {
  const std::size_t pos = text.find_last_not_of(' ');
  return pos == std::string_view::npos ? 0 : static_cast<std::int32_t>(pos + 1);
}

}  // namespace quib
