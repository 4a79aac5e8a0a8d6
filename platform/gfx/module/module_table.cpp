// The module's one export: the table of the layer's routines. The platform
// routines the layer calls are the program's, reached through the host table
// it hands over first, so that the module keeps no copy of their state.
#include "platform/gfx/gfx_api.h"
#include "platform/ini.h"
#include "platform/osfile.h"
#include "platform/process.h"

namespace platform {
namespace {

const gfx::internal::GfxHost* g_host = nullptr;

}  // namespace

#define NIVRO_GFX_HOST_CALL(ret, name, params, args) \
  ret name params { return g_host->name args; }
NIVRO_GFX_HOST(NIVRO_GFX_HOST_CALL)
#undef NIVRO_GFX_HOST_CALL

namespace gfx::internal {
namespace {

bool Attach(const GfxHost* host) {
  if (host == nullptr || host->version != kGfxApiVersion || host->size != sizeof(GfxHost)) {
    return false;
  }
  g_host = host;
  return true;
}

}  // namespace
}  // namespace gfx::internal
}  // namespace platform

#define NIVRO_GFX_ENTRY(ret, name, params, args, ...) &platform::gfx::name,

extern "C" __attribute__((visibility("default")))
const platform::gfx::internal::GfxApi nivro_gfx_api = {
    platform::gfx::internal::kGfxApiVersion,
    sizeof(platform::gfx::internal::GfxApi),
    &platform::gfx::internal::Attach,
    NIVRO_GFX_DEFERRED(NIVRO_GFX_ENTRY)
    NIVRO_GFX_FORWARDED(NIVRO_GFX_ENTRY)
};

#undef NIVRO_GFX_ENTRY
