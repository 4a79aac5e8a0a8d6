// The frame main and the main window: reads the argument text, creates the
// main window, publishes the window and instance handles and, unless the run
// is in line mode with a forced exit, makes the message and print windows and
// tiles them along the bottom of the desktop. Also the rectangle routines,
// the pending buttons of the next text window and the tiling.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gfx/gfx.h"

namespace frame {

using Handle = std::int32_t;
using Rect = platform::gfx::Rect;
struct TextWindow;

// KymMain: the argument text ARGS is read into the argument store (argument
// files from the section NAME), the main window made, HWND and HINST
// published once it exists and, unless INTERFACE=LINE with FORCED-EXIT made
// the window minimised, the message and print windows created, titled
// NAME + two blanks + the program's version, and tiled; the frame's services
// then replace the console's. A line-mode run with a forced exit opens no
// display (the main window is a record) and keeps the console services.
// Without a display the console stands in for every window. Returns 0, or 1
// when the argument store runs out of memory. SHOW is the minimised flag.
std::int32_t KymMain(std::int32_t hinst, std::string_view name, std::string_view args,
                     std::int32_t show);

// The main window (0 before KymMain or when its creation failed) and the
// instance handle kept for the text windows.
Handle MainWindow();
std::int32_t SavedInstance();

// Creates the main window titled "NAME: System window": minimised 500 x 100
// at (0, 0), else 100 x 500 at x 0 and y = the desktop's bottom. On failure a
// box "Kymmain: Could not register main window" is shown and 0 returned.
Handle CreateMainWindow(std::string_view name, bool minimised);

// The box of a window that could not be made: TEXT with an empty caption and
// an OK button (the console's box when no display is open).
void WindowFailureBox(std::string_view text);

// The desktop rectangle, (0, 0, 1024, 768) when the screen is not known.
Rect DesktopRectangle();

// Rectangles: moved to (left, top) keeping the size; clamped into the
// desktop; centred on another (integer division).
Rect MoveRect(const Rect& r, std::int32_t left, std::int32_t top);
Rect ClampRect(const Rect& r, const Rect& desktop);
Rect CentreRect(const Rect& r, const Rect& other);

// Pending buttons for the next text window: at most 10; a call without a
// label or a callback, or with 10 pending, is ignored.
using PendingCallback = void (*)(TextWindow* object);
void AddPendingButton(std::string_view label, std::string_view tooltip, PendingCallback callback);
std::int32_t PendingButtonCount();
// Moves the pending buttons into OBJECT's slots in order; the list empties.
void TakePendingButtons(TextWindow* object);

// The button window of OBJECT whose label equals LABEL ignoring case; 0 when
// none (also for a missing object or label).
Handle FindButton(const TextWindow* object, std::string_view label);

// Tiles the text windows in creation order along the bottom of the desktop:
// the i-th (from 0) with its bottom at desktop bottom - i x outer height; the
// client area gets columns x cell width plus a scroll bar, rows x cell
// height plus a scroll bar.
void TileWindows();
// The client size a text window gets from the tiling.
void TiledClientSize(const TextWindow* object, std::int32_t& width, std::int32_t& height);

// Test seam: forgets every window and value of the frame and of the layer.
void ResetFrameForTest();
void ResetFontsForTest();

}  // namespace frame
