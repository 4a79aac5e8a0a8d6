// The printer service: jobs that keep their pages and render them whole at
// the end of the document (Cairo PDF, PostScript or PNG, or a PDF for lp), and
// the journal printer of the tests.
#include "platform/gfx/printer.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/gfx/module/gfx_internal.h"
#include "platform/ini.h"
#include "platform/osfile.h"
#include "platform/process.h"

namespace platform::gfx {

namespace internal {
// Collects the text of a print job page by page in memory and writes the whole document when it
// ends. A job goes through PrinterOpen, PrinterStartDoc, then PrinterText and PrinterEndPage for
// its pages, then PrinterEndDoc or PrinterAbortDoc, and last PrinterClose. The started flag guards
// this order: text outside a document is dropped and page or document ends return -1.
// PrinterEndDoc picks the renderer by the job's driver, and the PDF, PostScript, PNG and lp routes
// share DrawPage. Jobs and the journal settings live in the one PrinterState.
bool WritePngFile(cairo_surface_t* image, const std::string& path);
}  // namespace internal

namespace {

// A4 at 300 dpi; the page font is Courier New of 10 points.
constexpr std::int32_t kDpi = 300;
constexpr std::int32_t kPageWidth = 2480;
constexpr std::int32_t kPageHeight = 3508;
// Integer arithmetic: 10 * 300 / 72 = 41. PrinterGetMetrics measures with this same size, so the
// line heights callers get match what DrawPage draws.
constexpr std::int32_t kFontPixels = 10 * kDpi / 72;
// 0.24 points per page pixel, which makes the page 595.2 by 841.92 points.
constexpr double kPointsPerPixel = 72.0 / kDpi;
constexpr double kPngScale = 100.0 / kDpi;  // PNG pages are written at 100 dpi

// kJournal has no name in DriverOf; PrinterOpen chooses it when journal settings are present.
enum class Driver { kPdf, kPs, kPng, kLp, kJournal };

// Position in page pixels at kDpi, with y at the top of the text and not at its baseline.
struct TextOp {
  std::int32_t x = 0, y = 0;
  std::string text;
};
using Page = std::vector<TextOp>;

// Text gathers in current until a page end moves it to pages; the renderers look at pages alone.
struct Job {
  Driver driver = Driver::kPdf;
  PrinterEntry printer;
  std::string document;
  bool started = false;
  std::vector<Page> pages;  // finished pages
  Page current;
  std::int32_t pages_ended = 0;
};

struct PrinterState {
  internal::Table<Job> jobs;
  std::optional<JournalPrinter> journal;
  std::int32_t journal_jobs = 0;  // journals written so far
};
PrinterState& P() {
  static PrinterState state;
  return state;
}

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

// Lowers ASCII letters by hand, so the result does not depend on the locale: "PDF" and "Pdf" both
// match.
std::optional<Driver> DriverOf(const std::string& name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "pdf") return Driver::kPdf;
  if (lower == "ps") return Driver::kPs;
  if (lower == "png") return Driver::kPng;
  if (lower == "lp") return Driver::kLp;
  return std::nullopt;
}

// --- Writing through the platform's file calls --------------------------------

struct FileSink {
  int fd = -1;
  std::int64_t offset = 0;
  bool failed = false;
};

// Cairo hands over the output in successive chunks, and the sink's offset carries the position
// from one call to the next. A failure is told to Cairo and also kept in the sink for RenderVector
// to check.
cairo_status_t WriteSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<FileSink*>(closure);
  const auto bytes = std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), length);
  if (OsPwrite(sink->fd, bytes, sink->offset, nullptr) < 0) {
    sink->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  sink->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

bool WriteText(const std::string& path, const std::string& text) {
  const int fd = OsOpen(path, kOsWrite | kOsCreate | kOsTruncate, nullptr);
  if (fd < 0) return false;
  const auto bytes = std::span<const std::byte>(reinterpret_cast<const std::byte*>(text.data()), text.size());
  const bool ok = OsPwrite(fd, bytes, 0, nullptr) == static_cast<std::int64_t>(text.size());
  // The close stands before ok in the condition so that the descriptor is closed after a failed
  // write as well.
  return OsClose(fd, nullptr) == 0 && ok;
}

// --- Rendering -------------------------------------------------------------------

void DrawPage(cairo_t* cr, const Page& page) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string("Courier New");
  // An absolute size is in the context's own units, so the caller's scale turns page pixels into
  // points or PNG pixels and the text keeps its proportion to the page.
  pango_font_description_set_absolute_size(desc, kFontPixels * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const TextOp& op : page) {
    const std::string utf8 = internal::ToUtf8(op.text);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    cairo_move_to(cr, op.x, op.y);
    pango_cairo_show_layout(cr, layout);
  }
  pango_font_description_free(desc);
  g_object_unref(layout);
}

// PDF or PostScript of the pages into PATH.
bool RenderVector(const Job& job, const std::string& path, bool postscript) {
  FileSink sink;
  sink.fd = OsOpen(path, kOsWrite | kOsCreate | kOsTruncate, nullptr);
  if (sink.fd < 0) return false;
  const double w = kPageWidth * kPointsPerPixel, h = kPageHeight * kPointsPerPixel;
  cairo_surface_t* surface = postscript ? cairo_ps_surface_create_for_stream(WriteSink, &sink, w, h)
                                        : cairo_pdf_surface_create_for_stream(WriteSink, &sink, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kPointsPerPixel, kPointsPerPixel);
  for (const Page& page : job.pages) {
    DrawPage(cr, page);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes out what Cairo still holds back, through WriteSink. The status, the failed
  // flag and the close therefore come after it, and the sink must live until then.
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && !sink.failed;
  cairo_surface_destroy(surface);
  return OsClose(sink.fd, nullptr) == 0 && ok;
}

// The pages one under the other in one PNG.
bool RenderPng(const Job& job, const std::string& path) {
  const int w = static_cast<int>(kPageWidth * kPngScale);
  const int page_h = static_cast<int>(kPageHeight * kPngScale);
  // A document without pages still gives one blank sheet, as an image of height 0 would have no
  // pixels.
  const int pages = std::max<int>(1, static_cast<int>(job.pages.size()));
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, page_h * pages);
  cairo_t* cr = cairo_create(image);
  // A new ARGB32 image is transparent; the paper has to be painted white first.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  for (std::size_t i = 0; i < job.pages.size(); ++i) {
    cairo_save(cr);
    // The shift comes before the scale, so it counts in PNG pixels: a page is 1169 high and the
    // second one starts at 1169. Save and restore keep the shifts from adding up.
    cairo_translate(cr, 0, static_cast<double>(page_h) * static_cast<double>(i));
    cairo_scale(cr, kPngScale, kPngScale);
    DrawPage(cr, job.pages[i]);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  const bool ok = internal::WritePngFile(image, path);
  cairo_surface_destroy(image);
  return ok;
}

// The first executable NAME on the PATH, empty when there is none.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // Empty entries are skipped, so "/a::/b" searches /a and /b and not the current directory.
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (OsAccess(candidate, X_OK, nullptr) == 0) return candidate;
  }
  return std::string();
}

// The finished PDF to lp -d DEVICE, from a temporary file that is removed after.
bool SendToLp(const Job& job) {
  const std::string lp = FindProgram("lp");
  if (lp.empty()) return false;
  const char* tmp = std::getenv("TMPDIR");
  static int serial = 0;
  const std::string file = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/nivro-print-" +
                           std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".pdf";
  if (!RenderVector(job, file, false)) {
    OsRemove(file, nullptr);
    return false;
  }
  const int status = SpawnProgram(lp, {"lp", "-d", job.printer.device, file}, true);
  // Removed before the status is judged, so a job that lp turns down leaves no file behind.
  OsRemove(file, nullptr);
  return status == 0;
}

// One line per text with its y and no x: a job "List" with "Hello" at y 40 gives "document List",
// "page 1", "40 Hello", "end". The job number goes up even when the write fails.
bool WriteJournal(const Job& job) {
  PrinterState& p = P();
  std::string text = "document " + job.document + "\n";
  for (std::size_t i = 0; i < job.pages.size(); ++i) {
    text += "page " + std::to_string(i + 1) + "\n";
    for (const TextOp& op : job.pages[i]) text += std::to_string(op.y) + " " + op.text + "\n";
  }
  text += "end\n";
  const std::string path = p.journal->folder + "/job-" + std::to_string(++p.journal_jobs) + ".txt";
  return WriteText(path, text);
}

}  // namespace

// Splits at the first two commas, so further commas belong to the port: "Office, pdf ,a,b" gives
// "Office", "pdf" and "a,b". An empty part fails the call, and printer is then left as it was.
bool ParsePrinterEntry(std::string_view entry, PrinterEntry& printer) {
  const auto c1 = entry.find(',');
  if (c1 == std::string_view::npos) return false;
  const auto c2 = entry.find(',', c1 + 1);
  if (c2 == std::string_view::npos) return false;
  PrinterEntry parts{Trim(entry.substr(0, c1)), Trim(entry.substr(c1 + 1, c2 - c1 - 1)),
                     Trim(entry.substr(c2 + 1))};
  if (parts.device.empty() || parts.driver.empty() || parts.port.empty()) return false;
  printer = parts;
  return true;
}

bool DefaultPrinter(PrinterEntry& printer) {
  std::string value;
  if (!IniLookup("win.ini", "windows", "device", value, 80)) return false;
  return ParsePrinterEntry(value, printer);
}

// Journal settings win over the entry's driver name, which is then not looked at. Otherwise an
// unknown driver gives 0, which is no valid handle since the table counts from 1.
Handle PrinterOpen(const PrinterEntry& printer) {
  auto job = std::make_unique<Job>();
  job->printer = printer;
  if (P().journal) {
    job->driver = Driver::kJournal;
  } else {
    const std::optional<Driver> driver = DriverOf(printer.driver);
    if (!driver) return 0;
    job->driver = *driver;
  }
  return P().jobs.Add(std::move(job));
}

bool PrinterGetMetrics(Handle handle, PageMetrics& metrics) {
  const Job* job = P().jobs.Get(handle);
  if (job == nullptr) return false;
  if (job->driver == Driver::kJournal) {
    const JournalPrinter& j = *P().journal;
    metrics = PageMetrics{1000, j.page_height, kDpi, j.font_height, j.external_leading};
    return true;
  }
  const Handle font = FontCreate("Courier New", kFontPixels, 400, false);
  FontMetrics fm;
  FontGetMetrics(font, fm);
  FontDestroy(font);
  metrics = PageMetrics{kPageWidth, kPageHeight, kDpi, fm.height, fm.external_leading};
  return true;
}

// A second start on a running document is refused; it must be ended or aborted first. After that
// the same handle can take another document.
std::int32_t PrinterStartDoc(Handle handle, std::string_view name) {
  Job* job = P().jobs.Get(handle);
  if (job == nullptr || job->started) return -1;
  if (job->driver == Driver::kJournal && P().journal->refuse_start_doc) return -1;
  job->started = true;
  job->document = std::string(name);
  job->pages.clear();
  job->current.clear();
  job->pages_ended = 0;
  return 1;
}

void PrinterText(Handle handle, std::int32_t x, std::int32_t y, std::string_view text) {
  Job* job = P().jobs.Get(handle);
  if (job == nullptr || !job->started) return;
  job->current.push_back(TextOp{x, y, std::string(text)});
}

std::int32_t PrinterEndPage(Handle handle) {
  Job* job = P().jobs.Get(handle);
  if (job == nullptr || !job->started) return -1;
  ++job->pages_ended;
  // The count was raised just before, so fail_end_page is 1-based: with 2 the first page succeeds
  // and the second aborts the document.
  if (job->driver == Driver::kJournal && P().journal->fail_end_page == job->pages_ended) {
    PrinterAbortDoc(handle);
    return -1;
  }
  // A page without text is kept too and comes out blank.
  job->pages.push_back(std::move(job->current));
  job->current.clear();
  return 1;
}

std::int32_t PrinterEndDoc(Handle handle) {
  Job* job = P().jobs.Get(handle);
  if (job == nullptr || !job->started) return -1;
  // Text drawn after the last page end still makes a page.
  if (!job->current.empty()) {
    job->pages.push_back(std::move(job->current));
    job->current.clear();
  }
  bool ok = false;
  switch (job->driver) {
    case Driver::kPdf: ok = RenderVector(*job, job->printer.port, false); break;
    case Driver::kPs: ok = RenderVector(*job, job->printer.port, true); break;
    case Driver::kPng: ok = RenderPng(*job, job->printer.port); break;
    case Driver::kLp: ok = SendToLp(*job); break;
    case Driver::kJournal: ok = WriteJournal(*job); break;
  }
  // The job goes back to idle whether or not the output succeeded, so a failed document cannot be
  // ended again; it has to be started and drawn anew.
  job->started = false;
  job->pages.clear();
  return ok ? 1 : -1;
}

// The output is first opened in PrinterEndDoc, so forgetting the pages is all that an abort needs.
void PrinterAbortDoc(Handle handle) {
  Job* job = P().jobs.Get(handle);
  if (job == nullptr) return;
  job->started = false;
  job->pages.clear();
  job->current.clear();
}

// A document still open is dropped with its job and not written.
void PrinterClose(Handle handle) { P().jobs.Remove(handle); }

// Keeps a copy of the settings and restarts the numbering at job-1.txt. Journal jobs read these
// settings at each step, so they must stay set until such jobs are closed.
void UseJournalPrinterForTest(const JournalPrinter* journal) {
  PrinterState& p = P();
  if (journal != nullptr) {
    p.journal = *journal;
  } else {
    p.journal.reset();
  }
  p.journal_jobs = 0;
}

}  // namespace platform::gfx
