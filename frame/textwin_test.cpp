// Tests of the text windows and their edit-control routines on the layer's
// headless twin: line-feed conversion, the append within a limit, layout,
// the table of ten objects, and a closed window that comes back.
#include "frame/textwin.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/editctl.h"
#include "frame/frame_test_util.h"
#include "frame/framemain.h"
#include "platform/gfx/widgets.h"

namespace frame {
namespace {

namespace gfx = platform::gfx;
using testing::FrameTest;

TEST(LineFeeds, EveryLoneLineFeedGetsItsCarriageReturn) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {{"abc\n", "abc\r\n"},      {"abc\r\n", "abc\r\n"}, {"\n", "\r\n"},
                        {"a\n\nb", "a\r\n\r\nb"},  {"a\r\n\n", "a\r\n\r\n"}, {"a\rb", "a\rb"},
                        {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ConvertLineFeeds(c.in), c.out);
  }
}

class EditTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    object_ = TextWinCreate(1, "T", "T", "", 80, 8, 30000);
    edit_ = object_->edit;
    platform::gfx::WindowResize(object_->window, 600, 200);  // made at 10 x 10 before tiling
  }
  TextWindow* object_ = nullptr;
  Handle edit_ = 0;
};

// LINES lines of ten characters: eight digits, CR, LF.
std::string Lines(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "%08d\r\n", i);
    text += line;
  }
  return text;
}

TEST_F(EditTest, AppendConvertsAndAddsAtTheEnd) {
  EditAppend(edit_, "abc\n", 0);
  EXPECT_EQ(gfx::TextGet(edit_), "abc\r\n");
  EditAppend(edit_, "def\r\n", 0);
  EXPECT_EQ(gfx::TextGet(edit_), "abc\r\ndef\r\n");
  EXPECT_TRUE(gfx::WindowVisible(object_->window));  // a hidden window is shown
}

TEST_F(EditTest, AppendOverTheLimitDeletesTheOlderHalfUpToALineEnd) {
  const std::string present = Lines(2999);  // 29990 characters
  ASSERT_EQ(present.size(), 29990u);
  gfx::TextSet(edit_, present);
  const std::string added = "abcdefghijklmnopqr\r\n";  // 20 characters
  EditAppend(edit_, added, 30000);
  // The first LF at or after 29990 / 2 = 14995 ends line 1499 (at 14999).
  EXPECT_EQ(gfx::TextGet(edit_), present.substr(15000) + added);

  // Within the limit nothing is deleted.
  gfx::TextSet(edit_, present);
  EditAppend(edit_, "x\r\n", 30000);
  EXPECT_EQ(gfx::TextLength(edit_), 29993);
  // Without a limit neither.
  EditAppend(edit_, added, 0);
  EXPECT_EQ(gfx::TextLength(edit_), 30013);
}

TEST_F(EditTest, TextReachingTheLimitReplacesTheWholeContent) {
  gfx::TextSet(edit_, "old\r\n");
  const std::string big(30000, 'x');
  EditAppend(edit_, big, 30000);
  EXPECT_EQ(gfx::TextGet(edit_), big);
  EditAppend(edit_, "y", 1);  // the new text alone reaches the limit
  EXPECT_EQ(gfx::TextGet(edit_), "y");
}

TEST_F(EditTest, AppendScrollsSoThatTheLastLineIsTheBottomVisibleOne) {
  const std::int32_t visible = VisibleLines(edit_);
  ASSERT_GT(visible, 1);
  EditAppend(edit_, Lines(visible + 5), 0);
  // The empty line after the last line end is the last line.
  EXPECT_EQ(LineCount(edit_), visible + 6);
  EXPECT_EQ(gfx::TextFirstVisibleLine(edit_), 6);
}

TEST_F(EditTest, WholeAndSelectedText) {
  EXPECT_TRUE(WholeText(edit_).none());
  EXPECT_TRUE(SelectedText(edit_).none());
  gfx::TextSet(edit_, "abc\r\ndef\r\n");
  EXPECT_EQ(WholeText(edit_).view(), "abc\r\ndef\r\n");
  gfx::TextSelect(edit_, 5, 8);
  EXPECT_EQ(SelectedText(edit_).view(), "def");
  gfx::TextSelect(edit_, 4, 4);
  EXPECT_TRUE(SelectedText(edit_).none());
  SubclassEdit(edit_);
  EXPECT_TRUE(gfx::TextSwallowsReturn(edit_));
}

TEST_F(FrameTest, ButtonRowHiddenUnderFourLinesOfText) {
  AddPendingButton(" One ", "first", [](TextWindow*) {});
  AddPendingButton(" Two ", "", [](TextWindow*) {});
  TextWindow* object = TextWinCreate(1, "T", "T", "", 80, 24, 100);
  const Handle one = object->buttons[0].window;
  const Handle two = object->buttons[1].window;
  EXPECT_EQ(gfx::ControlTooltip(one), "first");
  const Cell cell = CharacterCell(one);
  ASSERT_GT(cell.height, 0);
  const std::int32_t bh = 8 + cell.height;

  // Client high enough for exactly four lines above the buttons.
  std::int32_t ch = 2 * 4 + bh + 4 * cell.height;
  gfx::WindowResize(object->window, 400, ch);
  gfx::Rect edit, r1, r2;
  ASSERT_TRUE(gfx::ControlRect(object->edit, edit));
  EXPECT_EQ(edit, (gfx::Rect{0, 0, 400, 4 * cell.height}));
  EXPECT_TRUE(gfx::ControlVisible(one));
  ASSERT_TRUE(gfx::ControlRect(one, r1));
  ASSERT_TRUE(gfx::ControlRect(two, r2));
  EXPECT_EQ(r1, (gfx::Rect{4, edit.bottom + 4, 4 + 5 * cell.width + 10, edit.bottom + 4 + bh}));
  EXPECT_EQ(r2.left, r1.right + 4);

  // One pixel lower: three lines would be left, so the row goes.
  gfx::WindowResize(object->window, 400, ch - 1);
  ASSERT_TRUE(gfx::ControlRect(object->edit, edit));
  EXPECT_EQ(edit, (gfx::Rect{0, 0, 400, ch - 1}));
  EXPECT_FALSE(gfx::ControlVisible(one));
  EXPECT_FALSE(gfx::ControlVisible(two));
}

TEST_F(FrameTest, TheEleventhObjectIsMadeButNotEntered) {
  for (int i = 0; i < kMaxTextWindows; ++i) TextWinCreate(1, "T", "T", "", 80, 24, 100);
  static int called = 0;
  called = 0;
  AddPendingButton(" B ", "", [](TextWindow*) { ++called; });
  TextWindow* eleventh = TextWinCreate(1, "E", "E", "", 80, 24, 100);
  ASSERT_NE(eleventh->window, 0);
  EXPECT_EQ(TextWinCount(), kMaxTextWindows);
  EXPECT_EQ(TextWinOf(eleventh->window), nullptr);
  gfx::ClickButtonForTest(eleventh->buttons[0].window);
  EXPECT_EQ(called, 0);  // its buttons call nothing
  gfx::Rect before, after;
  ASSERT_TRUE(gfx::ControlRect(eleventh->edit, before));
  gfx::WindowResize(eleventh->window, 300, 300);
  ASSERT_TRUE(gfx::ControlRect(eleventh->edit, after));
  EXPECT_EQ(after, before);  // nor do its size changes lay it out
}

TEST_F(FrameTest, ClosedWindowComesBackWhereItWas) {
  TextWindow* object = TextWinCreate(1, "T", "T", "", 80, 8, 100);
  TextWinAppend(object, "one\n");
  gfx::WindowResize(object->window, 300, 120);
  gfx::WindowMove(object->window, 0, 500);
  gfx::Rect was;
  ASSERT_TRUE(gfx::WindowOuterRect(object->window, was));
  gfx::CloseWindowForTest(object->window);
  EXPECT_EQ(object->window, 0);
  EXPECT_EQ(object->edit, 0);
  EXPECT_FALSE(object->shown);
  EXPECT_EQ(object->saved, was);

  TextWinAppend(object, "two\n");
  ASSERT_NE(object->window, 0);
  gfx::Rect now;
  ASSERT_TRUE(gfx::WindowOuterRect(object->window, now));
  EXPECT_EQ(now, was);
  EXPECT_TRUE(gfx::WindowVisible(object->window));
  EXPECT_EQ(gfx::TextGet(object->edit), "two\r\n");  // the old text went with the window
}

TEST_F(FrameTest, FailedWindowShowsTheBoxAndTheNextAppendMakesIt) {
  gfx::FailNextWindowForTest();
  TextWindow* object = TextWinCreate(1, "T", "T", "", 80, 8, 100);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->window, 0);
  EXPECT_EQ(object->edit, 0);
  gfx::DialogRecord box = gfx::LastDialogForTest();
  EXPECT_EQ(box.caption, "");
  EXPECT_EQ(box.text, "witextw:Could not register window!");
  EXPECT_EQ(box.buttons, gfx::DialogButtons::kOk);
  const std::int32_t boxes = box.count;

  gfx::FailNextWindowForTest();
  TextWinAppend(object, "lost\n");  // fails again: nothing shown, nothing kept
  EXPECT_EQ(object->window, 0);
  EXPECT_FALSE(object->shown);
  EXPECT_EQ(gfx::LastDialogForTest().count, boxes + 1);

  TextWinAppend(object, "kept\n");
  ASSERT_NE(object->window, 0);
  EXPECT_TRUE(object->shown);
  EXPECT_TRUE(gfx::WindowVisible(object->window));
  EXPECT_EQ(gfx::TextGet(object->edit), "kept\r\n");
  EXPECT_EQ(gfx::LastDialogForTest().count, boxes + 1);
}

TEST_F(FrameTest, LimitIsUsedOnlyWhenSwitchedOnAndNotOff) {
  TextWindow* object = TextWinCreate(1, "T", "T", "", 80, 8, 5);
  TextWinAppend(object, "abcdefgh");  // no limit yet: kept whole
  EXPECT_EQ(gfx::TextGet(object->edit), "abcdefgh");
  TextWinLimitOn(object);
  TextWinAppend(object, "0123456789");  // reaches the limit alone: replaces
  EXPECT_EQ(gfx::TextGet(object->edit), "0123456789");
  TextWinSetLimitOff(object, 1);
  TextWinAppend(object, "xy");
  EXPECT_EQ(gfx::TextGet(object->edit), "0123456789xy");
  TextWinClear(object);
  EXPECT_EQ(gfx::TextLength(object->edit), 0);
  TextWinSetTexts(object, "", "New title");
  EXPECT_EQ(object->name, "T");
  EXPECT_EQ(gfx::WindowTitle(object->window), "New title");
}

}  // namespace
}  // namespace frame
