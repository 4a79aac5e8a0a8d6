// Tests of the console frame main: the argument text read into the store,
// the published handles, and the console's message-window role.
#include "frame/framemain.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/args.h"
#include "runtime/frameservices.h"

namespace frame {
namespace {

std::string Value(std::string_view key) {
  char value[80];
  std::int32_t istat = 0;
  runtime::ARGSTR(key, runtime::TextRef(value), istat);
  if (istat != 0) return "<unset>";
  return std::string(runtime::TrimmedText(std::string_view(value, sizeof value)));
}

std::int32_t WindowActive() {
  std::int32_t flag = -1;
  runtime::MsgWinActive(flag);
  return flag;
}

class KymMainTest : public ::testing::Test {
 protected:
  void SetUp() override { runtime::ArgResetForTest(); }
  void TearDown() override {
    runtime::ArgResetForTest();
    runtime::SetMessageWindowActive(true);
  }
};

TEST_F(KymMainTest, LaterInterfaceReplacesTheBuiltInOne) {
  ASSERT_EQ(KymMain(7, "NIVRO", "/INTERFACE=PICK /NAME=NIVRO /INTERFACE=LINE /FORCED-EXIT", 0), 0);
  EXPECT_EQ(Value("INTERFACE"), "LINE");
  EXPECT_EQ(Value("NAME"), "NIVRO");
  std::int32_t st = 0;
  EXPECT_EQ(runtime::ArgInt("HINST", st), 7);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(runtime::ArgInt("HWND", st), kMainWindowHandle);
  EXPECT_EQ(WindowActive(), 0);  // line mode with forced exit: no message window
}

TEST_F(KymMainTest, ConsoleIsTheMessageWindowOtherwise) {
  const char* const texts[] = {"/INTERFACE=PICK /NAME=NIVRO",
                               "/INTERFACE=PICK /NAME=NIVRO /INTERFACE=LINE",
                               "/INTERFACE=PICK /NAME=NIVRO /FORCED-EXIT"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    runtime::ArgResetForTest();
    runtime::SetMessageWindowActive(false);  // so that only KymMain can switch it on
    ASSERT_EQ(KymMain(1, "NIVRO", text, 0), 0);
    EXPECT_EQ(WindowActive(), 1);
  }
}

TEST_F(KymMainTest, ReadsTheArgumentsAsACommandLine) {
  ASSERT_EQ(KymMain(1, "NIVRO", "/INTERFACE=PICK /NAME=NIVRO /INTERFACE=line /FORCED-EXIT", 0), 0);
  EXPECT_EQ(Value("EXECUTABLE"), "NIVRO");
  const runtime::String cmdline = runtime::ArgCmdLine();
  ASSERT_NE(cmdline.c_str(), nullptr);
  EXPECT_NE(std::string_view(cmdline.view()).find("/INTERFACE=line"), std::string_view::npos);
  EXPECT_EQ(WindowActive(), 0);  // the interface word matches LINE without regard to case
}

}  // namespace
}  // namespace frame
