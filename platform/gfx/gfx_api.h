// The table between the program and the layer's module (nivro_gfx.so, which
// holds the GTK back end and the headless twin and alone links GTK, Cairo and
// Pango): every public routine of gfx.h, printer.h and widgets.h as a function
// pointer, and the few platform routines the module calls back. One X-macro
// list per direction makes both the table and the program's forwarders, so
// that the two cannot drift apart. Only the layer's own sources include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfx/printer.h"
#include "platform/gfx/widgets.h"

// X(return type, name, (parameters), (arguments), value when the module is
// missing). The routines the program answers itself until the module is
// needed (a run without a display makes only these calls).
#define NIVRO_GFX_DEFERRED(X)                                                               \
  X(Backend, Open, (bool allow_display), (allow_display), Backend::kHeadless)              \
  X(Backend, CurrentBackend, (), (), Backend::kClosed)                                     \
  X(bool, DisplayAvailable, (), (), false)                                                 \
  X(void, UseHeadlessForTest, (), (), )                                                    \
  X(void, ResetForTest, (), (), )                                                          \
  X(Handle, WindowCreate, (const WindowSpec& desc), (desc), 0)                             \
  X(void, WindowShow, (Handle window, Show how), (window, how), )                          \
  X(void, Pump, (), (), )

// The routines that always go to the module (it is loaded on the first call).
#define NIVRO_GFX_FORWARDED(X)                                                              \
  X(Handle, SurfaceCreate, (std::int32_t w, std::int32_t h), (w, h), 0)                    \
  X(void, SurfaceDestroy, (Handle surface), (surface), )                                   \
  X(bool, SurfaceSize, (Handle surface, std::int32_t& w, std::int32_t& h), (surface, w, h), \
    false)                                                                                 \
  X(void, SurfaceFill, (Handle surface, Rgb colour), (surface, colour), )                  \
  X(void, DrawPolyline, (Handle surface, std::span<const Point> points, const Pen& pen),   \
    (surface, points, pen), )                                                              \
  X(void, DrawPolygon,                                                                     \
    (Handle surface, std::span<const Point> points, Rgb fill, const Pen* outline),         \
    (surface, points, fill, outline), )                                                    \
  X(void, DrawRectangle,                                                                   \
    (Handle surface, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,       \
     Rgb fill),                                                                            \
    (surface, x, y, w, h, fill), )                                                         \
  X(void, DrawPixelRow,                                                                    \
    (Handle surface, std::int32_t x, std::int32_t y, std::span<const Rgb> pixels),         \
    (surface, x, y, pixels), )                                                             \
  X(TextExtent, DrawText,                                                                  \
    (Handle surface, double x, double y, std::string_view text, const TextStyle& style,    \
     bool draw),                                                                           \
    (surface, x, y, text, style, draw), TextExtent{})                                      \
  X(bool, SurfaceWritePng, (Handle surface, const std::string& path), (surface, path),     \
    false)                                                                                 \
  X(Handle, SurfaceReadPng, (const std::string& path), (path), 0)                          \
  X(Handle, SurfaceFromPixels, (std::int32_t w, std::int32_t h, std::span<const Rgb> pixels), \
    (w, h, pixels), 0)                                                                     \
  X(bool, SurfacePixel, (Handle surface, std::int32_t x, std::int32_t y, Rgb& colour),     \
    (surface, x, y, colour), false)                                                        \
  X(double, DifferingShare, (Handle a, Handle b), (a, b), 1.0)                             \
  X(std::int64_t, CountColour, (Handle surface, Rgb colour), (surface, colour), 0)         \
  X(bool, BoundingBox, (Handle surface, Rgb background, Rect& box),                        \
    (surface, background, box), false)                                                     \
  X(void, WindowDestroy, (Handle window), (window), )                                      \
  X(bool, WindowExists, (Handle window), (window), false)                                  \
  X(bool, WindowVisible, (Handle window), (window), false)                                 \
  X(bool, WindowMinimised, (Handle window), (window), false)                               \
  X(void, WindowSetTitle, (Handle window, std::string_view title), (window, title), )      \
  X(std::string, WindowTitle, (Handle window), (window), std::string())                    \
  X(void, WindowMove, (Handle window, std::int32_t x, std::int32_t y), (window, x, y), )   \
  X(void, WindowResize, (Handle window, std::int32_t w, std::int32_t h), (window, w, h), ) \
  X(bool, WindowClientSize, (Handle window, std::int32_t& w, std::int32_t& h),             \
    (window, w, h), false)                                                                 \
  X(bool, WindowOuterRect, (Handle window, Rect& outer), (window, outer), false)           \
  X(Rect, WindowFrameExtents, (Handle window), (window), Rect{})                           \
  X(Handle, WindowSurface, (Handle window), (window), 0)                                   \
  X(void, WindowInvalidate, (Handle window), (window), )                                   \
  X(void, WindowRaise, (Handle window), (window), )                                        \
  X(void, FailNextWindowForTest, (), (), )                                                 \
  X(std::uint64_t, WindowNativeIdForTest, (Handle window), (window), 0)                    \
  X(void, CloseWindowForTest, (Handle window), (window), )                                 \
  X(bool, WaitEvent, (std::int32_t limit_ms), (limit_ms), false)                           \
  X(void, SetWaitCapForTest, (std::int32_t cap_ms), (cap_ms), )                            \
  X(bool, NextEvent, (Event& event), (event), false)                                       \
  X(bool, PeekEvent, (Event& event), (event), false)                                       \
  X(std::size_t, PendingEvents, (), (), 0)                                                 \
  X(void, InjectEvent, (const Event& event), (event), )                                    \
  X(bool, DesktopRect, (Rect& desktop), (desktop), false)                                  \
  X(std::int32_t, ScreenDpi, (), (), 96)                                                   \
  X(std::int32_t, ScrollbarWidth, (), (), 17)                                              \
  X(void, Beep, (std::int32_t frequency, std::int32_t duration_ms), (frequency, duration_ms), ) \
  X(std::int32_t, BeepCountForTest, (), (), 0)                                             \
  X(std::string, ClipboardText, (), (), std::string())                                     \
  X(void, SetClipboardTextForTest, (std::string_view text), (text), )                      \
  X(bool, ParsePrinterEntry, (std::string_view entry, PrinterEntry& printer),              \
    (entry, printer), false)                                                               \
  X(bool, DefaultPrinter, (PrinterEntry& printer), (printer), false)                       \
  X(Handle, PrinterOpen, (const PrinterEntry& printer), (printer), 0)                      \
  X(bool, PrinterGetMetrics, (Handle job, PageMetrics& metrics), (job, metrics), false)    \
  X(std::int32_t, PrinterStartDoc, (Handle job, std::string_view name), (job, name), -1)   \
  X(void, PrinterText, (Handle job, std::int32_t x, std::int32_t y, std::string_view text), \
    (job, x, y, text), )                                                                   \
  X(std::int32_t, PrinterEndPage, (Handle job), (job), -1)                                 \
  X(std::int32_t, PrinterEndDoc, (Handle job), (job), -1)                                  \
  X(void, PrinterAbortDoc, (Handle job), (job), )                                          \
  X(void, PrinterClose, (Handle job), (job), )                                             \
  X(void, UseJournalPrinterForTest, (const JournalPrinter* journal), (journal), )          \
  X(Handle, FontCreate,                                                                    \
    (std::string_view face, std::int32_t pixel_height, std::int32_t weight, bool italic),  \
    (face, pixel_height, weight, italic), 0)                                               \
  X(void, FontDestroy, (Handle font), (font), )                                            \
  X(bool, FontGetMetrics, (Handle font, FontMetrics& metrics), (font, metrics), false)     \
  X(bool, FontTextExtent,                                                                  \
    (Handle font, std::string_view text, std::int32_t& width, std::int32_t& height),       \
    (font, text, width, height), false)                                                    \
  X(std::string, FontResolvedFamily, (Handle font), (font), std::string())                 \
  X(void, ControlPlace,                                                                    \
    (Handle control, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h),      \
    (control, x, y, w, h), )                                                               \
  X(void, ControlShow, (Handle control, bool visible), (control, visible), )               \
  X(bool, ControlVisible, (Handle control), (control), false)                              \
  X(bool, ControlRect, (Handle control, Rect& rect), (control, rect), false)               \
  X(void, ControlSetFont, (Handle control, Handle font), (control, font), )                \
  X(Handle, ControlFont, (Handle control), (control), 0)                                   \
  X(Handle, ControlWindow, (Handle control), (control), 0)                                 \
  X(void, ControlSetTooltip, (Handle control, std::string_view text), (control, text), )   \
  X(std::string, ControlTooltip, (Handle control), (control), std::string())               \
  X(Handle, TextAreaCreate, (Handle window, Rgb background), (window, background), 0)      \
  X(std::int32_t, TextLength, (Handle area), (area), 0)                                    \
  X(std::string, TextGet, (Handle area), (area), std::string())                            \
  X(void, TextSet, (Handle area, std::string_view text), (area, text), )                   \
  X(void, TextReplace,                                                                     \
    (Handle area, std::int32_t start, std::int32_t end, std::string_view text),            \
    (area, start, end, text), )                                                            \
  X(void, TextSelection, (Handle area, std::int32_t& start, std::int32_t& end),            \
    (area, start, end), (start = 0, end = 0, void()))                                      \
  X(void, TextSelect, (Handle area, std::int32_t start, std::int32_t end),                 \
    (area, start, end), )                                                                  \
  X(std::int32_t, TextLineCount, (Handle area), (area), 0)                                 \
  X(std::int32_t, TextFirstVisibleLine, (Handle area), (area), 0)                          \
  X(void, TextScrollTo, (Handle area, std::int32_t line), (area, line), )                  \
  X(void, TextSwallowReturn, (Handle area), (area), )                                      \
  X(bool, TextSwallowsReturn, (Handle area), (area), false)                                \
  X(Handle, ButtonCreate,                                                                  \
    (Handle window, std::string_view label, void (*on_click)(void*, Handle), void* context), \
    (window, label, on_click, context), 0)                                                 \
  X(std::string, ButtonLabel, (Handle button), (button), std::string())                    \
  X(bool, ButtonHeldDown, (Handle button), (button), false)                                \
  X(void, ClickButtonForTest, (Handle button), (button), )                                 \
  X(void, HoldButtonForTest, (Handle button, bool hold_down), (button, hold_down), )       \
  X(DialogAnswer, MessageDialog,                                                           \
    (std::string_view caption, std::string_view text, DialogIcon icon,                     \
     DialogButtons buttons),                                                               \
    (caption, text, icon, buttons),                                                        \
    buttons == DialogButtons::kYesNo ? DialogAnswer::kNo : DialogAnswer::kOk)              \
  X(DialogRecord, LastDialogForTest, (), (), DialogRecord{})                               \
  X(void, SetDialogAnswerForTest, (DialogAnswer answer), (answer), )

// X(return type, name, (parameters), (arguments)): the platform routines
// (namespace platform) that the module uses, served by the program's own copy
// so that its test seams and state are the ones the rest of the program sees.
#define NIVRO_GFX_HOST(X)                                                                   \
  X(int, OsOpen, (std::string_view path, unsigned flags, int* err), (path, flags, err))    \
  X(std::int64_t, OsPread,                                                                 \
    (int fd, std::span<std::byte> buf, std::int64_t offset, int* err),                     \
    (fd, buf, offset, err))                                                                \
  X(std::int64_t, OsPwrite,                                                                \
    (int fd, std::span<const std::byte> data, std::int64_t offset, int* err),              \
    (fd, data, offset, err))                                                               \
  X(int, OsClose, (int fd, int* err), (fd, err))                                           \
  X(int, OsAccess, (std::string_view path, int mode, int* err), (path, mode, err))         \
  X(int, OsRemove, (std::string_view path, int* err), (path, err))                         \
  X(int, SpawnProgram,                                                                     \
    (const std::string& path, const std::vector<std::string>& argv, bool wait),            \
    (path, argv, wait))                                                                    \
  X(bool, IniLookup,                                                                       \
    (std::string_view file, std::string_view section, std::string_view key,                \
     std::string& value, std::size_t max_len),                                             \
    (file, section, key, value, max_len))

namespace platform::gfx::internal {

// Changes with every change of either table's layout or meaning.
inline constexpr std::uint32_t kGfxApiVersion = 1;

// The name under which the module exports its GfxApi.
inline constexpr const char* kGfxApiSymbol = "nivro_gfx_api";

// Turns one list entry into a function pointer member: X(bool, WindowExists, (Handle window),
// (window), false) gives bool(*WindowExists)(Handle window);. The parentheses around the parameter
// list keep its commas inside one macro argument. The argument names are not used here, and the
// trailing ... swallows the value for a missing module, which is empty for most void routines and
// may be an expression over the parameters, as in MessageDialog, that would mean nothing in a
// declaration. The semicolon is part of the expansion, because the lists put nothing between their
// entries.
#define NIVRO_GFX_FIELD(ret, name, params, args, ...) ret(*name) params;
// The same for the other direction, where an entry has exactly four parts, so there is no ... and
// a fifth part would not compile: OsClose becomes int(*OsClose)(int fd, int* err);. In both macros
// the routine's name becomes the member's name, so two overloads cannot both stand in a list, and
// a return type with a bare comma, such as a map type, needs an alias first. A function pointer
// also carries no default arguments: a call through the table passes every one, as with the draw
// flag of DrawText.
#define NIVRO_GFX_HOST_FIELD(ret, name, params, args) ret(*name) params;

// Calls from the module back into the program go through these pointers, in the order of
// NIVRO_GFX_HOST. With 8-byte pointers the layout is 4 + 4 bytes of header and 8 pointers, 72
// bytes without padding. Only the header has default values: GfxHost host; leaves the pointers
// indeterminate and GfxHost host{}; makes them null, so each must be filled before the table is
// given to attach. The signatures pass std::string, std::vector and std::span across the boundary,
// so both sides need the same standard library layout, which neither header field can express.
struct GfxHost {
  // Stands first, at offset 0, so that it can be read at the same place however the pointers after
  // it change. It is filled from the constant this side was compiled with. It has to carry the
  // changes that the size cannot show: swapping OsClose and OsAccess in the list, or giving a
  // parameter another meaning, still leaves 72 bytes, yet a call would then reach the wrong
  // routine or be misread. Such an edit needs a higher kGfxApiVersion and a rebuild of both sides.
  std::uint32_t version = kGfxApiVersion;
  // sizeof is allowed here although the struct is not finished, since a default member initialiser
  // is compiled as if after the closing brace. The value is therefore the full size as this side
  // sees it, pointers included, and it follows the list without being kept by hand: a ninth entry
  // makes it 80 instead of 72 with 8-byte pointers, which tells a side built from the old list
  // apart even if the version was left as it was.
  std::uint32_t size = sizeof(GfxHost);
  NIVRO_GFX_HOST(NIVRO_GFX_HOST_FIELD)
};

// Calls from the program into the module go through this table. Unlike GfxHost it has no default
// values, so whoever defines it must set version and size too; left out of a braced initialiser,
// they would be 0. A positional initialiser has to follow the member order: version, size, attach,
// the deferred routines, then the forwarded ones, each in list order. Generating it from the same
// two lists keeps that order by itself. attach is written by hand because it belongs to the table
// alone and has no public routine in the lists.
struct GfxApi {
  // Has to be checked before any pointer below is used, attach included: with another layout, a
  // slot may hold a routine with a different signature, and calling it through the wrong type is
  // undefined behaviour. Its place at offset 0 must stay fixed for that check to work between
  // sides built from different lists.
  std::uint32_t version;  // kGfxApiVersion
  // Is the size as the module was compiled, to be compared with the program's own sizeof(GfxApi).
  // One routine more or less moves it by one pointer, but a reordered list does not change it, so
  // an equal size alone does not prove an equal layout; the version has to agree as well.
  std::uint32_t size;     // sizeof(GfxApi)
  // Hands the module the program's platform routines before any other call;
  // false when the module does not accept HOST (another version or size).
  bool (*attach)(const GfxHost* host);
  // The deferred routines have ordinary slots here, holding the module's own versions; what the
  // program answers before loading the module is not visible in the table. With 8-byte pointers
  // Open is at offset 16, after the header and attach, Pump at 72, and SurfaceCreate, the first
  // forwarded routine, at 80. Adding a deferred routine thus shifts every forwarded one by a slot.
  // Moving CurrentBackend to the end of the forwarded list shifts all entries after it while the
  // total size stays the same, so a move between the lists needs a new kGfxApiVersion too.
  NIVRO_GFX_DEFERRED(NIVRO_GFX_FIELD)
  NIVRO_GFX_FORWARDED(NIVRO_GFX_FIELD)
};

#undef NIVRO_GFX_FIELD
#undef NIVRO_GFX_HOST_FIELD

}  // namespace platform::gfx::internal
