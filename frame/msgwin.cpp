// Message window, print window, message boxes and hardcopy.
#include "frame/msgwin.h"

#include <algorithm>
#include <string>

#include "frame/framemain.h"
#include "platform/gfx/printer.h"
#include "platform/gfx/widgets.h"

namespace frame {

namespace gfx = platform::gfx;

namespace {

// The pointers are borrowed: the text window module owns the objects. They stay valid when a
// window is destroyed, because that clears the object's handles and keeps the object.
struct MessageState {
  TextWindow* message = nullptr;  // MSGWIN, null until created
  TextWindow* print = nullptr;    // PRINTWIN
  std::int32_t stop = 0;          // set by the print window's Stop button
};
MessageState g_msg;

// The length is cut to the size of the text, and zero or a negative length gives an empty view.
// The result points into the caller's bytes and copies nothing, so it must not outlive them.
std::string_view Trimmed(std::string_view text, std::int32_t length) {
  std::size_t n = length <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), text.size());
  auto trailing = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\0';
  };
  while (n > 0 && trailing(text[n - 1])) --n;
  return text.substr(0, n);
}

// Removes the text but leaves the stop flag alone: after Stop, appends go on returning 2 until
// PrintReset.
void ClearPressed(TextWindow* object) { TextWinClear(object); }

void StopPressed(TextWindow* object) {
  if (object != nullptr && object == g_msg.print) g_msg.stop = 1;
}

}  // namespace

void MsgWinActive(std::int32_t& flag) { flag = g_msg.message != nullptr ? 1 : 0; }

void MsgWinPut(std::string_view text, std::int32_t length) {
  if (g_msg.message == nullptr) return;
  std::string line(Trimmed(text, length));
  line += "\r\n";
  MessageAppend(line);
}

void FrameMsgBox(std::int32_t kind, std::string_view text, std::int32_t length) {
  const std::string_view body = Trimmed(text, length);
  std::string_view caption;
  gfx::DialogIcon icon = gfx::DialogIcon::kError;
  switch (kind) {
    case 100: caption = "Information"; icon = gfx::DialogIcon::kInformation; break;
    case 101: caption = "Warning"; icon = gfx::DialogIcon::kWarning; break;
    case 102: caption = "Error"; icon = gfx::DialogIcon::kError; gfx::Beep(440, 100); break;
    case 110: caption = "Help"; icon = gfx::DialogIcon::kQuestion; break;
    // An unknown kind keeps the starting values, the error icon and an empty caption, and makes no
    // sound.
    default: break;
  }
  // The box shows the text itself; the line end that a Windows box takes is
  // no more than an empty last line there.
  gfx::MessageDialog(caption, body, icon, gfx::DialogButtons::kOk);
}

// An existing window is checked for first, so a retitle needs no owner. The empty name passed to
// TextWinSetTexts leaves the object's name, which hardcopy uses for the document, as it was.
std::int32_t MSGWIN(std::string_view title_base, Handle owner) {
  const std::string title = std::string(title_base) + "    Message";
  if (g_msg.message != nullptr) {
    TextWinSetTexts(g_msg.message, "", title);
  } else if (owner != 0) {
    g_msg.message = TextWinCreate(owner, "Message", title, "MSGWIN", 80, 8, 30000);
    // Has to follow the creation, since TextWinLimitOn ignores an object without an edit control.
    TextWinLimitOn(g_msg.message);
  }
  return 1;
}

std::int32_t PRINTWIN(std::string_view title_base, Handle owner) {
  const std::string title = std::string(title_base) + "    Print";
  if (g_msg.print != nullptr) {
    TextWinSetTexts(g_msg.print, "", title);
  } else if (owner != 0) {
    // The pending list is shared by the whole frame and goes to the next text window created, so
    // the buttons are added just before that and on this branch alone. On a retitle they would
    // stay behind for some other window. The order here is the order from left to right.
    AddPendingButton(" Clear ", "Remove all text from window", ClearPressed);
    AddPendingButton(" Stop ", "Stop adding text to window", StopPressed);
    AddPendingButton(" Print All ", "Hardcopy of all text", PrintAll);
    AddPendingButton(" Print Selected ", "Hardcopy of selected text", PrintSelected);
    g_msg.print = TextWinCreate(owner, "Print", title, "PRINTWIN", 80, 24, 30000);
  }
  return 1;
}

TextWindow* MessageWindow() { return g_msg.message; }
TextWindow* PrintWindow() { return g_msg.print; }

std::int32_t MessageAppend(std::string_view text) {
  if (g_msg.message == nullptr) return 0;
  std::string line(text);
  // The empty test comes first because back() on an empty string is undefined. Empty text thus
  // becomes one LF, a blank line.
  if (line.empty() || line.back() != '\n') line += '\n';
  TextWinAppend(g_msg.message, line);
  return 1;
}

std::int32_t PrintAppend(std::string_view text) {
  if (g_msg.print == nullptr) return 0;
  // Asked anew at each append, so a long output can be stopped between two of its pieces.
  if (PrintStopped()) return 2;
  std::string line(text);
  if (line.empty() || line.back() != '\n') line += '\n';
  TextWinAppend(g_msg.print, line);
  return 1;
}

bool PrintStopped() {
  // StopPressed runs only once the click is dispatched, so the button itself is looked at too. The
  // press is stored in the flag and outlasts the button's release. FindButton compares the whole
  // label, so the blanks around "Stop" must match those in PRINTWIN.
  if (g_msg.print != nullptr && StopPeek(FindButton(g_msg.print, " Stop "))) g_msg.stop = 1;
  return g_msg.stop != 0;
}

void PrintReset() {
  TextWinLimitOn(g_msg.print);
  g_msg.stop = 0;
}

std::int32_t Hardcopy(std::string_view name, std::string_view text) {
  gfx::PrinterEntry printer;
  if (!gfx::DefaultPrinter(printer)) return 0;  // no printer: nothing, silently
  const Handle job = gfx::PrinterOpen(printer);
  if (job == 0) return 0;
  const std::string document = name.empty() ? std::string("Hardcopy") : std::string(name);
  std::int32_t pages = 0;
  // A refused document skips the printing but still reaches PrinterClose below, with 0 pages.
  if (gfx::PrinterStartDoc(job, document) > 0) {
    gfx::PageMetrics m;
    gfx::PrinterGetMetrics(job, m);
    // A font without height still moves one pixel a line.
    const std::int32_t line_height = std::max(m.font_height + m.external_leading, 1);
    // A page height of 30 with lines of 10 takes 3 lines. The lower bound of 1 lets a page shorter
    // than one line still take a line.
    const std::int32_t per_page = std::max(m.height / line_height, 1);
    std::int32_t y = 0, count = 0;
    bool failed = false;
    std::size_t at = 0;
    // Lines end at CR (CR LF taken as one end); the empty rest after the last
    // line end is no line of its own.
    while (at < text.size() && !failed) {
      const std::size_t cr = text.find('\r', at);
      const std::size_t end = cr == std::string_view::npos ? text.size() : cr;
      const std::string_view line = text.substr(at, end - at);
      if (!line.empty()) gfx::PrinterText(job, 0, y, line);
      at = end;
      // With "a\r\nb" the CR is at 1 and an LF follows, so the next line starts at 3. In "ab\rcd"
      // no LF follows the CR at 2, so it starts at 3 and keeps its "c".
      if (cr != std::string_view::npos) at += (cr + 1 < text.size() && text[cr + 1] == '\n') ? 2 : 1;
      // Blank lines count too. A full page ends at once, so text of exactly one page leaves count
      // at 0 and no empty page follows.
      if (++count >= per_page) {
        if (gfx::PrinterEndPage(job) < 0) {
          failed = true;
        } else {
          ++pages;
        }
        y = 0;
        count = 0;
      } else {
        y += line_height;
      }
    }
    if (!failed && count > 0) {
      if (gfx::PrinterEndPage(job) < 0) {
        failed = true;
      } else {
        ++pages;
      }
    }
    // A failed page end cancels the job rather than leaving it unended.
    if (failed) {
      gfx::PrinterAbortDoc(job);
      // The abort drops the whole document, so pages that had already ended no longer count.
      pages = 0;
    } else if (gfx::PrinterEndDoc(job) < 0) {
      pages = 0;
    }
  }
  gfx::PrinterClose(job);
  return pages;
}

void PrintAll(TextWindow* object) {
  if (object == nullptr || object->edit == 0) return;
  const runtime::String text = WholeText(object->edit);
  Hardcopy(object->name, text.view());
}

void PrintSelected(TextWindow* object) {
  if (object == nullptr || object->edit == 0) return;
  const runtime::String text = SelectedText(object->edit);
  // Without this an empty selection would still start and end a document with no pages.
  if (text.none()) return;
  Hardcopy(object->name, text.view());
}

// Forgets the pointers without freeing the objects. It belongs together with
// ResetTextWindowsForTest, which frees them and would leave these pointers dangling.
void ResetMessageWindowsForTest() { g_msg = MessageState{}; }

}  // namespace frame
