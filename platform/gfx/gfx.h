// The window and drawing layer: drawing surfaces, top-level windows with a
// backing surface, the event FIFO and the message pump, over GTK 3 and Cairo
// or over its headless twin (surfaces only, events injected by tests).
//
// Every object is named by a small positive integer handle from a table of the
// layer (surfaces, windows, child controls and fonts each have their own
// table); 0 is "none". A handle of the wrong kind or of a destroyed object is
// ignored by every routine (a routine that answers returns false or 0).
// Texts are the program's bytes (ISO 8859-1); the layer converts them for GTK.
// One thread; nothing here is thread-safe.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform::gfx {

using Handle = std::int32_t;

enum class Backend {
  kClosed,    // Open has not run
  kHeadless,  // surfaces only; windows are records, events come from InjectEvent
  kGtk,       // GTK 3 on a display
};

// Opens the layer once; later calls return the back end already chosen.
// allow_display: try GTK (gtk_init_check); false, or a failed init, or a
// test's UseHeadlessForTest gives the headless twin. GTK is set up without
// touching the process locale.
Backend Open(bool allow_display);
Backend CurrentBackend();

// True when windows are shown to a user: the GTK back end, or the headless
// twin when a test asked it to stand in for a display (UseHeadlessForTest).
bool DisplayAvailable();

// Test seam: the next Open gives the headless twin, which then counts as a
// display (DisplayAvailable) so that window code runs as it would on screen.
void UseHeadlessForTest();

// Test seam: destroys every window, control, surface and font and empties the
// event FIFO; the back end stays open.
void ResetForTest();

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};

struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t width() const { return right - left; }
  std::int32_t height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  double x = 0, y = 0;
};

// ---------------------------------------------------------------------------
// Surfaces: Cairo ARGB32 images; coordinates in pixels, origin top left.

// A new surface of w x h pixels (1..16384 each), filled opaque white; 0 when
// the size is out of range or no memory is left.
Handle SurfaceCreate(std::int32_t w, std::int32_t h);
void SurfaceDestroy(Handle surface);
bool SurfaceSize(Handle surface, std::int32_t& w, std::int32_t& h);

enum class Dash { kSolid, kDotted, kDashed, kDashDot, kDashDotDot };
struct Pen {
  Rgb colour;
  double width = 1;  // pixels; below 1 draws 1 pixel wide
  Dash dash = Dash::kSolid;
};

// Whole surface in one colour.
void SurfaceFill(Handle surface, Rgb colour);
// Lines through the points in order (fewer than 2 points draw nothing).
void DrawPolyline(Handle surface, std::span<const Point> points, const Pen& pen);
// Filled polygon (even-odd rule) with its outline in OUTLINE when given.
void DrawPolygon(Handle surface, std::span<const Point> points, Rgb fill, const Pen* outline);
// Filled axis-parallel rectangle, pixels [x, x+w) x [y, y+h).
void DrawRectangle(Handle surface, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                   Rgb fill);
// One row of pixels from (x, y) to the right; pixels outside are dropped.
void DrawPixelRow(Handle surface, std::int32_t x, std::int32_t y, std::span<const Rgb> pixels);

struct TextStyle {
  std::string face = "Courier New";  // asked of fontconfig by name
  double height = 15;                // pixels (em size)
  std::int32_t angle_tenths = 0;     // counter-clockwise, tenths of a degree
  bool italic = false;
  bool bold = false;
  Rgb colour;
};
struct TextExtent {
  std::int32_t width = 0, height = 0;  // advance and line height, pixels
  std::int32_t ascent = 0, descent = 0;
};
// Text with its baseline starting at (x, y); draw false only measures.
TextExtent DrawText(Handle surface, double x, double y, std::string_view text,
                    const TextStyle& style, bool draw = true);

// PNG files, written and read through the platform's file calls.
bool SurfaceWritePng(Handle surface, const std::string& path);
Handle SurfaceReadPng(const std::string& path);

// A surface made of w x h pixels given row by row (tests: a screen grab).
Handle SurfaceFromPixels(std::int32_t w, std::int32_t h, std::span<const Rgb> pixels);
// The colour of one pixel (false outside the surface).
bool SurfacePixel(Handle surface, std::int32_t x, std::int32_t y, Rgb& colour);

// Pixel statistics, for tests that judge pictures without comparing bytes.
// Share (0..1) of the pixels of A and B that differ; 1 when the sizes differ.
double DifferingShare(Handle a, Handle b);
// Number of pixels of exactly COLOUR.
std::int64_t CountColour(Handle surface, Rgb colour);
// Smallest rectangle holding every pixel that is not BACKGROUND; false when
// there is none.
bool BoundingBox(Handle surface, Rgb background, Rect& box);

// ---------------------------------------------------------------------------
// Windows: top-level windows whose content is laid out by their owner.

enum class ClosePolicy {
  kDestroy,  // the close button destroys the window (the owner hears on_destroy)
  kReport,   // the close button only queues a kCloseRequest event
};

// Callbacks of a window, run inside the pump (or inside the layer call that
// caused them). Any may be null.
struct WindowCallbacks {
  void* context = nullptr;
  void (*on_size)(void* context, Handle window, std::int32_t w, std::int32_t h) = nullptr;
  // Before the window goes: its last outer rectangle on the screen.
  void (*on_destroy)(void* context, Handle window, const Rect& outer) = nullptr;
};

struct WindowSpec {
  std::string title;
  std::int32_t x = 0, y = 0;          // outer top left on the screen
  std::int32_t width = 100, height = 100;  // client size
  bool backing_surface = false;  // a surface of the client size painted by the draw handler
  Rgb background = kWhite;       // of the client area and the backing surface
  ClosePolicy close = ClosePolicy::kDestroy;
  bool queue_events = false;     // mouse, key, size and close events go to the FIFO
  WindowCallbacks callbacks;
};

// A new window, not yet shown; 0 on failure (and under FailNextWindowForTest).
Handle WindowCreate(const WindowSpec& desc);
// Destroys the window and its controls (on_destroy runs first).
void WindowDestroy(Handle window);
bool WindowExists(Handle window);

enum class Show { kHide, kNormal, kMinimised, kRestore };
void WindowShow(Handle window, Show how);
bool WindowVisible(Handle window);
bool WindowMinimised(Handle window);

void WindowSetTitle(Handle window, std::string_view title);
std::string WindowTitle(Handle window);
// Moves the outer top left to (x, y), keeping the size.
void WindowMove(Handle window, std::int32_t x, std::int32_t y);
// Makes the client area w x h.
void WindowResize(Handle window, std::int32_t w, std::int32_t h);
bool WindowClientSize(Handle window, std::int32_t& w, std::int32_t& h);
// Outer rectangle on the screen, decorations included where known.
bool WindowOuterRect(Handle window, Rect& outer);
// Sizes of the decorations around the client area (all 0 without a window
// manager and in the headless twin).
Rect WindowFrameExtents(Handle window);
// The backing surface (0 without one); the window repaints from it.
Handle WindowSurface(Handle window);
// Asks for a repaint of the client area from the backing surface.
void WindowInvalidate(Handle window);
void WindowRaise(Handle window);

// Test seam: the next WindowCreate fails.
void FailNextWindowForTest();
// Test seam: the X window id of a GTK window (0 headless), for screen grabs
// and for xdotool.
std::uint64_t WindowNativeIdForTest(Handle window);
// Test seam (headless twin): the close button of the window is pressed.
void CloseWindowForTest(Handle window);

// ---------------------------------------------------------------------------
// Events of windows created with queue_events, in arrival order.

enum class EventKind : std::int32_t {
  kNone = 0,
  kPress = 3,          // value: button 1 left, 2 right, 3 middle
  kRelease = 4,
  kMotion = 5,
  kCharacter = 7,      // value: character code (ISO 8859-1; Return 13, Control+V 22)
  kFunctionKey = 9,    // value: 1..16 for F1..F16
  kNavigationKey = 10, // value: 33 PgUp, 34 PgDn, 35 End, 36 Home, 37..40 arrows, 45 Ins, 46 Del
  kResize = 11,        // x, y: the new client size
  kExpose = 12,
  kHotKey = 27,        // Shift+Esc; value 27
  kCloseRequest = 98,
  kDestroyed = 99,
};
enum Modifier : std::uint32_t { kShift = 1u, kControl = 2u, kAlt = 4u };

struct Event {
  EventKind kind = EventKind::kNone;
  std::int32_t value = 0;
  std::int32_t x = 0, y = 0;  // client pixels
  Handle window = 0;
  std::uint32_t modifiers = 0;
  friend bool operator==(const Event&, const Event&) = default;
};

// Runs every pending window-system message without waiting
// (gtk_events_pending / gtk_main_iteration_do(FALSE)); handlers run here.
void Pump();
// Pumps until the FIFO holds an event or LIMIT_MS milliseconds have passed
// (a negative limit waits without end, unless a test set a cap). True when an
// event is queued.
bool WaitEvent(std::int32_t limit_ms);
// Test seam: every wait ends after at most CAP_MS (negative: no cap).
void SetWaitCapForTest(std::int32_t cap_ms);
// The oldest event, removed (Next) or left in place (Peek); false when none.
bool NextEvent(Event& event);
bool PeekEvent(Event& event);
std::size_t PendingEvents();
// Test seam: appends an event to the FIFO (both back ends).
void InjectEvent(const Event& event);

// ---------------------------------------------------------------------------
// Screen and sounds.

// The desktop rectangle; false when it is not known (headless).
bool DesktopRect(Rect& desktop);
// Dots per inch of the screen (96 headless).
std::int32_t ScreenDpi();
// Width of a vertical scroll bar in pixels.
std::int32_t ScrollbarWidth();
// Sounds a beep; the headless twin counts them (BeepCountForTest).
void Beep(std::int32_t frequency, std::int32_t duration_ms);
std::int32_t BeepCountForTest();
// The clipboard's text, empty when it holds none (headless: what a test set).
std::string ClipboardText();
void SetClipboardTextForTest(std::string_view text);

}  // namespace platform::gfx
