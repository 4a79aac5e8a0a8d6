// Parser of format texts into edit descriptors, and the cursor over them.
#include "platform/format_parse.h"

#include "platform/iostat.h"

namespace platform::fmt {
namespace {

// Turns a format text into a flat list of nodes and then steps through that list one edit
// descriptor at a time. Parse strips the outer parentheses and lets Parser append the nodes, with
// groups kept as begin and end markers. Cursor replays repeated descriptors with a counter and
// repeated groups with a stack of frames. It relies on the balanced groups and the reversion index
// that a successful Parse leaves, so Parse must come first.
constexpr int kMaxNumber = 1000000;  // largest width, count or repeat accepted
constexpr int kMaxDepth = 16;        // deepest nesting of groups

class Parser {
 public:
  Parser(std::string_view s, Format& f) : s_(s), f_(f) {}

  // Each turn reads an optional count, then a letter or sign, and appends one node. The count is
  // read before the letter that gives it meaning, so the cases below decide whether it is allowed.
  int Run() {
    int depth = 0;  // groups opened and not yet closed
    int last_top_group = -1;
    while (true) {
      SkipSeparators();
      if (i_ >= s_.size()) break;
      bool has_num = false, neg = false;
      long num = 0;
      if (s_[i_] == '+' || s_[i_] == '-') {
        neg = s_[i_] == '-';
        ++i_;
        if (!ReadNumber(num)) return kIosFormatSyntax;
        has_num = true;
      } else if (IsDigit(Peek())) {
        ReadNumber(num);
        has_num = true;
      }
      SkipBlanks();
      if (i_ >= s_.size()) return kIosFormatSyntax;
      const char c = Upper(s_[i_++]);
      if (neg && c != 'P') return kIosFormatSyntax;
      // A zero count is refused except before P, where 0P sets the scale factor back to zero.
      if (has_num && num == 0 && c != 'P') return kIosFormatSyntax;
      Node n;
      switch (c) {
        case 'P':
          if (!has_num) return kIosFormatSyntax;
          n.kind = Kind::kScale;
          n.n = static_cast<int>(neg ? -num : num);
          break;
        case 'X':
          n.kind = Kind::kSkip;
          n.n = has_num ? static_cast<int>(num) : 1;
          break;
        case 'H': {
          // The n characters right after H are taken as they stand, blanks and quotes included:
          // 3HA B gives the text "A B".
          if (!has_num || i_ + static_cast<std::size_t>(num) > s_.size()) return kIosFormatSyntax;
          n.kind = Kind::kLiteral;
          n.text = std::string(s_.substr(i_, static_cast<std::size_t>(num)));
          i_ += static_cast<std::size_t>(num);
          break;
        }
        case '\'':
        case '"':
          if (has_num || !ReadQuoted(c, n.text)) return kIosFormatSyntax;
          n.kind = Kind::kLiteral;
          break;
        case '(':
          if (depth >= kMaxDepth) return kIosFormatSyntax;
          n.kind = Kind::kGroupBegin;
          n.repeat = has_num ? static_cast<int>(num) : 1;
          // The index is taken before the push, so it is that of the group's begin node. In
          // I5,2(F8.2) it is 1, and reversion repeats the group with its count of 2.
          if (depth++ == 0) last_top_group = static_cast<int>(f_.nodes.size());
          break;
        case ')':
          if (has_num || depth == 0) return kIosFormatSyntax;
          n.kind = Kind::kGroupEnd;
          --depth;
          break;
        case '/':
          n.kind = Kind::kSlash;
          n.repeat = has_num ? static_cast<int>(num) : 1;
          break;
        case ':':
        case '$':
        case '\\':
          if (has_num) return kIosFormatSyntax;
          n.kind = c == ':' ? Kind::kColon : Kind::kDollar;
          break;
        case 'T': {
          if (has_num) return kIosFormatSyntax;
          SkipBlanks();
          const char t = Upper(Peek());
          n.kind = Kind::kTab;
          if (t == 'L' || t == 'R') {
            ++i_;
            // TRn moves right just as nX does, so both share one kind.
            n.kind = t == 'L' ? Kind::kTabLeft : Kind::kSkip;
          }
          long v;
          if (!ReadNumber(v) || v < 1) return kIosFormatSyntax;
          n.n = static_cast<int>(v);
          break;
        }
        case 'I':
        case 'F':
        case 'E':
        case 'D':
        case 'G':
        case 'A':
          if (!ReadData(c, n)) return kIosFormatSyntax;
          n.repeat = has_num ? static_cast<int>(num) : 1;
          break;
        default:
          return kIosFormatSyntax;
      }
      f_.nodes.push_back(std::move(n));
    }
    if (depth != 0) return kIosFormatSyntax;
    f_.reversion = last_top_group >= 0 ? last_top_group : 0;
    // Only nodes from the reversion point on count, since reversion never reaches earlier ones.
    // A8,(1X) leaves has_data false: going round (1X) again would take no item.
    for (std::size_t k = static_cast<std::size_t>(f_.reversion); k < f_.nodes.size(); ++k) {
      if (f_.nodes[k].IsData()) f_.has_data = true;
    }
    return kIosOk;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
  // Moves i_ past blanks, so after a match s_[i_] is the character returned. The '\0' at the end
  // matches no digit or letter.
  char Peek() {
    SkipBlanks();
    return i_ < s_.size() ? s_[i_] : '\0';
  }
  void SkipBlanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  void SkipSeparators() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == ',')) ++i_;
  }
  // Unsigned decimal number; blanks inside are insignificant, as in Fortran.
  bool ReadNumber(long& v) {
    if (!IsDigit(Peek())) return false;
    v = 0;
    // Blanks do not end a number: I5 3X reads as I53 and then X, so the comma in I5,3X matters.
    while (IsDigit(Peek())) {
      v = v * 10 + (s_[i_++] - '0');
      // Testing after every digit keeps v at 10,000,009 or less, so the multiplication cannot
      // overflow.
      if (v > kMaxNumber) return false;
    }
    return true;
  }
  bool ReadQuoted(char q, std::string& out) {
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (c != q) {
        out += c;
      } else if (i_ < s_.size() && s_[i_] == q) {
        out += q;  // a doubled quote stands for one
        ++i_;
      } else {
        return true;
      }
    }
    return false;  // unterminated
  }
  // Width and digit counts of a data edit descriptor whose letter is `c`.
  bool ReadData(char c, Node& n) {
    n.kind = c == 'I'   ? Kind::kInt
             : c == 'F' ? Kind::kFixed
             : c == 'E' ? Kind::kExp
             : c == 'D' ? Kind::kDouble
             : c == 'G' ? Kind::kGeneral
                        : Kind::kChar;
    long v;
    if (!ReadNumber(v)) return c == 'A';  // only A may go without a width
    n.w = static_cast<int>(v);
    if (c == 'A') return n.w > 0;
    if (Peek() == '.') {
      ++i_;
      if (!ReadNumber(v)) return false;
      n.d = static_cast<int>(v);
    } else if (c == 'F' || c == 'E' || c == 'D') {
      return false;
    }
    // Peek passes blanks but not commas, so in E12.4,E10.3 the second E starts its own descriptor,
    // while E16.8E3 gets an exponent width of 3.
    if ((c == 'E' || c == 'G') && n.d >= 0 && Upper(Peek()) == 'E') {
      const std::size_t save = i_;
      ++i_;
      if (ReadNumber(v) && v > 0) {
        n.e = static_cast<int>(v);
      } else {
        i_ = save;  // not an exponent width: let the next descriptor start here
      }
    }
    if (n.w == 0 && c != 'I' && c != 'F' && c != 'G') return false;
    return true;
  }

  std::string_view s_;
  Format& f_;
  std::size_t i_ = 0;
};

// Strips the enclosing parentheses when the first one closes at the end.
std::string_view Unwrap(std::string_view s) {
  // Outer parentheses left in place would be the only group at the outer level, and reversion
  // would restart the whole format instead of its last inner group.
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  if (s.empty() || s.front() != '(') return s;
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;  // a doubled quote closes and reopens: same effect
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      // In (A),(I5) the first parenthesis closes before the end, so the text is kept whole.
      return i == s.size() - 1 ? s.substr(1, s.size() - 2) : s;
    }
  }
  return s;
}

}  // namespace

int Parse(std::string_view text, Format& out) {
  out = Format{};
  Parser p(Unwrap(text), out);
  const int rc = p.Run();
  // A failed parse leaves an empty format, not the nodes read before the error.
  if (rc != kIosOk) out = Format{};
  return rc;
}

// Returns the index of the next node to carry out, or -1 at the end. Group markers are handled
// here and never returned.
int Cursor::Next() {
  const auto& nodes = f_.nodes;
  while (true) {
    if (rep_left_ > 0) {
      --rep_left_;
      // pc_ already stands past the repeated node. 3I5 at index 0 sets rep_left_ to 2 and so
      // returns 0 three times.
      return pc_ - 1;
    }
    if (pc_ >= static_cast<int>(nodes.size())) return -1;
    const Node& n = nodes[static_cast<std::size_t>(pc_)];
    if (n.kind == Kind::kGroupBegin) {
      stack_.push_back({pc_, n.repeat - 1});
      ++pc_;
    } else if (n.kind == Kind::kGroupEnd) {
      // The stack cannot be empty here: Parse refuses an unmatched parenthesis, and reversion
      // starts at the outer level.
      Frame& top = stack_.back();
      if (top.left > 0) {
        --top.left;
        // Resumes after the begin node; landing on it would push a second frame and restart the
        // count.
        pc_ = top.begin + 1;
      } else {
        stack_.pop_back();
        ++pc_;
      }
    } else {
      ++pc_;
      // Other kinds run once; nX carries its count in n.
      rep_left_ = (n.IsData() || n.kind == Kind::kSlash) ? n.repeat - 1 : 0;
      return pc_ - 1;
    }
  }
}

void Cursor::Revert() {
  pc_ = f_.reversion;
  rep_left_ = 0;
  // The reversion point lies outside every group, so frames still open must not survive.
  stack_.clear();
}

}  // namespace platform::fmt
