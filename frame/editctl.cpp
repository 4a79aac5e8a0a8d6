// Fonts and edit-control routines of the frame's text windows.
#include "frame/editctl.h"

#include <algorithm>

#include "frame/framemain.h"
#include "platform/gfx/widgets.h"

namespace frame {

namespace gfx = platform::gfx;

namespace {

// The fonts, each made once on first use (0 until then).
struct Fonts {
  Handle fixed = 0;         // "Courier New", fixed pitch
  Handle button = 0;        // "MS Sans Serif"
  Handle system_fixed = 0;  // stock fonts of the two families
  Handle ansi_fixed = 0;
  Handle system = 0;
  Handle ansi_variable = 0;
};
// One set serves the whole frame: controls given the same code by the same setter share one
// handle.
Fonts g_fonts;

// One dpi value serves both axes, so the 120 x 120 test in FontPointsFor rests on a single
// reading. Without a desktop, DesktopRectangle falls back to a bottom of 768, which selects the
// sizes for a low screen.
FontPoints ScreenPoints() {
  const Rect desktop = DesktopRectangle();
  const std::int32_t dpi = gfx::ScreenDpi();
  return FontPointsFor(desktop.bottom, dpi, dpi);
}

// A font of POINTS on this screen: the layer takes the em size in pixels.
Handle MakeFont(std::string_view face, std::int32_t points) {
  // FontHeight is negative, so the sign is turned back here: 8 points at 96 dpi give -11, and 11
  // pixels are asked for.
  return gfx::FontCreate(face, -FontHeight(points, gfx::ScreenDpi()), 400, false);
}

// SLOT is a field of g_fonts, filled in place. If creation yields 0 the slot stays 0 and the next
// call tries again.
Handle Once(Handle& slot, std::string_view face, std::int32_t points) {
  if (slot == 0) slot = MakeFont(face, points);
  return slot;
}

}  // namespace

// Only forgets the handles; ResetFrameForTest resets the window layer right after it.
void ResetFontsForTest() { g_fonts = Fonts{}; }

FontPoints FontPointsFor(std::int32_t desktop_bottom, std::int32_t dpi_x, std::int32_t dpi_y) {
  FontPoints p;
  const bool tall = desktop_bottom >= 1025;
  p.fixed = tall && dpi_x == 120 && dpi_y == 120 ? 7 : 8;
  // Height alone decides the button size: bottom 1200 at 96 dpi gives fixed 8 but button 9.
  p.button = tall ? 9 : 8;
  return p;
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  const std::int64_t p = std::int64_t{a} * b;
  // Half the divisor is added to the magnitude and the sign put back afterwards, so ties round
  // away from zero. For 8 * 96 / 72: (768 + 36) / 72 = 11, and -8 gives -11.
  const std::int64_t half = (c > 0 ? c : -c) / 2;
  const std::int64_t q = ((p < 0) != (c < 0)) ? -((std::llabs(p) + half) / std::llabs(c))
                                              : (std::llabs(p) + half) / std::llabs(c);
  return static_cast<std::int32_t>(q);
}

std::int32_t FontHeight(std::int32_t points, std::int32_t dpi) { return -MulDiv(points, dpi, 72); }

void SetFixedFont(Handle control, std::int32_t code) {
  Handle font = 0;
  switch (code) {
    // The size counts only while the slot is 0; a later change of screen leaves the font as first
    // made.
    case 'C': font = Once(g_fonts.fixed, "Courier New", ScreenPoints().fixed); break;
    case 'S': font = Once(g_fonts.system_fixed, "Monospace", 12); break;
    case 'A': font = Once(g_fonts.ansi_fixed, "Courier", 10); break;
    default: return;
  }
  gfx::ControlSetFont(control, font);
}

// Codes 'S' and 'A' fill other slots here than they do in SetFixedFont.
void SetButtonFont(Handle control, std::int32_t code) {
  Handle font = 0;
  switch (code) {
    case 'V': font = Once(g_fonts.button, "MS Sans Serif", ScreenPoints().button); break;
    case 'S': font = Once(g_fonts.system, "Sans", 10); break;
    case 'A': font = Once(g_fonts.ansi_variable, "Sans", 8); break;
    default: return;
  }
  gfx::ControlSetFont(control, font);
}

Cell CharacterCell(Handle control) {
  const Handle font = gfx::ControlFont(control);
  std::int32_t w = 0, h = 0;
  // The sample has 16 characters and the division truncates: an extent of 135 gives width 8.
  if (gfx::FontTextExtent(font, "abcdefghIJKLMNOP", w, h) && w > 0) return Cell{w / 16, h};
  gfx::FontMetrics m;
  if (!gfx::FontGetMetrics(font, m)) return Cell{};
  // Equal average and maximum widths mean a fixed pitch, taken as it is; otherwise the average is
  // widened by a tenth, 10 becoming 11.
  const std::int32_t width =
      m.average_width == m.max_width ? m.average_width : static_cast<std::int32_t>(1.1 * m.average_width);
  return Cell{width, m.height + m.external_leading};
}

std::int32_t TextWidth(Handle control, std::string_view text) {
  if (text.empty()) return 0;
  std::int32_t w = 0, h = 0;
  return gfx::FontTextExtent(gfx::ControlFont(control), text, w, h) ? w : 0;
}

Handle TooltipCreate(Handle parent) { return parent; }

void TooltipAdd(Handle /*tooltip*/, Handle /*window*/, Handle tool, std::string_view text,
                bool /*centred*/) {
  gfx::ControlSetTooltip(tool, text);
}

void TooltipRemove(Handle /*tooltip*/, Handle tool) { gfx::ControlSetTooltip(tool, ""); }

runtime::String WholeText(Handle edit) {
  const std::string text = gfx::TextGet(edit);
  if (text.empty()) return runtime::String();
  return runtime::String::copy_of(text);
}

runtime::String SelectedText(Handle edit) {
  std::int32_t start = 0, end = 0;
  gfx::TextSelection(edit, start, end);
  // Also keeps the length below from going negative before its cast to an unsigned type.
  if (end <= start) return runtime::String();
  const std::string text = gfx::TextGet(edit);
  return runtime::String::copy_of(std::string_view(text).substr(
      static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

std::int32_t LineCount(Handle edit) { return gfx::TextLineCount(edit); }

std::int32_t VisibleLines(Handle edit) {
  gfx::Rect rect;
  gfx::FontMetrics m;
  if (!gfx::ControlRect(edit, rect) || !gfx::FontGetMetrics(gfx::ControlFont(edit), m)) return 0;
  // At least 1, so the division below cannot be by zero. A partly visible last line is not
  // counted: 100 pixels at 15 a line give 6.
  const std::int32_t line = std::max(m.height + m.external_leading, 1);
  return rect.height() / line;
}

void ScrollToLine(Handle edit, std::int32_t n) {
  // The control's own scroll runs by n - first visible line.
  gfx::TextScrollTo(edit, n);
}

std::string ConvertLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Looks back in the input, not in the output, so existing CR LF pairs pass unchanged while
    // both LFs of an empty line get a CR.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

void EditAppend(Handle edit, std::string_view text, std::int32_t limit) {
  const std::string converted = ConvertLineFeeds(text);
  // Counted after conversion, so the added CRs use up the limit too.
  const auto n = static_cast<std::int32_t>(converted.size());
  const std::int32_t c = gfx::TextLength(edit);
  if (c == 0 || (limit > 0 && limit <= n)) {
    gfx::TextSet(edit, converted);
  } else {
    if (limit > 0 && std::int64_t{c} + n > limit) {
      // Delete the older text up to a line end at or after the middle.
      const std::string present = gfx::TextGet(edit);
      // With 100 characters present, 30 new and a limit of 120, the search starts at 50; an LF at
      // 57 cuts 58 and leaves 42. With no LF in the second half, all the old text goes.
      const std::size_t lf = present.find('\n', static_cast<std::size_t>(c / 2));
      const std::int32_t cut = lf == std::string::npos ? c : static_cast<std::int32_t>(lf) + 1;
      gfx::TextReplace(edit, 0, cut, "");
    }
    // Read again because the cut may have shortened the text.
    const std::int32_t end = gfx::TextLength(edit);
    gfx::TextReplace(edit, end, end, converted);
    gfx::TextSelect(edit, end + n, end + n);
  }
  const Handle window = gfx::ControlWindow(edit);
  if (!gfx::WindowVisible(window)) gfx::WindowShow(window, gfx::Show::kNormal);
  const std::int32_t lines = LineCount(edit);
  const std::int32_t visible = VisibleLines(edit);
  if (visible > 0 && lines > visible) ScrollToLine(edit, lines - visible);
}

// The held-down state is kept by the pump's handlers: a press that has just
// come is seen only after the pending messages ran.
bool StopPeek(Handle button) {
  // Pending handlers run inside this call, so callers must expect frame state to have changed on
  // return.
  gfx::Pump();
  return gfx::ButtonHeldDown(button);
}

void SubclassEdit(Handle edit) { gfx::TextSwallowReturn(edit); }

}  // namespace frame
