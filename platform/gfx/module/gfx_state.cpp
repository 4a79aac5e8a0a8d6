// The layer's start (GTK or the headless twin), its shared state, the screen's
// facts, beeps and the clipboard.
#include <cstdlib>

#include "platform/gfx/module/gfx_internal.h"

namespace platform::gfx {
namespace internal {

// Picks the back end once and holds the one State object that the functions here read and change.
// Open comes first: until it has chosen GTK, Gtk() is false and the queries give their headless
// answers, such as 96 dpi or the clipboard string kept in State. Under GTK the same queries ask
// the display, and text crosses that boundary through ToUtf8 and FromUtf8. ResetForTest empties
// the tables and test settings between tests but leaves the chosen back end in place.
State& S() {
  static State state;
  return state;
}

bool Gtk() { return S().backend == Backend::kGtk; }

// A byte from 0x80 up becomes two bytes: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29). The
// output can therefore grow past the reserved size.
std::string ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The lead byte gives the length of the sequence, so a longer character yields one '?' and not
    // one per byte: E2 82 AC is skipped as three. A stray continuation byte counts as length 1,
    // which keeps the loop moving.
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len == 2 && i + 1 < utf8.size()) {
      // C3 A9 gives (3 << 6) | 0x29 = 0xE9, which fits; C4 80 gives 0x100, the first code that
      // turns into '?'.
      const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      out += code < 0x100 ? static_cast<char>(code) : '?';
    } else {
      out += '?';
    }
    i += len;
  }
  return out;
}

// Callers share this one layout, so font and text set by an earlier caller are still on it; set
// both before measuring.
PangoLayout* MeasureLayout() {
  static cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  static cairo_t* cr = cairo_create(scratch);
  static PangoLayout* layout = pango_cairo_create_layout(cr);
  return layout;
}

void SetWidgetCss(GtkWidget* widget, const std::string& css) {
  GtkStyleContext* context = gtk_widget_get_style_context(widget);
  auto* old = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget), "nivro-css"));
  // The old provider must leave the style context, or its rules would go on applying beside the
  // new ones.
  if (old != nullptr) gtk_style_context_remove_provider(context, GTK_STYLE_PROVIDER(old));
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The widget keeps the provider alive and releases it when it goes.
  g_object_set_data_full(G_OBJECT(widget), "nivro-css", provider, g_object_unref);
}

}  // namespace internal

using internal::S;
using internal::State;

// The first call decides; later calls return that choice whatever they pass, so UseHeadlessForTest
// has to come before it.
Backend Open(bool allow_display) {
  State& s = S();
  if (s.backend != Backend::kClosed) return s.backend;
  if (s.headless_requested || !allow_display) {
    s.backend = Backend::kHeadless;
    s.test_display = s.headless_requested;
    return s.backend;
  }
  // An empty DISPLAY means none (a test environment clears it that way).
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    s.backend = Backend::kHeadless;
    return s.backend;
  }
  // GTK must not change the locale: numbers are read and written in the C form.
  gtk_disable_setlocale();
  // Window ids and screen grabs are X11's.
  gdk_set_allowed_backends("x11");
  // No accessibility bus is wanted; its absence would only print warnings.
  g_setenv("NO_AT_BRIDGE", "1", FALSE);
  int argc = 0;
  char** argv = nullptr;
  s.backend = gtk_init_check(&argc, &argv) ? Backend::kGtk : Backend::kHeadless;
  return s.backend;
}

Backend CurrentBackend() { return S().backend; }

bool DisplayAvailable() {
  const State& s = S();
  return s.backend == Backend::kGtk || (s.backend == Backend::kHeadless && s.test_display);
}

void UseHeadlessForTest() { S().headless_requested = true; }

// Handles start again from 1 afterwards, so none from before the reset may be kept.
void ResetForTest() {
  State& s = S();
  // The owners of the windows may be gone already: nobody is told.
  for (std::size_t h = s.windows.Size(); h >= 1; --h) {
    internal::WindowRec* rec = s.windows.Get(static_cast<Handle>(h));
    if (rec == nullptr) continue;
    rec->desc.callbacks = WindowCallbacks{};
    WindowDestroy(static_cast<Handle>(h));
  }
  // Pending GTK work runs while the tables still exist; the queue is emptied further down, so
  // events left by this step go too.
  if (s.backend == Backend::kGtk) Pump();
  s.windows.Clear();
  s.controls.Clear();
  s.surfaces.Clear();
  s.fonts.Clear();
  s.fifo.clear();
  s.wait_cap_ms = -1;
  s.beeps = 0;
  s.fail_next_window = false;
  s.clipboard.clear();
  s.last_dialog = DialogRecord{};
  s.dialog_answer_set = false;
}

bool DesktopRect(Rect& desktop) {
  if (!internal::Gtk()) return false;
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return false;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  desktop = Rect{0, 0, gdk_screen_get_width(screen), gdk_screen_get_height(screen)};
  G_GNUC_END_IGNORE_DEPRECATIONS
  return desktop.width() > 0 && desktop.height() > 0;
}

std::int32_t ScreenDpi() {
  if (!internal::Gtk()) return 96;
  GdkScreen* screen = gdk_screen_get_default();
  const double dpi = screen != nullptr ? gdk_screen_get_resolution(screen) : -1;
  // GDK reports -1 when no resolution is set, hence the fallback; otherwise the value is rounded,
  // 120.5 to 121.
  return dpi > 0 ? static_cast<std::int32_t>(dpi + 0.5) : 96;
}

std::int32_t ScrollbarWidth() {
  State& s = S();
  if (!internal::Gtk()) return 17;
  if (s.scrollbar_width == 0) {
    GtkWidget* bar = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, nullptr);
    // A new widget has a floating reference; sinking it makes it ours, to be released after the
    // destroy.
    g_object_ref_sink(bar);
    gint minimum = 0, natural = 0;
    gtk_widget_get_preferred_width(bar, &minimum, &natural);
    gtk_widget_destroy(bar);
    g_object_unref(bar);
    s.scrollbar_width = natural > 0 ? natural : 17;
  }
  return s.scrollbar_width;
}

void Beep(std::int32_t /*frequency*/, std::int32_t /*duration_ms*/) {
  // The X bell has no pitch of its own per call; the beep is the display's.
  ++S().beeps;
  if (internal::Gtk()) gdk_display_beep(gdk_display_get_default());
}

std::int32_t BeepCountForTest() { return S().beeps; }

std::string ClipboardText() {
  if (!internal::Gtk()) return S().clipboard;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // This call runs the main loop while it waits, so other GTK handlers can run before it returns.
  gchar* text = gtk_clipboard_wait_for_text(clipboard);
  if (text == nullptr) return std::string();
  std::string out = internal::FromUtf8(text);
  g_free(text);
  return out;
}

void SetClipboardTextForTest(std::string_view text) {
  S().clipboard = std::string(text);
  if (internal::Gtk()) {
    const std::string utf8 = internal::ToUtf8(text);
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.c_str(), -1);
  }
}

}  // namespace platform::gfx
