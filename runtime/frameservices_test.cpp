// Tests of the console stand-in for the frame's message window and boxes.
#include "runtime/frameservices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runtime {
namespace {

using namespace std::string_literals;

std::vector<std::string> g_lines;
std::vector<std::string> g_boxes;

TEST(FrameServices, ConsoleWindowFollowsTheStartUpSetting) {
  std::int32_t flag = -1;
  MsgWinActive(flag);
  EXPECT_EQ(flag, 1);  // the default
  SetMessageWindowActive(false);
  MsgWinActive(flag);
  EXPECT_EQ(flag, 0);
  SetMessageWindowActive(true);
  MsgWinActive(flag);
  EXPECT_EQ(flag, 1);
}

TEST(FrameServices, ConsoleWritesTrimmedLinesAndBoxes) {
  testing::internal::CaptureStdout();
  MsgWinPut("  ** NODES  \0\0 extra"s, 14);
  MsgWinPut("ABCDEF", 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  ** NODES\nABC\n");

  struct Case {
    std::int32_t kind;
    std::string expected;
  } cases[] = {
      {100, "Information: TEXT\n"}, {101, "Warning: TEXT\n"}, {102, "Error: TEXT\n"},
      {110, "Help: TEXT\n"},        {7, "TEXT\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    FrameMsgBox(c.kind, "TEXT \t\n", 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.kind;
  }
}

TEST(FrameServices, FrameHooksReplaceTheConsole) {
  g_lines.clear();
  g_boxes.clear();
  FrameServices fs;
  fs.message_window_active = [] { return false; };
  fs.message_window_put = [](std::string_view line) { g_lines.emplace_back(line); };
  fs.message_box = [](std::int32_t kind, std::string_view text) {
    g_boxes.push_back(std::to_string(kind) + ":" + std::string(text));
  };
  SetFrameServices(fs);
  std::int32_t flag = -1;
  MsgWinActive(flag);
  EXPECT_EQ(flag, 0);
  MsgWinPut("LINE   ", 7);
  FrameMsgBox(102, "BOX\0"s, 4);
  SetFrameServices(FrameServices{});
  MsgWinActive(flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(g_lines, std::vector<std::string>{"LINE"});
  EXPECT_EQ(g_boxes, std::vector<std::string>{"102:BOX"});
}

}  // namespace
}  // namespace runtime
