// Tests of the frame main on the layer's headless twin: what each kind of run
// makes and publishes, the main window, rectangles, pending buttons, tiling
// and the font sizes.
#include "frame/framemain.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/editctl.h"
#include "frame/frame_test_util.h"
#include "frame/msgwin.h"
#include "frame/textwin.h"
#include "platform/gfx/widgets.h"
#include "runtime/args.h"
#include "runtime/frameservices.h"

namespace frame {
namespace {

namespace gfx = platform::gfx;
using testing::FrameTest;

// The whole 80-byte buffer goes to TrimmedText, so its unused tail does not show in the result. A
// non-zero status gives "<unset>", which keeps a key without a value apart from one whose value is
// blank.
std::string Value(std::string_view key) {
  char value[80];
  std::int32_t istat = 0;
  runtime::ARGSTR(key, runtime::TextRef(value), istat);
  if (istat != 0) return "<unset>";
  return std::string(runtime::TrimmedText(std::string_view(value, sizeof value)));
}

// The flag starts at -1 so that a service which leaves it untouched shows as neither 0 nor 1. The
// call goes through the runtime's entry and not the frame's function, so it tells which set of
// services is in force.
std::int32_t WindowActive() {
  std::int32_t flag = -1;
  runtime::MsgWinActive(flag);
  return flag;
}

// One argument text with the outcome expected of it; minimised also decides whether the message
// and print windows must exist.
struct RunCase {
  const char* args;
  bool minimised;  // line mode with a forced exit
};

TEST_F(FrameTest, WhatEachKindOfRunMakes) {
  // INTERFACE is given twice in several rows: PICK first, then another value, and the expected
  // results rest on the later one counting.
  const RunCase cases[] = {
      {"/INTERFACE=PICK /NAME=NIVRO /INTERFACE=LINE /FORCED-EXIT", true},
      {"/INTERFACE=PICK /NAME=NIVRO /INTERFACE=line /FORCED-EXIT", true},
      {"/INTERFACE=PICK /NAME=NIVRO /INTERFACE=L /FORCED-EXIT", true},  // an abbreviation of LINE
      {"/INTERFACE=PICK /NAME=NIVRO /INTERFACE=LINE", false},
      {"/INTERFACE=PICK /NAME=NIVRO", false},
      {"/INTERFACE=PICK /NAME=NIVRO /FORCED-EXIT", false},
      // A value that names no choice is not line mode.
      {"/INTERFACE=PICK /NAME=NIVRO /INTERFACE=LINEAR /FORCED-EXIT", false},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.args);
    // Both resets are needed before each row. A message window left from an earlier row would make
    // MSGWIN retitle it instead of creating one, and old arguments would mix with the new.
    ResetFrameForTest();
    runtime::ArgResetForTest();
    ASSERT_EQ(KymMain(7, "NIVRO", c.args, 0), 0);
    const Handle main = MainWindow();
    ASSERT_NE(main, 0);
    std::int32_t st = 0;
    EXPECT_EQ(runtime::ArgInt("HWND", st), main);
    EXPECT_EQ(runtime::ArgInt("HINST", st), 7);
    EXPECT_EQ(SavedInstance(), 7);
    EXPECT_EQ(gfx::WindowTitle(main), "NIVRO: System window");
    Rect outer;
    ASSERT_TRUE(gfx::WindowOuterRect(main, outer));
    if (c.minimised) {
      EXPECT_TRUE(gfx::WindowMinimised(main));
      EXPECT_EQ(outer, (Rect{0, 0, 500, 100}));
      EXPECT_EQ(MessageWindow(), nullptr);
      EXPECT_EQ(PrintWindow(), nullptr);
      EXPECT_EQ(TextWinCount(), 0);
      EXPECT_EQ(WindowActive(), 0);  // messages go to the log only
    } else {
      EXPECT_FALSE(gfx::WindowMinimised(main));
      EXPECT_TRUE(gfx::WindowVisible(main));
      // The window is 100 wide and 500 high from y = 768, so its bottom is 768 + 500 = 1268. It
      // counts as visible although it lies wholly below the desktop.
      EXPECT_EQ(outer, (Rect{0, 768, 100, 1268}));  // at the bottom of a 1024 x 768 desktop
      ASSERT_NE(MessageWindow(), nullptr);
      ASSERT_NE(PrintWindow(), nullptr);
      // The title is built in two steps: the name, two blanks and the version make the base, and
      // MSGWIN adds four blanks and "Message".
      EXPECT_EQ(gfx::WindowTitle(MessageWindow()->window), "NIVRO  5.8-04    Message");
      EXPECT_EQ(gfx::WindowTitle(PrintWindow()->window), "NIVRO  5.8-04    Print");
      EXPECT_EQ(WindowActive(), 1);
    }
  }
}

TEST_F(FrameTest, FailedMainWindowPublishesNothing) {
  // The failure has to be armed before KymMain, which makes the main window itself. The run still
  // returns 0, so a caller learns of the failure from MainWindow and not from the result.
  gfx::FailNextWindowForTest();
  ASSERT_EQ(KymMain(7, "NIVRO", "/INTERFACE=PICK /NAME=NIVRO", 0), 0);
  EXPECT_EQ(MainWindow(), 0);
  EXPECT_EQ(runtime::ArgGiven("HWND"), 0);
  EXPECT_EQ(runtime::ArgGiven("HINST"), 0);
  EXPECT_EQ(TextWinCount(), 0);
  const gfx::DialogRecord box = gfx::LastDialogForTest();
  EXPECT_EQ(box.caption, "");
  EXPECT_EQ(box.text, "Kymmain: Could not register main window");
  EXPECT_EQ(Value("NAME"), "NIVRO");  // the arguments are read all the same
}

TEST_F(FrameTest, MissingVersionStillGivesATitle) {
  // With the version gone the base is "NIVRO" and two blanks; the four blanks of MSGWIN follow,
  // which makes six before "Message".
  runtime::RegResetForTest();
  ASSERT_EQ(KymMain(1, "NIVRO", "/INTERFACE=PICK", 0), 0);
  EXPECT_EQ(gfx::WindowTitle(MessageWindow()->window), "NIVRO      Message");
}

TEST_F(FrameTest, MessagesGoToTheMessageWindowOnceItExists) {
  ASSERT_EQ(KymMain(1, "NIVRO", "/INTERFACE=PICK /NAME=NIVRO", 0), 0);
  // The 23 bytes end in three blanks, which are cut, while the three inside the text stay. The CR
  // LF added by MsgWinPut already ends in LF, so MessageAppend adds no second one.
  runtime::MsgWinPut("NUMBER OF NODES   12   ", 23);
  runtime::MsgWinPut("   ", 3);  // blanks give an empty line
  EXPECT_EQ(gfx::TextGet(MessageWindow()->edit), "NUMBER OF NODES   12\r\n\r\n");
  EXPECT_TRUE(gfx::WindowVisible(MessageWindow()->window));  // shown by the first append
  EXPECT_FALSE(gfx::WindowVisible(PrintWindow()->window));   // nothing was appended there
  runtime::FrameMsgBox(101, "careful  ", 9);
  EXPECT_EQ(gfx::LastDialogForTest().caption, "Warning");
  EXPECT_EQ(gfx::LastDialogForTest().text, "careful");
}

TEST_F(FrameTest, TilingPutsTheMessageWindowLowestAndThePrintWindowAboveIt) {
  ASSERT_EQ(KymMain(1, "NIVRO", "/INTERFACE=PICK /NAME=NIVRO", 0), 0);
  const TextWindow* msg = MessageWindow();
  const TextWindow* print = PrintWindow();
  // The cell is checked to be above 0 because with a zero cell the size checks below would hold
  // for any number of rows and columns.
  const Cell cell = CharacterCell(msg->edit);
  ASSERT_GT(cell.width, 0);
  ASSERT_GT(cell.height, 0);
  const std::int32_t bar = gfx::ScrollbarWidth();
  std::int32_t w = 0, h = 0;
  ASSERT_TRUE(gfx::WindowClientSize(msg->window, w, h));
  EXPECT_EQ(w, bar + 80 * cell.width);
  EXPECT_EQ(h, bar + 8 * cell.height);
  Rect m, p;
  ASSERT_TRUE(gfx::WindowOuterRect(msg->window, m));
  ASSERT_TRUE(gfx::WindowOuterRect(print->window, p));
  EXPECT_EQ(m.left, 0);
  EXPECT_EQ(m.bottom, 768);
  EXPECT_EQ(p.left, 0);
  EXPECT_EQ(p.height(), bar + 24 * cell.height);
  // The print window is second, so its bottom is 768 less one height of its own and its top 768
  // less two. The step is its own height and not that of the message window: 24 rows against 8
  // leave 16 cell heights between the two.
  EXPECT_EQ(p.top, 768 - 2 * p.height());
}

TEST_F(FrameTest, FontSizesByScreen) {
  struct Case {
    std::int32_t bottom, dpi_x, dpi_y, fixed, button;
  };
  // The rows lie on both sides of a bottom of 1024. Beyond it the button font goes from 8 to 9;
  // the fixed font drops to 7 only where 120 dpi holds in both directions as well.
  const Case cases[] = {{1024, 96, 96, 8, 8},   {1025, 96, 96, 8, 9},  {1024, 120, 120, 8, 8},
                        {1025, 120, 120, 7, 9}, {1025, 120, 96, 8, 9}, {768, 120, 120, 8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bottom << " " << c.dpi_x << "x" << c.dpi_y);
    const FontPoints p = FontPointsFor(c.bottom, c.dpi_x, c.dpi_y);
    EXPECT_EQ(p.fixed, c.fixed);
    EXPECT_EQ(p.button, c.button);
  }
  EXPECT_EQ(FontHeight(8, 96), -11);  // 10.67 rounded
  // The height is minus points x dpi / 72: 9 x 96 / 72 is exactly 12, so no rounding takes part
  // here.
  EXPECT_EQ(FontHeight(9, 96), -12);
  EXPECT_EQ(FontHeight(7, 120), -12);  // 11.67 rounded
  EXPECT_EQ(MulDiv(-7, 10, 4), -18);   // -17.5 rounds away from zero
  // A zero divisor gives -1 instead of a division fault, as with the Windows function of this
  // name.
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST_F(FrameTest, RectangleRoutines) {
  const Rect desktop{0, 0, 1024, 768};
  EXPECT_EQ(MoveRect(Rect{5, 5, 15, 25}, 100, 200), (Rect{100, 200, 110, 220}));
  // The right edge is 1100 - 1024 = 76 too far and the bottom 800 - 768 = 32, so the rectangle
  // moves to 1000 - 76 = 924 and 760 - 32 = 728 with its size kept.
  EXPECT_EQ(ClampRect(Rect{1000, 760, 1100, 800}, desktop), (Rect{924, 728, 1024, 768}));
  EXPECT_EQ(ClampRect(Rect{-50, -5, 50, 5}, desktop), (Rect{0, 0, 100, 10}));
  // Wider than the desktop: the left edge wins.
  EXPECT_EQ(ClampRect(Rect{10, 0, 2010, 10}, desktop), (Rect{0, 0, 2000, 10}));
  // The left edge is (1024 - 11) / 2 = 506 after integer division and the top (768 - 10) / 2 =
  // 379.
  EXPECT_EQ(CentreRect(Rect{0, 0, 11, 10}, desktop), (Rect{506, 379, 517, 389}));
  EXPECT_EQ(DesktopRectangle(), desktop);  // the fallback without a screen
}

// Stands in as a callback that is not null, since a button without one is ignored.
void Nothing(TextWindow*) {}

TEST_F(FrameTest, PendingButtonsAtMostTenAndFoundByLabel) {
  AddPendingButton("", "tip", Nothing);   // no label
  AddPendingButton("X", "tip", nullptr);  // no callback
  EXPECT_EQ(PendingButtonCount(), 0);
  // Eleven are offered: B0 to B9 fill the list and B10 is dropped.
  for (int i = 0; i < 11; ++i) AddPendingButton("B" + std::to_string(i), "", Nothing);
  EXPECT_EQ(PendingButtonCount(), 10);
  // TextWinCreate takes the pending buttons before it makes the window, so the list is empty as
  // soon as it returns.
  TextWindow* object = TextWinCreate(1, "T", "T", "", 80, 24, 100);
  EXPECT_EQ(PendingButtonCount(), 0);
  EXPECT_EQ(object->buttons[9].label, "B9");
  EXPECT_EQ(object->buttons[9].id, 1009);
  // Non-zero is checked first, since the comparison with the slot's window below would also hold
  // if both were 0.
  EXPECT_NE(FindButton(object, "b3"), 0);
  EXPECT_EQ(FindButton(object, "b3"), object->buttons[3].window);
  EXPECT_EQ(FindButton(object, "B10"), 0);
  EXPECT_EQ(FindButton(object, ""), 0);
  EXPECT_EQ(FindButton(nullptr, "B1"), 0);
}

}  // namespace
}  // namespace frame
