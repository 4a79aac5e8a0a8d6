// Routine registry, calls by name and the command runner.
#include "runtime/registry.h"

#include <cstdio>
#include <new>

#include "platform/process.h"
#include "runtime/keywords.h"

namespace runtime {
namespace {

// Names are compared over at most this many characters.
constexpr std::int32_t kRegNameCompare = 95;

// One registered routine.
struct RegEntry {
  String name;                   // own copy, trailing blanks removed
  std::int32_t type = 0;         // 1: arguments by reference, texts with length
  RegRoutine routine = nullptr;  // the routine's address
  RegEntry* next = nullptr;      // the following entry in registration order
};

// The registry and the state of calls by name.
struct Registry {
  RegEntry* head = nullptr;         // first registered entry
  RegEntry* tail = nullptr;         // last registered entry
  std::int32_t call_status = 0;     // of the last call by name: 0, 1 or -99
  std::int32_t version_count = 0;   // version routines registered so far
};
Registry reg;

// TEXT without trailing blanks as a string; none when memory ran out.
String NameCopy(std::string_view text) { return String::copy_of(WithoutTrailingBlanks(text)); }

RegEntry* RegFind(const char* name) {
  if (name == nullptr) return nullptr;
  for (RegEntry* e = reg.head; e != nullptr; e = e->next) {
    if (str_eq_n(e->name, name, kRegNameCompare) == 1) return e;
    if (e->type == kRegTypeByRef && str_ieq_n(e->name, name, kRegNameCompare) == 1) return e;
  }
  return nullptr;
}

RegEntry* RegFindRoutine(RegRoutine routine) {
  for (RegEntry* e = reg.head; e != nullptr; e = e->next) {
    if (e->routine == routine) return e;
  }
  return nullptr;
}

// The routine for a call by name of text NAME, with the call status set; a
// name that cannot be copied leaves the status and calls nothing.
RegRoutine FindForCall(std::string_view name, bool& copied) {
  String n = NameCopy(name);
  copied = !n.none();
  if (!copied) return nullptr;
  RegEntry* e = RegFind(n.c_str());
  reg.call_status = e != nullptr ? 0 : 1;
  return e != nullptr ? e->routine : nullptr;
}

}  // namespace

std::int32_t RegAdd(RegRoutine routine, StrRef name, std::int32_t type) {
  if (name.none() || *name.get() == '\0') return 1;
  if (RegEntry* e = RegFind(name.get())) {
    e->routine = routine;
    e->type = type;
    return 0;
  }
  RegEntry* e = new (std::nothrow) RegEntry;
  if (e == nullptr) return -99;
  e->name = str_dup(name);
  if (e->name.none()) {
    delete e;
    return -99;
  }
  e->type = type;
  e->routine = routine;
  if (reg.tail != nullptr) {
    reg.tail->next = e;
  } else {
    reg.head = e;
  }
  reg.tail = e;
  return 0;
}

void REGFUN(RegRoutine routine, std::string_view name, std::int32_t& istat) {
  String n = NameCopy(name);
  if (n.none()) {
    istat = -99;
    return;
  }
  istat = RegAdd(routine, n, kRegTypeByRef);
}

void REGVRS(VersionRoutine routine) {
  char name[32];
  std::snprintf(name, sizeof name, "VERSION_%d", static_cast<int>(reg.version_count));
  if (RegAdd(AsRegRoutine(routine), name, kRegTypeByRef) == 0) ++reg.version_count;
}

RegRoutine RegLookup(StrRef name) {
  RegEntry* e = RegFind(name.get());
  return e != nullptr ? e->routine : nullptr;
}

std::int32_t RegType(StrRef name) {
  RegEntry* e = RegFind(name.get());
  return e != nullptr ? e->type : 0;
}

String RegNameOf(RegRoutine routine) {
  RegEntry* e = RegFindRoutine(routine);
  return e != nullptr ? str_dup(e->name) : String();
}

std::int32_t RegTypeOf(RegRoutine routine) {
  RegEntry* e = RegFindRoutine(routine);
  return e != nullptr ? e->type : 0;
}

void REGFND(std::string_view name, RegRoutine& routine, std::int32_t& istat) {
  String n = NameCopy(name);
  if (n.none()) {
    istat = -99;
    return;
  }
  routine = RegLookup(n);
  istat = routine != nullptr ? 0 : 1;
}

void REGNAM(RegRoutine routine, TextRef name, std::int32_t& istat) {
  name.fill(' ');
  RegEntry* e = RegFindRoutine(routine);
  if (e == nullptr) {
    istat = 1;
    return;
  }
  std::string_view v = e->name.view();
  name.assign(v);
  istat = v.size() > name.size() ? -4 : 0;
}

void REGTYP(std::string_view name, std::int32_t& itype) {
  String n = NameCopy(name);
  itype = n.none() ? -99 : RegType(n);
}

void REGTYV(RegRoutine routine, std::int32_t& itype) { itype = RegTypeOf(routine); }

void REGSTS(std::int32_t iop, std::int32_t& istat) {
  if (iop == 1) {
    istat = reg.call_status;
  } else if (iop == 2) {
    reg.call_status = istat;
  }
}

void CALNAM(std::string_view name) {
  bool copied = false;
  if (RegRoutine r = FindForCall(name, copied)) reinterpret_cast<PlainRoutine>(r)();
}

void CALNM3(std::string_view name, TextRef text, std::int32_t& i) {
  bool copied = false;
  if (RegRoutine r = FindForCall(name, copied)) reinterpret_cast<TextIntRoutine>(r)(text, i);
}

void CALNM4(std::string_view name, TextRef text, std::int32_t& i1, std::int32_t& i2) {
  bool copied = false;
  if (RegRoutine r = FindForCall(name, copied)) {
    reinterpret_cast<TextIntIntRoutine>(r)(text, i1, i2);
  }
}

void CALVRS(std::string_view name, TextRef c1, TextRef c2, TextRef c3, TextRef c4, TextRef c5,
            TextRef c6) {
  bool copied = false;
  RegRoutine r = FindForCall(name, copied);
  if (!copied) return;
  if (r == nullptr) {
    for (TextRef t : {c1, c2, c3, c4, c5, c6}) t.fill(' ');
    return;
  }
  reinterpret_cast<VersionRoutine>(r)(c1, c2, c3, c4, c5, c6);
}

void GETVRS(std::string_view name, std::string_view request, TextRef result) {
  char ident[20], title[255], version[20], impupd[20], notes[100], date[20];
  for (TextRef t : {TextRef(ident), TextRef(title), TextRef(version), TextRef(impupd),
                    TextRef(notes), TextRef(date)}) {
    t.fill(' ');  // a routine that leaves a field alone gives blanks
  }
  CALVRS(name, ident, title, version, impupd, notes, date);
  std::string_view field;
  switch (request.empty() ? ' ' : request[0]) {
    case 'P': field = std::string_view(ident, sizeof ident); break;
    case 'S': field = std::string_view(title, sizeof title); break;
    case 'V': field = std::string_view(version, sizeof version); break;
    case 'I': field = std::string_view(impupd, sizeof impupd); break;
    case 'R': field = std::string_view(notes, sizeof notes); break;
    case 'D': field = std::string_view(date, sizeof date); break;
    default: field = "Error in GETVRS"; break;
  }
  result.assign(field);
}

String CallVersion(StrRef name, StrRef request) {
  if (name.none() || RegLookup(name) == nullptr) return String();
  char result[255];
  GETVRS(name.get(), request.view(),
         result);
  std::string_view v = TrimmedText(std::string_view(result, sizeof result));
  return String::copy_of(v.empty() ? std::string_view("") : v);
}

std::int32_t RegCall0(StrRef name) {
  RegRoutine r = RegLookup(name);
  if (r == nullptr) return 1;
  reinterpret_cast<PlainRoutine>(r)();
  return 0;
}

std::int32_t RegCallText(StrRef name, StrRef text) {
  RegRoutine r = RegLookup(name);
  if (r == nullptr) return 1;
  std::string copy = text.none() ? std::string() : std::string(text.get());
  reinterpret_cast<TextRoutine>(r)(TextRef(copy));
  return 0;
}

std::int32_t RegCall2(StrRef name, StrRef a, std::int32_t& b) {
  RegRoutine r = RegLookup(name);
  if (r == nullptr) return 1;
  std::string copy = a.none() ? std::string() : std::string(a.get());
  reinterpret_cast<TextIntRoutine>(r)(TextRef(copy), b);
  return 0;
}

void SYSCMD(std::string_view command) {
  String c = NameCopy(command);
  if (c.none()) return;
  RunCommand(c, 0, 0);
}

void RunCommand(StrRef command, std::int32_t /*reserved*/, std::int32_t nowait) {
  if (command.none()) return;
  // The command runs whole, as one argument of the command processor; its exit
  // code is not passed on.
  platform::RunShellCommand(command.get(), nowait == 0);
}

void RegResetForTest() {
  while (reg.head != nullptr) {
    RegEntry* next = reg.head->next;
    delete reg.head;
    reg.head = next;
  }
  reg = Registry{};
}

}  // namespace runtime
