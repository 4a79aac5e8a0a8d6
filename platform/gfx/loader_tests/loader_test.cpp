// The loader of the layer's module: the modules it refuses, the layer without
// a module (no display, "none" answers, no crash), and the calls the program
// answers before the module is loaded, made again there when it comes. The
// loader loads once per process, so each case runs in a child process of its
// own (EXPECT_EXIT).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfx/loader.h"
#include "platform/gfx/printer.h"
#include "platform/gfx/widgets.h"

namespace platform::gfx {
namespace {

using internal::GfxApi;

// In the child: a failed check ends it with status 1 and says which.
#define CHILD_CHECK(cond)                                          \
  do {                                                             \
    if (!(cond)) {                                                 \
      std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__); \
      std::_Exit(1);                                               \
    }                                                              \
  } while (0)

WindowSpec Record(const char* title) {
  WindowSpec desc;
  desc.title = title;
  desc.width = 500;
  desc.height = 100;
  return desc;
}

void RefusesModulesWithoutAFittingTableChild() {
    const struct {
      std::string path;
      const char* why_holds;
    } cases[] = {
        {NIVRO_BAD_NO_TABLE, "no table"},
        {NIVRO_BAD_OLD_VERSION, "another version or size"},
        {NIVRO_BAD_OTHER_SIZE, "another version or size"},
        {NIVRO_BAD_REFUSING, "refused"},
        {"/nonexistent/nivro_gfx.so", "no such file"},
        // A bare name would make dlopen search the library path.
        {"nivro_gfx.so", "not an absolute path"},
        {std::filesystem::path(NIVRO_GFX_MODULE).filename().string(), "not an absolute path"},
    };
    for (const auto& c : cases) {
      std::string why;
      CHILD_CHECK(internal::LoadModule(c.path, &why) == nullptr);
      if (why.find(c.why_holds) == std::string::npos) {
        std::fprintf(stderr, "%s: %s\n", c.path.c_str(), why.c_str());
        std::_Exit(1);
      }
    }
    CHILD_CHECK(!internal::ModuleLoaded());
    // The real module is taken, and its table is whole.
    std::string why;
    const GfxApi* api = internal::LoadModule(NIVRO_GFX_MODULE, &why);
    CHILD_CHECK(api != nullptr);
    CHILD_CHECK(api->SurfaceCreate != nullptr && api->SetDialogAnswerForTest != nullptr);
    CHILD_CHECK(api->Open(false) == Backend::kHeadless);
    std::exit(0);
}

TEST(GfxLoader, RefusesModulesWithoutAFittingTable) {
  EXPECT_EXIT(RefusesModulesWithoutAFittingTableChild(), ::testing::ExitedWithCode(0), "");
}

void WithoutAModuleTheLayerHasNoDisplayAndAnswersNoneChild() {
    internal::SetModuleCandidatesForTest(
        {NIVRO_BAD_NO_TABLE, NIVRO_BAD_OLD_VERSION, NIVRO_BAD_REFUSING, "/nonexistent/x.so"});
    // A display is named, so GTK is wanted: the missing module means none.
    ::setenv("DISPLAY", ":97", 1);
    CHILD_CHECK(DisplayAvailable() == false);
    CHILD_CHECK(Open(true) == Backend::kHeadless);
    CHILD_CHECK(CurrentBackend() == Backend::kHeadless);
    CHILD_CHECK(!DisplayAvailable());
    CHILD_CHECK(!internal::ModuleLoaded());
    // The frame's main window is a record, as in any run without a display.
    const Handle main = WindowCreate(Record("nivro: System window"));
    CHILD_CHECK(main == 1);
    WindowShow(main, Show::kMinimised);
    Pump();
    WindowSpec drawn = Record("drawn");
    drawn.backing_surface = true;
    CHILD_CHECK(WindowCreate(drawn) == 0);
    // Everything that needs the module answers "none".
    CHILD_CHECK(SurfaceCreate(10, 10) == 0);
    CHILD_CHECK(SurfaceReadPng("/nonexistent.png") == 0);
    CHILD_CHECK(!SurfaceWritePng(1, "/tmp/never-written.png"));
    const TextExtent extent = DrawText(1, 0, 0, "text", TextStyle{});
    CHILD_CHECK(extent.width == 0 && extent.height == 0);
    CHILD_CHECK(FontCreate("Courier New", 15, 400, false) == 0);
    CHILD_CHECK(TextAreaCreate(main, kWhite) == 0);
    std::int32_t start = 5, end = 7;
    TextSelection(1, start, end);
    CHILD_CHECK(start == 0 && end == 0);
    CHILD_CHECK(MessageDialog("Question", "Go on?", DialogIcon::kQuestion,
                              DialogButtons::kYesNo) == DialogAnswer::kNo);
    CHILD_CHECK(MessageDialog("", "Done", DialogIcon::kNone, DialogButtons::kOk) ==
                DialogAnswer::kOk);
    CHILD_CHECK(!WaitEvent(-1));
    CHILD_CHECK(ScreenDpi() == 96);
    Rect desktop;
    CHILD_CHECK(!DesktopRect(desktop));
    PrinterEntry printer{"p", "pdf", "/tmp/never-printed.pdf"};
    CHILD_CHECK(PrinterOpen(printer) == 0);
    CHILD_CHECK(PrinterEndDoc(0) < 0);
    ResetForTest();
    CHILD_CHECK(!internal::ModuleLoaded());
    std::exit(0);
}

TEST(GfxLoader, WithoutAModuleTheLayerHasNoDisplayAndAnswersNone) {
  EXPECT_EXIT(WithoutAModuleTheLayerHasNoDisplayAndAnswersNoneChild(), ::testing::ExitedWithCode(0), "");
}

void CallsAnsweredBeforeTheModuleAreMadeAgainInItChild() {
    internal::SetModuleCandidatesForTest({NIVRO_GFX_MODULE});
    CHILD_CHECK(Open(false) == Backend::kHeadless);
    CHILD_CHECK(!DisplayAvailable());
    // A reset drops the windows and their handles.
    CHILD_CHECK(WindowCreate(Record("dropped")) == 1);
    ResetForTest();
    const Handle main = WindowCreate(Record("nivro: System window"));
    const Handle other = WindowCreate(Record("other"));
    CHILD_CHECK(main == 1 && other == 2);
    WindowShow(main, Show::kMinimised);
    WindowShow(other, Show::kNormal);
    WindowShow(other, Show::kHide);
    Pump();
    CHILD_CHECK(!internal::ModuleLoaded());
    // The first call that needs the module finds the same windows there.
    CHILD_CHECK(WindowTitle(main) == "nivro: System window");
    CHILD_CHECK(internal::ModuleLoaded());
    CHILD_CHECK(WindowVisible(main) && WindowMinimised(main));
    CHILD_CHECK(WindowTitle(other) == "other" && !WindowVisible(other));
    CHILD_CHECK(!WindowExists(3));
    CHILD_CHECK(CurrentBackend() == Backend::kHeadless && !DisplayAvailable());
    CHILD_CHECK(WindowCreate(Record("third")) == 3);
    CHILD_CHECK(SurfaceCreate(4, 4) != 0);
    std::exit(0);
}

TEST(GfxLoader, CallsAnsweredBeforeTheModuleAreMadeAgainInIt) {
  EXPECT_EXIT(CallsAnsweredBeforeTheModuleAreMadeAgainInItChild(), ::testing::ExitedWithCode(0), "");
}

void TheHeadlessTwinOfATestCountsAsADisplayOnBothSidesChild() {
    internal::SetModuleCandidatesForTest({NIVRO_GFX_MODULE});
    ::setenv("DISPLAY", ":97", 1);
    UseHeadlessForTest();
    CHILD_CHECK(Open(true) == Backend::kHeadless);
    CHILD_CHECK(DisplayAvailable());
    CHILD_CHECK(!internal::ModuleLoaded());
    WindowSpec drawn = Record("drawn");
    drawn.backing_surface = true;
    const Handle window = WindowCreate(drawn);
    CHILD_CHECK(internal::ModuleLoaded());
    CHILD_CHECK(window == 1 && WindowSurface(window) != 0);
    CHILD_CHECK(DisplayAvailable() && CurrentBackend() == Backend::kHeadless);
    std::exit(0);
}

TEST(GfxLoader, TheHeadlessTwinOfATestCountsAsADisplayOnBothSides) {
  EXPECT_EXIT(TheHeadlessTwinOfATestCountsAsADisplayOnBothSidesChild(), ::testing::ExitedWithCode(0), "");
}

void TheModuleIsLookedForInFixedPlacesOnlyChild() {
    const std::vector<std::string> before = internal::ModuleCandidates();
    const std::string self = std::filesystem::canonical("/proc/self/exe").parent_path();
    CHILD_CHECK(before.size() == 2);
    CHILD_CHECK(before.front() == self + "/nivro_gfx.so");
    CHILD_CHECK(before.back() == std::filesystem::path(NIVRO_GFX_MODULE).string());
    // Neither the library path, nor the current directory, nor any other
    // variable changes where it is looked for.
    ::setenv("LD_LIBRARY_PATH", "/tmp", 1);
    ::setenv("NIVRO_GFX_MODULE", "/tmp/nivro_gfx.so", 1);
    CHILD_CHECK(::chdir("/tmp") == 0);
    CHILD_CHECK(internal::ModuleCandidates() == before);
    std::exit(0);
}

TEST(GfxLoader, TheModuleIsLookedForInFixedPlacesOnly) {
  EXPECT_EXIT(TheModuleIsLookedForInFixedPlacesOnlyChild(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform::gfx
