// Shared state of the window and drawing layer: the handle tables and the
// back end. Only the layer's own sources include this header (it holds GTK
// and Cairo types).
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfx/widgets.h"

namespace platform::gfx::internal {

// A table of objects named by handles 1, 2, ...; a handle is never given out
// twice (until ResetForTest), so a stale one finds nothing.
template <typename T>
class Table {
 public:
  Handle Add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return static_cast<Handle>(items_.size());
  }
  T* Get(Handle h) const {
    if (h < 1 || static_cast<std::size_t>(h) > items_.size()) return nullptr;
    return items_[static_cast<std::size_t>(h) - 1].get();
  }
  void Remove(Handle h) {
    if (Get(h) != nullptr) items_[static_cast<std::size_t>(h) - 1].reset();
  }
  std::size_t Size() const { return items_.size(); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

struct SurfaceRec {
  cairo_surface_t* image = nullptr;  // ARGB32
  ~SurfaceRec() {
    if (image != nullptr) cairo_surface_destroy(image);
  }
};

struct FontRec {
  PangoFontDescription* desc = nullptr;
  std::string face;
  ~FontRec() {
    if (desc != nullptr) pango_font_description_free(desc);
  }
};

enum class ControlKind { kTextArea, kButton };

struct ControlRec {
  ControlKind kind = ControlKind::kTextArea;
  Handle window = 0;
  Rect rect;  // client coordinates
  bool visible = true;
  Handle font = 0;
  std::string tooltip;
  // Text area (headless copy of the text; GTK keeps its own buffer).
  Rgb background;
  std::string text;
  std::int32_t sel_start = 0, sel_end = 0, first_line = 0;
  // Button.
  std::string label;
  void (*on_click)(void*, Handle) = nullptr;
  void* context = nullptr;
  bool held_down = false;
  bool swallow_return = false;
  // GTK widgets: the placed widget (scrolled window or button) and the view.
  GtkWidget* widget = nullptr;
  GtkWidget* view = nullptr;
};

struct WindowRec {
  WindowSpec desc;
  Rect outer;                  // last known outer rectangle
  std::int32_t client_w = 0, client_h = 0;
  bool visible = false, minimised = false;
  Handle surface = 0;          // backing surface
  std::vector<Handle> controls;
  GtkWidget* window = nullptr;
  GtkWidget* layout = nullptr;
  GtkWidget* drawing = nullptr;
  bool destroying = false;
};

struct State {
  Backend backend = Backend::kClosed;
  bool headless_requested = false;  // by a test: the twin counts as a display
  bool test_display = false;
  Table<SurfaceRec> surfaces;
  Table<WindowRec> windows;
  Table<ControlRec> controls;
  Table<FontRec> fonts;
  std::deque<Event> fifo;
  std::int32_t wait_cap_ms = -1;
  std::int32_t beeps = 0;
  bool fail_next_window = false;
  std::string clipboard;
  DialogRecord last_dialog;
  bool dialog_answer_set = false;
  DialogAnswer dialog_answer = DialogAnswer::kOk;
  std::int32_t scrollbar_width = 0;  // measured once
};

State& S();
bool Gtk();  // the GTK back end runs

// Text conversions at the GTK boundary: the program's ISO 8859-1 bytes and
// GTK's UTF-8 (a character that 8859-1 lacks becomes '?').
std::string ToUtf8(std::string_view latin1);
std::string FromUtf8(std::string_view utf8);

// A Pango layout for measuring on a scratch context (owned by the layer).
PangoLayout* MeasureLayout();

// Gives the widget a style of its own from a CSS text (replacing an earlier one).
void SetWidgetCss(GtkWidget* widget, const std::string& css);

// Destroys the controls of a window (widgets go with the window).
void DropControlsOf(WindowRec& window);

}  // namespace platform::gfx::internal
