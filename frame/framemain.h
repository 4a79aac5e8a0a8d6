// The frame main of the program in its console form: reads the argument text,
// publishes the window and instance handles and sets whether the console
// stands in for the message window.
#pragma once

#include <cstdint>
#include <string_view>

namespace frame {

// Handle of the (console) main window, published as HWND.
inline constexpr std::int32_t kMainWindowHandle = 1;

// KymMain: reads ARGS into the argument store (a later duplicate replaces an
// earlier one), publishes the named integers HWND and HINST, and makes the
// console the message window unless INTERFACE is LINE and FORCED-EXIT is on.
// No windows exist, so nothing is titled. NAME is the program name; SHOW is not
// used. Returns 0, or 1 when the argument store ran out of memory.
std::int32_t KymMain(std::int32_t hinst, std::string_view name, std::string_view args,
                     std::int32_t show);

}  // namespace frame
