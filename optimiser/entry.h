// The program's entry: the argument text handed to the frame main.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nivro {

// The program name.
inline constexpr std::string_view kProgramName = "NIVRO";

// "/INTERFACE=PICK /NAME=NIVRO" followed, after one blank each, by the user's
// words; a word that holds a blank is quoted again ("/KEY='a b'" for a
// /KEY=value word, else the whole word), in double quotes when it holds an
// apostrophe.
std::string ArgumentText(const std::vector<std::string_view>& words);

// The entry point's work after the process start: OPTREG, the frame main with
// the argument text, then AppMain when the frame returned 0. Returns the
// process status: 0 after a run that wrote every output asked for, 1 when the
// frame failed, 3 (kExitRunFailed) after a run that ended without its outputs.
// A fatal input error (2) and an internal error (1) stop the process deeper down.
int ProgramEntry(const std::vector<std::string_view>& words);

}  // namespace nivro
