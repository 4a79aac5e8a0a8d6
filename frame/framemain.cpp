// The frame main, the main window, rectangles, pending buttons and tiling.
#include "frame/framemain.h"

#include <string>
#include <vector>

#include "frame/editctl.h"
#include "frame/msgwin.h"
#include "frame/textwin.h"
#include "platform/gfx/widgets.h"
#include "runtime/args.h"
#include "runtime/frameservices.h"
#include "runtime/keywords.h"
#include "runtime/registry.h"
#include "runtime/strings.h"

namespace frame {

namespace gfx = platform::gfx;

namespace {

struct Pending {
  std::string label, tooltip;
  PendingCallback callback = nullptr;
};

struct FrameState {
  Handle main_window = 0;
  std::int32_t instance = 0;      // kept for the text windows
  bool quit_posted = false;       // the main window was destroyed
  std::vector<Pending> pending;   // buttons for the next text window
};
FrameState g_frame;

// WM_DESTROY of the main window posts the quit message; nothing loops on it.
void MainDestroyed(void*, Handle, const Rect&) {
  g_frame.quit_posted = true;
  g_frame.main_window = 0;
}

// The frame's services for the run-time message module.
void InstallServices() {
  runtime::FrameServices services;
  services.message_window_active = [] {
    std::int32_t flag = 0;
    MsgWinActive(flag);
    return flag == 1;
  };
  services.message_window_put = [](std::string_view line) {
    MsgWinPut(line, static_cast<std::int32_t>(line.size()));
  };
  services.message_box = [](std::int32_t kind, std::string_view text) {
    FrameMsgBox(kind, text, static_cast<std::int32_t>(text.size()));
  };
  runtime::SetFrameServices(services);
}

// INTERFACE names LINE (the keyword first, the value as typed second) and
// FORCED-EXIT is given.
bool LineModeWithForcedExit() {
  if (runtime::ArgGiven("INTERFACE") == 0 || runtime::ArgGiven("FORCED-EXIT") == 0) return false;
  std::int32_t status = 0;
  runtime::String value = runtime::ArgString("INTERFACE", status);
  const bool line = status == 0 && runtime::KeyMatch("LINE", value) != 0;
  runtime::str_free(value);
  return line;
}

}  // namespace

std::int32_t KymMain(std::int32_t hinst, std::string_view name, std::string_view args,
                     std::int32_t show) {
  // 1. The argument store reads program name and argument text as a command
  //    line; argument-file lines come from the section named after the program.
  const std::string program(name);
  const std::string text(args);
  const char* const argv[] = {program.c_str(), text.c_str()};
  if (runtime::ArgParse(program.c_str(), 2, argv) == -99) return 1;

  // 2. Line mode with a forced exit keeps the main window minimised.
  const bool minimised = show != 0 || LineModeWithForcedExit();
  // Until windows exist the console stands in for the message window, except
  // in the minimised run, which has none.
  runtime::SetMessageWindowActive(!minimised);
  // A minimised run opens no display: its main window is a record only.
  gfx::Open(!minimised);

  // 3. The main window; without it nothing is published.
  const Handle main = CreateMainWindow(program, minimised);
  if (main == 0) return 0;

  // 4. The handles, once the window exists.
  if (runtime::ArgAddInt("HWND", main) == -99) return 1;
  if (runtime::ArgAddInt("HINST", hinst) == -99) return 1;
  g_frame.instance = hinst;

  // 5. No text windows in the minimised run, nor without a display.
  if (minimised || !gfx::DisplayAvailable()) return 0;

  // 6. The message and print windows, titled with the program and its version.
  runtime::String version = runtime::CallVersion("Version_0", "Version");
  const std::string title_base = program + "  " + std::string(version.view());
  runtime::str_free(version);
  MSGWIN(title_base, main);
  PRINTWIN(title_base, main);
  InstallServices();

  // 7. Tiling, the main window shown, and the redraws run.
  TileWindows();
  gfx::WindowShow(main, gfx::Show::kNormal);
  gfx::Pump();
  return 0;
}

Handle MainWindow() { return g_frame.main_window; }
std::int32_t SavedInstance() { return g_frame.instance; }

Handle CreateMainWindow(std::string_view name, bool minimised) {
  gfx::WindowSpec desc;
  desc.title = std::string(name) + ": System window";
  if (minimised) {
    desc.x = 0;
    desc.y = 0;
    desc.width = 500;
    desc.height = 100;
  } else {
    desc.x = 0;
    desc.y = DesktopRectangle().bottom;
    desc.width = 100;
    desc.height = 500;
  }
  desc.background = gfx::kWhite;
  desc.callbacks.on_destroy = MainDestroyed;
  const Handle window = gfx::WindowCreate(desc);
  if (window == 0) {
    // The class and the window are made in one step here; its failure is the
    // registration's.
    WindowFailureBox("Kymmain: Could not register main window");
    return 0;
  }
  g_frame.main_window = window;
  gfx::WindowShow(window, minimised ? gfx::Show::kMinimised : gfx::Show::kNormal);
  gfx::Pump();
  return window;
}

void WindowFailureBox(std::string_view text) {
  if (gfx::DisplayAvailable()) {
    gfx::MessageDialog("", text, gfx::DialogIcon::kNone, gfx::DialogButtons::kOk);
  } else {
    runtime::FrameMsgBox(0, text, static_cast<std::int32_t>(text.size()));
  }
}

Rect DesktopRectangle() {
  Rect desktop;
  if (gfx::DesktopRect(desktop)) return desktop;
  return Rect{0, 0, 1024, 768};
}

Rect MoveRect(const Rect& r, std::int32_t left, std::int32_t top) {
  return Rect{left, top, left + r.width(), top + r.height()};
}

Rect ClampRect(const Rect& r, const Rect& desktop) {
  const std::int32_t left = std::max(desktop.left, std::min(r.left, desktop.right - r.width()));
  const std::int32_t top = std::max(desktop.top, std::min(r.top, desktop.bottom - r.height()));
  return MoveRect(r, left, top);
}

Rect CentreRect(const Rect& r, const Rect& other) {
  return MoveRect(r, other.left + (other.width() - r.width()) / 2,
                  other.top + (other.height() - r.height()) / 2);
}

void AddPendingButton(std::string_view label, std::string_view tooltip, PendingCallback callback) {
  if (label.empty() || callback == nullptr) return;
  if (g_frame.pending.size() >= static_cast<std::size_t>(kMaxButtons)) return;
  g_frame.pending.push_back(Pending{std::string(label), std::string(tooltip), callback});
}

std::int32_t PendingButtonCount() { return static_cast<std::int32_t>(g_frame.pending.size()); }

void TakePendingButtons(TextWindow* object) {
  for (std::size_t slot = 0; slot < g_frame.pending.size(); ++slot) {
    TextButton& b = object->buttons[slot];
    b.label = g_frame.pending[slot].label;
    b.tooltip = g_frame.pending[slot].tooltip;
    b.callback = g_frame.pending[slot].callback;
    b.id = kFirstButtonId + static_cast<std::int32_t>(slot);
  }
  g_frame.pending.clear();
}

Handle FindButton(const TextWindow* object, std::string_view label) {
  if (object == nullptr || label.empty()) return 0;
  const std::string want(label);
  for (const TextButton& b : object->buttons) {
    if (!b.label.empty() && runtime::str_ieq(b.label, want) == 1) return b.window;
  }
  return 0;
}

void TiledClientSize(const TextWindow* object, std::int32_t& width, std::int32_t& height) {
  const Cell cell = CharacterCell(object->edit);
  const std::int32_t bar = gfx::ScrollbarWidth();
  width = bar + object->columns * cell.width;
  height = bar + object->rows * cell.height;
}

void TileWindows() {
  const Rect desktop = DesktopRectangle();
  for (std::int32_t i = 0; i < TextWinCount(); ++i) {
    TextWindow* object = TextWinAt(i);
    if (object->window == 0) break;
    std::int32_t w = 0, h = 0;
    TiledClientSize(object, w, h);
    // The client area gets the computed size; the decorations come on top.
    const Rect frame = gfx::WindowFrameExtents(object->window);
    const std::int32_t outer_height = frame.top + h + frame.bottom;
    gfx::WindowResize(object->window, w, h);
    gfx::WindowMove(object->window, desktop.left, desktop.bottom - (i + 1) * outer_height);
    TextWinLayout(object);
  }
}

void ResetFrameForTest() {
  runtime::SetFrameServices(runtime::FrameServices{});
  runtime::SetMessageWindowActive(true);
  ResetMessageWindowsForTest();
  ResetTextWindowsForTest();
  ResetFontsForTest();
  g_frame = FrameState{};
  gfx::ResetForTest();
}

}  // namespace frame
