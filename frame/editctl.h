// The frame's fonts and the routines around the text windows' edit controls:
// font sizes by screen, the character cell, tooltips, whole and selected
// text, line counts and scrolling, line-feed conversion and the append within
// a size limit. Controls and fonts are handles of the window layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/strings.h"

namespace frame {

using Handle = std::int32_t;

// Point sizes of the two fonts on a screen whose desktop ends at BOTTOM with
// DPI_X x DPI_Y pixels per inch: fixed 7 on a 120-dpi screen taller than 1024
// pixels (bottom 1025 or more), else 8; buttons 9 there, else 8.
struct FontPoints {
  std::int32_t fixed = 8, button = 8;
};
FontPoints FontPointsFor(std::int32_t desktop_bottom, std::int32_t dpi_x, std::int32_t dpi_y);

// -MulDiv(points, dpi, 72): the negative height that asks for the character
// height (the em size) in pixels.
std::int32_t FontHeight(std::int32_t points, std::int32_t dpi);
// MulDiv: a * b / c rounded to the nearest integer, computed in 64 bits; -1
// when c is 0.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

// Gives CONTROL the fixed font: CODE 'C' the frame's "Courier New" (made on
// first use), 'S' the system fixed font, 'A' the ANSI fixed font; other codes
// change nothing.
void SetFixedFont(Handle control, std::int32_t code);
// Gives CONTROL the button font: 'V' the frame's "MS Sans Serif" (made on
// first use), 'S' the system font, 'A' the ANSI variable font.
void SetButtonFont(Handle control, std::int32_t code);

// The character cell of CONTROL's font: width = extent of
// "abcdefghIJKLMNOP" / 16, height = its extent height; from the font
// metrics when that fails. (0, 0) without a font.
struct Cell {
  std::int32_t width = 0, height = 0;
};
Cell CharacterCell(Handle control);
// Width of TEXT in CONTROL's font in pixels; 0 for no text.
std::int32_t TextWidth(Handle control, std::string_view text);

// Tooltips: the layer keeps one per control, so the tooltip control is its
// parent window; adding sets the tool's text, removing clears it.
Handle TooltipCreate(Handle parent);
void TooltipAdd(Handle tooltip, Handle window, Handle tool, std::string_view text, bool centred);
void TooltipRemove(Handle tooltip, Handle tool);

// A copy of the control's whole text / selected text; none when empty.
runtime::String WholeText(Handle edit);
runtime::String SelectedText(Handle edit);

std::int32_t LineCount(Handle edit);
// Lines that fit in the control: its height / (font height + leading).
std::int32_t VisibleLines(Handle edit);
// Scrolls so that line N (0-based) is the first visible one.
void ScrollToLine(Handle edit, std::int32_t n);

// TEXT with a CR put before every LF that has none before it.
std::string ConvertLineFeeds(std::string_view text);

// Appends TEXT to EDIT within LIMIT characters (0 = none): the whole content
// is replaced when the control is empty or TEXT alone reaches the limit;
// otherwise, when the limit would be passed, the oldest text is deleted up to
// and including the first LF at or after half the present length; then TEXT
// goes at the end. The control's window is shown when hidden, and the control
// scrolls so that its last line is the bottom visible one.
void EditAppend(Handle edit, std::string_view text, std::int32_t limit);

// True when the left button is held down on BUTTON (a press waiting); the
// pending window-system messages run first, without waiting.
bool StopPeek(Handle button);

// Makes EDIT swallow the Return key; nothing installs it in this program.
void SubclassEdit(Handle edit);

}  // namespace frame
