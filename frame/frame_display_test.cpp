// Tests of the frame on a real display (Xvfb in CI): a warning box that
// Return closes, the print window's buttons clicked with xdotool, and a
// closed message window that comes back where it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/frame_test_util.h"
#include "frame/framemain.h"
#include "frame/msgwin.h"
#include "frame/textwin.h"
#include "platform/gfx/display_test_util.h"
#include "platform/gfx/printer.h"
#include "platform/gfx/widgets.h"
#include "platform/ini.h"
#include "platform/test_dir.h"
#include "runtime/args.h"
#include "runtime/frameservices.h"
#include "runtime/registry.h"

namespace frame {
namespace {

namespace gfx = platform::gfx;
using gfx::testing::GrabWindow;
using gfx::testing::PumpUntil;
using gfx::testing::Xdotool;

constexpr gfx::Rgb kGrey{192, 192, 192};

class FrameOnDisplay : public platform::testing::TempDirTest {
 protected:
  void SetUp() override {
    NIVRO_NEED_DISPLAY();
    TempDirTest::SetUp();
    runtime::ArgResetForTest();
    runtime::RegResetForTest();
    runtime::REGVRS(&testing::ProgramVersion);
    ResetFrameForTest();
    ASSERT_EQ(KymMain(1, "NIVRO", "/INTERFACE=PICK /NAME=NIVRO", 0), 0);
    ASSERT_EQ(gfx::CurrentBackend(), gfx::Backend::kGtk);
  }
  void TearDown() override {
    gfx::UseJournalPrinterForTest(nullptr);
    platform::SetIniSearchDirsForTest({});
    if (gfx::CurrentBackend() == gfx::Backend::kGtk) ResetFrameForTest();
    runtime::ArgResetForTest();
    runtime::RegResetForTest();
    TempDirTest::TearDown();
  }
  // Waits until the text window shows on the screen; its X window id.
  std::uint64_t Shown(const TextWindow* object) {
    EXPECT_TRUE(PumpUntil([&] { return object->window != 0 && gfx::WindowVisible(object->window); }));
    const std::uint64_t xid = gfx::WindowNativeIdForTest(object->window);
    EXPECT_NE(xid, 0u);
    gfx::Rect where;
    bool mapped = false;
    EXPECT_TRUE(PumpUntil([&] { return gfx::testing::XWindowGeometry(xid, where, mapped) && mapped; }));
    PumpUntil([] { return false; }, 300);  // let it lay out and paint
    return xid;
  }
  // Clicks the middle of a button of the window with id XID.
  void Click(std::uint64_t xid, Handle button) {
    gfx::Rect r;
    ASSERT_TRUE(gfx::ControlRect(button, r));
    ASSERT_EQ(Xdotool("mousemove --window " + std::to_string(xid) + " " +
                      std::to_string((r.left + r.right) / 2) + " " +
                      std::to_string((r.top + r.bottom) / 2) + " click 1"),
              0);
  }
};

TEST_F(FrameOnDisplay, WarningBoxShowsUntilReturnClosesIt) {
  // In the background: find the box by its caption, focus it and press Return,
  // again every half second until it has gone (a press can come before the box
  // takes keys on a loaded machine).
  const std::string cmd =
      "(seen=0; for i in $(seq 80); do "
      "w=$(xdotool search --name '^Warning$' 2>/dev/null | head -n 1); "
      "if [ -n \"$w\" ]; then seen=1; xdotool windowfocus $w key Return; "
      "elif [ $seen = 1 ]; then break; fi; sleep 0.5; done) >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  gfx::SetWaitCapForTest(60000);
  FrameMsgBox(101, "Careful with this model  ", 25);  // returns once closed
  gfx::SetWaitCapForTest(-1);
  const gfx::DialogRecord box = gfx::LastDialogForTest();
  EXPECT_FALSE(box.closed_by_cap) << "Return never reached the box";
  EXPECT_EQ(box.caption, "Warning");
  EXPECT_EQ(box.text, "Careful with this model");
  EXPECT_EQ(box.icon, gfx::DialogIcon::kWarning);
}

TEST_F(FrameOnDisplay, PrintAllClickedPrintsTheJournalAndClearEmpties) {
  platform::SetIniSearchDirsForTest({dir_.string()});
  platform::testing::WriteFile(Path("win.ini"), "[windows]\ndevice=Office,pdf,unused.pdf\n");
  gfx::JournalPrinter journal;
  journal.folder = dir_.string();
  journal.page_height = 20;
  journal.font_height = 10;
  gfx::UseJournalPrinterForTest(&journal);

  TextWindow* print = PrintWindow();
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(PrintAppend("first line\nsecond line\nthird line"), 1);
  const std::uint64_t xid = Shown(print);

  // The text area shows its light grey background with the text on it.
  gfx::Rect area;
  ASSERT_TRUE(gfx::ControlRect(print->edit, area));
  const Handle grab = GrabWindow(xid, area.right, area.bottom);
  EXPECT_GT(gfx::CountColour(grab, kGrey), area.width() * area.height() / 2);
  gfx::Rect ink;
  ASSERT_TRUE(gfx::BoundingBox(grab, kGrey, ink));

  Click(xid, FindButton(print, " Print All "));
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(Path("job-1.txt")); }));
  EXPECT_EQ(platform::testing::ReadFile(Path("job-1.txt")),
            "document Print\npage 1\n0 first line\n10 second line\npage 2\n0 third line\nend\n");

  Click(xid, FindButton(print, " Clear "));
  EXPECT_TRUE(PumpUntil([&] { return gfx::TextLength(print->edit) == 0; }));
  Click(xid, FindButton(print, " Stop "));
  EXPECT_TRUE(PumpUntil([&] { return PrintStopped(); }));
}

TEST_F(FrameOnDisplay, ClosedMessageWindowComesBackWhereItWas) {
  TextWindow* msg = MessageWindow();
  runtime::MsgWinPut("first message", 13);
  const std::uint64_t xid = Shown(msg);
  gfx::Rect was;
  ASSERT_TRUE(gfx::WindowOuterRect(msg->window, was));
  gfx::Rect desktop;
  ASSERT_TRUE(gfx::DesktopRect(desktop));
  EXPECT_EQ(was.left, 0);
  EXPECT_EQ(was.bottom, desktop.bottom);

  ASSERT_TRUE(gfx::testing::SendCloseRequest(xid));
  ASSERT_TRUE(PumpUntil([&] { return msg->window == 0; }));
  EXPECT_EQ(msg->saved, was);

  runtime::MsgWinPut("second message", 14);
  Shown(msg);
  gfx::Rect now;
  ASSERT_TRUE(gfx::WindowOuterRect(msg->window, now));
  EXPECT_EQ(now, was);
  EXPECT_EQ(gfx::TextGet(msg->edit), "second message\r\n");
}

}  // namespace
}  // namespace frame
