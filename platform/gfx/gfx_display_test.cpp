// Tests of the GTK back end on a real display: a window shows its backing
// surface, and clicks and keys from xdotool reach the event FIFO in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/display_test_util.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/widgets.h"

namespace platform::gfx {
namespace {

using testing::GrabWindow;
using testing::PumpUntil;
using testing::Xdotool;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kGrey{192, 192, 192};

// The fixture needs a real X display and the GTK back end. The choice of back end holds for the
// whole process, so these tests can't share one with tests that open the headless twin.
class OnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    NIVRO_NEED_DISPLAY();
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(Open(true), Backend::kGtk);
    ResetForTest();
  }
  void TearDown() override {
    // Also reached when SetUp skipped or failed, so the layer is reset only if GTK was really
    // opened.
    if (CurrentBackend() == Backend::kGtk) ResetForTest();
  }
  // A shown window with a backing surface, once X shows it.
  Handle ShownWindow(bool queue_events) {
    WindowSpec desc;
    desc.title = "nivro layer test";
    desc.x = 40;
    desc.y = 60;
    desc.width = 200;
    desc.height = 150;
    desc.backing_surface = true;
    desc.queue_events = queue_events;
    const Handle w = WindowCreate(desc);
    WindowShow(w, Show::kNormal);
    // The native id stays 0 until the pump has let the window come into being, so the id can't be
    // read straight after WindowShow.
    EXPECT_TRUE(PumpUntil([&] { return WindowNativeIdForTest(w) != 0; }));
    const std::uint64_t xid = WindowNativeIdForTest(w);
    Rect where;
    bool mapped = false;
    // Having an id doesn't mean being on screen. Without this second wait a grab or a click could
    // come before X has mapped the window.
    EXPECT_TRUE(PumpUntil([&] { return testing::XWindowGeometry(xid, where, mapped) && mapped; }));
    return w;
  }
};

TEST_F(OnDisplay, WindowShowsItsBackingSurface) {
  const Handle w = ShownWindow(false);
  const Handle s = WindowSurface(w);
  // The arguments are x, y, width and height: 50 x 40 gives the 2000 red pixels awaited below.
  DrawRectangle(s, 20, 30, 50, 40, kRed);
  WindowInvalidate(w);
  const std::uint64_t xid = WindowNativeIdForTest(w);
  Handle shot = 0;
  // Repainting is asynchronous, so the window is grabbed again until the red arrives. Each pass
  // frees the previous grab, and the last one is kept for the checks that follow.
  ASSERT_TRUE(PumpUntil([&] {
    SurfaceDestroy(shot);
    shot = GrabWindow(xid, 200, 150);
    return CountColour(shot, kRed) == 2000;
  })) << "red pixels on screen: " << CountColour(shot, kRed);
  Rect box;
  ASSERT_TRUE(BoundingBox(shot, kWhite, box));
  // Right and bottom lie one past the last pixel: 20 + 50 = 70 and 30 + 40 = 70.
  EXPECT_EQ(box, (Rect{20, 30, 70, 70}));

  // A later drawing shows after the next repaint.
  DrawRectangle(s, 100, 100, 10, 10, kBlue);
  WindowInvalidate(w);
  ASSERT_TRUE(PumpUntil([&] {
    SurfaceDestroy(shot);
    shot = GrabWindow(xid, 200, 150);
    return CountColour(shot, kBlue) == 100;
  }));
  // Compares the whole picture, so the earlier red must still be there beside the blue. Surfaces
  // of different sizes would give 1.0.
  EXPECT_EQ(DifferingShare(shot, s), 0.0);
}

TEST_F(OnDisplay, ClickAndTypingArriveInOrder) {
  const Handle w = ShownWindow(true);
  const std::string xid = std::to_string(WindowNativeIdForTest(w));
  Pump();
  // Showing the window may have queued events of its own. They are dropped so that the click comes
  // first in what is collected.
  while (PendingEvents() > 0) {
    Event e;
    NextEvent(e);
  }
  // With --window the position is relative to the window, so the press must report the same 20,
  // 30.
  ASSERT_EQ(Xdotool("mousemove --window " + xid + " 20 30 click 1"), 0);
  // Xdotool ends a focus wait that never succeeds (status 124).
  ASSERT_EQ(Xdotool("windowfocus --sync " + xid + " type abc"), 0);
  std::vector<Event> got;
  // The result is not checked here, because after a timeout the size assertion below fails anyway.
  // One click gives two events and "abc" gives three, hence five.
  PumpUntil([&] {
    Event e;
    while (NextEvent(e)) {
      // Moving the pointer makes motion events, whose number is not fixed.
      if (e.kind != EventKind::kMotion && e.kind != EventKind::kResize) got.push_back(e);
    }
    return got.size() >= 5;
  });
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], (Event{EventKind::kPress, 1, 20, 30, w, 0}));
  EXPECT_EQ(got[1], (Event{EventKind::kRelease, 1, 20, 30, w, 0}));
  EXPECT_EQ(got[2], (Event{EventKind::kCharacter, 'a', 0, 0, w, 0}));
  EXPECT_EQ(got[3], (Event{EventKind::kCharacter, 'b', 0, 0, w, 0}));
  EXPECT_EQ(got[4], (Event{EventKind::kCharacter, 'c', 0, 0, w, 0}));
}

TEST_F(OnDisplay, WaitEndsAtItsLimitWithoutEvents) {
  ShownWindow(true);
  Pump();
  while (PendingEvents() > 0) {
    Event e;
    NextEvent(e);
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitEvent(200));
  const auto spent = std::chrono::steady_clock::now() - start;
  // The lower bound is looser than the 200 ms asked for, to allow for timer inaccuracy, and the
  // upper one leaves room for a slow machine.
  EXPECT_GE(spent, std::chrono::milliseconds(150));
  EXPECT_LT(spent, std::chrono::seconds(5));

  // A wait without a limit ends at the cap a test sets.
  SetWaitCapForTest(200);
  const auto again = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitEvent(-1));
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(5));
  SetWaitCapForTest(-1);

  // An event that arrives during the wait ends it at once.
  InjectEvent(Event{EventKind::kCharacter, 'x', 0, 0, 1, 0});
  // The event is already queued when this wait begins, so the long limit must not be used up.
  EXPECT_TRUE(WaitEvent(10000));
}

TEST_F(OnDisplay, TextAreaShowsItsBackgroundAndAButtonAnswersAClick) {
  WindowSpec desc;
  desc.title = "nivro controls test";
  desc.x = 300;
  desc.y = 100;
  desc.width = 300;
  desc.height = 200;
  desc.background = kGrey;
  const Handle w = WindowCreate(desc);
  const Handle area = TextAreaCreate(w, kGrey);
  ControlPlace(area, 0, 0, 300, 150);
  int clicks = 0;
  // The lambda captures nothing and reaches the counter through the context pointer, so clicks
  // must outlive any click that is handled.
  const Handle button = ButtonCreate(w, " Clear ", [](void* c, Handle) { ++*static_cast<int*>(c); }, &clicks);
  ControlPlace(button, 4, 160, 80, 30);
  ControlSetTooltip(button, "Remove all text from window");
  WindowShow(w, Show::kNormal);
  ASSERT_TRUE(PumpUntil([&] { return WindowNativeIdForTest(w) != 0; }));
  const std::uint64_t xid = WindowNativeIdForTest(w);
  Handle shot = 0;
  ASSERT_TRUE(PumpUntil([&] {
    SurfaceDestroy(shot);
    shot = GrabWindow(xid, 300, 200);
    // The area covers 300 x 150 = 45000 pixels. Asking for more than 36000 leaves room for what
    // else is drawn over the grey.
    return CountColour(shot, kGrey) > 300 * 120;
  })) << "grey pixels: " << CountColour(shot, kGrey);
  // The button spans x 4 to 84 and y 160 to 190, so 40, 175 falls well inside it.
  ASSERT_EQ(Xdotool("mousemove --window " + std::to_string(xid) + " 40 175 click 1"), 0);
  EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }));
}

}  // namespace
}  // namespace platform::gfx
