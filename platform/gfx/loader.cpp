// The layer's routines in the program: forwarders to the module, which is
// loaded only when a call needs it. Until then the program answers the few
// calls of a run without a display itself (opening the headless twin, window
// records without a surface, showing them, the pump) and keeps them in order;
// when the module comes, they are made again there, so that it holds the same
// windows under the same handles. Without a module the layer stays as a
// headless run without a display: handles and answers are the "none" ones.
#include "platform/gfx/loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <optional>

#include "platform/ini.h"
#include "platform/osfile.h"
#include "platform/process.h"

#ifndef NIVRO_GFX_MODULE_DIR
#error "NIVRO_GFX_MODULE_DIR must name the build tree's module folder"
#endif
#ifndef NIVRO_GFX_MODULE_FILE
#error "NIVRO_GFX_MODULE_FILE must name the module's file"
#endif

namespace platform::gfx {
namespace internal {
namespace {

// A call made before the module was loaded, to be made again there.
struct Deferred {
  enum class Kind { kHeadlessForTest, kOpen, kCreate, kShow } kind;
  WindowSpec desc;     // kCreate
  Handle window = 0;   // kShow
  Show how = Show::kHide;
};

struct Loader {
  bool tried = false;
  const GfxApi* api = nullptr;
  std::optional<std::vector<std::string>> candidates;  // test seam
  // What the program answers until the module is loaded.
  Backend backend = Backend::kClosed;
  bool headless_requested = false;
  bool test_display = false;
  Handle windows = 0;  // window handles given out so far
  std::vector<Deferred> calls;
};

Loader& L() {
  static Loader loader;
  return loader;
}

#define NIVRO_GFX_HOST_ENTRY(ret, name, params, args) &platform::name,
const GfxHost kHost = {kGfxApiVersion, sizeof(GfxHost), NIVRO_GFX_HOST(NIVRO_GFX_HOST_ENTRY)};
#undef NIVRO_GFX_HOST_ENTRY

std::string Directory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The calls the program answered, made again in the module in their order.
void Replay(const GfxApi& api, std::vector<Deferred>& calls) {
  for (const Deferred& call : calls) {
    switch (call.kind) {
      case Deferred::Kind::kHeadlessForTest: api.UseHeadlessForTest(); break;
      case Deferred::Kind::kOpen: api.Open(false); break;
      case Deferred::Kind::kCreate: api.WindowCreate(call.desc); break;
      case Deferred::Kind::kShow: api.WindowShow(call.window, call.how); break;
    }
  }
  calls.clear();
}

// The module if it is loaded; NEED loads it on the first call that needs it.
const GfxApi* Module(bool need) {
  Loader& l = L();
  if (l.tried || !need) return l.api;
  l.tried = true;
  const std::vector<std::string> paths = l.candidates ? *l.candidates : ModuleCandidates();
  for (const std::string& path : paths) {
    l.api = LoadModule(path, nullptr);
    if (l.api != nullptr) break;
  }
  if (l.api != nullptr) Replay(*l.api, l.calls);
  return l.api;
}

// Keeps CALL for the module, unless the module was tried and is missing.
void Keep(Deferred call) {
  Loader& l = L();
  if (!l.tried) l.calls.push_back(std::move(call));
}

}  // namespace

std::vector<std::string> ModuleCandidates() {
  std::vector<std::string> paths;
  std::string exe;
  if (OsRealPath("/proc/self/exe", &exe, nullptr) == 0 && !Directory(exe).empty()) {
    paths.push_back(Directory(exe) + "/" + NIVRO_GFX_MODULE_FILE);
  }
  const std::string built = std::string(NIVRO_GFX_MODULE_DIR) + "/" + NIVRO_GFX_MODULE_FILE;
  if (paths.empty() || paths.front() != built) paths.push_back(built);
  return paths;
}

const GfxApi* LoadModule(const std::string& path, std::string* why) {
  auto fail = [why](std::string text) -> const GfxApi* {
    if (why != nullptr) *why = std::move(text);
    return nullptr;
  };
  // Only a name with a directory: dlopen searches the library path for others.
  if (path.empty() || path.front() != '/') return fail("not an absolute path: " + path);
  if (!OsExists(path)) return fail("no such file: " + path);
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = ::dlerror();
    return fail(error != nullptr ? error : "cannot be loaded: " + path);
  }
  const auto* api = static_cast<const GfxApi*>(::dlsym(library, kGfxApiSymbol));
  std::string refused;
  if (api == nullptr) {
    refused = "no table exported: " + path;
  } else if (api->version != kGfxApiVersion || api->size != sizeof(GfxApi)) {
    refused = "table of another version or size: " + path;
  } else if (api->attach == nullptr || !api->attach(&kHost)) {
    refused = "module refused the program's table: " + path;
  }
  if (!refused.empty()) {
    ::dlclose(library);
    return fail(refused);
  }
  return api;
}

const GfxApi* Api() { return Module(true); }

bool ModuleLoaded() { return L().api != nullptr; }

void SetModuleCandidatesForTest(std::vector<std::string> paths) {
  L().candidates = std::move(paths);
}

}  // namespace internal

using internal::Deferred;
using internal::L;
using internal::Loader;
using internal::Module;

// --- The calls answered without the module until it is needed ------------------

Backend Open(bool allow_display) {
  Loader& l = L();
  if (const internal::GfxApi* api = Module(false)) return api->Open(allow_display);
  if (l.backend != Backend::kClosed) return l.backend;
  const char* display = std::getenv("DISPLAY");
  const bool gtk_wanted = allow_display && !l.headless_requested && display != nullptr &&
                          *display != '\0';
  if (gtk_wanted) {
    if (const internal::GfxApi* api = Module(true)) return api->Open(allow_display);
  }
  // The headless twin, as the module would choose it (the choice is made
  // again there if it is loaded later); also where GTK was wanted but the
  // module is missing, as when no display opens.
  l.backend = Backend::kHeadless;
  l.test_display = l.headless_requested && !gtk_wanted;
  internal::Keep(Deferred{Deferred::Kind::kOpen, {}, 0, Show::kHide});
  return l.backend;
}

Backend CurrentBackend() {
  if (const internal::GfxApi* api = Module(false)) return api->CurrentBackend();
  return L().backend;
}

bool DisplayAvailable() {
  if (const internal::GfxApi* api = Module(false)) return api->DisplayAvailable();
  const Loader& l = L();
  return l.backend == Backend::kHeadless && l.test_display;
}

void UseHeadlessForTest() {
  if (const internal::GfxApi* api = Module(false)) return api->UseHeadlessForTest();
  L().headless_requested = true;
  internal::Keep(Deferred{Deferred::Kind::kHeadlessForTest, {}, 0, Show::kHide});
}

void ResetForTest() {
  if (const internal::GfxApi* api = Module(false)) return api->ResetForTest();
  // The windows go (nobody is told, as in the module); the back end stays.
  Loader& l = L();
  std::erase_if(l.calls, [](const Deferred& call) {
    return call.kind == Deferred::Kind::kCreate || call.kind == Deferred::Kind::kShow;
  });
  l.windows = 0;
}

Handle WindowCreate(const WindowSpec& desc) {
  Loader& l = L();
  // A window record without a surface, in the headless twin, needs no module.
  const bool record_only = l.backend == Backend::kHeadless && !desc.backing_surface;
  if (const internal::GfxApi* api = Module(!record_only)) return api->WindowCreate(desc);
  if (l.backend == Backend::kClosed || desc.width < 1 || desc.height < 1) return 0;
  if (!record_only) return 0;  // a surface was asked for, and no module draws one
  internal::Keep(Deferred{Deferred::Kind::kCreate, desc, 0, Show::kHide});
  return ++l.windows;
}

void WindowShow(Handle window, Show how) {
  if (const internal::GfxApi* api = Module(false)) return api->WindowShow(window, how);
  internal::Keep(Deferred{Deferred::Kind::kShow, {}, window, how});
}

void Pump() {
  // The headless twin has nothing to pump.
  if (const internal::GfxApi* api = Module(false)) api->Pump();
}

// --- The calls that go to the module ------------------------------------------

#define NIVRO_GFX_FORWARDER(ret, name, params, args, fallback) \
  ret name params {                                            \
    const internal::GfxApi* api = internal::Api();             \
    if (api == nullptr) return fallback;                       \
    return api->name args;                                     \
  }
NIVRO_GFX_FORWARDED(NIVRO_GFX_FORWARDER)
#undef NIVRO_GFX_FORWARDER

}  // namespace platform::gfx
