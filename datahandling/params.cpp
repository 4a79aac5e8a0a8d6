// QUARDO parameters: the record, its access by name and the walkback.
#include "datahandling/params.h"

#include <string>

#include "datahandling/dhsprint.h"
#include "runtime/startup.h"
#include "runtime/text.h"

namespace quardo {
namespace {

// Holds the one parameter record and reaches its fields by name. DHSPAR hands out a reference to
// that record, so a value set through IDHS00 is at once the value seen by code that reads the
// field directly. IDHS00 checks IOP first, then sends names that begin with IPSW to the switch
// lookup and looks up other names in a table of member pointers, whose entry decides whether a
// write is refused, checked or echoed. Refusals are only printed; they leave the record and IERR
// as they were.
DhsParams g_dhs;

// One named parameter: its field, whether IDHS00 may write it, and its settings
// line (label and width; no label: stored without a line).
struct Param {
  std::string_view name;
  std::int32_t DhsParams::*field;
  bool writable;
  std::string_view label;
  int width;
  bool logical;
};

// LZERO has an empty label although it prints, because IDHS00 handles it in a branch of its own.
// An entry marked logical accepts only 0 and 1.
const Param kParams[] = {
    {"IERR", &DhsParams::IERR, true, "Error Flag:        IERR =", 3, false},
    {"IW", &DhsParams::IW, true, "Print unit:        IW     =", 6, false},
    {"MAXSUB", &DhsParams::MAXSUB, true, "Submatrix size:    MAXSUB =", 6, false},
    {"NWORK", &DhsParams::NWORK, true, "Real work area:    NWORK  =", 8, false},
    {"NIWORK", &DhsParams::NIWORK, true, "Integer work area: NIWORK =", 8, false},
    {"LENGT", &DhsParams::LENGT, true, "Buffer area:       LENGT  =", 12, false},
    {"NWR", &DhsParams::NWR, true, "Buffer size:       NWR    =", 6, false},
    {"NMDF", &DhsParams::NMDF, false, "", 0, false},
    {"NSF", &DhsParams::NSF, false, "", 0, false},
    {"NCDF", &DhsParams::NCDF, false, "", 0, false},
    {"NCDA", &DhsParams::NCDA, false, "", 0, false},
    {"NWS", &DhsParams::NWS, true, "", 0, false},
    {"NIPRL", &DhsParams::NIPRL, true, "", 0, false},
    {"LENEXT", &DhsParams::LENEXT, true, "Extended buffer:   LENEXT =", 12, false},
    {"NBYIN", &DhsParams::NBYIN, true, "", 0, false},
    {"LMASY", &DhsParams::LMASY, true, "", 0, true},
    {"LASY", &DhsParams::LASY, true, "", 0, true},
    {"LZERO", &DhsParams::LZERO, true, "", 0, true},
    {"IZERO", &DhsParams::IZERO, true, "", 0, false},
    {"DIRTRA", &DhsParams::DIRTRA, true, "Direct transfer:   IDRTRA =", 6, false},
    {"FSAVE", &DhsParams::FSAVE, true, "", 0, false},
    {"NSPI", &DhsParams::NSPI, true, "", 0, false},
    {"MEMA", &DhsParams::MEMA, true, "", 0, false},
    {"MEMH", &DhsParams::MEMH, true, "", 0, false},
    {"MEMR", &DhsParams::MEMR, true, "", 0, false},
    {"MEMP", &DhsParams::MEMP, true, "", 0, false},
    {"MEMV", &DhsParams::MEMV, true, "", 0, false},
};

// The thirteen print switches.
std::int32_t* SwitchField(std::string_view name) {
  static const char* kNames[] = {"IPSW01", "IPSW02", "IPSW03", "IPSW04", "IPSW05",
                                 "IPSW06", "IPSW07", "IPSW08", "IPSW09"};
  // The position in the name list is the index into IPSW, so the list must keep its order: IPSW03
  // is entry 2 and yields IPSW[2].
  for (int k = 0; k < 9; ++k)
    if (runtime::TextEqual(name, kNames[k])) return &g_dhs.IPSW[k];
  if (runtime::TextEqual(name, "IPSWCD")) return &g_dhs.IPSWCD;
  if (runtime::TextEqual(name, "IPSWMD")) return &g_dhs.IPSWMD;
  if (runtime::TextEqual(name, "IPSWAL")) return &g_dhs.IPSWAL;
  if (runtime::TextEqual(name, "IPSWSA")) return &g_dhs.IPSWSA;
  return nullptr;
}

void TraceLine(const char* what, std::string_view cpar, std::int32_t ipar, std::int32_t iop) {
  Put(std::string("     ") + what + std::string(cpar) + " IPAR=" + Iw(ipar, 10) +
      " IOP=" + Iw(iop, 4));
}

void RefuseLine(const char* text, std::string_view cpar) {
  Put("");
  Put(std::string("     ") + text + std::string(cpar));
  Put("");
  Put("");
  Put(" *** ERROR return from IDHS00 ***");
}

}  // namespace

DhsParams& DHSPAR() { return g_dhs; }

void IDHS00(std::string_view cpar, std::int32_t& ipar, std::int32_t iop) {
  // Taken once on entry, so a call that changes IPSWAL itself still prints a matching pair of
  // lines: lowering it from 3 to 0 prints both, raising it from 0 to 3 prints neither.
  const bool trace = g_dhs.IPSWAL > 2;
  if (trace) {
    Put("");
    TraceLine("Entering IDHS00: CPAR=", cpar, ipar, iop);
  }
  if (iop != 1 && iop != 2) {
    Put("");
    Put("     Option value not recognized :" + Iw(iop, 10));
    if (trace) TraceLine("Leaving IDHS00: CPAR=", cpar, ipar, iop);
    return;
  }
  // Only the first four characters decide, so a name of this group never reaches the table or the
  // refusal lines below.
  const bool is_switch = runtime::WithoutTrailingBlanks(cpar).substr(0, 4) == "IPSW";
  if (is_switch) {
    // A name of the group that is none of the switches is ignored silently.
    if (std::int32_t* f = SwitchField(cpar)) {
      if (iop == 1) *f = ipar; else ipar = *f;
    }
    if (trace) TraceLine("Leaving IDHS00: CPAR=", cpar, ipar, iop);
    return;
  }
  for (const Param& p : kParams) {
    if (!runtime::TextEqual(cpar, p.name)) continue;
    std::int32_t& v = g_dhs.*(p.field);
    if (iop == 2) {
      ipar = v;
    } else if (!p.writable) {
      RefuseLine("Not allowed to change parameter: ", cpar);
      return;
    } else if (p.field == &DhsParams::LZERO) {
      // A value other than 0 or 1 changes nothing and prints nothing. For 1 the line shows the
      // fill value IZERO, not the 1 just stored.
      if (ipar == 0) {
        v = 0;
        Put("     Files Not cleared: LZERO  =       F");
      } else if (ipar == 1) {
        v = 1;
        Put("     Zeroing of files:  IZERO  =" + Iw(g_dhs.IZERO, 6));
      }
    } else if (p.logical) {
      if (ipar == 0 || ipar == 1) v = ipar;
    } else {
      // The value is stored as given and echoed right-justified: LENEXT = 800000 in width 12
      // prints six blanks and then the digits.
      v = ipar;
      if (!p.label.empty()) Put("     " + std::string(p.label) + Iw(v, p.width));
    }
    if (trace) TraceLine("Leaving IDHS00: CPAR=", cpar, ipar, iop);
    return;
  }
  // A write to an unknown name gets the same text as a write to a read-only one; only a read tells
  // that the name is unknown.
  if (iop == 1)
    RefuseLine("Not allowed to change parameter: ", cpar);
  else
    RefuseLine("Parameter name not recognized :", cpar);
}

void WALK00() { runtime::WALK(); }

// Assigning a fresh record also releases the buffer area and the extended buffer. References from
// DHSPAR stay valid, but pointers obtained earlier from AreaWord do not.
void DhsResetForTest() { g_dhs = DhsParams(); }

}  // namespace quardo
