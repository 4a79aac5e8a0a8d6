// A module that the loader must refuse; which fault it has is chosen when it
// is built (NIVRO_BAD_...).
#include "platform/gfx/gfx_api.h"

using platform::gfx::internal::GfxApi;
using platform::gfx::internal::GfxHost;
using platform::gfx::internal::kGfxApiVersion;

// The routines are left null: a loader that took one of these would crash.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {
[[maybe_unused]] bool Accept(const GfxHost*) { return true; }
[[maybe_unused]] bool Refuse(const GfxHost*) { return false; }
}  // namespace

#if defined(NIVRO_BAD_NO_TABLE)
extern "C" __attribute__((visibility("default"))) const int nivro_gfx_other = 1;
#elif defined(NIVRO_BAD_OLD_VERSION)
extern "C" __attribute__((visibility("default")))
const GfxApi nivro_gfx_api = {kGfxApiVersion + 1, sizeof(GfxApi), &Accept};
#elif defined(NIVRO_BAD_OTHER_SIZE)
extern "C" __attribute__((visibility("default")))
const GfxApi nivro_gfx_api = {kGfxApiVersion, sizeof(GfxApi) - sizeof(void*), &Accept};
#elif defined(NIVRO_BAD_REFUSING)
extern "C" __attribute__((visibility("default")))
const GfxApi nivro_gfx_api = {kGfxApiVersion, sizeof(GfxApi), &Refuse};
#endif
