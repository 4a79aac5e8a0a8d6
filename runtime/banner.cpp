// Start banner and the big-letter font.
#include "runtime/banner.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/units.h"
#include "runtime/config.h"
#include "runtime/dates.h"
#include "runtime/files.h"
#include "runtime/startup.h"
#include "runtime/sysident.h"

namespace runtime {
namespace {

// ---- The 7-row font of BIGLET --------------------------------------------------

// One glyph: its character and 7 rows of its width ('#' a set cell).
struct Glyph {
  // Upper case, digit, '.' or blank; lower case has no glyph of its own, so callers convert first.
  char ch;
  // The rows of one glyph must be equally long, since BIGLET takes the width from rows[0] and
  // indexes the others with it. Widths may differ between glyphs: 'A' has 7 columns, 'K' 6, '1'
  // and '.' 5.
  std::array<const char*, kBigLetterRows> rows;
};

constexpr Glyph kFont[] = {
    {'A', {" ##### ", "#     #", "#     #", "#######", "#     #", "#     #", "#     #"}},
    {'B', {"###### ", "#     #", "#     #", "###### ", "#     #", "#     #", "###### "}},
    {'C', {" ##### ", "#     #", "#      ", "#      ", "#      ", "#     #", " ##### "}},
    {'D', {"###### ", "#     #", "#     #", "#     #", "#     #", "#     #", "###### "}},
    {'E', {"#######", "#      ", "#      ", "#####  ", "#      ", "#      ", "#######"}},
    {'F', {"#######", "#      ", "#      ", "#####  ", "#      ", "#      ", "#      "}},
    {'G', {" ##### ", "#     #", "#      ", "#  ####", "#     #", "#     #", " ##### "}},
    {'H', {"#     #", "#     #", "#     #", "#######", "#     #", "#     #", "#     #"}},
    {'I', {"  ###  ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "  ###  "}},
    {'J', {"      #", "      #", "      #", "      #", "#     #", "#     #", " ##### "}},
    {'K', {"#    #", "#   # ", "#  #  ", "###   ", "#  #  ", "#   # ", "#    #"}},
    {'L', {"#      ", "#      ", "#      ", "#      ", "#      ", "#      ", "#######"}},
    {'M', {"#     #", "##   ##", "# # # #", "#  #  #", "#     #", "#     #", "#     #"}},
    {'N', {"#     #", "##    #", "# #   #", "#  #  #", "#   # #", "#    ##", "#     #"}},
    {'O', {" ##### ", "#     #", "#     #", "#     #", "#     #", "#     #", " ##### "}},
    {'P', {"###### ", "#     #", "#     #", "###### ", "#      ", "#      ", "#      "}},
    {'Q', {" ##### ", "#     #", "#     #", "#     #", "#   # #", "#    # ", " #### #"}},
    {'R', {"###### ", "#     #", "#     #", "###### ", "#   #  ", "#    # ", "#     #"}},
    {'S', {" ##### ", "#     #", "#      ", " ##### ", "      #", "#     #", " ##### "}},
    {'T', {"#######", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   "}},
    {'U', {"#     #", "#     #", "#     #", "#     #", "#     #", "#     #", " ##### "}},
    {'V', {"#     #", "#     #", "#     #", "#     #", " #   # ", "  # #  ", "   #   "}},
    {'W', {"#     #", "#  #  #", "#  #  #", "#  #  #", "#  #  #", "#  #  #", " ## ## "}},
    {'X', {"#     #", " #   # ", "  # #  ", "   #   ", "  # #  ", " #   # ", "#     #"}},
    {'Y', {"#     #", " #   # ", "  # #  ", "   #   ", "   #   ", "   #   ", "   #   "}},
    {'Z', {"#######", "     # ", "    #  ", "   #   ", "  #    ", " #     ", "#######"}},
    {'0', {"  ###  ", " #   # ", "#     #", "#     #", "#     #", " #   # ", "  ###  "}},
    {'1', {"  #  ", " ##  ", "# #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'2', {" ##### ", "#     #", "      #", " ##### ", "#      ", "#      ", "#######"}},
    {'3', {" ##### ", "#     #", "      #", " ##### ", "      #", "#     #", " ##### "}},
    {'4', {"#      ", "#    # ", "#    # ", "#    # ", "#######", "     # ", "     # "}},
    {'5', {"#######", "#      ", "#      ", "###### ", "      #", "#     #", " ##### "}},
    {'6', {" ##### ", "#     #", "#      ", "###### ", "#     #", "#     #", " ##### "}},
    {'7', {"#######", "#    # ", "    #  ", "   #   ", "  #    ", "  #    ", "  #    "}},
    {'8', {" ##### ", "#     #", "#     #", " ##### ", "#     #", "#     #", " ##### "}},
    {'9', {" ##### ", "#     #", "#     #", " ######", "      #", "#     #", " ##### "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", "  ## ", "  ## "}},
    {' ', {"       ", "       ", "       ", "       ", "       ", "       ", "       "}},
};

// Returns null for a character without a glyph, such as '-'; BIGLET then skips it.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kFont) {
    if (g.ch == c) return &g;
  }
  return nullptr;
}

// ---- The two renderings of TALVO -----------------------------------------------

// Letters of the narrow rendering: 10 rows, 10 columns each, 4 columns apart
// (66 columns in all).
constexpr std::array<std::array<const char*, 10>, 5> kNarrowLetters = {{
    {"**********", "**********", "    **    ", "    **    ", "    **    ", "    **    ",
     "    **    ", "    **    ", "    **    ", "    **    "},
    {"    **    ", "   ****   ", "  **  **  ", " **    ** ", "**      **", "**      **",
     "**********", "**********", "**      **", "**      **"},
    {"**        ", "**        ", "**        ", "**        ", "**        ", "**        ",
     "**        ", "**        ", "**********", "**********"},
    {"**      **", "**      **", "**      **", "**      **", " **    ** ", " **    ** ",
     "  **  **  ", "  **  **  ", "   ****   ", "    **    "},
    {"  ******  ", " **    ** ", "**      **", "**      **", "**      **", "**      **",
     "**      **", "**      **", " **    ** ", "  ******  "},
}};

// Letters of the wide rendering: 10 rows, 11 columns each, 3 columns apart
// (67 columns).
constexpr std::array<std::array<const char*, 10>, 5> kWideLetters = {{
    {"***********", "***********", "    ***    ", "    ***    ", "    ***    ", "    ***    ",
     "    ***    ", "    ***    ", "    ***    ", "    ***    "},
    {"    ***    ", "   *****   ", "  *** ***  ", " ***   *** ", "***     ***", "***     ***",
     "***********", "***********", "***     ***", "***     ***"},
    {"***        ", "***        ", "***        ", "***        ", "***        ", "***        ",
     "***        ", "***        ", "***********", "***********"},
    {"***     ***", "***     ***", "***     ***", "***     ***", " ***   *** ", " ***   *** ",
     "  *** ***  ", "  *** ***  ", "   *****   ", "    ***    "},
    {"  *******  ", " ***   *** ", "***     ***", "***     ***", "***     ***", "***     ***",
     "***     ***", "***     ***", " ***   *** ", "  *******  "},
}};

// ---- The page ------------------------------------------------------------------

// The banner page and what the current call has put on it.
struct BannerPage {
  // Put overwrites cells in place, so BANNER must fill these lines to full width before anything
  // is drawn.
  std::array<std::string, kBannerLines> lines;  // each kBannerColumns characters
  // Raised by Put and used by BANNER to decide how many lines to write out.
  int last_used = 0;                            // highest line written (1-based)
};
// One page is shared by Put and BANNER, so only one banner can be under construction at a time.
BannerPage page;

// Writes TEXT on LINE from column COL (both 1-based), cut at column 131.
void Put(int line, int col, std::string_view text) {
  // Text off the page is dropped without touching last_used, so callers need no bounds checks of
  // their own.
  if (line < 1 || line > kBannerLines || col > kBannerColumns) return;
  // Text that starts left of the page loses the part that falls outside. With COL -2, three
  // characters are skipped and the fourth lands in column 1.
  if (col < 1) {
    const std::size_t skip = static_cast<std::size_t>(1 - col);
    text = skip < text.size() ? text.substr(skip) : std::string_view();
    col = 1;
  }
  std::string& l = page.lines[line - 1];
  const std::size_t room = static_cast<std::size_t>(kBannerColumns - col + 1);
  // As many characters are removed as inserted, which keeps the line exactly kBannerColumns long
  // for the next Put.
  l.replace(static_cast<std::size_t>(col - 1), std::min(room, text.size()),
            text.substr(0, std::min(room, text.size())));
  // Counts for an empty TEXT too, so callers test for empty text where a line should not be
  // claimed.
  page.last_used = std::max(page.last_used, line);
}

// A rectangle of asterisks: lines TOP and BOTTOM from column LEFT to RIGHT,
// and the two sides on the lines between.
void Frame(int top, int bottom, int left, int right) {
  // Both edges are included: columns 3 to 77 give 75 asterisks. RIGHT must not lie left of LEFT,
  // or the unsigned length becomes huge.
  const std::string bar(static_cast<std::size_t>(right - left + 1), '*');
  Put(top, left, bar);
  Put(bottom, left, bar);
  for (int l = top + 1; l < bottom; ++l) {
    Put(l, left, "*");
    Put(l, right, "*");
  }
}

// Puts the five LETTERS of a rendering, GAP blank columns apart, on their 10
// lines from LINE on, from column COL.
void PutRendering(const std::array<std::array<const char*, 10>, 5>& letters, int gap, int line,
                  int col) {
  for (int r = 0; r < 10; ++r) {
    // Each output line is assembled across all five letters before it is put, because Put works on
    // one line at a time. The gap goes between letters only, so the narrow form is 5 * 10 + 4 * 4
    // = 66 columns wide.
    std::string row;
    for (std::size_t k = 0; k < letters.size(); ++k) {
      if (k > 0) row.append(static_cast<std::size_t>(gap), ' ');
      row += letters[k][r];
    }
    Put(line + r, col, row);
  }
}

// TEXT with each character followed by one blank, as (30(A,1X)) writes it.
std::string Spaced(std::string_view text) {
  // At most 30 characters are taken, and the last one also gets its blank, so n characters give 2n
  // columns. Heading therefore starts the text at x - n.
  std::string s;
  for (char c : text.substr(0, std::min<std::size_t>(text.size(), 30))) {
    s += c;
    s += ' ';
  }
  return s;
}

std::string_view Trim(std::string_view s) {
  // TrimmedText sees to the end of the text and the loop below to leading blanks and NULs. The
  // loop tests for empty first, so a text of blanks comes back empty.
  s = TrimmedText(s);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  return s;
}

// The layout that a style chooses.
struct Layout {
  bool wide = false;        // 131 columns centred on 65, else 79 on 40
  bool eject = false;       // "1" in column 1 of line 1
  // Read for the narrow page only; Heading handles a wide layout before it looks at this.
  bool small = false;       // small heading
};

// Returns false for NONE alone, and then leaves LAYOUT as it was. Names are compared exactly, case
// included. A blank or unknown style is not an error: BATCHQ decides between the wide page with
// eject and the plain short one.
bool StyleLayout(std::string_view style, Layout& layout) {
  const std::string_view s = TrimmedText(style);
  if (s == "NONE") return false;
  if (s == "SHORT") layout = {false, false, false};
  else if (s == "SHORT/SMALL") layout = {false, false, true};
  else if (s == "NARROW") layout = {false, true, false};
  else if (s == "NARROW/SMALL") layout = {false, true, true};
  else if (s == "LONG" || s == "WIDE") layout = {true, true, false};
  else if (BATCHQ()) layout = {true, true, false};
  else layout = {false, false, false};
  return true;
}

// Puts the title (its first 80 characters) on LINE centred on column X, and
// its characters 81..160, when they hold one that is not blank, on the next
// line.
void PutTitle(std::string_view title, int line, int x) {
  // Leading blanks of the first part are kept and count in the centring, whereas the second part
  // is trimmed at both ends. A head of 10 characters centred on 40 takes columns 35 to 44.
  const std::string_view head = TrimmedText(title.substr(0, std::min<std::size_t>(title.size(), 80)));
  const int l = static_cast<int>(head.size());
  if (l > 0) Put(line, x - l / 2, head);
  if (title.size() > 80) {
    const std::string_view more =
        Trim(title.substr(80, std::min<std::size_t>(title.size() - 80, 80)));
    if (!more.empty()) Put(line + 1, x - static_cast<int>(more.size()) / 2, more);
  }
}

// Builds the heading and returns the last line of its frame.
int Heading(const Layout& lay, std::string_view ident, std::string_view title) {
  // Three fixed arrangements: wide, small and normal narrow. Each draws its frame around the name,
  // the identification and up to two title lines. BANNER places everything else relative to the
  // returned line, so a change of height here moves the rest of the page along.
  const std::string_view id = TrimmedText(ident);
  const int lid = static_cast<int>(id.size());
  if (lay.wide) {
    constexpr int x = 65;
    PutRendering(kWideLetters, 3, 7, 32);
    constexpr int top = 3, bottom = 36;
    Frame(top, bottom, x - 49, x + 49);
    std::array<std::string, kBigLetterRows> rows;
    // The refs write straight into the strings of rows, so those strings must keep their size and
    // outlive the BIGLET call.
    std::vector<TextRef> refs;
    for (std::string& r : rows) {
      r.assign(kBannerColumns, ' ');
      refs.emplace_back(r);
    }
    std::int32_t ncol = 0;
    BIGLET(id, '*', refs, ncol);
    for (int r = 0; r < kBigLetterRows; ++r) {
      // ncol is the width actually used. Three 7-column letters with gaps of 2 make 25, so they
      // start at 65 - 12 = 53 and end at 77.
      if (ncol > 0) Put(24 + r, x - ncol / 2, std::string_view(rows[r]).substr(0, ncol));
    }
    PutTitle(title, 33, x);
    return bottom;
  }
  constexpr int x = 40;
  constexpr int left = x - 37, right = x + 37;  // columns 3 and 77
  if (lay.small) {
    const int name_line = lay.eject ? 6 : 5;
    const int ident_line = lay.eject ? 9 : 7;
    const int title_line = ident_line + (lay.eject ? 3 : 2);
    const int top = name_line - 2, bottom = title_line + 3;
    Frame(top, bottom, left, right);
    Put(name_line, 33, "T  A  L  V  O");
    // Since Spaced ends in a blank, the visible characters centre on column 39, like the name
    // above. An identification of 5 takes columns 35 to 43.
    if (lid > 0) Put(ident_line, x - lid, Spaced(id));
    PutTitle(title, title_line, x);
    return bottom;
  }
  const int ident_line = lay.eject ? 22 : 18;
  const int title_line = ident_line + 2;
  constexpr int top = 2;
  // Leaves room for the title's second line and one blank line above the frame: title on 20,
  // continuation on 21, bottom on 23.
  const int bottom = title_line + 3;
  PutRendering(kNarrowLetters, 4, 4, 7);
  Frame(top, bottom, left, right);
  if (lid > 0) Put(ident_line, x - lid, Spaced(id));
  PutTitle(title, title_line, x);
  return bottom;
}

}  // namespace

// Draws TEXT in big letters into ROWS, 2 columns apart, and returns the columns used in NCOL. Rows
// are blanked first. The length of rows[0] is taken as the limit for all, so no row may be
// shorter.
void BIGLET(std::string_view text, char pen, std::span<const TextRef> rows, std::int32_t& ncol) {
  for (const TextRef& r : rows) r.fill(' ');
  // Starting at -2 cancels the gap of 2 added before each glyph, so the first one begins at column
  // 0.
  ncol = -2;
  const std::size_t len = rows.empty() ? 0 : rows[0].size();
  const std::string_view t = TrimmedText(text);
  for (char c : t) {
    const std::int32_t p = ncol + 2;
    // A character without a glyph takes neither columns nor a gap.
    const Glyph* g = FindGlyph(UPCHAR(std::string_view(&c, 1)));
    if (g == nullptr) continue;
    const std::size_t w = std::char_traits<char>::length(g->rows[0]);
    // A glyph is drawn whole or not at all, and the first that does not fit ends the text. In rows
    // of 20 columns "ABC" puts A at 0 and B at 9; C would need 18 to 24, so NCOL becomes 18.
    if (static_cast<std::size_t>(p) + w > len) {
      ncol = p;
      break;
    }
    // Fewer than 7 rows show just the top of the letters; rows beyond the seventh stay blank.
    for (std::size_t r = 0; r < rows.size() && r < static_cast<std::size_t>(kBigLetterRows); ++r) {
      for (std::size_t col = 0; col < w; ++col) {
        rows[r][static_cast<std::size_t>(p) + col] = g->rows[r][col] == '#' ? pen : ' ';
      }
    }
    ncol = p + static_cast<std::int32_t>(w);
  }
  // Still negative when no character had a glyph; callers then get a width of 0.
  if (ncol < 0) ncol = 0;
}

// Writes one line to the print unit, which is looked up on each call; a FLAG other than 0
// suppresses it.
void BANLIN(std::int32_t flag, std::string_view text) {
  if (flag != 0) return;
  std::int32_t inunit = 0, prunit = 0;
  GETUNI(2, inunit, prunit);
  platform::WriteRecord(prunit, text);
}

// Composes the whole page in memory and writes it at the end, because items are placed out of line
// order and may overlap. Heading comes first, as its last line fixes where the label block starts;
// the notes, the rest of the title and the addresses then follow one another through cursor.
void BANNER(std::int32_t iunit, std::string_view ident, std::string_view title,
            std::string_view version, std::string_view impl, std::string_view notes,
            std::string_view reldate, std::string_view style) {
  Layout lay;
  if (!StyleLayout(style, lay)) return;

  char user[20], account[20];
  std::int32_t batch = 0;
  USRINF(user, account, batch);
  // Must come before the first Put: it gives the lines their full width and removes the text of an
  // earlier banner.
  for (std::string& l : page.lines) l.assign(kBannerColumns, ' ');
  page.last_used = 0;
  if (lay.eject) Put(1, 1, "1");

  const int x = lay.wide ? 65 : 40;
  const int width = lay.wide ? 131 : 79;
  // Gives columns 16 and 80 on the wide page, 3 and 43 on the narrow one, so the left labels line
  // up with the frame's left side.
  const int c1 = x - x / 2 - 17;
  const int c2 = x + x / 2 - 17;

  // The label block starts two lines below the frame, three after a page eject.
  const int r = Heading(lay, ident, title) + (lay.eject ? 3 : 2);

  // These buffers are used at their full size through sizeof below, so they need no terminating
  // NUL.
  char today[11], now[8];
  DATTOD(today);
  NOWTIM(now);
  char computer[25], cputype[25], opsys[25];
  std::int32_t cpuid = 0, icase = 0;
  SYSIDN(computer, cputype, opsys, cpuid, icase);

  // The label block: left items first, so a right item wins where they meet.
  Put(r, c1, "Program id   : " + std::string(version));
  Put(r + 1, c1, "Release date : " + std::string(reldate));
  Put(r + 2, c1,
      "Access time  : " + std::string(today, sizeof today) + " " + std::string(now, sizeof now));
  // An empty user or account leaves its line blank on the left but does not move the items after
  // it, which keeps both columns level.
  if (LENNUL(std::string_view(user, sizeof user)) > 0) {
    Put(r + 3, c1, "User id      : " + std::string(user, sizeof user));
  }
  if (LENNUL(std::string_view(account, sizeof account)) > 0) {
    Put(r + 4, c1, "Account      : " + std::string(account, sizeof account));
  }
  // Ten characters and the terminating NUL; the number is right-aligned.
  char id_text[11];
  std::snprintf(id_text, sizeof id_text, "%10d", static_cast<int>(cpuid));
  // On the narrow page this column starts at 43, and a left value at 18, so a left value longer
  // than 25 characters is overwritten from here on.
  Put(r, c2, "Computer         : " + std::string(cputype, sizeof cputype));
  Put(r + 1, c2, "Impl. update     : " + std::string(impl));
  Put(r + 2, c2, "Operating system : " + std::string(opsys, sizeof opsys));
  Put(r + 3, c2, "CPU id           : " + std::string(id_text));
  Put(r + 4, c2, "Installation     : " + std::string(computer, sizeof computer));

  // Special notes, 50 characters a line.
  int cursor = r + (lay.eject ? 7 : 6);
  const std::size_t lnotes = static_cast<std::size_t>(LENNUL(notes));
  if (lnotes > 0) {
    Put(cursor, c1, "Special notes for this program version :");
    // Notes are cut by count, not at word ends: 120 characters give lines of 50, 50 and 20.
    for (std::size_t at = 0; at < lnotes; at += 50) {
      ++cursor;
      Put(cursor, c1 + 3, notes.substr(at, std::min<std::size_t>(50, lnotes - at)));
    }
    // Moves past the last note line and leaves one blank line before the next item.
    cursor += 2;
  }
  // A title's characters from 161 on stand on a line of their own.
  if (title.size() > 160) {
    // This remainder is not wrapped; what passes the page width is cut.
    const std::string_view rest = Trim(title.substr(160));
    if (!rest.empty()) {
      Put(cursor, c1, rest);
      cursor += 2;
    }
  }
  // The installation's address lines.
  std::array<std::string, 5> addr;
  std::vector<TextRef> addr_refs;
  for (std::string& a : addr) {
    a.assign(50, ' ');
    addr_refs.emplace_back(a);
  }
  std::int32_t naddr = 0;
  // The strings are filled through the refs. The count returned must not exceed the 5 given, since
  // it indexes addr below.
  CNFGET("GET", "LOCAL-ADDRESSES", addr_refs, 5, naddr);
  for (std::int32_t i = 0; i < naddr; ++i) Put(cursor + i, c1 + 3, addr[i]);

  std::int32_t inunit = 0, prunit = 0;
  GETUNI(2, inunit, prunit);
  // Two blank lines follow the last one used, as far as the page has room for them.
  const int n = std::min(page.last_used + 2, static_cast<int>(kBannerLines));
  for (int i = 0; i < n; ++i) {
    // Works on a copy, so cutting and upper-casing leave the page itself at full width.
    std::string line = page.lines[i];
    std::size_t len = static_cast<std::size_t>(LENNUL(line));
    // A blank line is still written, as a single blank. The upper limit cuts the narrow page at
    // column 79, although the page in memory is wider.
    len = std::clamp<std::size_t>(len, 1, static_cast<std::size_t>(width));
    line.resize(len);
    if (icase != 0) UPCASE(line);
    // Output for the print unit goes through BANLIN; other units are written directly.
    if (iunit == prunit) BANLIN(0, line);
    else platform::WriteRecord(iunit, line);
  }
}

}  // namespace runtime
