// Controls inside the layer's windows: fonts and their metrics, read-only
// scrolled text areas, push buttons with tooltips, and modal message dialogs.
// The owner places each control itself (ControlPlace), as a window procedure
// lays out its children. Handles and texts as in gfx.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/gfx.h"

namespace platform::gfx {

// ---------------------------------------------------------------------------
// Fonts: a face asked of fontconfig by name, at a pixel height (em size).

Handle FontCreate(std::string_view face, std::int32_t pixel_height, std::int32_t weight,
                  bool italic);
void FontDestroy(Handle font);

struct FontMetrics {
  std::int32_t height = 0;            // ascent + descent
  std::int32_t external_leading = 0;  // extra space between lines
  std::int32_t ascent = 0, descent = 0;
  std::int32_t average_width = 0, max_width = 0;
};
bool FontGetMetrics(Handle font, FontMetrics& metrics);
// Width and height of TEXT in FONT (Pango's logical extent); false without a font.
bool FontTextExtent(Handle font, std::string_view text, std::int32_t& width,
                    std::int32_t& height);
// The family fontconfig chose for the font's face (tests: "Liberation Mono").
std::string FontResolvedFamily(Handle font);

// ---------------------------------------------------------------------------
// Controls: text areas and buttons, children of one window.

// Places the control at (x, y) of its window's client area, w x h pixels.
void ControlPlace(Handle control, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
void ControlShow(Handle control, bool visible);
bool ControlVisible(Handle control);
// The placed rectangle (client coordinates).
bool ControlRect(Handle control, Rect& rect);
void ControlSetFont(Handle control, Handle font);
Handle ControlFont(Handle control);
Handle ControlWindow(Handle control);
void ControlSetTooltip(Handle control, std::string_view text);  // empty: none
std::string ControlTooltip(Handle control);

// A read-only, multi-line text area with both scroll bars, on BACKGROUND.
Handle TextAreaCreate(Handle window, Rgb background);
// Character positions count every byte of the text, CR and LF included.
std::int32_t TextLength(Handle area);
std::string TextGet(Handle area);
void TextSet(Handle area, std::string_view text);
// Replaces the characters [start, end) by TEXT (positions clamped).
void TextReplace(Handle area, std::int32_t start, std::int32_t end, std::string_view text);
// The selection [start, end); start == end when nothing is selected.
void TextSelection(Handle area, std::int32_t& start, std::int32_t& end);
void TextSelect(Handle area, std::int32_t start, std::int32_t end);
// Lines as the control counts them: line breaks + 1.
std::int32_t TextLineCount(Handle area);
std::int32_t TextFirstVisibleLine(Handle area);
// Makes LINE (0-based) the first visible line.
void TextScrollTo(Handle area, std::int32_t line);
// From now on the area swallows the Return key (pressed and released).
void TextSwallowReturn(Handle area);
bool TextSwallowsReturn(Handle area);

// A push button with LABEL; a click calls ON_CLICK(context, button) inside
// the pump.
Handle ButtonCreate(Handle window, std::string_view label, void (*on_click)(void*, Handle),
                    void* context);
std::string ButtonLabel(Handle button);
// True while the left mouse button is held down on BUTTON (pressed, not yet
// released): a press waiting to become a click.
bool ButtonHeldDown(Handle button);
// Test seam (both back ends): the button is clicked; HOLD_DOWN instead
// presses it without letting go (true) or lets it go (false) in the twin.
void ClickButtonForTest(Handle button);
void HoldButtonForTest(Handle button, bool hold_down);

// ---------------------------------------------------------------------------
// Modal message dialogs, without an owner window.

enum class DialogIcon { kNone, kInformation, kWarning, kError, kQuestion };
enum class DialogButtons { kOk, kYesNo };
enum class DialogAnswer { kOk, kYes, kNo };

// Shows the dialog and returns when the user closes it (Return presses the
// default button: OK, or No for Yes/No). Headless: records the dialog
// (LastDialogForTest) and returns the test's answer, OK or No by default.
DialogAnswer MessageDialog(std::string_view caption, std::string_view text, DialogIcon icon,
                           DialogButtons buttons);

struct DialogRecord {
  std::string caption, text;
  DialogIcon icon = DialogIcon::kNone;
  DialogButtons buttons = DialogButtons::kOk;
  std::int32_t count = 0;  // dialogs shown since the last reset
  bool closed_by_cap = false;  // ended by the wait cap of a test, not by the user
};
DialogRecord LastDialogForTest();
void SetDialogAnswerForTest(DialogAnswer answer);

}  // namespace platform::gfx
