// Fonts, text areas, buttons with tooltips and modal message dialogs, as GTK
// widgets or as records of the headless twin.
#include <algorithm>
#include <cstdio>

#include "platform/gfx/module/gfx_internal.h"

namespace platform::gfx {

using internal::ControlKind;
using internal::ControlRec;
using internal::S;

namespace {

// Turns handles into records held in the shared state S() and runs fonts, text areas, buttons and
// message dialogs on them. With GTK a record also carries its widget, and calls go on to that;
// without it the widget pointers stay null and the record's own fields give the answers. A control
// is built as a record first, then AddControl gives it a handle and puts it into its window, and
// only then are signals connected, because they carry the handle. An unknown handle makes setters
// do nothing and getters return 0, false or an empty string. DropControlsOf ends the life of a
// window's controls.
ControlRec* Ctl(Handle control) { return S().controls.Get(control); }

// The text functions look their handle up here, so a button's handle counts as unknown to them
// just as a stale one does.
ControlRec* Area(Handle control) {
  ControlRec* rec = Ctl(control);
  return rec != nullptr && rec->kind == ControlKind::kTextArea ? rec : nullptr;
}

// REC must have a view, so callers test rec.view first. The buffer belongs to the view and is not
// released by the caller.
GtkTextBuffer* BufferOf(const ControlRec& rec) {
  return gtk_text_view_get_buffer(GTK_TEXT_VIEW(rec.view));
}

// The declarations for a font, to be set inside a CSS rule; empty for an unknown handle, which
// leaves the rule without a font. Courier New made with height 15 and weight 400 gives:
// font-family: "Courier New"; font-size: 15px; font-weight: 400;
std::string FontCss(Handle font) {
  const internal::FontRec* f = S().fonts.Get(font);
  if (f == nullptr) return std::string();
  char css[256];
  // Undoes the scaling of FontCreate: a height of 15 was stored as 15 * PANGO_SCALE = 15360 and
  // comes back as 15.
  const int px = pango_font_description_get_size(f->desc) / PANGO_SCALE;
  std::snprintf(css, sizeof css, "font-family: \"%s\"; font-size: %dpx; font-weight: %d;",
                f->face.c_str(), px, static_cast<int>(pango_font_description_get_weight(f->desc)));
  return css;
}

// Rebuilds the whole style from the record, so it is called after creation and again whenever the
// font changes. A record without a widget has nothing to style.
void ApplyStyle(ControlRec& rec) {
  if (rec.widget == nullptr) return;
  const std::string font = FontCss(rec.font);
  if (rec.kind == ControlKind::kTextArea) {
    char css[400];
    // Two hex digits for each colour part, padded with a zero: 192, 192, 8 becomes #c0c008. Both
    // the textview and its inner text node are named, since the text node is styled separately and
    // lies over the view.
    std::snprintf(css, sizeof css,
                  "textview, textview text { background-color: #%02x%02x%02x; color: #000000; %s }",
                  rec.background.r, rec.background.g, rec.background.b, font.c_str());
    internal::SetWidgetCss(rec.view, css);
  } else {
    // Buttons as small as their label asks, so that the owner's sizes hold.
    const std::string css =
        "button { min-height: 0; min-width: 0; padding: 0 2px; } button, button label { " + font + " }";
    internal::SetWidgetCss(rec.widget, css);
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(rec.widget));
    if (label != nullptr) internal::SetWidgetCss(label, "label { " + font + " }");
  }
}

// DATA is the handle itself, not a pointer to the record, so a signal that comes after the record
// has gone finds null and does nothing. The callback is the last use of rec, which lets it drop
// this very control.
void OnClicked(GtkButton*, gpointer data) {
  const Handle handle = static_cast<Handle>(GPOINTER_TO_INT(data));
  const ControlRec* rec = Ctl(handle);
  if (rec != nullptr && rec->on_click != nullptr) rec->on_click(rec->context, handle);
}

// Only notes the state of the left button for ButtonHeldDown. Returning FALSE passes the event on
// to GTK's own handler; with TRUE the button would never see the press and "clicked" would not
// follow.
gboolean OnButtonPress(GtkWidget*, GdkEventButton* e, gpointer data) {
  ControlRec* rec = Ctl(static_cast<Handle>(GPOINTER_TO_INT(data)));
  if (rec != nullptr && e->button == 1) rec->held_down = e->type == GDK_BUTTON_PRESS;
  return FALSE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* e, gpointer data) {
  ControlRec* rec = Ctl(static_cast<Handle>(GPOINTER_TO_INT(data)));
  if (rec != nullptr && e->button == 1) rec->held_down = false;
  return FALSE;
}

// Serves both key press and key release. TRUE stops the event before the view handles it, FALSE
// lets it through. The flag is read at each event, so TextSwallowReturn takes effect on an area
// that already exists.
gboolean OnAreaKey(GtkWidget*, GdkEventKey* e, gpointer data) {
  const ControlRec* rec = Ctl(static_cast<Handle>(GPOINTER_TO_INT(data)));
  const bool is_return = e->keyval == GDK_KEY_Return || e->keyval == GDK_KEY_KP_Enter;
  return rec != nullptr && rec->swallow_return && is_return ? TRUE : FALSE;
}

// Takes ownership of the record and ties it to its window: the store keeps the record, the
// window's list keeps the handle for DropControlsOf. Returns 0 when the window is unknown or
// already being destroyed, and the record then ends with this call.
Handle AddControl(Handle window, std::unique_ptr<ControlRec> rec) {
  internal::WindowRec* win = S().windows.Get(window);
  if (win == nullptr || win->destroying) return 0;
  rec->window = window;
  // Taken before the move, after which rec is empty.
  ControlRec* raw = rec.get();
  const Handle handle = S().controls.Add(std::move(rec));
  win->controls.push_back(handle);
  if (raw->widget != nullptr) {
    // Every control starts at the corner of the layout; ControlPlace moves it from there. show_all
    // also shows the children, such as the text view inside its scrolled window.
    gtk_layout_put(GTK_LAYOUT(win->layout), raw->widget, 0, 0);
    gtk_widget_show_all(raw->widget);
  }
  return handle;
}

// The GTK iterator at character offset OFFSET, clamped to the text.
GtkTextIter IterAt(GtkTextBuffer* buffer, std::int32_t offset) {
  GtkTextIter it;
  // A negative offset is raised to 0 because GTK reads -1 as the end of the text; one past the end
  // already gives the end iterator.
  gtk_text_buffer_get_iter_at_offset(buffer, &it, std::max(offset, 0));
  return it;
}

}  // namespace

namespace internal {
// The list is emptied after its records are removed, so the window keeps no handles that lead
// nowhere.
void DropControlsOf(WindowRec& window) {
  for (Handle h : window.controls) S().controls.Remove(h);
  window.controls.clear();
}
}  // namespace internal

// --- Fonts -------------------------------------------------------------------

Handle FontCreate(std::string_view face, std::int32_t pixel_height, std::int32_t weight,
                  bool italic) {
  // A height below 1 gives no font, and the caller gets handle 0.
  if (pixel_height < 1) return 0;
  auto rec = std::make_unique<internal::FontRec>();
  rec->face = std::string(face);
  rec->desc = pango_font_description_new();
  pango_font_description_set_family(rec->desc, rec->face.c_str());
  // An absolute size is in device units, not points, so the pixel height holds whatever the
  // screen's resolution is. Pango counts in 1/1024 of a unit: 15 pixels are stored as 15360.
  pango_font_description_set_absolute_size(rec->desc, pixel_height * PANGO_SCALE);
  // A weight of 0 or less means no particular weight, and becomes the normal 400.
  pango_font_description_set_weight(rec->desc, static_cast<PangoWeight>(weight > 0 ? weight : 400));
  pango_font_description_set_style(rec->desc, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return S().fonts.Add(std::move(rec));
}

// Controls that use the font keep its handle number, and nothing here restyles them.
void FontDestroy(Handle font) { S().fonts.Remove(font); }

// METRICS is left untouched when the font is unknown.
bool FontGetMetrics(Handle font, FontMetrics& metrics) {
  const internal::FontRec* f = S().fonts.Get(font);
  if (f == nullptr) return false;
  PangoContext* context = pango_layout_get_context(internal::MeasureLayout());
  PangoFontMetrics* m = pango_context_get_metrics(context, f->desc, nullptr);
  // Pango units are rounded to the nearest pixel: 12800 units are 12.5 pixels and give 13.
  metrics.ascent = PANGO_PIXELS(pango_font_metrics_get_ascent(m));
  metrics.descent = PANGO_PIXELS(pango_font_metrics_get_descent(m));
  // Summed from the rounded parts, so that ascent plus descent is exactly the height; rounding the
  // sum by itself could differ by a pixel.
  metrics.height = metrics.ascent + metrics.descent;
  metrics.external_leading = 0;
  metrics.average_width = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m));
  // The larger of Pango's approximate character and digit widths, so it is never below the
  // average. A single wide glyph can still exceed it.
  metrics.max_width = std::max(metrics.average_width,
                               PANGO_PIXELS(pango_font_metrics_get_approximate_digit_width(m)));
  pango_font_metrics_unref(m);
  return true;
}

bool FontTextExtent(Handle font, std::string_view text, std::int32_t& width, std::int32_t& height) {
  const internal::FontRec* f = S().fonts.Get(font);
  if (f == nullptr) return false;
  PangoLayout* layout = internal::MeasureLayout();
  // Font and text are both set before measuring, so nothing put on the layout earlier has a part
  // in the result.
  pango_layout_set_font_description(layout, f->desc);
  const std::string utf8 = internal::ToUtf8(text);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  PangoRectangle logical;
  // The logical rectangle, not the ink, is measured: spaces at the ends count, and an empty text
  // still has the height of a line.
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  width = logical.width;
  height = logical.height;
  return true;
}

// The family Pango really loads for the font, which may be a substitute when the wanted face is
// not installed. Empty when the handle is unknown or no font can be loaded.
std::string FontResolvedFamily(Handle font) {
  const internal::FontRec* f = S().fonts.Get(font);
  if (f == nullptr) return std::string();
  PangoContext* context = pango_layout_get_context(internal::MeasureLayout());
  PangoFont* loaded = pango_context_load_font(context, f->desc);
  if (loaded == nullptr) return std::string();
  PangoFontDescription* real = pango_font_describe(loaded);
  // Copied into a string before the description is freed, since the name belongs to the
  // description.
  std::string family = pango_font_description_get_family(real) != nullptr
                           ? pango_font_description_get_family(real) : "";
  pango_font_description_free(real);
  g_object_unref(loaded);
  return family;
}

// --- Controls ------------------------------------------------------------------

void ControlPlace(Handle control, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  ControlRec* rec = Ctl(control);
  if (rec == nullptr) return;
  // A negative size counts as 0 in the record, while the widget is asked for at least 1 pixel, as
  // GTK would read -1 as the natural size. For x = 10 and w = -5 the rectangle runs from 10 to 10
  // and the widget is 1 wide.
  rec->rect = Rect{x, y, x + std::max(w, 0), y + std::max(h, 0)};
  if (rec->widget != nullptr) {
    internal::WindowRec* win = S().windows.Get(rec->window);
    gtk_widget_set_size_request(rec->widget, std::max(w, 1), std::max(h, 1));
    if (win != nullptr) gtk_layout_move(GTK_LAYOUT(win->layout), rec->widget, x, y);
  }
}

void ControlShow(Handle control, bool visible) {
  ControlRec* rec = Ctl(control);
  if (rec == nullptr) return;
  rec->visible = visible;
  if (rec->widget != nullptr) gtk_widget_set_visible(rec->widget, visible);
}

// Tells what ControlShow last stored, not whether the control can be seen: the state of its window
// plays no part.
bool ControlVisible(Handle control) {
  const ControlRec* rec = Ctl(control);
  return rec != nullptr && rec->visible;
}

bool ControlRect(Handle control, Rect& rect) {
  const ControlRec* rec = Ctl(control);
  if (rec == nullptr) return false;
  rect = rec->rect;
  return true;
}

void ControlSetFont(Handle control, Handle font) {
  ControlRec* rec = Ctl(control);
  if (rec == nullptr) return;
  // The handle is stored unchecked. With 0 or an unknown font FontCss is empty, and the control
  // falls back to the font of its theme.
  rec->font = font;
  ApplyStyle(*rec);
}

Handle ControlFont(Handle control) {
  const ControlRec* rec = Ctl(control);
  return rec != nullptr ? rec->font : 0;
}

Handle ControlWindow(Handle control) {
  const ControlRec* rec = Ctl(control);
  return rec != nullptr ? rec->window : 0;
}

void ControlSetTooltip(Handle control, std::string_view text) {
  ControlRec* rec = Ctl(control);
  if (rec == nullptr) return;
  rec->tooltip = std::string(text);
  if (rec->widget != nullptr) {
    const std::string utf8 = internal::ToUtf8(text);
    // A null text takes the tooltip away.
    gtk_widget_set_tooltip_text(rec->widget, text.empty() ? nullptr : utf8.c_str());
  }
}

std::string ControlTooltip(Handle control) {
  const ControlRec* rec = Ctl(control);
  return rec != nullptr ? rec->tooltip : std::string();
}

// Makes a read-only area that does not wrap. Under GTK the scrolled window is the widget that gets
// placed and shown, while the view inside it holds the text and gets the style and the key
// signals.
Handle TextAreaCreate(Handle window, Rgb background) {
  auto rec = std::make_unique<ControlRec>();
  rec->kind = ControlKind::kTextArea;
  rec->background = background;
  if (internal::Gtk()) {
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_ALWAYS, GTK_POLICY_ALWAYS);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    // Scroll bars that stay, as the text window's edit control has them.
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled), FALSE);
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_NONE);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    rec->widget = scrolled;
    rec->view = view;
  }
  ControlRec* raw = rec.get();
  const Handle handle = AddControl(window, std::move(rec));
  // raw may be used only when the handle is not 0; otherwise AddControl has already let the record
  // go.
  if (handle != 0) ApplyStyle(*raw);
  if (handle != 0 && raw->view != nullptr) {
    g_signal_connect(raw->view, "key-press-event", G_CALLBACK(OnAreaKey), GINT_TO_POINTER(handle));
    g_signal_connect(raw->view, "key-release-event", G_CALLBACK(OnAreaKey), GINT_TO_POINTER(handle));
  }
  return handle;
}

void TextSwallowReturn(Handle area) {
  ControlRec* rec = Area(area);
  if (rec != nullptr) rec->swallow_return = true;
}

bool TextSwallowsReturn(Handle area) {
  const ControlRec* rec = Area(area);
  return rec != nullptr && rec->swallow_return;
}

// The widget counts characters, the record the bytes of its stored string. Offsets in TextReplace
// and TextSelect are clamped to this length.
std::int32_t TextLength(Handle area) {
  const ControlRec* rec = Area(area);
  if (rec == nullptr) return 0;
  if (rec->view != nullptr) return gtk_text_buffer_get_char_count(BufferOf(*rec));
  return static_cast<std::int32_t>(rec->text.size());
}

std::string TextGet(Handle area) {
  const ControlRec* rec = Area(area);
  if (rec == nullptr) return std::string();
  // With a view its buffer is the text. rec->text then holds only what the last TextSet gave, as
  // TextReplace changes the buffer alone.
  if (rec->view == nullptr) return rec->text;
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(BufferOf(*rec), &start, &end);
  gchar* text = gtk_text_buffer_get_text(BufferOf(*rec), &start, &end, TRUE);
  std::string out = internal::FromUtf8(text);
  g_free(text);
  return out;
}

void TextSet(Handle area, std::string_view text) {
  ControlRec* rec = Area(area);
  if (rec == nullptr) return;
  rec->text = std::string(text);
  // New text puts selection and scroll position back to the start, as offsets and lines of the old
  // text mean nothing in it.
  rec->sel_start = rec->sel_end = 0;
  rec->first_line = 0;
  if (rec->view != nullptr) {
    const std::string utf8 = internal::ToUtf8(text);
    gtk_text_buffer_set_text(BufferOf(*rec), utf8.data(), static_cast<int>(utf8.size()));
  }
}

void TextReplace(Handle area, std::int32_t start, std::int32_t end, std::string_view text) {
  ControlRec* rec = Area(area);
  if (rec == nullptr) return;
  const std::int32_t length = TextLength(area);
  // START is clamped first because it is the lower bound for END. With a length of 10, start 8 and
  // end 3 become 8 and 8: nothing is deleted and the text goes in at 8.
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  if (rec->view != nullptr) {
    GtkTextBuffer* buffer = BufferOf(*rec);
    GtkTextIter a = IterAt(buffer, start), b = IterAt(buffer, end);
    gtk_text_buffer_delete(buffer, &a, &b);
    // Changing the buffer invalidates iterators, so the place is looked up again. The offset still
    // holds, since only text behind it was deleted.
    GtkTextIter at = IterAt(buffer, start);
    const std::string utf8 = internal::ToUtf8(text);
    gtk_text_buffer_insert(buffer, &at, utf8.data(), static_cast<int>(utf8.size()));
    return;
  }
  rec->text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text);
  // The caret ends after the inserted text, as in an edit control.
  rec->sel_start = rec->sel_end = start + static_cast<std::int32_t>(text.size());
}

void TextSelection(Handle area, std::int32_t& start, std::int32_t& end) {
  const ControlRec* rec = Area(area);
  // Set before any return, so the caller gets 0 and 0 for an unknown area. With nothing selected
  // both are the caret's offset.
  start = end = 0;
  if (rec == nullptr) return;
  if (rec->view == nullptr) {
    start = rec->sel_start;
    end = rec->sel_end;
    return;
  }
  GtkTextIter a, b;
  gtk_text_buffer_get_selection_bounds(BufferOf(*rec), &a, &b);
  start = gtk_text_iter_get_offset(&a);
  end = gtk_text_iter_get_offset(&b);
}

void TextSelect(Handle area, std::int32_t start, std::int32_t end) {
  ControlRec* rec = Area(area);
  if (rec == nullptr) return;
  const std::int32_t length = TextLength(area);
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  if (rec->view != nullptr) {
    GtkTextBuffer* buffer = BufferOf(*rec);
    GtkTextIter a = IterAt(buffer, start), b = IterAt(buffer, end);
    // The first iterator is where the caret goes, the second the fixed end of the selection:
    // selecting 2 to 5 leaves the caret at 5. START may be greater than END; the record below
    // stores the pair in order.
    gtk_text_buffer_select_range(buffer, &b, &a);
    return;
  }
  rec->sel_start = std::min(start, end);
  rec->sel_end = std::max(start, end);
}

std::int32_t TextLineCount(Handle area) {
  const ControlRec* rec = Area(area);
  if (rec == nullptr) return 0;
  if (rec->view != nullptr) return gtk_text_buffer_get_line_count(BufferOf(*rec));
  // CR LF, a lone LF and a lone CR each end a line.
  std::int32_t lines = 1;
  for (std::size_t i = 0; i < rec->text.size(); ++i) {
    if (rec->text[i] == '\r') {
      ++lines;
      // Steps over the LF of a CR LF pair so that it is not counted again: "a\r\nb\rc" gives 3
      // lines.
      if (i + 1 < rec->text.size() && rec->text[i + 1] == '\n') ++i;
    } else if (rec->text[i] == '\n') {
      ++lines;
    }
  }
  return lines;
}

std::int32_t TextFirstVisibleLine(Handle area) {
  const ControlRec* rec = Area(area);
  if (rec == nullptr) return 0;
  // Without a view this is the line last given to TextScrollTo, or 0 after TextSet.
  if (rec->view == nullptr) return rec->first_line;
  GdkRectangle visible;
  gtk_text_view_get_visible_rect(GTK_TEXT_VIEW(rec->view), &visible);
  GtkTextIter it;
  gtk_text_view_get_line_at_y(GTK_TEXT_VIEW(rec->view), &it, visible.y, nullptr);
  return gtk_text_iter_get_line(&it);
}

void TextScrollTo(Handle area, std::int32_t line) {
  ControlRec* rec = Area(area);
  if (rec == nullptr) return;
  // Lines count from 0, so for 10 lines a request for 25 becomes 9. The inner max keeps the upper
  // bound from falling below 0.
  line = std::clamp(line, 0, std::max(TextLineCount(area) - 1, 0));
  rec->first_line = line;
  if (rec->view == nullptr) return;
  GtkTextBuffer* buffer = BufferOf(*rec);
  GtkTextIter it;
  gtk_text_buffer_get_iter_at_line(buffer, &it, line);
  // One named mark per buffer is made on first use and then moved, so repeated scrolling does not
  // pile up marks. A mark, unlike an iterator, stays valid when the text changes before the
  // scrolling is done.
  GtkTextMark* mark = gtk_text_buffer_get_mark(buffer, "nivro-scroll");
  if (mark == nullptr) {
    mark = gtk_text_buffer_create_mark(buffer, "nivro-scroll", &it, TRUE);
  } else {
    gtk_text_buffer_move_mark(buffer, mark, &it);
  }
  // Scrolled once the view has laid the text out.
  gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(rec->view), mark, 0.0, TRUE, 0.0, 0.0);
}

// ON_CLICK may be null. CONTEXT is handed back as it is, so it must stay valid for as long as the
// button can be clicked. Returns 0 when the window cannot take a control.
Handle ButtonCreate(Handle window, std::string_view label, void (*on_click)(void*, Handle),
                    void* context) {
  auto rec = std::make_unique<ControlRec>();
  rec->kind = ControlKind::kButton;
  rec->label = std::string(label);
  rec->on_click = on_click;
  rec->context = context;
  if (internal::Gtk()) {
    const std::string utf8 = internal::ToUtf8(label);
    // This constructor takes the label literally: an underscore is shown and does not make a
    // shortcut key.
    rec->widget = gtk_button_new_with_label(utf8.c_str());
  }
  ControlRec* raw = rec.get();
  const Handle handle = AddControl(window, std::move(rec));
  if (handle != 0 && raw->widget != nullptr) {
    g_signal_connect(raw->widget, "clicked", G_CALLBACK(OnClicked), GINT_TO_POINTER(handle));
    g_signal_connect(raw->widget, "button-press-event", G_CALLBACK(OnButtonPress), GINT_TO_POINTER(handle));
    g_signal_connect(raw->widget, "button-release-event", G_CALLBACK(OnButtonRelease),
                     GINT_TO_POINTER(handle));
    ApplyStyle(*raw);
  }
  return handle;
}

std::string ButtonLabel(Handle button) {
  const ControlRec* rec = Ctl(button);
  return rec != nullptr && rec->kind == ControlKind::kButton ? rec->label : std::string();
}

bool ButtonHeldDown(Handle button) {
  const ControlRec* rec = Ctl(button);
  return rec != nullptr && rec->kind == ControlKind::kButton && rec->held_down;
}

// Sets the flag that the mouse handlers set; no event is sent and no click follows.
void HoldButtonForTest(Handle button, bool hold_down) {
  ControlRec* rec = Ctl(button);
  if (rec != nullptr && rec->kind == ControlKind::kButton) rec->held_down = hold_down;
}

void ClickButtonForTest(Handle button) {
  const ControlRec* rec = Ctl(button);
  if (rec == nullptr || rec->kind != ControlKind::kButton) return;
  if (rec->widget != nullptr) {
    // Emits "clicked", so the test goes through OnClicked as a real click does. Without a widget
    // the callback is called directly.
    gtk_button_clicked(GTK_BUTTON(rec->widget));
  } else if (rec->on_click != nullptr) {
    rec->on_click(rec->context, button);
  }
}

// --- Dialogs -------------------------------------------------------------------

DialogAnswer MessageDialog(std::string_view caption, std::string_view text, DialogIcon icon,
                           DialogButtons buttons) {
  internal::State& s = S();
  const std::int32_t count = s.last_dialog.count + 1;
  // Recorded before the dialog runs, so a test can look at it while the dialog is still open. The
  // count is read from the old record first, since the whole record is replaced.
  s.last_dialog = DialogRecord{std::string(caption), std::string(text), icon, buttons, count};
  const DialogAnswer fallback = buttons == DialogButtons::kOk ? DialogAnswer::kOk : DialogAnswer::kNo;
  // Without GTK nothing is shown and the call returns at once. An answer set by a test stays in
  // force for later dialogs too; otherwise the fallback is OK, or No for a question.
  if (!internal::Gtk()) return s.dialog_answer_set ? s.dialog_answer : fallback;
  GtkMessageType type = GTK_MESSAGE_OTHER;
  switch (icon) {
    case DialogIcon::kNone: type = GTK_MESSAGE_OTHER; break;
    case DialogIcon::kInformation: type = GTK_MESSAGE_INFO; break;
    case DialogIcon::kWarning: type = GTK_MESSAGE_WARNING; break;
    case DialogIcon::kError: type = GTK_MESSAGE_ERROR; break;
    case DialogIcon::kQuestion: type = GTK_MESSAGE_QUESTION; break;
  }
  const std::string body = internal::ToUtf8(text);
  // The text goes in as an argument of "%s", so a percent sign in it, as in "100% done", is shown
  // and not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      nullptr, GTK_DIALOG_MODAL, type,
      buttons == DialogButtons::kOk ? GTK_BUTTONS_OK : GTK_BUTTONS_YES_NO, "%s", body.c_str());
  const std::string title = internal::ToUtf8(caption);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // GTK 3 shows no picture for the message type by itself.
  const char* icon_name = nullptr;
  switch (icon) {
    case DialogIcon::kNone: break;
    case DialogIcon::kInformation: icon_name = "dialog-information"; break;
    case DialogIcon::kWarning: icon_name = "dialog-warning"; break;
    case DialogIcon::kError: icon_name = "dialog-error"; break;
    case DialogIcon::kQuestion: icon_name = "dialog-question"; break;
  }
  if (icon_name != nullptr) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* image = gtk_image_new_from_icon_name(icon_name, GTK_ICON_SIZE_DIALOG);
    gtk_widget_show(image);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), image);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  // A question has No as its default, so pressing Return without choosing does not agree to
  // anything.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog),
                                  buttons == DialogButtons::kOk ? GTK_RESPONSE_OK : GTK_RESPONSE_NO);
  // Under a test's wait cap the dialog closes itself at the cap, so a test
  // whose simulated key press went astray fails instead of waiting for ever.
  guint cap_source = 0;
  // A negative cap means none; 0 closes the dialog as soon as its loop handles the timer.
  if (s.wait_cap_ms >= 0) {
    cap_source = g_timeout_add(
        static_cast<guint>(s.wait_cap_ms),
        [](gpointer data) -> gboolean {
          S().last_dialog.closed_by_cap = true;
          gtk_dialog_response(GTK_DIALOG(data), GTK_RESPONSE_DELETE_EVENT);
          return G_SOURCE_REMOVE;
        },
        dialog);
  }
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  // A timer that has fired removed itself, and GLib complains when a source is removed twice. One
  // that has not fired must go before the dialog is destroyed, as it holds a pointer to it.
  if (cap_source != 0 && !s.last_dialog.closed_by_cap) g_source_remove(cap_source);
  gtk_widget_destroy(dialog);
  Pump();
  // With only an OK button, closing the window also counts as OK. For a question only a press of
  // Yes gives kYes; closing the window, Escape and the cap all give kNo.
  if (buttons == DialogButtons::kOk) return DialogAnswer::kOk;
  return response == GTK_RESPONSE_YES ? DialogAnswer::kYes : DialogAnswer::kNo;
}

// Returns a copy, which later dialogs do not change. Comparing counts shows whether another dialog
// has come up in between.
DialogRecord LastDialogForTest() { return S().last_dialog; }

void SetDialogAnswerForTest(DialogAnswer answer) {
  S().dialog_answer = answer;
  // A flag of its own is needed because the answer's value alone cannot say that none was set.
  // Only the path without GTK reads it.
  S().dialog_answer_set = true;
}

}  // namespace platform::gfx
