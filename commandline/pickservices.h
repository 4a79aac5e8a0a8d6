// Services of the graphical command mode, the presentation routines and the
// screen window that the command line interface and the program's start-up
// call. They are reached through a table of hooks that the program's entry
// fills (the graphical mode calls back into the question routines, so this
// library includes nothing of it). A hook left empty keeps the stand-in: the
// mode stays off (PCKINP and PCKQRY give 0, AskAbort gives 0) and only what the
// services are said to store is stored.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/text.h"

namespace cli {

// The replaceable services, one member per routine below with the same
// arguments. A null member keeps the stand-in.
struct PickServices {
  void (*ask_abort)(std::int32_t& n) = nullptr;
  void (*prsidn)(std::string_view name, std::string_view version) = nullptr;
  void (*prsini)(std::int32_t itype, std::span<const float> r3, std::span<const std::int32_t> ipar,
                 std::span<const std::int32_t> isw, std::int32_t ngrp, std::span<const float> rpar,
                 std::int32_t nwin) = nullptr;
  void (*rlsdty)(std::int32_t itype) = nullptr;
  void (*pckmod)(std::int32_t isw) = nullptr;
  void (*pckuni)(std::int32_t kunit) = nullptr;
  void (*pckprm)(std::string_view prompt, std::string_view suffix, std::string_view line) = nullptr;
  void (*pckalt)(std::int32_t kunit, std::span<const std::string_view> alts,
                 std::string_view deftxt, std::int32_t idef, std::int32_t idflag,
                 std::int32_t isw) = nullptr;
  void (*pcktxt)(std::int32_t kunit, std::string_view deftxt, std::int32_t idef,
                 std::string_view kind) = nullptr;
  void (*pckale)() = nullptr;
  void (*pckinp)(std::int32_t kunit, runtime::TextRef line, std::int32_t& istat) = nullptr;
  void (*pckqry)(std::int32_t& iflag) = nullptr;
};

// Installs the services; PickServices{} restores the stand-ins.
void SetPickServices(const PickServices& services);

// ---- Screen window ------------------------------------------------------------

// N = 0; without a graphics window no abort can be pending.
void AskAbort(std::int32_t& n);

// ---- Presentation -----------------------------------------------------------

// Stores the program's name and version (10 characters each) for graphics titles.
void PRSIDN(std::string_view name, std::string_view version);

// Stores the display device type and the saved picture parameters: R3 one group
// of three reals per picture window (NWIN of them), IPAR and RPAR 25 device
// parameters each, ISW 10 switches.
void PRSINI(std::int32_t itype, std::span<const float> r3, std::span<const std::int32_t> ipar,
            std::span<const std::int32_t> isw, std::int32_t ngrp, std::span<const float> rpar,
            std::int32_t nwin);

// Releases the display-device slots of type ITYPE modulo 100 (none are open here).
void RLSDTY(std::int32_t itype);

// ---- Graphical command mode ---------------------------------------------------

// ISW 1 switches the mode on, 2 off. Without the graphical mode it stays off.
void PCKMOD(std::int32_t isw);

// Stores KUNIT as the command unit the mode serves.
void PCKUNI(std::int32_t kunit);

// Stores the prompt, trimmed and followed by SUFFIX (50 characters), and the
// logged line so far (72 characters).
void PCKPRM(std::string_view prompt, std::string_view suffix, std::string_view line);

// Records an alternatives question when the mode serves KUNIT; otherwise only
// that no alternatives question is pending.
void PCKALT(std::int32_t kunit, std::span<const std::string_view> alts, std::string_view deftxt,
            std::int32_t idef, std::int32_t idflag, std::int32_t isw);

// Records a text or number question (KIND "Text" or "Real") when the mode
// serves KUNIT; otherwise nothing.
void PCKTXT(std::int32_t kunit, std::string_view deftxt, std::int32_t idef, std::string_view kind);

// End of an alternatives question; does nothing.
void PCKALE();

// ISTAT 0: the caller reads the line from KUNIT itself (always so without the
// mode); 1: LINE holds a line from the graphics window; -1: end of input.
void PCKINP(std::int32_t kunit, runtime::TextRef line, std::int32_t& istat);

// IFLAG = 1 when the graphical command mode is on, else 0.
void PCKQRY(std::int32_t& iflag);

}  // namespace cli
