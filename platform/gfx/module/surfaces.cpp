// Drawing surfaces: Cairo ARGB32 images, their drawing operations, PNG files
// and the pixel statistics that tests judge pictures by.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/module/gfx_internal.h"
#include "platform/osfile.h"

namespace platform::gfx {

using internal::S;
using internal::SurfaceRec;

namespace {

// Keeps pictures as Cairo ARGB32 images behind handles and draws on them, either through a Cairo
// context made for the one call or straight into the pixel memory. Each public call resolves its
// handle with ImageOf first, and a stale handle makes it do nothing or report failure; DrawText
// then still measures. New images enter the table through Adopt, which turns a Cairo error into
// handle 0. Code that touches pixel memory flushes the image before and, after writing, marks it
// dirty, so that Cairo's view and the bytes agree. PNG data passes through the two stream
// callbacks, which carry a descriptor and a position.
constexpr std::int32_t kMaxSide = 16384;

// The pointer is borrowed: the table's record owns the image, so it must not be destroyed here or
// kept past SurfaceDestroy.
cairo_surface_t* ImageOf(Handle surface) {
  SurfaceRec* rec = S().surfaces.Get(surface);
  return rec != nullptr ? rec->image : nullptr;
}

void SetColour(cairo_t* cr, Rgb c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void SetPen(cairo_t* cr, const Pen& pen) {
  SetColour(cr, pen.colour);
  const double w = pen.width < 1 ? 1 : pen.width;
  cairo_set_line_width(cr, w);
  // Butt caps end each dash at its exact length; square or round caps would reach into the gaps
  // and close up a dotted line.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Dash lengths grow with the width, as a wide dotted pen keeps its look.
  const double u = 2 * w;
  std::vector<double> dashes;
  switch (pen.dash) {
    case Dash::kSolid: break;
    case Dash::kDotted: dashes = {u, u}; break;
    case Dash::kDashed: dashes = {4 * u, 2 * u}; break;
    case Dash::kDashDot: dashes = {4 * u, u, u, u}; break;
    case Dash::kDashDotDot: dashes = {4 * u, u, u, u, u, u}; break;
  }
  // A solid pen leaves the list empty, and a count of 0 switches dashing off.
  cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
}

// One pixel as stored in ARGB32 (premultiplied; every pixel here is opaque).
Rgb Unpack(std::uint32_t p) {
  return Rgb{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
             static_cast<std::uint8_t>(p)};
}
// Red is in the high byte below alpha: 0x12, 0x34, 0x56 pack to 0xFF123456. Cairo stores ARGB32 as
// native 32-bit words, so this holds on either byte order.
std::uint32_t Pack(Rgb c) {
  return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Calls F(x, y, pixel) for every pixel of IMAGE.
template <typename F>
void ForEachPixel(cairo_surface_t* image, F f) {
  cairo_surface_flush(image);
  const int w = cairo_image_surface_get_width(image);
  const int h = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  for (int y = 0; y < h; ++y) {
    // The stride is in bytes and may be more than 4 * w, so the row is found on the byte pointer
    // before the cast to pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) f(x, y, row[x]);
  }
}

cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
  auto* pos = static_cast<std::pair<int, std::int64_t>*>(closure);
  const auto bytes = std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), length);
  if (OsPwrite(pos->first, bytes, pos->second, nullptr) < 0) return CAIRO_STATUS_WRITE_ERROR;
  pos->second += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t ReadFromFd(void* closure, unsigned char* data, unsigned int length) {
  auto* pos = static_cast<std::pair<int, std::int64_t>*>(closure);
  const auto bytes = std::span<std::byte>(reinterpret_cast<std::byte*>(data), length);
  const std::int64_t n = OsPread(pos->first, bytes, pos->second, nullptr);
  // Cairo asks for exact lengths, so a short read means the file ends too early and the PNG is
  // refused.
  if (n != static_cast<std::int64_t>(length)) return CAIRO_STATUS_READ_ERROR;
  pos->second += n;
  return CAIRO_STATUS_SUCCESS;
}

// Takes over the image in both outcomes: a good one goes to the table, a failed one is destroyed.
// Cairo reports failure by an image in an error state and not by null, hence the status check.
Handle Adopt(cairo_surface_t* image) {
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return 0;
  }
  auto rec = std::make_unique<SurfaceRec>();
  rec->image = image;
  return S().surfaces.Add(std::move(rec));
}

// The path through POINTS (at least one), through pixel centres: an integer point lies
// in the middle of its pixel.
void TracePoints(cairo_t* cr, std::span<const Point> points) {
  // A line of width 1 along y = 3 runs at 3.5 and fills just row 3; at 3.0 it would spread in half
  // tones over rows 2 and 3.
  cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
}

}  // namespace

namespace internal {
// Writes IMAGE as PNG to PATH through the platform's file calls.
bool WritePngFile(cairo_surface_t* image, const std::string& path) {
  int err = 0;
  const int fd = OsOpen(path, kOsWrite | kOsCreate | kOsTruncate, &err);
  if (fd < 0) return false;
  std::pair<int, std::int64_t> pos{fd, 0};
  const bool ok = cairo_surface_write_to_png_stream(image, WriteToFd, &pos) == CAIRO_STATUS_SUCCESS;
  return OsClose(fd, nullptr) == 0 && ok;
}
}  // namespace internal

// Sides from 1 to kMaxSide are accepted. If Adopt fails, the fill gets handle 0 and does nothing,
// and the caller receives 0.
Handle SurfaceCreate(std::int32_t w, std::int32_t h) {
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return 0;
  const Handle handle = Adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  SurfaceFill(handle, kWhite);
  return handle;
}

void SurfaceDestroy(Handle surface) { S().surfaces.Remove(surface); }

bool SurfaceSize(Handle surface, std::int32_t& w, std::int32_t& h) {
  cairo_surface_t* image = ImageOf(surface);
  if (image == nullptr) return false;
  w = cairo_image_surface_get_width(image);
  h = cairo_image_surface_get_height(image);
  return true;
}

void SurfaceFill(Handle surface, Rgb colour) {
  cairo_surface_t* image = ImageOf(surface);
  if (image == nullptr) return;
  cairo_t* cr = cairo_create(image);
  SetColour(cr, colour);
  cairo_paint(cr);
  cairo_destroy(cr);
}

void DrawPolyline(Handle surface, std::span<const Point> points, const Pen& pen) {
  cairo_surface_t* image = ImageOf(surface);
  if (image == nullptr || points.size() < 2) return;
  cairo_t* cr = cairo_create(image);
  SetPen(cr, pen);
  TracePoints(cr, points);
  cairo_stroke(cr);
  cairo_destroy(cr);
}

// Under the even-odd rule areas covered twice stay empty, such as the middle of a five-pointed
// star drawn in one stroke.
void DrawPolygon(Handle surface, std::span<const Point> points, Rgb fill, const Pen* outline) {
  cairo_surface_t* image = ImageOf(surface);
  if (image == nullptr || points.size() < 3) return;
  cairo_t* cr = cairo_create(image);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  TracePoints(cr, points);
  cairo_close_path(cr);
  SetColour(cr, fill);
  if (outline != nullptr) {
    // Filling normally uses up the path; it is preserved here for the outline, which comes second
    // so that it lies on top of the fill.
    cairo_fill_preserve(cr);
    SetPen(cr, *outline);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_destroy(cr);
}

void DrawRectangle(Handle surface, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                   Rgb fill) {
  cairo_surface_t* image = ImageOf(surface);
  if (image == nullptr || w <= 0 || h <= 0) return;
  cairo_t* cr = cairo_create(image);
  // Corners are whole pixel edges here, without the half-pixel shift of the lines: x = 2 and w = 3
  // fill columns 2, 3 and 4 exactly.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColour(cr, fill);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_destroy(cr);
}

void DrawPixelRow(Handle surface, std::int32_t x, std::int32_t y, std::span<const Rgb> pixels) {
  cairo_surface_t* image = ImageOf(surface);
  if (image == nullptr) return;
  const int w = cairo_image_surface_get_width(image);
  const int h = cairo_image_surface_get_height(image);
  if (y < 0 || y >= h) return;
  cairo_surface_flush(image);
  auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image) +
                                               static_cast<std::ptrdiff_t>(y) *
                                                   cairo_image_surface_get_stride(image));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Pixels outside the image are left out one by one: with x = -2 the third pixel lands in
    // column 0. The sum is taken in 64 bits so that a large x cannot overflow.
    const std::int64_t px = std::int64_t{x} + static_cast<std::int64_t>(i);
    if (px >= 0 && px < w) row[px] = Pack(pixels[i]);
  }
  cairo_surface_mark_dirty(image);
}

// The point (x, y) is the left end of the baseline. The returned extent is that of the unrotated
// text, whatever the angle, and is filled in whether or not anything is drawn.
TextExtent DrawText(Handle surface, double x, double y, std::string_view text,
                    const TextStyle& style, bool draw) {
  TextExtent extent;
  cairo_surface_t* image = ImageOf(surface);
  // Without a surface the text is only measured, on a scratch one.
  cairo_surface_t* target = image != nullptr ? image : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(target);
  if (image == nullptr) cairo_surface_destroy(target);  // the context keeps its own reference
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, style.face.c_str());
  pango_font_description_set_absolute_size(desc, style.height * PANGO_SCALE);
  pango_font_description_set_style(desc, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, desc);
  const std::string utf8 = internal::ToUtf8(text);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  const int baseline = pango_layout_get_baseline(layout) / PANGO_SCALE;
  extent.width = logical.width;
  extent.height = logical.height;
  extent.ascent = baseline;
  // Ascent and descent add up to the height: a height of 20 with its baseline at 15 gives 15 and
  // 5.
  extent.descent = logical.height - baseline;
  if (draw && image != nullptr) {
    SetColour(cr, style.colour);
    cairo_translate(cr, x, y);
    // Tenths of a degree, counter-clockwise: 900 gives a quarter turn with the text running
    // upwards. Cairo's positive angles turn clockwise on an image, hence the minus sign.
    cairo_rotate(cr, -style.angle_tenths * M_PI / 1800.0);
    // Pango draws from the top of the layout, so it starts one baseline height higher. This
    // follows the rotation, which keeps the baseline on (x, y) at any angle.
    cairo_move_to(cr, 0, -baseline);
    pango_cairo_show_layout(cr, layout);
  }
  pango_font_description_free(desc);
  g_object_unref(layout);
  cairo_destroy(cr);
  return extent;
}

bool SurfaceWritePng(Handle surface, const std::string& path) {
  cairo_surface_t* image = ImageOf(surface);
  return image != nullptr && internal::WritePngFile(image, path);
}

Handle SurfaceReadPng(const std::string& path) {
  const int fd = OsOpen(path, kOsRead, nullptr);
  if (fd < 0) return 0;
  std::pair<int, std::int64_t> pos{fd, 0};
  cairo_surface_t* png = cairo_image_surface_create_from_png_stream(ReadFromFd, &pos);
  // The PNG has been decoded in full by now, so the descriptor is no longer needed.
  OsClose(fd, nullptr);
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return 0;
  }
  // Kept as ARGB32 whatever the file's own format.
  const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, png, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(png);
  return Adopt(image);
}

// Pixels come row by row from the top, and their number must be exactly w * h. Sides too large for
// SurfaceCreate give 0, and the row calls then do nothing.
Handle SurfaceFromPixels(std::int32_t w, std::int32_t h, std::span<const Rgb> pixels) {
  if (w < 1 || h < 1 || pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return 0;
  const Handle surface = SurfaceCreate(w, h);
  for (std::int32_t y = 0; y < h; ++y) {
    DrawPixelRow(surface, 0, y, pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(w), static_cast<std::size_t>(w)));
  }
  return surface;
}

// Coordinates outside the image return false and leave colour unchanged.
bool SurfacePixel(Handle surface, std::int32_t x, std::int32_t y, Rgb& colour) {
  cairo_surface_t* image = ImageOf(surface);
  if (image == nullptr || x < 0 || y < 0 || x >= cairo_image_surface_get_width(image) ||
      y >= cairo_image_surface_get_height(image)) {
    return false;
  }
  cairo_surface_flush(image);
  const auto* row = reinterpret_cast<const std::uint32_t*>(
      cairo_image_surface_get_data(image) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(image));
  colour = Unpack(row[x]);
  return true;
}

// Surfaces that are missing or differ in size count as wholly different, 1.0. Otherwise 5
// differing pixels in a 10 by 10 picture give 0.05; one step in a single channel is enough to
// differ.
double DifferingShare(Handle a, Handle b) {
  cairo_surface_t* ia = ImageOf(a);
  cairo_surface_t* ib = ImageOf(b);
  if (ia == nullptr || ib == nullptr) return 1.0;
  const int w = cairo_image_surface_get_width(ia), h = cairo_image_surface_get_height(ia);
  if (w != cairo_image_surface_get_width(ib) || h != cairo_image_surface_get_height(ib)) return 1.0;
  // ForEachPixel flushes the first image alone; the second is read directly and needs its own
  // flush.
  cairo_surface_flush(ib);
  const unsigned char* db = cairo_image_surface_get_data(ib);
  const int sb = cairo_image_surface_get_stride(ib);
  std::int64_t differing = 0;
  ForEachPixel(ia, [&](int x, int y, std::uint32_t p) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(db + static_cast<std::ptrdiff_t>(y) * sb);
    differing += ((p ^ row[x]) & 0x00FFFFFFu) != 0;
  });
  return static_cast<double>(differing) / (static_cast<double>(w) * h);
}

// Counts exact matches of the three colour channels, so the blended pixels at smoothed edges are
// not included.
std::int64_t CountColour(Handle surface, Rgb colour) {
  cairo_surface_t* image = ImageOf(surface);
  if (image == nullptr) return 0;
  const std::uint32_t want = Pack(colour) & 0x00FFFFFFu;
  std::int64_t n = 0;
  ForEachPixel(image, [&](int, int, std::uint32_t p) { n += (p & 0x00FFFFFFu) == want; });
  return n;
}

bool BoundingBox(Handle surface, Rgb background, Rect& box) {
  cairo_surface_t* image = ImageOf(surface);
  if (image == nullptr) return false;
  const std::uint32_t bg = Pack(background) & 0x00FFFFFFu;
  bool any = false;
  // Starts inside out, so the first differing pixel sets all four sides. Right and bottom lie one
  // past the last pixel: a single one at (4, 7) gives 4, 7, 5, 8.
  Rect b{INT32_MAX, INT32_MAX, -1, -1};
  ForEachPixel(image, [&](int x, int y, std::uint32_t p) {
    if ((p & 0x00FFFFFFu) == bg) return;
    any = true;
    b.left = std::min(b.left, x);
    b.top = std::min(b.top, y);
    b.right = std::max(b.right, x + 1);
    b.bottom = std::max(b.bottom, y + 1);
  });
  // A picture of pure background returns false and leaves the caller's box as it was.
  if (any) box = b;
  return any;
}

}  // namespace platform::gfx
