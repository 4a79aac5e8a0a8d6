// The program's entry: registration, argument text, frame main, main routine.
#include "optimiser/entry.h"

#include "frame/framemain.h"
#include "optimiser/driver.h"
#include "optimiser/run.h"

namespace nivro {
namespace {

// S in apostrophes, or in double quotes when S holds an apostrophe: the
// argument store reads a quoted value up to the next mark of the same kind.
std::string Quoted(std::string_view s) {
  const char q = s.find('\'') == std::string_view::npos ? '\'' : '"';
  std::string out(1, q);
  out += s;
  return out + q;
}

}  // namespace

std::string ArgumentText(const std::vector<std::string_view>& words) {
  std::string text = "/INTERFACE=PICK /NAME=";
  text += kProgramName;
  for (std::string_view w : words) {
    text += ' ';
    if (w.find(' ') == std::string_view::npos) {
      text += w;
      continue;
    }
    const std::size_t eq = w.find('=');
    if (w.starts_with('/') && eq != std::string_view::npos && eq < w.find(' ')) {
      text += w.substr(0, eq + 1);
      text += Quoted(w.substr(eq + 1));
    } else {
      text += Quoted(w);
    }
  }
  return text;
}

int ProgramEntry(const std::vector<std::string_view>& words) {
  // A Linux process has no previous instance to signal.
  OPTREG();
  const std::string args = ArgumentText(words);
  if (frame::KymMain(1, kProgramName, args, 0) != 0) return 1;
  AppMain();
  return RunExitStatus();
}

}  // namespace nivro
