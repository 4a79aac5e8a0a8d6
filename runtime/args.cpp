// Command-line argument store: the table of known arguments, the parser of
// argument texts and argument files, and lookups by name or abbreviation.
#include "runtime/args.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/osfile.h"
#include "runtime/keywords.h"
#include "runtime/numtext.h"
#include "runtime/textconv.h"

namespace runtime {
namespace {

// One known argument.
struct KnownArg {
  const char* name;     // full name
  bool negatable;       // "NO" + name allowed
  ArgType type;         // how its value is checked and stored
  const char* choices;  // type 2: the choices, blank-separated
};

// Order carries meaning here. A row's position is the index SetKnownArg takes, and kArgInfoIndex
// points at one row. A choice's position in its list is the integer stored with a keyword, and the
// first choice is what the "NO" form stores, so a negatable keyword needs its "off" choice first,
// as HEADER and ARGINFO have with NONE.
constexpr std::array<KnownArg, kArgKnownCount> kKnown = {{
    {"EXECUTABLE", false, kArgFile, ""},
    {"HEADER", true, kArgKeyword, "NONE SHORT"},
    {"PREFIX", false, kArgFile, ""},
    {"NAME", false, kArgFile, ""},
    {"STATUS", false, kArgKeyword, "OLD NEW UNKNOWN"},
    {"ARGFILE", true, kArgFile, ""},
    {"INTERFACE", false, kArgKeyword, "LINE WINDOWS PICK COMMAND"},
    {"COMPANY-NAME", true, kArgText, ""},
    {"DISPLAY-DEVICE", false, kArgKeyword,
     "3279 APOLLO CDC-721 DUMMY EGA SVGA-600x800 SVGA-1024x768 TDV-2200 TPAZ-MONO "
     "TPAZ-COLOUR TX4014-15-16-54 TX4105 TX4107-09-13-15 VT125 VT240 VT340 VGA "
     "WESTWARD-3219 WESTWARD-3220 X-WINDOW"},
    {"DISPLAY-COLOUR", false, kArgKeyword, "ON OFF"},
    {"PLOT-COLOUR", false, kArgKeyword, "ON OFF GREYSCALE"},
    {"PLOT-FORMAT", false, kArgKeyword,
     "CGM-BINARY HPGL-2 HPGL-7470 HPGL-7550 LN03-PLUS POSTSCRIPT TALVO-NEUTRAL "
     "WINDOWS-PRINTER"},
    {"PLOT-PAGE-SIZE", false, kArgKeyword, "A0 A1 A2 A3 A4 A5"},
    {"PLOT-ORIENTATION", false, kArgKeyword, "PORTRAIT LANDSCAPE"},
    {"READ-SUPERELEMENT", true, kArgInteger, ""},
    {"WRITE-SUPERELEMENT", true, kArgInteger, ""},
    {"COMMAND-FILE", true, kArgFile, ""},
    {"FORCED-EXIT", true, kArgFlag, ""},
    {"MENUFILE", true, kArgFile, ""},
    {"HELPFILE", true, kArgFile, ""},
    {"ARGINFO", true, kArgKeyword, "NONE ERROR ALL"},
    {"STRUCTURE-TYPE", false, kArgText, ""},
    {"EYEDIR-X", false, kArgReal, ""},
    {"EYEDIR-Y", false, kArgReal, ""},
    {"EYEDIR-Z", false, kArgReal, ""},
    {"PROGRAM", true, kArgText, ""},
    {"VERSION", true, kArgText, ""},
    {"MODE", true, kArgText, ""},
    {"PARENT-NETADDR", false, kArgInteger, ""},
    {"PARENT-NODE", false, kArgText, ""},
    {"NETDEBUG", true, kArgFlag, ""},
    {"WINDOW-SIZE", false, kArgInteger, ""},
    {"PRINT-FORMFEED", false, kArgKeyword, "ASCII FORTRAN"},
    {"INPUT-FILE", true, kArgFile, ""},
}};

// Index of ARGINFO in kKnown: storing it sets the diagnostic level.
constexpr std::int32_t kArgInfoIndex = 20;

// The name list built on first use.
struct ArgTable {
  bool built = false;
  std::vector<String> names;             // the 34 names, then "NO" + name for each negatable
  std::vector<std::int32_t> entry;       // names[i] is the form of kKnown[entry[i]]
  std::array<std::vector<String>, kArgKnownCount> choices;  // type 2 choice lists
};
ArgTable table;

// The store and the parser's state.
struct ArgStoreBlock {
  std::array<String, kArgMaxEntries> names;    // own copies, in the order of first storing
  std::array<std::int32_t, kArgMaxEntries> types{};
  std::array<std::int32_t, kArgMaxEntries> ivalues{};
  std::array<double, kArgMaxEntries> dvalues{};
  std::array<String, kArgMaxEntries> texts;    // own copies, or none
  std::int32_t count = 0;                      // entries stored
  String cmdline;                              // the command-line text
  std::string pending;                         // diagnostic not yet printed; empty: none
  std::int32_t level = 1;                      // 0 none, 1 errors, 2 all (-1 prints nothing)
  bool replace = true;                         // off while the argument file is read
  std::int32_t bare_words = 0;                 // bare words seen (ARG1..ARG3)
};
// One store for the whole process, used without a lock by the functions below. An entry is spread
// over the parallel arrays at one index, and only indices below COUNT hold arguments.
ArgStoreBlock store;

constexpr std::int32_t kNoMemory = -99;

// Builds the table once; false when memory ran out.
bool ArgInit() {
  if (table.built) return true;
  // Built in a local and moved into place only when complete, so running out of memory leaves the
  // table unbuilt and the next call starts afresh.
  ArgTable t;
  for (const KnownArg& k : kKnown) {
    t.names.push_back(String::copy_of(k.name));
    // The size before the push is the row's own index, so the first 34 names map to themselves.
    t.entry.push_back(static_cast<std::int32_t>(t.entry.size()));
  }
  for (std::int32_t i = 0; i < kArgKnownCount; ++i) {
    if (!kKnown[i].negatable) continue;
    // These follow all the plain names, so an index of kArgKnownCount or more means a negated
    // form. HEADER, row 1, is the first negatable one: names[34] is "NOHEADER" and entry[34] is 1.
    t.names.push_back(str_cat("NO", kKnown[i].name));
    t.entry.push_back(i);
  }
  for (std::int32_t i = 0; i < kArgKnownCount; ++i) {
    std::string_view c = kKnown[i].choices;
    while (!c.empty()) {
      std::size_t end = c.find(' ');
      // For the last choice END is npos, and substr then takes all that is left.
      t.choices[i].push_back(String::copy_of(c.substr(0, end)));
      if (t.choices[i].back().none()) return false;
      c = end == std::string_view::npos ? std::string_view() : c.substr(end + 1);
    }
  }
  // Copies of the names are checked here together; a failed one sits in the list as a none string
  // until then.
  for (const String& n : t.names) {
    if (n.none()) return false;
  }
  table = std::move(t);
  table.built = true;
  return true;
}

// Prints one piece of diagnostic output on standard output.
void Print(const std::string& s) {
  std::fputs(s.c_str(), stdout);
  std::fflush(stdout);
}

// Holds one message at a time: a second one set before ArgPrintMsg runs replaces the first.
void SetPending(std::string msg) { store.pending = std::move(msg); }

std::string Str(StrRef s) { return s.none() ? std::string() : std::string(s.get()); }

// The 0-based entry whose name equals NAME ignoring case, or -1.
std::int32_t FindStored(const char* name) {
  // The whole name must match, unlike in ArgIndex. Were abbreviations accepted here, storing a
  // short new name could overwrite a longer one already present.
  for (std::int32_t i = 0; i < store.count; ++i) {
    if (str_ieq(store.names[i], name) == 1) return i;
  }
  return -1;
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Stores one parsed argument and counts its diagnostic; false on -99.
bool SetParsed(std::string_view name, const std::string* value, std::int32_t& errors) {
  String n = String::copy_of(name);
  // A none string stands for "/NAME" without a value and differs from an empty one, which
  // "/NAME=''" gives. The check below therefore takes none for a failed copy only when a value was
  // passed.
  String v = value != nullptr ? String::copy_of(*value) : String();
  if (n.none() || (value != nullptr && v.none())) return false;
  if (ArgSet(n, v) == kNoMemory) return false;
  // The pending text, not ArgSet's return code, marks an error. An ambiguous keyword value leaves
  // no text and so is not counted.
  if (!store.pending.empty()) {
    ArgPrintMsg();
    ++errors;
  }
  return true;
}

}  // namespace

// ---- Storing ------------------------------------------------------------------

std::int32_t ArgStore(std::int32_t type, std::int32_t ivalue, double dvalue, StrRef svalue,
                      StrRef name) {
  // Returns the entry's index, 0 when an earlier value is kept, -2 for a missing name or a full
  // store, or -99 when out of memory. Callers can rely only on the sign, since 0 is also the index
  // of the first entry.
  if (!ArgInit()) return kNoMemory;
  if (name.none()) return -2;
  std::int32_t i = FindStored(name.get());
  if (i < 0) {
    if (store.count >= kArgMaxEntries) {
      SetPending("Too many command line arguments. Max " + std::to_string(kArgMaxEntries) +
                 " allowed.\n");
      return -2;
    }
    // Copied before COUNT grows, so a failed copy leaves no entry without a name.
    String n = str_dup(name);
    if (n.none()) return kNoMemory;
    i = store.count++;
    store.names[i] = std::move(n);
  } else if (!store.replace) {
    return 0;  // the earlier value stays
  }
  String text;
  if (!svalue.none()) {
    text = str_dup(svalue);
    if (text.none()) return kNoMemory;
  }
  store.types[i] = type;
  store.ivalues[i] = ivalue;
  store.dvalues[i] = dvalue;
  store.texts[i] = std::move(text);
  // Echoes each stored value at the highest diagnostic level; a value refused above because
  // replacing is off is not echoed.
  if (store.level == 2) {
    Print("     /" + Str(store.names[i]) + " = ");
    Print(store.texts[i].none() ? std::string("(Not specified)\n") : Str(store.texts[i]) + "\n");
  }
  return i;
}

// The entry gets a number but no text: ArgInt and ArgDouble return it, while ArgString answers
// status 1. The name is stored as given, without a look at the known arguments.
std::int32_t ArgAddInt(StrRef name, std::int32_t value) {
  return ArgStore(kArgInteger, value, 0.0, nullptr, name);
}

// Checks VALUE against the type of the known argument and stores it under the full name, whatever
// abbreviation led here. Returns 0 when ArgStore accepts it, -1 when the value or the negation is
// refused, and passes on ArgStore's negative codes. A refused value leaves an earlier one
// untouched.
std::int32_t SetKnownArg(std::int32_t index, StrRef value, std::int32_t negated) {
  if (!ArgInit()) return kNoMemory;
  if (index < 0 || index >= kArgKnownCount) {
    SetPending("SetKnownArg called with illegal index: " + std::to_string(index) + "\n");
    return -1;
  }
  const KnownArg& k = kKnown[index];
  const std::string name = k.name;
  if (negated != 0 && !k.negatable) {
    SetPending("Negation (/NO" + name + ") of /" + name + " is not allowed.\n");
    return -1;
  }
  std::int32_t rc = 0;
  switch (k.type) {
    case kArgFlag:
      // The form of the name alone decides: "/NETDEBUG" stores 1 and "ON", "/NONETDEBUG" stores 0
      // and "OFF". VALUE plays no part.
      rc = negated != 0 ? ArgStore(k.type, 0, 0.0, "OFF", k.name)
                        : ArgStore(k.type, 1, 0.0, "ON", k.name);
      break;
    case kArgKeyword: {
      const std::vector<String>& choices = table.choices[index];
      if (negated != 0) {
        rc = ArgStore(k.type, 0, 0.0, choices.front(), k.name);
        break;
      }
      if (value.none()) {
        SetPending("/" + name + " must have a value.\n");
        return -1;
      }
      std::int32_t c =
          list_find(choices, static_cast<std::int32_t>(choices.size()), value);
      if (c == -1) return -1;  // ambiguous: not stored, no message
      // A match stores the position and the full choice, so "/STATUS=NEW" stores 1 and "NEW". A
      // word that matches nothing is still stored, as -1 with its own text, and it is left to the
      // reader of the argument to judge it.
      rc = c >= 0 ? ArgStore(k.type, c, 0.0, choices[c], k.name)
                  : ArgStore(k.type, -1, 0.0, value, k.name);
      break;
    }
    case kArgFile:
    case kArgText:
      // A missing value is accepted here. Both it and the negated form store an entry without
      // text: ArgGiven then says 1, but ArgString answers status 1 as for an argument never given.
      rc = ArgStore(k.type, 0, 0.0, negated != 0 ? StrRef(nullptr) : value, k.name);
      break;
    case kArgInteger: {
      if (negated != 0) {
        // Still typed as an integer, so ArgInt returns 0 with status 0 after the "NO" form and a
        // caller cannot tell it from an explicit 0; ArgString can, as there is no text.
        rc = ArgStore(k.type, 0, 0.0, nullptr, k.name);
        break;
      }
      std::int32_t iv = 0;
      if (value.none()) {
        SetPending("/" + name + " must have an integer value.\n");
        return -1;
      }
      if (str_to_int(value, &iv) != 1) {
        SetPending("/" + name + "(=" + Str(value) + ") must have an integer value.\n");
        return -1;
      }
      // The text is kept as typed beside the number, for ArgString and the listings.
      rc = ArgStore(k.type, iv, 0.0, value, k.name);
      break;
    }
    case kArgReal: {
      if (negated != 0) {
        rc = ArgStore(k.type, 0, 0.0, nullptr, k.name);
        break;
      }
      double dv = 0.0;
      if (value.none()) {
        SetPending("/" + name + " must have a numerical value.\n");
        return -1;
      }
      if (str_to_double(value, &dv) != 1) {
        SetPending("/" + name + "(=" + Str(value) + ") must have a numerical value.\n");
        return -1;
      }
      // The number goes into the double slot and the integer slot stays 0, so readers must choose
      // the slot by type.
      rc = ArgStore(k.type, 0, dv, value, k.name);
      break;
    }
    default:
      SetPending("Illegal argument type for: /" + name + "\n");
      return -1;
  }
  // From here on RC is an index or 0; the caller gets a plain 0 for success.
  if (rc < 0) return rc;
  // The choices NONE, ERROR and ALL sit at positions 0, 1 and 2, which are the levels themselves.
  // The level changes after the store, so the first "/ARGINFO=ALL" is not echoed but the arguments
  // after it are.
  if (index == kArgInfoIndex) {
    // The level follows the value that is stored (the command line's, while
    // an argument file cannot replace it).
    std::int32_t i = FindStored(k.name);
    if (i >= 0) store.level = store.ivalues[i];
  }
  return 0;
}

// Resolves NAME among the known names and their "NO" forms, then hands over to SetKnownArg. A name
// that matches none of them is not an error: it is stored as text under the name given, which is
// how ARG1 to ARG3 get in.
std::int32_t ArgSet(StrRef name, StrRef value) {
  if (!ArgInit()) return kNoMemory;
  const auto nnames = static_cast<std::int32_t>(table.names.size());
  std::int32_t r = list_find(table.names, nnames, name);
  if (r == -1) {
    SetPending("Ambiguous match: /" + Str(name) + " has been ignored.\n");
    return -1;
  }
  // "NOHEADER" is found at 34, so entry gives row 1 and the negation flag is set.
  if (r >= 0) return SetKnownArg(table.entry[r], value, r >= kArgKnownCount ? 1 : 0);
  // "NO" before an argument that may not be negated still names that argument,
  // so that the negation is refused rather than stored as a text.
  if (str_ieq_n(name, "NO", 2) == 1 && str_len(name) > 2) {
    // Only the plain names are searched. "NOSTATUS" finds STATUS here, and SetKnownArg refuses it
    // with a message. If the rest of the name is ambiguous or unknown, the whole name is stored as
    // text below.
    std::int32_t k = list_find(table.names, kArgKnownCount, name.get() + 2);
    if (k >= 0) return SetKnownArg(k, value, 1);
  }
  std::int32_t rc = ArgStore(kArgText, 0, 0.0, value, name);
  return rc < 0 ? rc : 0;
}

// ---- Reading arguments -----------------------------------------------------

std::int32_t ArgParseText(StrRef text) {
  // Reads "/NAME", "/NAME=value", "-L" or "-LINE" and bare words from left to right. Returns the
  // number of errors, -1 for missing or blank text, or -99 when out of memory. Most errors cost
  // only the argument concerned and reading goes on; each message is printed at once, because the
  // next would replace it.
  if (!ArgInit()) return kNoMemory;
  if (text.none() || str_is_blank(text) == 1) return -1;
  const std::string_view t(text.get());
  const std::size_t n = t.size();
  std::int32_t errors = 0;
  std::size_t i = 0;
  for (;;) {
    while (i < n && IsSpace(t[i])) ++i;
    if (i >= n) break;
    std::string_view rest = t.substr(i);
    if (rest.starts_with("-L")) {
      // The longer key is tried first. "-LINE" is matched whole, while "-LIN" matches as "-L"
      // followed by "I" and is refused below.
      const std::string key = rest.starts_with("-LINE") ? "-LINE" : "-L";
      std::size_t j = i + key.size();
      if (j >= n || IsSpace(t[j])) {
        // The switch is shorthand for "/INTERFACE=LINE".
        std::string line = "LINE";
        if (!SetParsed("INTERFACE", &line, errors)) return kNoMemory;
      } else {
        SetPending(key + " must stand by itself.\n");
        ArgPrintMsg();
        ++errors;
      }
      while (i < n && !IsSpace(t[i])) ++i;
      continue;
    }
    if (t[i] == '/') {
      // The name starts after the slash and ends at white space, "=" or the next "/", so
      // "/HEADER/NETDEBUG" holds two arguments.
      std::size_t start = ++i;
      while (i < n && !IsSpace(t[i]) && t[i] != '=' && t[i] != '/') ++i;
      std::string_view name = t.substr(start, i - start);
      if (name.empty()) {
        SetPending("Missing command line argument after / \n");
        ArgPrintMsg();
        ++errors;
        continue;
      }
      // Looks ahead without moving I, so that "/NAME = X" is read as one argument, while a name
      // with no "=" after it leaves the following word to be read on its own.
      std::size_t k = i;
      while (k < n && IsSpace(t[k])) ++k;
      if (k < n && t[k] == '=') {
        ++k;
        while (k < n && IsSpace(t[k])) ++k;
        if (k >= n) {
          SetPending("Missing value after /" + std::string(name) + "= \n");
          ArgPrintMsg();
          return errors + 1;  // the rest of the text is not read
        }
        std::string value;
        // A quoted value may hold blanks and slashes, and may be empty. There is no escape for the
        // quote itself, but the other kind may stand inside. Without a closing quote the value
        // runs to the end of the text.
        if (t[k] == '\'' || t[k] == '"') {
          const char q = t[k++];
          std::size_t vs = k;
          while (k < n && t[k] != q) ++k;
          value = t.substr(vs, k - vs);
          if (k < n) ++k;  // past the closing quote
        } else {
          // A "/" ends a value, so that "/NAME=NIVRO/INTERFACE=LINE" holds two
          // arguments; a value that begins with "/" is an absolute path and
          // runs to white space (ending it there would leave an empty value).
          std::size_t vs = k;
          const bool absolute = t[k] == '/';
          while (k < n && !IsSpace(t[k]) && (absolute || t[k] != '/')) ++k;
          value = t.substr(vs, k - vs);
        }
        i = k;
        if (!SetParsed(name, &value, errors)) return kNoMemory;
      } else {
        // A null value says that no "=" followed; SetKnownArg decides by type whether that will
        // do.
        if (!SetParsed(name, nullptr, errors)) return kNoMemory;
      }
      continue;
    }
    std::size_t start = i;
    while (i < n && !IsSpace(t[i]) && t[i] != '/') ++i;
    // Words beyond the third are skipped silently. The count lives in the store, so numbering
    // carries on from the command line into the argument file. A word ends at a slash too:
    // "model/HEADER" is a bare word and an argument.
    if (store.bare_words < 3) {
      ++store.bare_words;
      std::string word(t.substr(start, i - start));
      if (!SetParsed("ARG" + std::to_string(store.bare_words), &word, errors)) return kNoMemory;
    }
  }
  return errors;
}

// Joins the elements with blanks and parses them as one text, so "/NAME", "=" and "X" given as
// three elements still form one argument. Equally, an element with blanks inside is split unless
// quotes reach this text. Returns the number of errors, or -99.
std::int32_t ArgParseArgv(std::int32_t argc, const char* const* argv) {
  String text = String::copy_of(" ");
  for (std::int32_t i = 0; i < argc && !text.none(); ++i) {
    str_append(text, argv[i]);
    if (!text.none()) str_append(text, " ");
  }
  if (text.none()) {
    Print("OUT OF MEMORY\n");
    return kNoMemory;
  }
  std::int32_t errors = ArgParseText(text);
  if (errors == kNoMemory) return errors;
  if (errors < 0) return 0;  // nothing to read
  if (errors > 1) {
    SetPending(std::to_string(errors) + " errors in parsing of command line arguments.\n");
  } else if (errors == 1) {
    SetPending("1 error in parsing of command line arguments.\n");
  }
  // Prints the summary set above; with no errors nothing is pending and the call does nothing.
  ArgPrintMsg();
  return errors;
}

// Stores the command line first and the argument file second. That order is needed: the file's
// name may come from the command line, and values from the file give way to those already stored.
std::int32_t ArgParse(StrRef section, std::int32_t argc, const char* const* argv) {
  if (!ArgInit()) return kNoMemory;
  String line = String::copy_of(" ");
  for (std::int32_t i = 0; i < argc && !line.none(); ++i) {
    str_append(line, " ");
    if (!line.none()) str_append(line, argv[i]);
  }
  if (line.none()) return kNoMemory;
  // Kept as the elements were given, program name included, for ArgCmdLine and ARGCML.
  store.cmdline = std::move(line);
  std::int32_t errors = 0;
  // Stored directly and not through the parser, which would break up a program path at its
  // slashes.
  if (argc >= 1 && ArgSet("EXECUTABLE", argv[0]) == kNoMemory) return kNoMemory;
  std::int32_t rc = ArgParseArgv(argc >= 1 ? argc - 1 : 0, argc >= 1 ? argv + 1 : argv);
  if (rc == kNoMemory) return rc;
  errors += rc;
  if (!section.none()) {
    rc = ArgReadFile(section);
    if (rc == kNoMemory) return rc;
    // A negative result means that no file was named or read, which is not counted as an error.
    if (rc > 0) errors += rc;
  }
  return errors;
}

namespace {

// The whole content of the file PATH. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& text) {
  const int fd = platform::OsOpen(path, platform::kOsRead, nullptr);
  if (fd < 0) return false;
  text.clear();
  std::array<std::byte, 8192> buf;
  bool ok = true;
  for (;;) {
    // The bytes gathered so far give the next offset, so a short read simply continues where it
    // stopped. Zero ends the file; a negative result ends the loop with failure, and the
    // descriptor is still closed.
    const std::int64_t n = platform::OsPread(fd, buf, static_cast<std::int64_t>(text.size()), nullptr);
    if (n < 0) ok = false;
    if (n <= 0) break;
    text.append(reinterpret_cast<const char*>(buf.data()), static_cast<std::size_t>(n));
  }
  platform::OsClose(fd, nullptr);
  return ok;
}

}  // namespace

// Reads the file named by ARGFILE and stores the arguments of the sections that apply. Returns the
// number of errors, -1 when there is no file to read, or -99.
std::int32_t ArgReadFile(StrRef section) {
  std::int32_t status = 0;
  String name = ArgString("ARGFILE", status);
  if (status == kNoMemory) return kNoMemory;
  // Covers "/NOARGFILE" as well: it stores an entry without text, for which ArgString answers 1,
  // and no file is read.
  if (status != 0) return -1;
  std::string text;
  if (!ReadWholeFile(platform::ResolveName(name.view()), text)) {
    if (store.level == 2) Print("Arg. file : " + Str(name) + " not found\n");
    return -1;
  }
  if (store.level == 2) Print("Reading arg. file: " + Str(name) + "\n");
  // While this is off, any stored name keeps its value. That also holds inside the file: of two
  // lines for one argument the first counts. Each way out below must turn it on again, or later
  // calls could no longer change a value.
  store.replace = false;
  std::int32_t errors = 0;
  bool in_section = false;
  // At most 255 characters a piece, up to and with its line feed; a longer line
  // comes in pieces, and a piece ends at a NUL.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lf = text.find('\n', at);
    // A line of 300 characters and its line feed gives pieces of 255 and 46, and each is then
    // handled as a line of its own.
    const std::size_t len = std::min<std::size_t>(lf == std::string::npos ? text.size() - at
                                                                          : lf + 1 - at,
                                                  255);
    std::string_view piece(text.data() + at, len);
    // Advances by the full length before the piece is trimmed, so what follows a NUL within the
    // piece is dropped and the loop still moves forward.
    at += len;
    piece = piece.substr(0, piece.find('\0'));
    while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r')) {
      piece.remove_suffix(1);
    }
    while (!piece.empty() && IsSpace(piece.front())) piece.remove_prefix(1);
    if (piece.empty()) continue;
    if (piece.front() == '[') {
      const std::size_t close = piece.find(']', 1);
      // In "[ABC]" the bracket closes at 4, which gives 3 characters from position 1. Without a
      // closing bracket npos serves as the length and takes the rest of the piece.
      std::string s(piece.substr(1, close == std::string_view::npos ? close : close - 1));
      // Each header decides anew, so several sections may apply. Lines ahead of the first header
      // belong to none and are skipped.
      in_section = str_ieq(s, section) == 1 || str_ieq(s, "TALVO") == 1;
      continue;
    }
    if (!in_section) continue;
    // The leading slash is optional in the file: "HEADER=SHORT" is parsed as "/HEADER=SHORT".
    std::string line = piece.front() == '/' ? std::string(piece) : "/" + std::string(piece);
    std::int32_t rc = ArgParseText(line);
    if (rc == kNoMemory) {
      store.replace = true;
      return kNoMemory;
    }
    if (rc > 0) {
      errors += rc;
      if (store.level > 0) {
        SetPending("Cannot interpret: " + std::string(piece) + "\n");
        ArgPrintMsg();
      }
    }
  }
  store.replace = true;
  return errors;
}

// ---- Lookup --------------------------------------------------------------------

std::int32_t ArgIndex(StrRef name) {
  // -2 for a missing name or an empty store; from the search, -1 means ambiguous.
  if (name.none() || store.count == 0) return -2;
  std::span<const String> names(store.names.data(), static_cast<std::size_t>(store.count));
  return list_find(names, store.count, name);
}

// An ambiguous abbreviation counts as not given.
std::int32_t ArgGiven(StrRef name) { return ArgIndex(name) >= 0 ? 1 : 0; }

// STATUS is 0 with a copy the caller owns, 1 when the argument is not stored or has no text, 2
// when the name is ambiguous, and -99 when the copy fails.
String ArgString(StrRef name, std::int32_t& status) {
  std::int32_t i = ArgIndex(name);
  if (i == -1 || i == -2) {
    status = i == -1 ? 2 : 1;
    return String();
  }
  if (store.texts[i].none()) {
    status = 1;
    return String();
  }
  String s = str_dup(store.texts[i]);
  status = s.none() ? kNoMemory : 0;
  return s;
}

// Uses the status codes of ArgString, with -1 for text that is no integer. Arguments stored as
// integers give their number; others are converted from their text, so "/MODE=12" yields 12. For a
// keyword this means its text and not its position among the choices.
std::int32_t ArgInt(StrRef name, std::int32_t& status) {
  std::int32_t i = ArgIndex(name);
  if (i < 0) {
    status = i == -1 ? 2 : 1;
    return 0;
  }
  if (store.types[i] == kArgInteger) {
    status = 0;
    return store.ivalues[i];
  }
  if (store.texts[i].none()) {
    status = 1;
    return 0;
  }
  std::int32_t v = 0;
  if (str_to_int(store.texts[i], &v) != 1) {
    status = -1;
    return 0;
  }
  status = 0;
  return v;
}

double ArgDouble(StrRef name, std::int32_t& status) {
  std::int32_t i = ArgIndex(name);
  if (i < 0) {
    status = i == -1 ? 2 : 1;
    return 0.0;
  }
  status = 0;
  // The typed slots come before the text, so an entry from ArgAddInt or a negated number, neither
  // of which has text, still gives a value.
  if (store.types[i] == kArgInteger) return store.ivalues[i];
  if (store.types[i] == kArgReal) return store.dvalues[i];
  if (store.texts[i].none()) {
    status = 1;
    return 0.0;
  }
  double v = 0.0;
  if (str_to_double(store.texts[i], &v) != 1) {
    status = -1;
    return 0.0;
  }
  return v;
}

float ArgFloat(StrRef name, std::int32_t& status) {
  double d = ArgDouble(name, status);
  if (status != 0) return 0.0f;
  // 1e39 fits a double but not a float. Converting it would be undefined, so it is refused here.
  if (std::fabs(d) > FLT_MAX) {  // no single-precision value
    status = -1;
    return 0.0f;
  }
  return static_cast<float>(d);
}

// Prints whatever the diagnostic level is, unlike the echo in ArgStore.
void ArgList() {
  for (std::int32_t i = 0; i < store.count; ++i) {
    Print("     /" + Str(store.names[i]) + " = ");
    Print(store.texts[i].none() ? std::string("(no value specified)\n")
                                : Str(store.texts[i]) + "\n");
  }
}

String ArgCmdLine() { return str_dup(store.cmdline); }

void ArgPrintMsg() {
  if (store.pending.empty()) return;
  if (store.level > 0) Print("Cmd.Line: " + store.pending);
  // Cleared even when the level kept it from being printed, so SetParsed does not count an old
  // message against the next argument.
  store.pending.clear();
}

// ---- Bindings ----------------------------------------------------------------

void ARGSTR(std::string_view name, TextRef value, std::int32_t& istat) {
  // Blanks first, so the caller's text is defined on every failure below.
  value.fill(' ');
  String n = text_to_str(name);
  if (n.none()) {
    istat = kNoMemory;
    return;
  }
  String s = ArgString(n, istat);
  if (istat == 0 && str_to_text(s, value) == 1) istat = -4;
}

namespace {

// VALUE = GET(NAME as a string, ISTAT); ISTAT -99 (VALUE untouched) when the
// name cannot be copied.
template <typename T>
void ValueByName(std::string_view name, T& value, std::int32_t& istat,
                 T (*get)(StrRef, std::int32_t&)) {
  String n = text_to_str(name);
  if (n.none()) {
    istat = kNoMemory;
    return;
  }
  // GET sets ISTAT itself and returns zero on failure, so VALUE is overwritten even when the
  // lookup fails.
  value = get(n, istat);
}

}  // namespace

void ARGINT(std::string_view name, std::int32_t& ivalue, std::int32_t& istat) {
  ValueByName(name, ivalue, istat, ArgInt);
}

void ARGREL(std::string_view name, float& value, std::int32_t& istat) {
  ValueByName(name, value, istat, ArgFloat);
}

void ARGDBL(std::string_view name, double& dvalue, std::int32_t& istat) {
  ValueByName(name, dvalue, istat, ArgDouble);
}

void ARGLST() { ArgList(); }

void ARGCML(TextRef text) { text.assign(store.cmdline.view()); }

// Brings back level 1, replacing on and the bare-word count at 0. The name table stays, as it
// depends only on constants.
void ArgResetForTest() { store = ArgStoreBlock{}; }

}  // namespace runtime
