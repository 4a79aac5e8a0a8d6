// Internal: a format text parsed into edit descriptors, and the cursor that walks
// it with repeat counts, groups and format reversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fmt {

enum class Kind {
  kInt,       // Iw, Iw.m
  kFixed,     // Fw.d
  kExp,       // Ew.d, Ew.dEe
  kDouble,    // Dw.d
  kGeneral,   // Gw, Gw.d, Gw.dEe
  kChar,      // A, Aw
  kLiteral,   // 'text', "text", nHtext
  kSkip,      // nX, TRn
  kTab,       // Tn
  kTabLeft,   // TLn
  kScale,     // kP
  kSlash,     // /
  kColon,     // :
  kDollar,    // $ or backslash: no end of record
  kGroupBegin,
  kGroupEnd,
};

struct Node {
  Kind kind = Kind::kLiteral;
  int repeat = 1;         // repeat count (data descriptors, slash, groups)
  int w = -1;             // field width; -1 when not given
  int d = -1;             // digits after the point / minimum digits (Iw.m); -1 when not given
  int e = -1;             // exponent digits (Ew.dEe, Gw.dEe); -1 when not given
  int n = 0;              // count of X/T/TL/TR, scale factor of P
  std::string text;       // literal text
  bool IsData() const {
    return kind == Kind::kInt || kind == Kind::kFixed || kind == Kind::kExp ||
           kind == Kind::kDouble || kind == Kind::kGeneral || kind == Kind::kChar;
  }
  // The record position (0-based) after an X, T, TL or TR node at `pos`; TL stops
  // at the record's start.
  std::size_t Moved(std::size_t pos) const {
    const auto un = static_cast<std::size_t>(n);
    if (kind == Kind::kSkip) return pos + un;
    if (kind == Kind::kTab) return un - 1;
    return un > pos ? 0 : pos - un;
  }
};

struct Format {
  std::vector<Node> nodes;
  int reversion = 0;       // node index where format reversion restarts
  bool has_data = false;   // some data edit descriptor exists in the reversion part
};

// Parses `text` (with or without its enclosing parentheses). Returns 0 or 62.
int Parse(std::string_view text, Format& out);

// Walks a parsed format. Next() returns the index of the next node to act on,
// with every repeat expanded (a data descriptor with repeat 4 comes back four
// times; group begin and end nodes never come back), or -1 at the end of the
// format. Revert() restarts at the reversion point.
class Cursor {
 public:
  explicit Cursor(const Format& f) : f_(f) {}
  int Next();
  void Revert();

 private:
  struct Frame {
    int begin;   // index of the group begin
    int left;    // repetitions still to do after the current one
  };
  const Format& f_;
  int pc_ = 0;             // next node index
  int rep_left_ = 0;       // further repetitions of the node at pc_ - 1
  std::vector<Frame> stack_;
};

}  // namespace platform::fmt
