// Loading of the layer's module (nivro_gfx.so) on first need: the places it
// is looked for, the check of its table, and the test seams of both.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/gfx_api.h"

namespace platform::gfx::internal {

// The module's table, loaded on the first call (only one attempt is made);
// null when no module could be loaded.
const GfxApi* Api();

// True once the module is loaded and its table accepted.
bool ModuleLoaded();

// The files tried, in order: the module beside the running executable, then
// the one in the build tree's module folder. Fixed places only: nothing from
// the environment or the current directory chooses a library.
std::vector<std::string> ModuleCandidates();

// Opens the module at PATH and takes its table; null (the library released
// again, WHY saying why) when it cannot be opened, exports no table, or its
// table is of another version or size or refuses the program's host table.
const GfxApi* LoadModule(const std::string& path, std::string* why);

// Test seam: the next (first) load tries PATHS instead of the fixed places.
void SetModuleCandidatesForTest(std::vector<std::string> paths);

}  // namespace platform::gfx::internal
