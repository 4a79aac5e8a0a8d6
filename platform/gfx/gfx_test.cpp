// Tests of the drawing layer's headless twin: surfaces and their pixel
// statistics, PNG files, window records, the event FIFO and the controls.
#include "platform/gfx/gfx.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/widgets.h"
#include "platform/test_dir.h"

namespace platform::gfx {
namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGrey{192, 192, 192};

// Runs each test on the headless twin with a temporary directory. The back end stays chosen from
// test to test, while ResetForTest clears the windows, so that no test sees those of another.
class Headless : public platform::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Must come before Open, which reads this request when it chooses. With DISPLAY set,
    // Open(true) would otherwise go for GTK.
    UseHeadlessForTest();
    ASSERT_EQ(Open(true), Backend::kHeadless);
    ResetForTest();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: first the layer, then the directory.
    ResetForTest();
    TempDirTest::TearDown();
  }
};

TEST_F(Headless, TheTwinStandsInForADisplayOnlyWhenATestAsks) {
  EXPECT_EQ(CurrentBackend(), Backend::kHeadless);
  EXPECT_TRUE(DisplayAvailable());
  EXPECT_EQ(Open(false), Backend::kHeadless);  // chosen once
  Rect desktop;
  // The twin has no desktop to report, yet the resolution still has a usable value.
  EXPECT_FALSE(DesktopRect(desktop));
  EXPECT_EQ(ScreenDpi(), 96);
}

TEST_F(Headless, SurfaceSizesAtAndPastTheLimits) {
  struct Case {
    std::int32_t w, h;
    bool made;
  };
  // The longest side allowed is 16384. The cases take both sides of that limit, and a zero and a
  // negative side.
  const Case cases[] = {{1, 1, true}, {16384, 1, true}, {0, 5, false}, {5, -1, false}, {16385, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    const Handle s = SurfaceCreate(c.w, c.h);
    EXPECT_EQ(s != 0, c.made);
    std::int32_t w = 0, h = 0;
    // For a refused size s is 0, so this also checks that the null handle has no size. The
    // SurfaceDestroy below likewise gets 0 in those cases.
    EXPECT_EQ(SurfaceSize(s, w, h), c.made);
    if (c.made) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
      EXPECT_EQ(CountColour(s, kWhite), std::int64_t{c.w} * c.h);  // made white
    }
    SurfaceDestroy(s);
  }
}

TEST_F(Headless, RectanglesAndPixelRowsCoverExactlyTheirPixels) {
  const Handle s = SurfaceCreate(20, 10);
  DrawRectangle(s, 2, 3, 10, 5, kRed);
  EXPECT_EQ(CountColour(s, kRed), 50);
  Rect box;
  ASSERT_TRUE(BoundingBox(s, kWhite, box));
  // The box is half-open: 2 + 10 = 12 and 3 + 5 = 8 are the first column and row outside the
  // rectangle.
  EXPECT_EQ(box, (Rect{2, 3, 12, 8}));

  // A row that starts left of the surface and runs past its right edge.
  const std::vector<Rgb> row(25, kBlack);
  // The 25 pixels span x from -3 to 21. Three are cut off on the left and two on the right, which
  // leaves the 20 of the surface's full width, in its last row.
  DrawPixelRow(s, -3, 9, row);
  EXPECT_EQ(CountColour(s, kBlack), 20);
  DrawPixelRow(s, 0, 10, row);  // below the surface: nothing
  DrawPixelRow(s, 0, -1, row);
  EXPECT_EQ(CountColour(s, kBlack), 20);
  Rgb c;
  ASSERT_TRUE(SurfacePixel(s, 0, 9, c));
  EXPECT_EQ(c, kBlack);
  // Columns run from 0 to 19, so 20 is the first one outside.
  EXPECT_FALSE(SurfacePixel(s, 20, 0, c));
}

TEST_F(Headless, PolylinesPolygonsAndDashes) {
  const Handle s = SurfaceCreate(40, 20);
  const Point line[] = {{0, 5}, {39, 5}};
  DrawPolyline(s, line, Pen{kBlack, 1, Dash::kSolid});
  Rect box;
  ASSERT_TRUE(BoundingBox(s, kWhite, box));
  EXPECT_EQ(box.top, 5);
  // Bottom is exclusive, so 5 to 6 means a line exactly one pixel thick. The ends get a pixel of
  // tolerance instead.
  EXPECT_EQ(box.bottom, 6);
  EXPECT_LE(box.left, 1);
  EXPECT_GE(box.right, 39);
  // Counts everything that is not white rather than what is black, so blended pixels are included
  // too.
  const std::int64_t solid = 40 * 20 - CountColour(s, kWhite);

  const Handle d = SurfaceCreate(40, 20);
  DrawPolyline(d, line, Pen{kBlack, 1, Dash::kDotted});
  const std::int64_t dotted = 40 * 20 - CountColour(d, kWhite);
  EXPECT_GT(dotted, 0);
  EXPECT_LT(dotted, solid);  // the gaps are left white

  const Handle p = SurfaceCreate(40, 20);
  const Point triangle[] = {{5, 2}, {30, 2}, {5, 17}};
  const Pen outline{kBlack, 1, Dash::kSolid};
  DrawPolygon(p, triangle, kRed, &outline);
  ASSERT_TRUE(BoundingBox(p, kWhite, box));
  EXPECT_NEAR(box.left, 5, 1);
  // The far corner is at x = 30 and the box's edge is exclusive, hence 31; in the same way 17
  // becomes 18 for the bottom. The tolerance covers how the outline falls on the pixels.
  EXPECT_NEAR(box.right, 31, 1);
  EXPECT_NEAR(box.top, 2, 1);
  EXPECT_NEAR(box.bottom, 18, 1);
  EXPECT_GT(CountColour(p, kRed), 100);  // about half of 25 x 15 inside the outline

  const Point one[] = {{1, 1}};
  const Handle e = SurfaceCreate(5, 5);
  DrawPolyline(e, one, outline);  // a single point draws nothing
  EXPECT_EQ(CountColour(e, kWhite), 25);
}

TEST_F(Headless, TextIsMeasuredAndDrawnOnItsBaseline) {
  const Handle s = SurfaceCreate(200, 100);
  TextStyle style;
  style.height = 20;
  // The last argument turns drawing off, so only the extent is worked out.
  const TextExtent measured = DrawText(s, 10, 50, "Abc", style, false);
  EXPECT_EQ(CountColour(s, kWhite), 200 * 100);  // measuring draws nothing
  EXPECT_GT(measured.width, 10);
  EXPECT_GT(measured.ascent, 0);
  EXPECT_EQ(measured.ascent + measured.descent, measured.height);

  const TextExtent drawn = DrawText(s, 10, 50, "Abc", style);
  EXPECT_EQ(drawn.width, measured.width);
  Rect box;
  ASSERT_TRUE(BoundingBox(s, kWhite, box));
  EXPECT_GE(box.left, 10);
  EXPECT_LE(box.right, 10 + drawn.width + 1);
  // The y given is the baseline, not the top: ink may reach below 50 only by the descent, and most
  // of the text stands above it.
  EXPECT_LE(box.bottom, 50 + drawn.descent);
  EXPECT_LT(box.top, 50);

  // Turned by 90 degrees the text runs upwards from its start.
  const Handle t = SurfaceCreate(100, 200);
  // Angles are in tenths of a degree, so 900 is a quarter turn.
  style.angle_tenths = 900;
  DrawText(t, 50, 150, "Abcdef", style);
  ASSERT_TRUE(BoundingBox(t, kWhite, box));
  EXPECT_GT(box.height(), box.width());
  // The text starts at y = 150 and runs upwards, so nothing may lie below that row; 151 is its
  // exclusive edge.
  EXPECT_LE(box.bottom, 151);
}

TEST_F(Headless, PngRoundTripAndOnePixelDifference) {
  const Handle s = SurfaceCreate(8, 4);
  DrawRectangle(s, 1, 1, 3, 2, kRed);
  ASSERT_TRUE(SurfaceWritePng(s, Path("a.png")));
  const Handle back = SurfaceReadPng(Path("a.png"));
  ASSERT_NE(back, 0);
  EXPECT_EQ(DifferingShare(s, back), 0.0);
  const Rgb blue[] = {{0, 0, 255}};
  // Changes just the last pixel, at 7, 3. One of 8 x 4 = 32 pixels then differs, which gives the
  // share 1/32.
  DrawPixelRow(back, 7, 3, blue);
  EXPECT_DOUBLE_EQ(DifferingShare(s, back), 1.0 / 32);
  EXPECT_EQ(DifferingShare(s, SurfaceCreate(8, 5)), 1.0);  // sizes differ

  // Missing directories are not created on the way; the write simply fails.
  EXPECT_FALSE(SurfaceWritePng(s, Path("missing/dir/a.png")));
  EXPECT_EQ(SurfaceReadPng(Path("none.png")), 0);
  platform::testing::WriteFile(Path("bad.png"), "not a png");
  // A file that exists but can't be decoded gives the same 0 as a missing one.
  EXPECT_EQ(SurfaceReadPng(Path("bad.png")), 0);

  const std::vector<Rgb> pixels = {kRed, kWhite, kWhite, kRed};
  const Handle made = SurfaceFromPixels(2, 2, pixels);
  EXPECT_EQ(CountColour(made, kRed), 2);
  // 3 x 2 needs six pixels and only four are given.
  EXPECT_EQ(SurfaceFromPixels(3, 2, pixels), 0);  // wrong pixel count
}

// Collects what the window callbacks report, so that tests can check how often they were called
// and with what.
struct Heard {
  std::vector<std::pair<std::int32_t, std::int32_t>> sizes;
  std::vector<Rect> destroyed;
};

// The spec holds a plain pointer to heard, which must therefore outlive every callback of the
// windows made from it. Nothing is set here for the close policy, the event queue or the backing
// surface, so a test that needs them adds them itself.
WindowSpec SpecFor(Heard& heard) {
  WindowSpec desc;
  desc.title = "T\xe9st";  // ISO 8859-1 e acute kept as it is
  desc.x = 5;
  desc.y = 7;
  desc.width = 30;
  desc.height = 20;
  desc.callbacks.context = &heard;
  desc.callbacks.on_size = [](void* c, Handle, std::int32_t w, std::int32_t h) {
    static_cast<Heard*>(c)->sizes.emplace_back(w, h);
  };
  desc.callbacks.on_destroy = [](void* c, Handle, const Rect& outer) {
    static_cast<Heard*>(c)->destroyed.push_back(outer);
  };
  return desc;
}

TEST_F(Headless, WindowRecordsKeepTheirGeometry) {
  Heard heard;
  const Handle w = WindowCreate(SpecFor(heard));
  ASSERT_NE(w, 0);
  EXPECT_EQ(WindowTitle(w), "T\xe9st");
  EXPECT_FALSE(WindowVisible(w));
  WindowShow(w, Show::kMinimised);
  EXPECT_TRUE(WindowMinimised(w));
  WindowShow(w, Show::kRestore);
  EXPECT_TRUE(WindowVisible(w));
  EXPECT_FALSE(WindowMinimised(w));

  Rect outer;
  ASSERT_TRUE(WindowOuterRect(w, outer));
  // The outer rectangle is the position plus the size asked for, 5 + 30 and 7 + 20, with no frame
  // added in the twin.
  EXPECT_EQ(outer, (Rect{5, 7, 35, 27}));
  WindowMove(w, 100, 200);
  WindowResize(w, 50, 40);
  ASSERT_TRUE(WindowOuterRect(w, outer));
  EXPECT_EQ(outer, (Rect{100, 200, 150, 240}));
  std::int32_t cw = 0, ch = 0;
  ASSERT_TRUE(WindowClientSize(w, cw, ch));
  EXPECT_EQ(cw, 50);
  EXPECT_EQ(ch, 40);
  // Only the resize is reported; creating, showing and moving the window are not.
  ASSERT_EQ(heard.sizes.size(), 1u);
  EXPECT_EQ(heard.sizes[0], std::make_pair(50, 40));

  WindowDestroy(w);
  EXPECT_FALSE(WindowExists(w));
  ASSERT_EQ(heard.destroyed.size(), 1u);
  // The callback gets the geometry the window had at its end, not the one it was created with.
  EXPECT_EQ(heard.destroyed[0], (Rect{100, 200, 150, 240}));
  // Handles are not given out again, so a stale one finds nothing.
  const Handle next = WindowCreate(SpecFor(heard));
  EXPECT_NE(next, w);
  WindowSetTitle(w, "stale");
  EXPECT_EQ(WindowTitle(w), "");

  FailNextWindowForTest();
  EXPECT_EQ(WindowCreate(SpecFor(heard)), 0);
  EXPECT_NE(WindowCreate(SpecFor(heard)), 0);  // only the next one fails
}

TEST_F(Headless, BackingSurfaceGrowsWithTheWindowAndKeepsItsPicture) {
  Heard heard;
  WindowSpec desc = SpecFor(heard);
  desc.backing_surface = true;
  desc.background = kGrey;
  desc.queue_events = true;
  const Handle w = WindowCreate(desc);
  const Handle s = WindowSurface(w);
  ASSERT_NE(s, 0);
  EXPECT_EQ(CountColour(s, kGrey), 30 * 20);
  DrawRectangle(s, 0, 0, 4, 4, kRed);

  // Each side grows on its own: the width from 30 to 60, while the height keeps its 20 although
  // the window is now only 10 high.
  WindowResize(w, 60, 10);  // wider, lower: grows to 60 x 20
  std::int32_t sw = 0, sh = 0;
  // The handle taken before the resize still names the surface, so callers needn't fetch it again.
  ASSERT_TRUE(SurfaceSize(s, sw, sh));
  EXPECT_EQ(sw, 60);
  EXPECT_EQ(sh, 20);
  EXPECT_EQ(CountColour(s, kRed), 16);  // the old picture in its corner
  // The new part is filled with the window's background: 1200 pixels less the 16 red ones.
  EXPECT_EQ(CountColour(s, kGrey), 60 * 20 - 16);
  WindowResize(w, 10, 10);  // smaller: the larger picture stays
  ASSERT_TRUE(SurfaceSize(s, sw, sh));
  EXPECT_EQ(sw, 60);

  Event e;
  ASSERT_TRUE(NextEvent(e));
  // The event carries the window's new size, 60 x 10, not the 60 x 20 of the surface.
  EXPECT_EQ(e, (Event{EventKind::kResize, 0, 60, 10, w, 0}));
  ASSERT_TRUE(NextEvent(e));
  // The second event belongs to the shrink to 10 x 10, which is reported although the surface did
  // not change.
  EXPECT_EQ(e.kind, EventKind::kResize);
  EXPECT_FALSE(NextEvent(e));
}

TEST_F(Headless, ClosePolicies) {
  Heard heard;
  WindowSpec desc = SpecFor(heard);
  desc.close = ClosePolicy::kReport;
  desc.queue_events = true;
  const Handle reported = WindowCreate(desc);
  CloseWindowForTest(reported);
  EXPECT_TRUE(WindowExists(reported));  // only reported
  Event e;
  ASSERT_TRUE(NextEvent(e));
  EXPECT_EQ(e, (Event{EventKind::kCloseRequest, 0, 0, 0, reported, 0}));

  // SpecFor leaves the close policy at its default, under which closing destroys the window.
  const Handle destroyed = WindowCreate(SpecFor(heard));
  CloseWindowForTest(destroyed);
  EXPECT_FALSE(WindowExists(destroyed));
  // Just one: the window that only reported its request has not been destroyed.
  EXPECT_EQ(heard.destroyed.size(), 1u);
  EXPECT_FALSE(NextEvent(e));  // its events are not queued
}

TEST_F(Headless, EventsComeOutInTheirOrder) {
  const Event events[] = {{EventKind::kPress, 1, 3, 4, 1, kShift},
                          {EventKind::kRelease, 1, 3, 4, 1, 0},
                          {EventKind::kCharacter, 'a', 0, 0, 1, 0}};
  for (const Event& e : events) InjectEvent(e);
  EXPECT_EQ(PendingEvents(), 3u);
  Event e;
  // Peeking leaves the event in place, so the loop below still finds all three.
  ASSERT_TRUE(PeekEvent(e));
  EXPECT_EQ(e, events[0]);
  for (const Event& want : events) {
    ASSERT_TRUE(WaitEvent(-1));  // the twin never blocks
    ASSERT_TRUE(NextEvent(e));
    EXPECT_EQ(e, want);
  }
  // With the queue empty even a wait without a limit returns at once, and the answer is false.
  EXPECT_FALSE(WaitEvent(-1));
  EXPECT_FALSE(PeekEvent(e));
}

TEST_F(Headless, TextAreaEditsSelectionsAndLines) {
  Heard heard;
  const Handle w = WindowCreate(SpecFor(heard));
  const Handle area = TextAreaCreate(w, kGrey);
  ASSERT_NE(area, 0);
  EXPECT_EQ(TextLineCount(area), 1);  // an empty control has one line
  TextSet(area, "abc\r\ndef\r\n");
  // Each line break counts as two characters, so the length is 5 + 5. The final break opens a
  // third, empty line.
  EXPECT_EQ(TextLength(area), 10);
  EXPECT_EQ(TextLineCount(area), 3);
  // The range is half-open: 0 to 5 takes out "abc" together with its line break.
  TextReplace(area, 0, 5, "");
  EXPECT_EQ(TextGet(area), "def\r\n");
  TextReplace(area, 99, 99, "x\xe9");  // clamped to the end
  EXPECT_EQ(TextGet(area), "def\r\nx\xe9");
  // The ends are given in reverse, and the selection comes back with the smaller one first.
  TextSelect(area, 6, 1);
  std::int32_t a = 0, b = 0;
  TextSelection(area, a, b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 6);
  TextScrollTo(area, 9);
  // Two lines are left after the edits, and they are counted from 0.
  EXPECT_EQ(TextFirstVisibleLine(area), 1);  // clamped to the last line

  ControlPlace(area, 1, 2, 30, 40);
  Rect r;
  ASSERT_TRUE(ControlRect(area, r));
  EXPECT_EQ(r, (Rect{1, 2, 31, 42}));
  EXPECT_EQ(ControlWindow(area), w);
  WindowDestroy(w);
  EXPECT_FALSE(ControlRect(area, r));  // the controls go with their window
}

TEST_F(Headless, ButtonsCallTheirOwnerAndKeepTooltips) {
  Heard heard;
  const Handle w = WindowCreate(SpecFor(heard));
  std::vector<Handle> clicked;
  // The button hands its own handle to the callback, so one function can serve several buttons.
  const Handle b = ButtonCreate(w, " Clear ", [](void* c, Handle h) {
    static_cast<std::vector<Handle>*>(c)->push_back(h);
  }, &clicked);
  ASSERT_NE(b, 0);
  EXPECT_EQ(ButtonLabel(b), " Clear ");
  ControlSetTooltip(b, "Remove all text from window");
  EXPECT_EQ(ControlTooltip(b), "Remove all text from window");
  ClickButtonForTest(b);
  ClickButtonForTest(b);
  // Both calls have been made by the time ClickButtonForTest returns; no pump is needed.
  EXPECT_EQ(clicked, (std::vector<Handle>{b, b}));
  ControlShow(b, false);
  EXPECT_FALSE(ControlVisible(b));
  EXPECT_EQ(ButtonCreate(12345, "x", nullptr, nullptr), 0);  // no such window
}

TEST_F(Headless, FontsResolveByNameAndMeasure) {
  const Handle fixed = FontCreate("Courier New", 13, 400, false);
  ASSERT_NE(fixed, 0);
  // fonts-liberation gives Courier New its metric twin.
  EXPECT_EQ(FontResolvedFamily(fixed), "Liberation Mono");
  FontMetrics m;
  ASSERT_TRUE(FontGetMetrics(fixed, m));
  EXPECT_GT(m.ascent, 0);
  EXPECT_EQ(m.height, m.ascent + m.descent);
  std::int32_t w1 = 0, h1 = 0, w16 = 0, h16 = 0;
  ASSERT_TRUE(FontTextExtent(fixed, "a", w1, h1));
  ASSERT_TRUE(FontTextExtent(fixed, "abcdefghIJKLMNOP", w16, h16));
  // Sixteen characters should be sixteen times as wide as one. The tolerance of a pixel for each
  // allows for widths rounded to whole pixels.
  EXPECT_NEAR(w16, 16 * w1, 16);  // fixed pitch
  // The height belongs to the font, not to the letters measured.
  EXPECT_EQ(h1, h16);
  // A height of 0 is refused with the null handle, which the metrics call below then rejects.
  EXPECT_EQ(FontCreate("Courier New", 0, 400, false), 0);
  EXPECT_FALSE(FontGetMetrics(0, m));
}

TEST_F(Headless, DialogsAreRecordedAndAnswered) {
  EXPECT_EQ(MessageDialog("Warning", "text", DialogIcon::kWarning, DialogButtons::kOk),
            DialogAnswer::kOk);
  // With no answer set, a yes/no question is answered with no, so code under test never goes ahead
  // by default.
  EXPECT_EQ(MessageDialog("Abort command", "q", DialogIcon::kQuestion, DialogButtons::kYesNo),
            DialogAnswer::kNo);
  SetDialogAnswerForTest(DialogAnswer::kYes);
  EXPECT_EQ(MessageDialog("Abort command", "q", DialogIcon::kQuestion, DialogButtons::kYesNo),
            DialogAnswer::kYes);
  const DialogRecord last = LastDialogForTest();
  EXPECT_EQ(last.caption, "Abort command");
  // All three dialogs of this test are counted, while the record itself holds the latest.
  EXPECT_EQ(last.count, 3);
  Beep(440, 100);
  EXPECT_EQ(BeepCountForTest(), 1);
}

}  // namespace
}  // namespace platform::gfx
