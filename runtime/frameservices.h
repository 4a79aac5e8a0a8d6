// Frame services used by the run-time services: the message window and
// message boxes. By default the console stands in for the frame; the frame
// replaces the services through SetFrameServices when it starts.
#pragma once

#include <cstdint>
#include <string_view>

namespace runtime {

// The replaceable services. Each receives the text already cut to its length
// and without trailing white space and NULs. A null member keeps the console
// service.
struct FrameServices {
  bool (*message_window_active)() = nullptr;               // does the window exist
  void (*message_window_put)(std::string_view line) = nullptr;  // append one line
  void (*message_box)(std::int32_t kind, std::string_view text) = nullptr;  // modal box
};

// Installs the frame's services; FrameServices{} restores the console.
void SetFrameServices(const FrameServices& services);

// Console: whether the terminal stands in for the message window. The
// program's start-up sets false for a run with INTERFACE=LINE and FORCED-EXIT;
// the default is true.
void SetMessageWindowActive(bool active);

// FLAG = 1 when the message window exists, else 0.
void MsgWinActive(std::int32_t& flag);

// Appends the first LEN characters of TEXT, less trailing white space and
// NULs, as one line to the message window (console: standard output).
void MsgWinPut(std::string_view text, std::int32_t len);

// Shows a message box of KIND (100 Information, 101 Warning, 102 Error, 110
// Help, other: no caption) with the first LEN characters of TEXT less
// trailing white space and NULs (console: caption and text on standard
// error, without waiting).
void FrameMsgBox(std::int32_t kind, std::string_view text, std::int32_t len);

}  // namespace runtime
