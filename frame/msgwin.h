// The message window and the print window of the frame, message boxes, and
// hardcopy of a text window's text on the default printer.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/textwin.h"

namespace frame {

// The services that replace the console's once the windows exist.
// FLAG = 1 when the message window exists, else 0.
void MsgWinActive(std::int32_t& flag);
// TEXT of LENGTH bytes less trailing white space and NULs, plus CR LF, is
// appended to the message window; nothing without the window.
void MsgWinPut(std::string_view text, std::int32_t length);
// A modal box with the trimmed TEXT and an OK button: KIND 100 "Information",
// 101 "Warning", 102 "Error" (after a beep of 440 Hz, 100 ms), 110 "Help",
// other kinds no caption and the stop icon.
void FrameMsgBox(std::int32_t kind, std::string_view text, std::int32_t length);

// MSGWIN: retitles the message window TITLE_BASE + "    Message", or, with an
// OWNER, creates it (80 x 8, limit 30000, switched on). Returns 1.
std::int32_t MSGWIN(std::string_view title_base, Handle owner);
// PRINTWIN: the same for the print window ("    Print", 80 x 24, limit 30000
// left off) with the buttons " Clear ", " Stop ", " Print All " and
// " Print Selected ". Returns 1.
std::int32_t PRINTWIN(std::string_view title_base, Handle owner);

TextWindow* MessageWindow();
TextWindow* PrintWindow();

// Appends TEXT (an LF added when it does not end with one) to the message
// window: 1, or 0 without the window.
std::int32_t MessageAppend(std::string_view text);
// Appends to the print window unless its Stop button was pressed: 2 when
// stopped, 0 without the window, else 1. A held-down Stop button counts.
std::int32_t PrintAppend(std::string_view text);
// True when the Stop button has been pressed.
bool PrintStopped();
// Switches the print window's limit on and clears the stop flag.
void PrintReset();

// Prints TEXT on the default printer as document NAME ("Hardcopy" when
// empty); nothing happens without a configured printer or when the document
// is refused. Returns the number of pages printed (for tests).
std::int32_t Hardcopy(std::string_view name, std::string_view text);
// The buttons' actions: the whole text, or the selection (nothing when empty).
void PrintAll(TextWindow* object);
void PrintSelected(TextWindow* object);

void ResetMessageWindowsForTest();

}  // namespace frame
