// Console stand-in for the frame's message window and message boxes, with
// hooks through which the frame installs its own services.
#include "runtime/frameservices.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace runtime {

namespace {

struct FrameState {
  FrameServices hooks;        // the frame's services; null members use the console
  bool console_window = true;  // the terminal stands in for the message window
};
FrameState g_frame;

// The first LEN characters of TEXT, less trailing white space and NULs.
std::string_view CutAndTrim(std::string_view text, std::int32_t len) {
  std::size_t n = len <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(len), text.size());
  auto trailing = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\0';
  };
  while (n > 0 && trailing(text[n - 1])) --n;
  return text.substr(0, n);
}

const char* Caption(std::int32_t kind) {
  switch (kind) {
    case 100: return "Information";
    case 101: return "Warning";
    case 102: return "Error";
    case 110: return "Help";
    default: return "";
  }
}

}  // namespace

void SetFrameServices(const FrameServices& services) { g_frame.hooks = services; }

void SetMessageWindowActive(bool active) { g_frame.console_window = active; }

void MsgWinActive(std::int32_t& flag) {
  const bool active = g_frame.hooks.message_window_active ? g_frame.hooks.message_window_active()
                                                          : g_frame.console_window;
  flag = active ? 1 : 0;
}

void MsgWinPut(std::string_view text, std::int32_t len) {
  const std::string_view line = CutAndTrim(text, len);
  if (g_frame.hooks.message_window_put) {
    g_frame.hooks.message_window_put(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void FrameMsgBox(std::int32_t kind, std::string_view text, std::int32_t len) {
  const std::string_view body = CutAndTrim(text, len);
  if (g_frame.hooks.message_box) {
    g_frame.hooks.message_box(kind, body);
    return;
  }
  // The console never waits for a key: the box is shown and the run goes on.
  const std::string caption = Caption(kind);
  std::string out = caption.empty() ? std::string(body) : caption + ": " + std::string(body);
  out += '\n';
  std::fflush(stdout);
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

}  // namespace runtime
