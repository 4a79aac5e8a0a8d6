// Helpers of the tests that run on a real display (Xvfb in CI): the skip rule,
// waiting while the layer pumps, screen grabs with XGetImage, and xdotool.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/gfx.h"

namespace platform::gfx::testing {

// Why a display test cannot run here; empty when it can.
inline std::string NoDisplayReason() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "no DISPLAY is set";
  return std::string();
}

inline bool DisplayRequired() {
  const char* required = std::getenv("NIVRO_REQUIRE_DISPLAY");
  return required != nullptr && std::string(required) == "1";
}

// Skips the test without a display, or fails it when one is required.
#define NIVRO_NEED_DISPLAY()                                                         \
  do {                                                                               \
    const std::string reason_ = ::platform::gfx::testing::NoDisplayReason();         \
    if (!reason_.empty()) {                                                          \
      if (::platform::gfx::testing::DisplayRequired()) {                             \
        FAIL() << "NIVRO_REQUIRE_DISPLAY=1 but " << reason_;                         \
      }                                                                              \
      GTEST_SKIP() << "display test skipped: " << reason_;                           \
    }                                                                                \
  } while (0)

// Pumps the layer until DONE() holds or LIMIT_MS pass; returns DONE().
template <typename F>
bool PumpUntil(F done, int limit_ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The pixels that X shows in the window with id XID (w x h from its origin),
// as a surface of the layer; 0 when the grab fails.
inline Handle GrabWindow(std::uint64_t xid, int w, int h) {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return 0;
  XSync(dpy, False);
  XImage* image = XGetImage(dpy, static_cast<Window>(xid), 0, 0, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  Handle surface = 0;
  if (image != nullptr) {
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        pixels.push_back(Rgb{static_cast<std::uint8_t>((p >> 16) & 0xFF),
                             static_cast<std::uint8_t>((p >> 8) & 0xFF),
                             static_cast<std::uint8_t>(p & 0xFF)});
      }
    }
    XDestroyImage(image);
    surface = SurfaceFromPixels(w, h, pixels);
  }
  XCloseDisplay(dpy);
  return surface;
}

// Where X shows the window with id XID (root coordinates) and whether it is
// mapped; false when there is no such window.
inline bool XWindowGeometry(std::uint64_t xid, Rect& rect, bool& mapped) {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return false;
  XWindowAttributes a;
  bool ok = XGetWindowAttributes(dpy, static_cast<Window>(xid), &a) != 0;
  if (ok) {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy, static_cast<Window>(xid), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    rect = Rect{x, y, x + a.width, y + a.height};
    mapped = a.map_state == IsViewable;
  }
  XCloseDisplay(dpy);
  return ok;
}

// The number of top-level windows of the screen.
inline int TopLevelWindows() {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return -1;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n);
  if (children != nullptr) XFree(children);
  XCloseDisplay(dpy);
  return static_cast<int>(n);
}

// Ids of the windows whose title is exactly TITLE (xdotool search).
inline std::vector<std::uint64_t> WindowsTitled(const std::string& title) {
  std::vector<std::uint64_t> ids;
  const std::string command = "timeout 20 xdotool search --name '^" + title + "$' 2>/dev/null";
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return ids;
  unsigned long long id = 0;
  while (std::fscanf(p, "%llu", &id) == 1) ids.push_back(id);
  ::pclose(p);
  return ids;
}

// Asks the window manager's way to close the window with id XID: the
// WM_DELETE_WINDOW message that a title bar's close button sends.
inline bool SendCloseRequest(std::uint64_t xid) {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return false;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = static_cast<Window>(xid);
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  const Status ok = XSendEvent(dpy, static_cast<Window>(xid), False, NoEventMask, &ev);
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return ok != 0;
}

// Runs xdotool with ARGS (a shell word list made by the test); its exit status.
// A run that waits (--sync) for what never comes is ended after 20 seconds
// (status 124).
inline int Xdotool(const std::string& args) {
  const std::string command = "timeout 20 xdotool " + args + " >/dev/null 2>&1";
  const int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace platform::gfx::testing
