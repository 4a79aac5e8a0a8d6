// The printer service: print jobs on the default printer, shared by text
// hardcopy and the picture printer. A job is opened on a printer entry, its
// document started, drawn on page by page, and ended; the pages are kept and
// go out whole when the document ends, so a cancelled job prints nothing.
//
// The default printer is the "device" entry of section "windows" of the ini
// lookup (win.ini), in the form "name,driver,port". Drivers:
//   pdf, ps  Cairo writes the document to the file named by the port;
//   png      the pages, one under the other, in one PNG file named by the port;
//   lp       the finished PDF goes to the system's lp command with -d name
//            (an argument vector, never a shell line).
// Page coordinates are printer pixels at 300 dpi on A4 paper, origin at the
// top left, y downwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/gfx.h"

namespace platform::gfx {

struct PrinterEntry {
  std::string device, driver, port;
};

// Splits ENTRY at its first two commas into device, driver and port, each
// without leading and trailing blanks. False when a part is missing or empty.
bool ParsePrinterEntry(std::string_view entry, PrinterEntry& printer);
// The default printer of the ini lookup, its entry cut to 80 characters; false
// when there is no complete entry.
bool DefaultPrinter(PrinterEntry& printer);

// A job on PRINTER; 0 when its driver is not one of the above. Under the test
// seam every open gives a journal job instead.
Handle PrinterOpen(const PrinterEntry& printer);

struct PageMetrics {
  std::int32_t width = 0, height = 0;  // printable page, printer pixels
  std::int32_t dpi = 0;
  std::int32_t font_height = 0;        // current font: ascent + descent
  std::int32_t external_leading = 0;
};
bool PrinterGetMetrics(Handle job, PageMetrics& metrics);

// Starts the document NAME: > 0 on success, <= 0 when refused.
std::int32_t PrinterStartDoc(Handle job, std::string_view name);
// Text in the current font with the top of its line at (x, y).
void PrinterText(Handle job, std::int32_t x, std::int32_t y, std::string_view text);
// Ends the page: > 0 on success, < 0 on failure (the job is then cancelled).
std::int32_t PrinterEndPage(Handle job);
// Ends the document and sends the pages out: > 0 on success, < 0 on failure.
std::int32_t PrinterEndDoc(Handle job);
// Drops the document: nothing is printed.
void PrinterAbortDoc(Handle job);
// Releases the job (an unfinished document is dropped).
void PrinterClose(Handle job);

// Test seam: a printer that writes each finished job's page journal to
// FOLDER as job-N.txt (N counting the jobs from 1): "document NAME", then per
// page a line "page n" and a line "y text" for each text, then "end".
struct JournalPrinter {
  std::string folder;
  std::int32_t page_height = 100;        // printable height, pixels
  std::int32_t font_height = 10;
  std::int32_t external_leading = 0;
  bool refuse_start_doc = false;
  std::int32_t fail_end_page = 0;        // the Nth page end fails (0: none)
};
// Null restores the real printers.
void UseJournalPrinterForTest(const JournalPrinter* journal);

}  // namespace platform::gfx
