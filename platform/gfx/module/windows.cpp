// Top-level windows (GTK windows, or records in the headless twin), their
// backing surfaces, the event FIFO and the message pump.
#include <algorithm>
#include <chrono>

#include "platform/gfx/module/gfx_internal.h"

#include <gdk/gdkx.h>

namespace platform::gfx {

using internal::S;
using internal::WindowRec;

namespace {

// Returns null for an unknown handle and also for a record whose destruction has begun. Callbacks
// run by Destroyed can therefore still pass the handle to the public functions, and those that
// look it up here treat the window as gone.
WindowRec* Win(Handle window) {
  WindowRec* rec = S().windows.Get(window);
  return rec != nullptr && !rec->destroying ? rec : nullptr;
}

// Every widget CreateGtkWindow connects carries its window's handle as object data, so a signal
// handler starts from the handle and looks the record up afresh instead of holding a pointer that
// may have been freed.
Handle HandleOf(GtkWidget* widget) {
  return static_cast<Handle>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "nivro-window")));
}

// Drops the event unless the window asked for queued events. Close requests do not pass through
// here; they are pushed straight onto the FIFO.
void Queue(const WindowRec& rec, const Event& event) {
  if (rec.desc.queue_events) S().fifo.push_back(event);
}

// Keeps the backing surface at least as large as the client area; a larger
// one is made on the background with the old picture in its top left corner,
// and a smaller client keeps the larger picture.
void GrowBacking(WindowRec& rec, std::int32_t w, std::int32_t h) {
  if (rec.surface == 0) return;
  std::int32_t sw = 0, sh = 0;
  SurfaceSize(rec.surface, sw, sh);
  // Each dimension grows on its own: a 640x480 picture with an 800x300 client becomes 800x480, so
  // neither side ever shrinks.
  if (w <= sw && h <= sh) return;
  internal::SurfaceRec* old = S().surfaces.Get(rec.surface);
  const int nw = std::max(w, sw), nh = std::max(h, sh);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nw, nh);
  cairo_t* cr = cairo_create(image);
  const Rgb bg = rec.desc.background;
  // A new ARGB32 image starts transparent, so the background has to be painted before the old
  // picture is laid over it.
  cairo_set_source_rgb(cr, bg.r / 255.0, bg.g / 255.0, bg.b / 255.0);
  cairo_paint(cr);
  cairo_set_source_surface(cr, old->image, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(old->image);
  // Only the image inside the surface record is replaced. The surface handle stays valid for
  // whoever holds it, but a cairo_surface_t pointer taken earlier is not to be used after this.
  old->image = image;
}

// Client size changed: grow the backing picture, tell the owner, queue it.
void ClientSized(Handle handle, std::int32_t w, std::int32_t h) {
  WindowRec* rec = Win(handle);
  // An unchanged size ends here. This absorbs the layout allocation that follows a resize already
  // reported by WindowResize, so the owner is told once per real change.
  if (rec == nullptr || (w == rec->client_w && h == rec->client_h)) return;
  rec->client_w = w;
  rec->client_h = h;
  GrowBacking(*rec, w, h);
  if (rec->drawing != nullptr) gtk_widget_set_size_request(rec->drawing, w, h);
  Queue(*rec, Event{EventKind::kResize, 0, w, h, handle, 0});
  // The callback comes last because the owner may destroy the window inside it; rec is not touched
  // afterwards. By then the picture has grown and the resize event is queued.
  if (rec->desc.callbacks.on_size != nullptr) {
    rec->desc.callbacks.on_size(rec->desc.callbacks.context, handle, w, h);
  }
}

// Destruction, whoever began it: the owner hears first, then the record goes.
void Destroyed(Handle handle) {
  WindowRec* rec = S().windows.Get(handle);
  if (rec == nullptr || rec->destroying) return;
  Rect outer;
  // The rectangle is taken while the record is still in the table, since the owner receives it as
  // the window's last position.
  WindowOuterRect(handle, outer);
  // Set before the callback so that a WindowDestroy or a second destroy signal arriving from
  // within it finds nothing to do.
  rec->destroying = true;
  const WindowCallbacks callbacks = rec->desc.callbacks;
  if (callbacks.on_destroy != nullptr) callbacks.on_destroy(callbacks.context, handle, outer);
  if (rec->desc.queue_events) S().fifo.push_back(Event{EventKind::kDestroyed, 0, 0, 0, handle, 0});
  // Controls and surface are released only after the owner's callback, and the record goes last
  // because both steps still read it.
  internal::DropControlsOf(*rec);
  if (rec->surface != 0) SurfaceDestroy(rec->surface);
  S().windows.Remove(handle);
}

// Translates GDK state bits into the module's own flags; Lock, Super and the button bits are
// dropped. Shift and Control held together give kShift | kControl.
std::uint32_t Modifiers(guint state) {
  std::uint32_t m = 0;
  if ((state & GDK_SHIFT_MASK) != 0) m |= kShift;
  if ((state & GDK_CONTROL_MASK) != 0) m |= kControl;
  if ((state & GDK_MOD1_MASK) != 0) m |= kAlt;
  return m;
}

// GDK counts left, middle, right as 1, 2, 3, while events use 1 for left, 2 for right and 3 for
// the middle or any further button.
std::int32_t ButtonNumber(guint button) { return button == 1 ? 1 : button == 3 ? 2 : 3; }

// --- GTK signal handlers -----------------------------------------------------

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer) {
  // Painting only copies the backing surface to the screen, so exposed areas are restored without
  // asking the owner to draw again. Returning TRUE ends the handling of the signal.
  WindowRec* rec = Win(HandleOf(widget));
  if (rec == nullptr || rec->surface == 0) return FALSE;
  cairo_set_source_surface(cr, S().surfaces.Get(rec->surface)->image, 0, 0);
  cairo_paint(cr);
  return TRUE;
}

// The layout is the window's only child and fills it, so its allocation is the client size. This
// is how a size change made by the user or the window manager reaches ClientSized.
void OnLayoutAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer) {
  ClientSized(HandleOf(widget), allocation->width, allocation->height);
}

gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure*, gpointer) {
  WindowRec* rec = Win(HandleOf(widget));
  // Keeps the record's rectangle in step with the screen while the window is mapped. Once it is
  // hidden, WindowOuterRect answers from this stored copy.
  if (rec != nullptr) WindowOuterRect(HandleOf(widget), rec->outer);
  return FALSE;
}

gboolean OnDelete(GtkWidget* widget, GdkEvent*, gpointer) {
  const Handle handle = HandleOf(widget);
  WindowRec* rec = Win(handle);
  // Returning FALSE lets GTK go on and destroy the window, which ends in OnDestroy. Under any
  // other policy the window stays open and the owner finds a close request in the FIFO, even if
  // queue_events is off.
  if (rec == nullptr || rec->desc.close == ClosePolicy::kDestroy) return FALSE;
  S().fifo.push_back(Event{EventKind::kCloseRequest, 0, 0, 0, handle, 0});
  return TRUE;
}

void OnDestroy(GtkWidget* widget, gpointer) { Destroyed(HandleOf(widget)); }

gboolean OnButton(GtkWidget* widget, GdkEventButton* e, gpointer) {
  const Handle handle = HandleOf(widget);
  WindowRec* rec = Win(handle);
  // GDK reports a double click as an extra event besides the ordinary presses. Ignoring the extra
  // one leaves two press and release pairs in the queue.
  if (rec == nullptr || (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE)) return FALSE;
  const EventKind kind = e->type == GDK_BUTTON_PRESS ? EventKind::kPress : EventKind::kRelease;
  Queue(*rec, Event{kind, ButtonNumber(e->button), static_cast<std::int32_t>(e->x),
                    static_cast<std::int32_t>(e->y), handle, Modifiers(e->state)});
  return FALSE;
}

gboolean OnMotion(GtkWidget* widget, GdkEventMotion* e, gpointer) {
  const Handle handle = HandleOf(widget);
  WindowRec* rec = Win(handle);
  if (rec == nullptr) return FALSE;
  // For motion the value is a bit set, not a button number: 1 for left, 2 for right, 3 for both
  // held, 0 for none. The middle button does not show.
  std::int32_t buttons = ((e->state & GDK_BUTTON1_MASK) != 0 ? 1 : 0) |
                         ((e->state & GDK_BUTTON3_MASK) != 0 ? 2 : 0);
  Queue(*rec, Event{EventKind::kMotion, buttons, static_cast<std::int32_t>(e->x),
                    static_cast<std::int32_t>(e->y), handle, Modifiers(e->state)});
  return FALSE;
}

// Navigation keys by the codes the program's input routines know.
std::int32_t NavigationCode(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Page_Up: return 33;
    case GDK_KEY_Page_Down: return 34;
    case GDK_KEY_End: return 35;
    case GDK_KEY_Home: return 36;
    case GDK_KEY_Left: return 37;
    case GDK_KEY_Up: return 38;
    case GDK_KEY_Right: return 39;
    case GDK_KEY_Down: return 40;
    case GDK_KEY_Select: return 41;
    case GDK_KEY_Print: return 42;
    case GDK_KEY_Execute: return 43;
    case GDK_KEY_Insert: return 45;
    case GDK_KEY_Delete: return 46;
    case GDK_KEY_Help: return 47;
    default: return 0;
  }
}

gboolean OnKey(GtkWidget* widget, GdkEventKey* e, gpointer) {
  const Handle handle = HandleOf(widget);
  WindowRec* rec = Win(handle);
  // Without queued events the key is left to GTK, so that a focused control can receive it.
  if (rec == nullptr || !rec->desc.queue_events) return FALSE;
  const std::uint32_t mods = Modifiers(e->state);
  Event ev{EventKind::kNone, 0, 0, 0, handle, mods};
  // Tested before the character branch, where Escape without Shift becomes the ordinary character
  // 27.
  if (e->keyval == GDK_KEY_Escape && (mods & kShift) != 0) {
    ev.kind = EventKind::kHotKey;
    ev.value = 27;
  } else if (e->keyval >= GDK_KEY_F1 && e->keyval <= GDK_KEY_F16) {
    ev.kind = EventKind::kFunctionKey;
    ev.value = static_cast<std::int32_t>(e->keyval - GDK_KEY_F1) + 1;
  } else if (const std::int32_t nav = NavigationCode(e->keyval); nav != 0) {
    ev.kind = EventKind::kNavigationKey;
    ev.value = nav;
  } else {
    guint32 code = gdk_keyval_to_unicode(e->keyval);
    // These keys are given their control codes explicitly, so the result does not depend on what
    // the Unicode lookup returns for them.
    if (e->keyval == GDK_KEY_Return || e->keyval == GDK_KEY_KP_Enter) code = 13;
    if (e->keyval == GDK_KEY_BackSpace) code = 8;
    if (e->keyval == GDK_KEY_Tab) code = 9;
    if (e->keyval == GDK_KEY_Escape) code = 27;
    // Control with a letter keeps the low five bits, so both 'c' (0x63) and 'C' (0x43) become 3.
    if ((mods & kControl) != 0 && ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z'))) {
      code &= 0x1Fu;
    }
    // Keys without a character, such as a lone Shift, and characters beyond one byte are not
    // queued; FALSE passes them on to GTK.
    if (code == 0 || code > 255) return FALSE;
    ev.kind = EventKind::kCharacter;
    ev.value = static_cast<std::int32_t>(code);
  }
  S().fifo.push_back(ev);
  return TRUE;
}

// The handlers get no user data, since they find their window through HandleOf.
void Connect(GtkWidget* widget, const char* signal, GCallback callback) {
  g_signal_connect(widget, signal, callback, nullptr);
}

// Builds the widget tree window, layout and, with a backing surface, a drawing area at the
// layout's origin. The record must already be in the table, because signals raised here look it up
// by handle.
void CreateGtkWindow(WindowRec& rec, Handle handle) {
  const WindowSpec& desc = rec.desc;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_set_data(G_OBJECT(window), "nivro-window", GINT_TO_POINTER(handle));
  const std::string title = internal::ToUtf8(desc.title);
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), desc.width, desc.height);
  gtk_window_move(GTK_WINDOW(window), desc.x, desc.y);
  char css[96];
  std::snprintf(css, sizeof css, "* { background-color: #%02x%02x%02x; }", desc.background.r,
                desc.background.g, desc.background.b);
  internal::SetWidgetCss(window, css);

  GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
  g_object_set_data(G_OBJECT(layout), "nivro-window", GINT_TO_POINTER(handle));
  gtk_container_add(GTK_CONTAINER(window), layout);
  // After the layout's own allocation, so that the owner's placing of the
  // controls is a fresh request rather than one inside the allocation.
  g_signal_connect_after(layout, "size-allocate", G_CALLBACK(OnLayoutAllocate), nullptr);
  if (desc.backing_surface) {
    GtkWidget* drawing = gtk_drawing_area_new();
    g_object_set_data(G_OBJECT(drawing), "nivro-window", GINT_TO_POINTER(handle));
    // The drawing area is sized by request, since a layout does not stretch its children;
    // ClientSized renews the request at each change.
    gtk_widget_set_size_request(drawing, desc.width, desc.height);
    gtk_layout_put(GTK_LAYOUT(layout), drawing, 0, 0);
    Connect(drawing, "draw", G_CALLBACK(OnDraw));
    // A drawing area receives no pointer events unless it asks for them, so without these masks
    // the three handlers below would stay silent.
    gtk_widget_add_events(drawing, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                       GDK_POINTER_MOTION_MASK);
    Connect(drawing, "button-press-event", G_CALLBACK(OnButton));
    Connect(drawing, "button-release-event", G_CALLBACK(OnButton));
    Connect(drawing, "motion-notify-event", G_CALLBACK(OnMotion));
    rec.drawing = drawing;
  }
  gtk_widget_add_events(window, GDK_KEY_PRESS_MASK | GDK_STRUCTURE_MASK);
  Connect(window, "key-press-event", G_CALLBACK(OnKey));
  Connect(window, "configure-event", G_CALLBACK(OnConfigure));
  Connect(window, "delete-event", G_CALLBACK(OnDelete));
  Connect(window, "destroy", G_CALLBACK(OnDestroy));
  // Shows the layout and its children but not the window itself, which stays hidden until
  // WindowShow.
  gtk_widget_show_all(layout);
  // The X window exists from now on, hidden until shown.
  gtk_widget_realize(window);
  rec.window = window;
  rec.layout = layout;
}

}  // namespace

// Returns 0 when the module is closed, when a test asked for a failure, or when a side is below 1.
// The test flag is used up by the one call that sees it.
Handle WindowCreate(const WindowSpec& desc) {
  internal::State& s = S();
  if (s.backend == Backend::kClosed || s.fail_next_window) {
    s.fail_next_window = false;
    return 0;
  }
  if (desc.width < 1 || desc.height < 1) return 0;
  auto rec = std::make_unique<WindowRec>();
  rec->desc = desc;
  rec->client_w = desc.width;
  rec->client_h = desc.height;
  // No frame is known yet, so outer and client size start out equal: x 10 with width 200 gives
  // right 210.
  rec->outer = Rect{desc.x, desc.y, desc.x + desc.width, desc.y + desc.height};
  if (desc.backing_surface) {
    rec->surface = SurfaceCreate(desc.width, desc.height);
    SurfaceFill(rec->surface, desc.background);
  }
  // The record's ownership moves into the table on the next line, and the raw pointer is kept to
  // fill in the widgets afterwards.
  WindowRec* raw = rec.get();
  const Handle handle = s.windows.Add(std::move(rec));
  if (internal::Gtk()) CreateGtkWindow(*raw, handle);
  return handle;
}

// Both ways end in Destroyed, so the owner's callback, the event and the cleanup are the same with
// and without GTK.
void WindowDestroy(Handle window) {
  WindowRec* rec = Win(window);
  if (rec == nullptr) return;
  if (rec->window != nullptr) {
    gtk_widget_destroy(rec->window);  // the destroy handler removes the record
  } else {
    Destroyed(window);
  }
}

bool WindowExists(Handle window) { return Win(window) != nullptr; }

void WindowShow(Handle window, Show how) {
  WindowRec* rec = Win(window);
  if (rec == nullptr) return;
  switch (how) {
    case Show::kHide:
      // The minimised flag is left as it was, so a window hidden while minimised still reports
      // itself as minimised.
      rec->visible = false;
      if (rec->window != nullptr) gtk_widget_hide(rec->window);
      break;
    case Show::kNormal:
    case Show::kRestore:
      rec->visible = true;
      rec->minimised = false;
      if (rec->window != nullptr) {
        // The state is set before showing, so a hidden window does not first appear as an icon. A
        // minimised window counts as visible.
        gtk_window_deiconify(GTK_WINDOW(rec->window));
        gtk_widget_show(rec->window);
      }
      break;
    case Show::kMinimised:
      rec->visible = true;
      rec->minimised = true;
      if (rec->window != nullptr) {
        gtk_window_iconify(GTK_WINDOW(rec->window));
        gtk_widget_show(rec->window);
      }
      break;
  }
}

bool WindowVisible(Handle window) {
  const WindowRec* rec = Win(window);
  return rec != nullptr && rec->visible;
}

bool WindowMinimised(Handle window) {
  const WindowRec* rec = Win(window);
  return rec != nullptr && rec->minimised;
}

void WindowSetTitle(Handle window, std::string_view title) {
  WindowRec* rec = Win(window);
  if (rec == nullptr) return;
  // The title is stored as given and converted only for GTK, so WindowTitle returns the caller's
  // own bytes rather than UTF-8.
  rec->desc.title = std::string(title);
  if (rec->window != nullptr) {
    const std::string utf8 = internal::ToUtf8(title);
    gtk_window_set_title(GTK_WINDOW(rec->window), utf8.c_str());
  }
}

std::string WindowTitle(Handle window) {
  const WindowRec* rec = Win(window);
  return rec != nullptr ? rec->desc.title : std::string();
}

void WindowMove(Handle window, std::int32_t x, std::int32_t y) {
  WindowRec* rec = Win(window);
  if (rec == nullptr) return;
  const std::int32_t w = rec->outer.width(), h = rec->outer.height();
  rec->outer = Rect{x, y, x + w, y + h};
  if (rec->window != nullptr) {
    gtk_window_move(GTK_WINDOW(rec->window), x, y);
    // A hidden window's X window is placed at once, as it will be shown.
    if (!gtk_widget_get_mapped(rec->window)) gdk_window_move(gtk_widget_get_window(rec->window), x, y);
  }
}

// Takes client size, not outer size. With left 10, side frames of 4 and w 300, the outer right
// edge becomes 10 + 4 + 300 + 4 = 318.
void WindowResize(Handle window, std::int32_t w, std::int32_t h) {
  WindowRec* rec = Win(window);
  if (rec == nullptr || w < 1 || h < 1) return;
  const Rect frame = WindowFrameExtents(window);
  rec->outer.right = rec->outer.left + frame.left + w + frame.right;
  rec->outer.bottom = rec->outer.top + frame.top + h + frame.bottom;
  if (rec->window != nullptr) {
    gtk_window_resize(GTK_WINDOW(rec->window), w, h);
    // A hidden window is resized on its X window at once and the owner told directly. For a mapped
    // one the layout's allocation reports the size that was really granted.
    if (!gtk_widget_get_mapped(rec->window)) {
      gdk_window_resize(gtk_widget_get_window(rec->window), w, h);
      ClientSized(window, w, h);
    }
  } else {
    ClientSized(window, w, h);
  }
}

bool WindowClientSize(Handle window, std::int32_t& w, std::int32_t& h) {
  const WindowRec* rec = Win(window);
  if (rec == nullptr) return false;
  w = rec->client_w;
  h = rec->client_h;
  return true;
}

// The result holds four border widths, not a rectangle: with the frame at x 100 and the client at
// 104, left is 4. It is all zero when there is no GTK window or it is not mapped.
Rect WindowFrameExtents(Handle window) {
  const WindowRec* rec = Win(window);
  if (rec == nullptr || rec->window == nullptr) return Rect{};
  GdkWindow* gdk = gtk_widget_get_window(rec->window);
  if (gdk == nullptr || !gtk_widget_get_mapped(rec->window)) return Rect{};
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  gint x = 0, y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  const int w = gdk_window_get_width(gdk), h = gdk_window_get_height(gdk);
  return Rect{x - frame.x, y - frame.y, frame.x + frame.width - (x + w), frame.y + frame.height - (y + h)};
}

bool WindowOuterRect(Handle window, Rect& outer) {
  // Looks in the table directly rather than through Win, so the rectangle can still be asked for
  // from within on_destroy.
  const WindowRec* rec = S().windows.Get(window);
  if (rec == nullptr) return false;
  if (rec->window != nullptr && gtk_widget_get_mapped(rec->window)) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gtk_widget_get_window(rec->window), &frame);
    outer = Rect{frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
    return true;
  }
  outer = rec->outer;
  return true;
}

Handle WindowSurface(Handle window) {
  const WindowRec* rec = Win(window);
  return rec != nullptr ? rec->surface : 0;
}

// Only marks the drawing area as dirty. The copy to the screen happens in OnDraw, at the latest
// when Pump next processes updates.
void WindowInvalidate(Handle window) {
  const WindowRec* rec = Win(window);
  if (rec != nullptr && rec->drawing != nullptr) gtk_widget_queue_draw(rec->drawing);
}

void WindowRaise(Handle window) {
  const WindowRec* rec = Win(window);
  if (rec != nullptr && rec->window != nullptr && gtk_widget_get_realized(rec->window)) {
    gdk_window_raise(gtk_widget_get_window(rec->window));
  }
}

void FailNextWindowForTest() { S().fail_next_window = true; }

std::uint64_t WindowNativeIdForTest(Handle window) {
  const WindowRec* rec = Win(window);
  if (rec == nullptr || rec->window == nullptr || !gtk_widget_get_realized(rec->window)) return 0;
  return gdk_x11_window_get_xid(gtk_widget_get_window(rec->window));
}

// Makes the same choice as a user's click on the close button, and works without GTK too.
void CloseWindowForTest(Handle window) {
  WindowRec* rec = Win(window);
  if (rec == nullptr) return;
  if (rec->desc.close == ClosePolicy::kReport) {
    S().fifo.push_back(Event{EventKind::kCloseRequest, 0, 0, 0, window, 0});
  } else {
    WindowDestroy(window);
  }
}

// --- Events and the pump -------------------------------------------------------

void Pump() {
  if (!internal::Gtk()) return;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  // Repaints wait for the next frame of the frame clock; a caller that then
  // blocks elsewhere would leave them undone, so they are done now.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_all_updates();
  G_GNUC_END_IGNORE_DEPRECATIONS
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_display_flush(gdk_display_get_default());
}

// A negative limit waits without end, and zero pumps once and returns. True means an event is
// waiting in the FIFO, where it stays until NextEvent takes it.
bool WaitEvent(std::int32_t limit_ms) {
  internal::State& s = S();
  std::int32_t limit = limit_ms;
  // A negative cap is off. With a cap of 50, a limit of -1 or 200 becomes 50 while 20 stays 20.
  if (s.wait_cap_ms >= 0 && (limit < 0 || limit > s.wait_cap_ms)) limit = s.wait_cap_ms;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    Pump();
    if (!s.fifo.empty()) return true;
    if (!internal::Gtk()) return false;  // nothing else can arrive in the twin
    std::int64_t left = -1;
    if (limit >= 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start).count();
      // Recomputed from the start time on each round, because an iteration may return for
      // something that queues no event. With a limit of 100 and 30 spent, the next timer runs 70
      // ms.
      left = limit - spent;
      if (left <= 0) return false;
    }
    // A timer wakes the blocking iteration when the limit comes first.
    static bool fired = false;
    // The lambda must be a plain C callback and cannot capture, so the flag is static and has to
    // be cleared for each new timer.
    fired = false;
    guint timer = 0;
    if (left >= 0) {
      timer = g_timeout_add(static_cast<guint>(left), [](gpointer) -> gboolean {
        fired = true;
        return G_SOURCE_REMOVE;
      }, nullptr);
    }
    gtk_main_iteration_do(TRUE);
    // A timer that fired has already removed itself, and removing it again would make GLib
    // complain. One still pending must go, or timers would pile up over the rounds.
    if (timer != 0 && !fired) g_source_remove(timer);
  }
}

void SetWaitCapForTest(std::int32_t cap_ms) { S().wait_cap_ms = cap_ms; }

// Takes the oldest event. When the FIFO is empty, event is left unchanged, as in PeekEvent.
bool NextEvent(Event& event) {
  internal::State& s = S();
  if (s.fifo.empty()) return false;
  event = s.fifo.front();
  s.fifo.pop_front();
  return true;
}

bool PeekEvent(Event& event) {
  const internal::State& s = S();
  if (s.fifo.empty()) return false;
  event = s.fifo.front();
  return true;
}

std::size_t PendingEvents() { return S().fifo.size(); }

// Appends without a look at the window or its queue_events setting, so a test can queue any event,
// even without a window.
void InjectEvent(const Event& event) { S().fifo.push_back(event); }

}  // namespace platform::gfx
