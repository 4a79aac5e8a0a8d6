// The hooks of the graphical command mode, presentation and screen-window
// services, and the stand-ins used while a hook is empty.
#include "commandline/pickservices.h"

#include <algorithm>
#include <array>
#include <string>

namespace cli {

namespace {

PickServices g_services;

// What the command mode and presentation services store. The mode itself is
// never on in this build.
struct PickState {
  bool mode_on = false;                    // graphical command mode on
  std::int32_t command_unit = 0;           // unit whose questions the mode serves
  std::array<char, 50> prompt{};           // prompt text of the current question
  std::array<char, 72> prompt_line{};      // logged line shown in the prompt area
  bool alternatives_pending = false;       // an alternatives question is pickable
  std::array<char, 10> program_name{};     // for graphics titles
  std::array<char, 10> program_version{};
  std::int32_t device_type = 0;            // display device type
  std::array<std::int32_t, 25> ipar{};     // integer device parameters
  std::array<float, 25> rpar{};            // real device parameters
  std::array<std::int32_t, 10> switches{}; // picture switches
  std::array<float, 3> window_reals{};     // one group of three reals (one window)
};
PickState g_pick;

template <typename T, std::size_t N>
void CopyInto(std::array<T, N>& dst, std::span<const T> src) {
  dst.fill(T{});
  std::copy_n(src.begin(), std::min(N, src.size()), dst.begin());
}

}  // namespace

void SetPickServices(const PickServices& services) { g_services = services; }

void AskAbort(std::int32_t& n) {
  if (g_services.ask_abort != nullptr) return g_services.ask_abort(n);
  n = 0;
}

void PRSIDN(std::string_view name, std::string_view version) {
  if (g_services.prsidn != nullptr) return g_services.prsidn(name, version);
  runtime::CopyText(runtime::TextRef(g_pick.program_name.data(), g_pick.program_name.size()), name);
  runtime::CopyText(runtime::TextRef(g_pick.program_version.data(), g_pick.program_version.size()),
                    version);
}

void PRSINI(std::int32_t itype, std::span<const float> r3, std::span<const std::int32_t> ipar,
            std::span<const std::int32_t> isw, std::int32_t ngrp, std::span<const float> rpar,
            std::int32_t nwin) {
  if (g_services.prsini != nullptr) return g_services.prsini(itype, r3, ipar, isw, ngrp, rpar, nwin);
  g_pick.device_type = itype;
  CopyInto(g_pick.window_reals, r3);
  CopyInto(g_pick.ipar, ipar);
  CopyInto(g_pick.switches, isw);
  CopyInto(g_pick.rpar, rpar);
}

void RLSDTY(std::int32_t itype) {
  if (g_services.rlsdty != nullptr) g_services.rlsdty(itype);
}

void PCKMOD(std::int32_t isw) {
  if (g_services.pckmod != nullptr) return g_services.pckmod(isw);
  g_pick.mode_on = false;
}

void PCKUNI(std::int32_t kunit) {
  if (g_services.pckuni != nullptr) return g_services.pckuni(kunit);
  g_pick.command_unit = kunit;
}

void PCKPRM(std::string_view prompt, std::string_view suffix, std::string_view line) {
  if (g_services.pckprm != nullptr) return g_services.pckprm(prompt, suffix, line);
  std::string text(runtime::TrimmedText(prompt));
  text += suffix;
  runtime::CopyText(runtime::TextRef(g_pick.prompt.data(), g_pick.prompt.size()), text);
  runtime::CopyText(runtime::TextRef(g_pick.prompt_line.data(), g_pick.prompt_line.size()), line);
}

void PCKALT(std::int32_t kunit, std::span<const std::string_view> alts, std::string_view deftxt,
            std::int32_t idef, std::int32_t idflag, std::int32_t isw) {
  if (g_services.pckalt != nullptr) return g_services.pckalt(kunit, alts, deftxt, idef, idflag, isw);
  g_pick.alternatives_pending = false;
}

void PCKTXT(std::int32_t kunit, std::string_view deftxt, std::int32_t idef, std::string_view kind) {
  if (g_services.pcktxt != nullptr) g_services.pcktxt(kunit, deftxt, idef, kind);
}

void PCKALE() {
  if (g_services.pckale != nullptr) g_services.pckale();
}

void PCKINP(std::int32_t kunit, runtime::TextRef line, std::int32_t& istat) {
  if (g_services.pckinp != nullptr) return g_services.pckinp(kunit, line, istat);
  istat = 0;
}

void PCKQRY(std::int32_t& iflag) {
  if (g_services.pckqry != nullptr) return g_services.pckqry(iflag);
  iflag = g_pick.mode_on ? 1 : 0;
}

}  // namespace cli
