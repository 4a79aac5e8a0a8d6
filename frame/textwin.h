// Text windows: top-level windows of class TextWClass that show a read-only,
// scrollable text and, below it, a row of up to ten buttons with tooltips.
// The frame's message and print windows are two of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/editctl.h"
#include "platform/gfx/gfx.h"

namespace frame {

struct TextWindow;
using ButtonCallback = void (*)(TextWindow* object);

inline constexpr std::int32_t kMaxTextWindows = 10;
inline constexpr std::int32_t kMaxButtons = 10;
inline constexpr std::int32_t kEditId = 900;
inline constexpr std::int32_t kFirstButtonId = 1000;

struct TextButton {
  Handle window = 0;          // the button control, 0 when not made
  std::string label;          // empty: the slot is free
  std::string tooltip;
  std::int32_t id = 0;        // command identifier, 1000 + slot
  ButtonCallback callback = nullptr;
};

// One text window object; it lives until the program ends.
struct TextWindow {
  std::string name, title, icon;
  Handle owner = 0;
  Handle window = 0, edit = 0, tooltip = 0;  // 0 while the window does not exist
  std::int32_t edit_id = kEditId;
  std::array<TextButton, kMaxButtons> buttons;
  std::int32_t limit = 10000;
  std::int16_t rows = 24, columns = 80;
  std::int32_t limit_off = 0;  // 0 in this program
  bool limit_on = false;       // set once the edit control exists and the owner asks
  bool shown = false;
  platform::gfx::Rect saved{10, 10, 10, 10};  // outer rectangle, kept when destroyed
  platform::gfx::Rect saved_frame;            // decorations around the client then
};

// Create: a new object with the pending buttons (moved into its slots, ids
// 1000, 1001, ...); its window is made at once. The eleventh and later objects
// are made but not entered in the table. Never fails here (memory is the
// allocator's), so the result is not null.
TextWindow* TextWinCreate(Handle owner, std::string_view name, std::string_view title,
                          std::string_view icon, std::int32_t columns, std::int32_t rows,
                          std::int32_t limit);
// Each given (non-empty) text replaces the old one; a new title goes to the window.
void TextWinSetTexts(TextWindow* object, std::string_view name, std::string_view title);
// Shows the window the first time only.
void TextWinShowOnce(TextWindow* object);
void TextWinSetLimitOff(TextWindow* object, std::int32_t value);
// Switches the limit on, only when the edit control exists.
void TextWinLimitOn(TextWindow* object);
void TextWinClear(TextWindow* object);
void TextWinMinimise(TextWindow* object);
void TextWinRestore(TextWindow* object);
// Appends TEXT, making and showing the window when needed, within the
// object's limit when that is on and the limit-off word is 0.
void TextWinAppend(TextWindow* object, std::string_view text);
// Makes the window, its edit control, tooltips and buttons when it has none.
void TextWinMakeWindow(TextWindow* object);
// Lays the edit control and the buttons out in the client area.
void TextWinLayout(TextWindow* object);

// The objects in creation order (at most 10) and the object of a window.
std::int32_t TextWinCount();
TextWindow* TextWinAt(std::int32_t index);  // 0-based
TextWindow* TextWinOf(Handle window);

void ResetTextWindowsForTest();

}  // namespace frame
